// The receive path's turnaround over a real pseudo-terminal: a board thread on the master side
// answers each command with one byte the moment it has it, and the time from that byte being
// on the pty (the board's write has returned) to the start of the program's data-received
// handler is recorded. The handler then sends the next command, as the program does.
//
//   bench_rx_turnaround [--exchanges N] [--load K]
//
// --load K starts K busy processes for the length of the run (the machine doing other work).
// Prints p50, p99 and the maximum in microseconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/loophost.h"
#include "serial/tserial.h"
#include "benchsupport.h"

namespace {

using bench::NowNs;

// The tty device with the times its waits begin and end, to split the turnaround into the
// event thread's wake-up and the hand-over to the main thread.
class TimedDevice : public ForwardingPortDevice {
public:
  explicit TimedDevice(std::unique_ptr<PortDevice> inner) : ForwardingPortDevice(std::move(inner)) {}
  int WaitEvent(unsigned& events, int maxWaitMs) override {
    waitBegan = NowNs();
    int r = ForwardingPortDevice::WaitEvent(events, maxWaitMs);
    if (events & evRxChar) {
      wokeAt = NowNs();
      wokeWaitBegan = waitBegan.load();
    }
    return r;
  }
  std::atomic<int64_t> waitBegan{0}, wokeAt{0}, wokeWaitBegan{0};
};

}  // namespace

int main(int argc, char** argv) {
  int exchanges = 10000;
  int load = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--exchanges") == 0) exchanges = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--load") == 0) load = std::atoi(argv[i + 1]);
  }

  std::vector<pid_t> busy;
  for (int i = 0; i < load; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      volatile unsigned long x = 0;
      for (;;) x = x + 1;
    }
    busy.push_back(pid);
  }

  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("posix_openpt");
    return 1;
  }
  termios raw{};
  ::tcgetattr(master, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master, TCSANOW, &raw);
  const std::string slave = ::ptsname(master);

  std::atomic<int64_t> replyOnLine{0};
  std::atomic<bool> stop{false};
  std::thread board([&] {
    uint8_t buffer[64];
    while (!stop) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) continue;
      const uint8_t reply = 'Y';
      if (::write(master, &reply, 1) == 1) replyOnLine = NowNs();
    }
  });

  LoopHost host;
  std::vector<int64_t> turnaround, wake, handOver;
  turnaround.reserve(static_cast<size_t>(exchanges));
  wake.reserve(static_cast<size_t>(exchanges));
  handOver.reserve(static_cast<size_t>(exchanges));
  int lateWaits = 0;  // the event thread began its wait only after the reply was there
  TimedDevice* timed = nullptr;
  int64_t closeNs = 0, endNs = 0;  // closing the port; ending the component and its thread
  {
    auto owned = std::make_unique<TSerial>(host);
    TSerial& serial = *owned;
    serial.SetBaudrate(19200);
    serial.SetDataBits(d8bit);
    serial.SetCheckParity(false);
    serial.NotifyErrors = neEvent;
    serial.SetPortOpener([&](int) {
      auto device = std::make_unique<TimedDevice>(CreatePortDeviceFor(slave, host));
      timed = device.get();
      return device;
    });
    serial.OnRxData = [&](TSerial& s) {
      const int64_t at = NowNs();
      uint8_t b = 0;
      int got = 0;
      while (s.ReadByte(b) == 1) ++got;
      if (got == 0) return;
      const int64_t reply = replyOnLine.load();
      turnaround.push_back(at - reply);
      wake.push_back(timed->wokeAt.load() - reply);
      handOver.push_back(at - timed->wokeAt.load());
      if (timed->wokeWaitBegan.load() > reply) ++lateWaits;
      if (static_cast<int>(turnaround.size()) < exchanges) s.WriteByte(0x04);
    };
    serial.SetActive(true);
    if (!serial.Active()) {
      std::fprintf(stderr, "cannot open %s\n", slave.c_str());
      return 1;
    }
    serial.WriteByte(0x04);
    host.RunUntil([&] { return static_cast<int>(turnaround.size()) >= exchanges; }, 600000);
    const int64_t closing = NowNs();
    serial.SetActive(false);
    const int64_t ending = NowNs();
    owned.reset();
    closeNs = ending - closing;
    endNs = NowNs() - ending;
  }
  stop = true;
  board.join();
  for (pid_t pid : busy) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }

  if (turnaround.empty()) {
    std::fprintf(stderr, "no exchange completed\n");
    return 1;
  }
  auto report = [&](const char* what, std::vector<int64_t>& v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))] / 1000.0; };
    std::printf("  %-28s p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", what, at(0.50), at(0.99), v.back() / 1000.0);
  };
  std::printf("exchanges %zu  load %d  (one byte on the wire at 19200 baud: 520.8 us)\n", turnaround.size(), load);
  report("reply to handler", turnaround);
  report("  reply to event thread awake", wake);
  report("  event thread to handler", handOver);
  std::printf("  waits begun after the reply: %d\n", lateWaits);
  std::printf("port close %.1f us, the component's end (its thread stopped) %.1f us\n", closeNs / 1000.0, endNs / 1000.0);
  return 0;
}
