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
