// Boards on the network for tests: korvanta-board serving the simulated board on a TCP port
// of this machine (--listen), and ser2net, the device server, serving a board in front of it.
// Everything binds to 127.0.0.1 on ports the kernel hands out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boardprocess.h"

// A TCP port on 127.0.0.1 that nothing listens on now (the kernel's choice).
int FreeTcpPort();
// True once something accepts connections on 127.0.0.1:port; false after ms.
bool WaitForListener(int port, int ms);

// korvanta-board --listen KIND:PORT with the board's options ("chip=16F84A"...); PORT 0 lets
// the kernel choose. Address() is what the program opens ("rfc2217://127.0.0.1:40123").
class NetBoard {
public:
  NetBoard(const std::string& kind, const std::vector<std::string>& options, const std::string& outputFile, int port = 0);
  bool Started() const { return !address.empty(); }
  const std::string& Address() const { return address; }
  int Port() const { return port; }
  // Types a command on the board's standard input ("remove", "insert").
  void Command(const std::string& line);
  BoardProcess process;

private:
  std::string address;
  int port = 0;
};

// The installed ser2net ("" when it is not installed).
std::string Ser2netPath();

// ser2net in the foreground with one connection: its accepter on a free port of 127.0.0.1,
// in telnet RFC 2217 mode ("rfc2217") or raw ("tcp"), serving `connector` (a gensio:
// "serialdev,/path/to/pty,19200n81,local", "telnet(rfc2217),tcp,127.0.0.1,7000").
class Ser2net {
public:
  Ser2net(const std::string& dir, const std::string& kind, const std::string& connector);
  bool Started() const { return started; }
  // What the program opens: "rfc2217://127.0.0.1:PORT" or "tcp://127.0.0.1:PORT".
  const std::string& Address() const { return address; }
  std::unique_ptr<BoardProcess> process;

private:
  bool started = false;
  std::string address;
};
