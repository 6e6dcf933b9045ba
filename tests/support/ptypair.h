// A pseudo-terminal pair: the program opens the slave path as its port, the test talks on
// the master side as the board would.
#pragma once

#include <cstdint>
#include <string>

struct PtyPair {
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  void Send(const std::string& bytes);
  // What arrives on the master within waitMs (returns early once `want` bytes have come).
  std::string Receive(int waitMs, size_t want = SIZE_MAX);

  int master = -1;
  std::string slave;  // "/dev/pts/N"
};

// The line settings of a tty as the kernel holds them.
struct TtyState {
  unsigned iflag = 0, oflag = 0, cflag = 0, lflag = 0;
  unsigned ispeed = 0, ospeed = 0;
  unsigned char vmin = 0, vtime = 0, vstart = 0, vstop = 0;
  bool arbitraryRate = false;  // set through the rate itself rather than a rate constant
};
bool ReadTtyState(int fd, TtyState& state);
