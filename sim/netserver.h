// The simulated board on a TCP port, as a device server (ser2net, an RFC 2217 box) serves a
// board's serial port, for programs that open a network port. One connection at a time.
//   rfc2217: telnet with COM-PORT-OPTION. DTR comes from SET-CONTROL and is the board's reset
//            line, as on a local port; it is dropped while no one is connected. The line
//            settings are answered; a line that is not 19200 8N1 carries nothing the board
//            understands.
//   tcp:     the bytes alone. The board is held in reset while no one is connected and greets
//            100 ms after each connection (it must greet when the server opens its port).
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "boardcommands.h"
#include "boardlogic.h"
#include "serial/netdevice.h"
#include "serial/telnet.h"

class NetBoardServer {
public:
  NetBoardServer(std::unique_ptr<SimBoard> board, NetKind kind);
  ~NetBoardServer();
  NetBoardServer(const NetBoardServer&) = delete;
  NetBoardServer& operator=(const NetBoardServer&) = delete;

  // Listens on host:port (port 0: a free one the system picks). false with the reason.
  bool Listen(const std::string& host, int port, std::string& error);
  // The address clients open ("rfc2217://127.0.0.1:7000").
  std::string Address() const;

  // Serves until stop is set, wakeFd becomes readable, or "quit" comes on commandFd (the
  // commands of BoardCommands; -1: none). Notes and answers go to out.
  void Run(const std::atomic<bool>& stop, int wakeFd, int commandFd, std::FILE* out);

  SimBoard& Board() { return *board; }

private:
  int64_t NowUs() const;
  void Note(std::FILE* out, const std::string& text);
  void Accept(std::FILE* out);
  void Disconnect(std::FILE* out, const std::string& why);
  void FromClient(const uint8_t* bytes, size_t size, std::FILE* out);
  void ComPortCommand(const std::string& payload, std::FILE* out);
  void Flush(std::FILE* out);
  void SetResetLine(int64_t now);

  std::unique_ptr<SimBoard> board;
  BoardCommands commands;
  const NetKind kind;
  int listener = -1;
  int client = -1;
  std::string host;
  int port = 0;
  int64_t startNs = 0;
  bool releasePending = false;
  int64_t releaseAt = 0;
  std::string pending;  // bytes for the client not yet taken by the socket

  // The connection's telnet state and the line as the client has set it.
  telnet::Decoder decoder;
  telnet::Negotiator negotiator{{}, {}};
  uint32_t baud = 19200;
  uint8_t dataSize = 8, parity = 1, stopSize = 1, flow = telnet::ctlNoFlowControl;
  bool dtr = false, rts = false, suspended = false;
  std::string lineShown;  // the line settings last noted
  static constexpr int64_t kGreetDelayUs = 100000;
  static constexpr int64_t kReleaseDelayUs = 10000;
};
