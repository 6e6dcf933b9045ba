// A FIFO given to code that must not read it: should the code wait on it for a writer
// anyway, a writer comes after a while and closes at once, so the read ends (with an end of
// file) and the test fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class FifoRescue {
public:
  explicit FifoRescue(std::string path, std::chrono::milliseconds after = std::chrono::milliseconds(2000))
      : path(std::move(path)), thread([this, after] { Run(after); }) {}
  ~FifoRescue() {
    done = true;
    thread.join();
  }
  FifoRescue(const FifoRescue&) = delete;
  FifoRescue& operator=(const FifoRescue&) = delete;

  // A reader was waiting on the FIFO, and was let go.
  bool Rescued() const { return rescued; }

private:
  void Run(std::chrono::milliseconds after) {
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < after)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!done) {
      // Opens only while a reader waits (without one, the open fails at once).
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        rescued = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string path;
  std::atomic<bool> done{false};
  std::atomic<bool> rescued{false};
  std::thread thread;
};
