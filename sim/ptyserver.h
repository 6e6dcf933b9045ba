// The simulated board on a pseudo-terminal, for programs that open a real tty. A pty carries
// no modem lines, so the board is held in reset while no one has the port open and greets
// whenever it is opened (100 ms after the open).
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "boardcommands.h"
#include "boardlogic.h"

class PtyBoardServer {
public:
  explicit PtyBoardServer(std::unique_ptr<SimBoard> board);
  ~PtyBoardServer();  // closes the pty and removes the link (if it is still ours)
  PtyBoardServer(const PtyBoardServer&) = delete;
  PtyBoardServer& operator=(const PtyBoardServer&) = delete;

  // Opens the pseudo-terminal and points a symbolic link at it (an existing symbolic link
  // there is replaced; any other file is left alone and is an error). An empty linkPath
  // makes no link.
  bool Open(const std::string& linkPath, std::string& error);
  const std::string& SlaveName() const { return slaveName; }

  // Serves until stop is set, wakeFd becomes readable, or "quit" comes on commandFd (one
  // command a line: insert, reinsert, remove, status, save, quit, help; -1: none). Notes
  // and answers go to out.
  void Run(const std::atomic<bool>& stop, int wakeFd, int commandFd, std::FILE* out);

  SimBoard& Board() { return *board; }

private:
  int64_t NowUs() const;
  void Command(const std::string& line, std::FILE* out, bool& quit);
  void SetConnected(bool on, std::FILE* out);

  std::unique_ptr<SimBoard> board;
  BoardCommands commands;
  int master = -1;
  int watch = -1;  // inotify descriptor watching the slave's opens and closes
  int opens = 0;
  bool connected = false;
  std::string slaveName, linkPath;
  int64_t startNs = 0;
  bool releasePending = false;
  int64_t releaseAt = 0;
  static constexpr int64_t kGreetDelayUs = 100000;
};
