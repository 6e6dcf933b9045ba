#include "ptyserver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

PtyBoardServer::PtyBoardServer(std::unique_ptr<SimBoard> b) : board(std::move(b)), commands(*board) {
  startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // No one has the port open yet.
  board->SetResetHeld(true, NowUs());
}

PtyBoardServer::~PtyBoardServer() {
  if (!linkPath.empty()) {
    char target[4096];
    // The link is removed only while it still points at this slave, so one that another server has
    // since replaced survives. readlink adds no terminator, hence the use of the length.
    ssize_t n = ::readlink(linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slaveName) ::unlink(linkPath.c_str());
  }
  if (watch >= 0) ::close(watch);
  if (master >= 0) ::close(master);
}

int64_t PtyBoardServer::NowUs() const {
  int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return (ns - startNs) / 1000;
}

bool PtyBoardServer::Open(const std::string& link, std::string& error) {
  // Non-blocking, so that Run's write loop ends when the pty is full instead of stalling the
  // board. On a later failure here the destructor still closes this descriptor.
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[256];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  slaveName = name;

  // Open the slave once: raw 19200 8N1 as the board's line, and from now on the master
  // sees a hang-up whenever no one has the slave open.
  int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    error = "cannot open " + slaveName + ": " + std::strerror(errno);
    return false;
  }
  termios tio{};
  if (::tcgetattr(slave, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    ::tcsetattr(slave, TCSANOW, &tio);
  }
  ::close(slave);

  // Opens and closes of the slave, exactly; without inotify the hang-up is polled.
  watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Added after the close above, so that this setup open and close are not counted and opens can
  // start at 0.
  if (watch >= 0 && ::inotify_add_watch(watch, slaveName.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    ::close(watch);
    watch = -1;
  }

  if (!link.empty()) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced;
    // symlink would otherwise fail because the name exists.
    if (::lstat(link.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        error = link + " exists and is not a symbolic link; not replacing it";
        return false;
      }
      ::unlink(link.c_str());
    }
    if (::symlink(slaveName.c_str(), link.c_str()) != 0) {
      error = "cannot make the link " + link + ": " + std::strerror(errno);
      return false;
    }
    linkPath = link;
  }
  return true;
}

void PtyBoardServer::SetConnected(bool on, std::FILE* out) {
  // Run calls this repeatedly with the same state; without this test each repeat would push the
  // release further back.
  if (on == connected) return;
  connected = on;
  // The board comes out of reset a moment after the open, once the opener has set up the
  // line (setting it up may flush what has arrived).
  if (on)
    releaseAt = NowUs() + kGreetDelayUs;
  else
    board->SetResetHeld(true, NowUs());
  // A close before the release is due also cancels it, so the board stays in reset.
  releasePending = on;
  if (out) {
    std::fprintf(out, on ? "korvanta-board: port opened, the board greets\n" : "korvanta-board: port closed, the board is held in reset\n");
    std::fflush(out);
  }
}

void PtyBoardServer::Command(const std::string& text, std::FILE* out, bool& quit) {
  const std::string answer = commands.Run(text, NowUs(), connected ? "port open" : "port closed", quit);
  if (out && !answer.empty()) {
    std::fprintf(out, "korvanta-board: %s\n", answer.c_str());
    std::fflush(out);
  }
}

void PtyBoardServer::Run(const std::atomic<bool>& stop, int wakeFd, int commandFd, std::FILE* out) {
  std::string pending;   // replies not yet taken by the pty
  std::string commands;  // a partial command line
  bool quit = false;
  while (!stop && !quit) {
    // Who has the port open.
    if (watch >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = ::read(watch, buf, sizeof buf)) > 0) {
        for (char* p = buf; p < buf + n;) {
          auto* e = reinterpret_cast<inotify_event*>(p);
          if (e->mask & IN_OPEN) ++opens;
          // Kept at 0 or above, so a close without a counted open cannot make a later open go
          // unnoticed.
          if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) opens = std::max(opens - 1, 0);
          // A close and an open in quick succession are still a reset and a greeting.
          if (opens == 0) SetConnected(false, out);
          if (opens > 0 && !connected) SetConnected(true, out);
          p += sizeof(inotify_event) + e->len;
        }
      }
    } else {
      pollfd pm{master, 0, 0};
      ::poll(&pm, 1, 0);
      SetConnected((pm.revents & POLLHUP) == 0, out);
    }

    const int64_t now = NowUs();
    if (releasePending && now >= releaseAt) {
      releasePending = false;
      // Passes the time the release was due, not the time the loop woke, so the board sees the
      // same delay after the open even when the wake-up is late.
      board->SetResetHeld(false, releaseAt);
    }
    board->Run(now);
    std::string replies = board->TakeReplies(now);
    if (connected) pending += replies;
    // Replies meant for a program that has gone must not reach the next one to open the port.
    if (!connected) pending.clear();
    // Whatever a full pty does not take stays in pending; POLLOUT is then requested below and the
    // next pass tries again.
    while (connected && !pending.empty()) {
      ssize_t n = ::write(master, pending.data(), pending.size());
      if (n <= 0) break;
      pending.erase(0, static_cast<size_t>(n));
    }

    std::vector<pollfd> fds;
    if (wakeFd >= 0) fds.push_back({wakeFd, POLLIN, 0});
    if (commandFd >= 0) fds.push_back({commandFd, POLLIN, 0});
    if (watch >= 0) fds.push_back({watch, POLLIN, 0});
    // Left out while the port is closed, since the hang-up would make ppoll return at once and the
    // loop spin.
    if (connected) fds.push_back({master, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0});
    // Sleep until the next reply byte is due, to the microsecond (a wait rounded up to whole
    // milliseconds would hand each group of replies on late).
    int64_t timeoutUs = 1000000;
    if (watch < 0 && !connected) timeoutUs = 20000;
    int64_t next = releasePending ? releaseAt : board->NextEventUs(now);
    // An overdue event gives 0 rather than a negative wait. With now at 5040000 and a release due
    // at 5100000, the wait is 60000 us, or 60000000 ns in the timespec.
    if (next != SimBoard::kNever) timeoutUs = std::clamp<int64_t>(next - now, 0, timeoutUs);
    const timespec timeout{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>(timeoutUs % 1000000) * 1000};
    if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;

    for (const pollfd& f : fds) {
      if (!(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (f.fd == wakeFd) return;
      if (f.fd == master && (f.revents & POLLIN)) {
        uint8_t buf[4096];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) board->HostBytes(buf, static_cast<size_t>(n), NowUs());
      } else if (f.fd == master && (f.revents & POLLHUP) && watch < 0) {
        SetConnected(false, out);
      } else if (f.fd == commandFd) {
        char buf[1024];
        ssize_t n = ::read(commandFd, buf, sizeof buf);
        if (n <= 0) {
          commandFd = -1;  // end of input: serve on without commands
          continue;
        }
        commands.append(buf, static_cast<size_t>(n));
        size_t nl;
        // A read may hold several commands or end in the middle of one; the tail waits in commands
        // for its newline.
        while ((nl = commands.find('\n')) != std::string::npos) {
          Command(commands.substr(0, nl), out, quit);
          commands.erase(0, nl + 1);
        }
      }
    }
  }
}
