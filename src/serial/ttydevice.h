// A COM port on a Linux tty device (/dev/ttyUSB0, /dev/ttyS0, a pseudo-terminal...).
#pragma once

#include <mutex>
#include <string>

#include "serial/portdevice.h"
#include "serial/rxannounce.h"

// The input and control flags the device switches on for these settings, out of those it
// manages (size, parity, stop bits, flow control, speed code); the rest it switches off.
struct TtyFlags {
  unsigned iflag = 0;
  unsigned cflag = 0;
};
TtyFlags TtyFlagsFor(const LineSettings& settings);

// Opened exclusively (TIOCEXCL and an advisory lock), raw 8-bit, non-blocking. WaitEvent may
// run on another thread while the other calls run on the main thread; SetEventMask and Close
// end such a wait at once. Bytes received are announced by RxAnnounce: bytes that arrive while
// a handler runs get an event as soon as the next wait begins, bytes already read never do.
// Events the kernel cannot signal through poll (modem lines, break, transmit queue empty, new
// bytes behind old ones still unread) are found by looking at the line every few milliseconds
// while a wait for them is under way.
class TtyDevice : public PortDevice {
public:
  explicit TtyDevice(std::string path);
  ~TtyDevice() override;
  TtyDevice(const TtyDevice&) = delete;
  TtyDevice& operator=(const TtyDevice&) = delete;

  std::string Name() const override { return path; }
  int Open() override;
  int Close() override;
  int SetQueueSizes(int rxSize, int txSize) override;
  int ApplySettings(const LineSettings& settings) override;
  int SetWriteTimeout(int ms) override;
  int Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) override;
  int Read(uint8_t* buffer, size_t size, size_t& got) override;
  int QueueCounts(int& rxWaiting, int& txWaiting) override;
  int Purge(bool rx, bool tx) override;
  int SetModemLine(int line, bool on) override;
  int GetModemStatus(ModemStatus& status) override;
  int SetEventMask(unsigned mask) override;
  int WaitEvent(unsigned& events, int maxWaitMs) override;

  // How often a wait looks at the line for the events poll cannot signal.
  static constexpr int LookPeriodMs = 20;

private:
  void Wake();
  unsigned CheckLineLocked(bool& rxQueued, bool& needLook);
  int WaitForDsr(int64_t deadline);

  const std::string path;
  int fd = -1;
  int wakePipe[2] = {-1, -1};
  bool closed = true;
  int writeTimeoutMs = 0;
  int flowMode = 0;

  // Shared with a wait on the event thread.
  std::mutex mutex;
  unsigned mask = 0;
  RxAnnounce rxAnnounced;   // the received bytes an event has covered
  bool txPending = false;   // written since the transmit queue was last found empty
  bool modemKnown = false;  // the kernel reports the modem lines of this device
  int modemBits = 0;
  bool countsKnown = false;  // the kernel counts breaks on this device
  int breaks = 0;
};
