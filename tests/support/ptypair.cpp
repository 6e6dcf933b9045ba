/*
 * Gives a test the board's end of a pseudo-terminal and reads back the line settings of a tty. The
 * master is opened non-blocking, so Send and Receive do their waiting in poll.
 */
#include "ptypair.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

// termios2 comes from the kernel's <asm/termbits.h>, whose types clash with those of <termios.h>;
// this declaration provides ioctl without a further system header.
extern "C" int ioctl(int fd, unsigned long request, ...);

PtyPair::PtyPair() {
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // The slave cannot be opened by path until grantpt and unlockpt have both succeeded on the
  // master.
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pty");
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) throw std::runtime_error("no pty name");
  slave = name;
}

PtyPair::~PtyPair() {
  if (master >= 0) ::close(master);
}

void PtyPair::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      // A full buffer makes the non-blocking write fail. Wait up to 100 ms for room, then try
      // again from the first unsent byte.
      pollfd p{master, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

std::string PtyPair::Receive(int waitMs, size_t want) {
  using namespace std::chrono;
  const auto end = steady_clock::now() + milliseconds(waitMs);
  std::string got;
  while (got.size() < want) {
    char buffer[4096];
    // Reading comes before the time check, so bytes already waiting are returned even with waitMs
    // 0. `want` is a threshold and not a limit: one read can bring up to 4096 bytes.
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
      continue;
    }
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return got;
}

bool ReadTtyState(int fd, TtyState& state) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  state.iflag = t.c_iflag;
  state.oflag = t.c_oflag;
  state.cflag = t.c_cflag;
  state.lflag = t.c_lflag;
  state.ispeed = t.c_ispeed;
  state.ospeed = t.c_ospeed;
  state.vmin = t.c_cc[VMIN];
  state.vtime = t.c_cc[VTIME];
  state.vstart = t.c_cc[VSTART];
  state.vstop = t.c_cc[VSTOP];
  // BOTHER in the CBAUD bits means that the rate is the plain number in c_ispeed and c_ospeed.
  state.arbitraryRate = (t.c_cflag & CBAUD) == BOTHER;
  return true;
}
