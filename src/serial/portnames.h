// How a COM port number becomes a device: the pieces behind ResolvePortName.
#pragma once

#include <string>
#include <vector>

// The running executable's file ("" when it cannot be found).
std::string ExecutablePath();
// The folder of the running executable, ending in "/" ("" when it cannot be found).
std::string ExecutableDir();
// The device of port n in the lines of a ports file ("COM<n>=<device>"); "" when none.
std::string PortFromPortsFile(const std::vector<std::string>& lines, int port);
// What port n (1..9) resolves to: $KORVANTA_COM<n>, else the ports.dat line in exeDir,
// else /dev/ttyUSB<n-1>. "" for a number outside 1..9.
std::string ResolvePortNameIn(int port, const std::string& exeDir);

// A port the port chooser offers: the line it shows, and what choosing it puts into the port
// field (a port number, a device, "sim").
struct PortChoice {
  std::string text;
  std::string port;
};
// The ports worth offering: the serial devices present in devDir (normally /dev): those of
// serial/by-id by their names, then ttyUSB* and ttyACM* not named there; the COM ports given a
// device of their own (KORVANTA_COM<n>, the ports.dat beside exeDir), remote ones included;
// and the simulated board.
std::vector<PortChoice> ListPortChoices(const std::string& devDir, const std::string& exeDir);
// A port field's text that the program can open: a number 0-9 (0 is refused later, as the
// program always has), a device path, "sim[:options]" or a well-formed network address. false
// with the reason in error.
bool CheckPortText(const std::string& text, std::string& error);
