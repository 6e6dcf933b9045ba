// The Linux tty device. It speaks to the kernel through termios2 (TCGETS2/TCSETS2), so any
// baud rate can be set, and therefore leaves out <termios.h> and <sys/ioctl.h>, whose types
// clash with the kernel's own.
#include "serial/ttydevice.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace {

// The modem line bits of TIOCMGET/TIOCMBIS (the kernel's TIOCM_* values).
constexpr int kDtr = 0x002;
constexpr int kRts = 0x004;
constexpr int kCts = 0x020;
constexpr int kCarrier = 0x040;
constexpr int kRing = 0x080;
constexpr int kDsr = 0x100;

int64_t Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The termios constant of a rate, or 0 when the rate has none.
unsigned BaudConstant(int rate) {
  switch (rate) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
  }
}

int Remaining(int64_t deadline) {
  if (deadline < 0) return -1;
  return static_cast<int>(std::max<int64_t>(0, deadline - Now()));
}

}  // namespace

TtyFlags TtyFlagsFor(const LineSettings& s) {
  TtyFlags f;
  if (s.CheckParity) f.iflag |= INPCK;
  if (s.FlowMode == 3) f.iflag |= IXON | IXOFF;
  f.cflag = CREAD | CLOCAL | (s.DataBits == 7 ? CS7 : CS8);
  switch (s.Parity) {
    case 1: f.cflag |= PARENB | PARODD; break;
    case 2: f.cflag |= PARENB; break;
    case 3: f.cflag |= PARENB | CMSPAR | PARODD; break;  // mark
    case 4: f.cflag |= PARENB | CMSPAR; break;           // space
    default: break;
  }
  if (s.StopBits == 2) f.cflag |= CSTOPB;
  if (s.FlowMode == 1) f.cflag |= CRTSCTS;
  const unsigned code = BaudConstant(s.Baudrate);
  f.cflag |= code != 0 ? code : BOTHER;
  return f;
}

TtyDevice::TtyDevice(std::string path) : path(std::move(path)) {}

TtyDevice::~TtyDevice() {
  Close();
  for (int& end : wakePipe)
    if (end >= 0) ::close(end);
}

int TtyDevice::Open() {
  if (fd >= 0) return EBUSY;
  if (path.empty()) return ENOENT;
  int f = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno;
  auto fail = [f](int error) {
    ::close(f);
    return error;
  };
  if (!::isatty(f)) return fail(ENOTTY);
  // The lock keeps out every other program that locks too, root's included; TIOCEXCL keeps
  // out any other plain open.
  if (::flock(f, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  if (ioctl(f, TIOCEXCL) != 0) return fail(errno);
  if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return fail(errno);

  // The kernel raises DTR and RTS on open; the port starts with both dropped.
  int lines = kDtr | kRts;
  ioctl(f, TIOCMBIC, &lines);
  // A fresh connection starts with an empty receive queue, whatever the line brought before.
  ioctl(f, TCFLSH, TCIFLUSH);

  std::lock_guard<std::mutex> lock(mutex);
  fd = f;
  closed = false;
  mask = 0;
  rxAnnounced.Dropped();
  txPending = false;
  modemKnown = ioctl(fd, TIOCMGET, &modemBits) == 0;
  serial_icounter_struct counts{};
  countsKnown = ioctl(fd, TIOCGICOUNT, &counts) == 0;
  breaks = counts.brk;
  return 0;
}

int TtyDevice::Close() {
  std::lock_guard<std::mutex> lock(mutex);
  if (fd < 0) return 0;
  closed = true;
  Wake();
  int result = ::close(fd) == 0 ? 0 : errno;
  fd = -1;
  return result;
}

void TtyDevice::Wake() {
  if (wakePipe[1] < 0) return;
  const char byte = 1;
  ssize_t n = ::write(wakePipe[1], &byte, 1);
  (void)n;  // a full pipe already wakes the wait
}

int TtyDevice::SetQueueSizes(int, int) {
  // The kernel's queues have fixed sizes; the component keeps its own counts.
  return fd < 0 ? EBADF : 0;
}

int TtyDevice::ApplySettings(const LineSettings& s) {
  if (fd < 0) return EBADF;
  if (s.Baudrate <= 0) return EINVAL;
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return errno;

  const TtyFlags flags = TtyFlagsFor(s);
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK |
                 IGNPAR | IUCLC | IMAXBEL);
  t.c_iflag |= flags.iflag;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | NOFLSH | TOSTOP | ECHOCTL | ECHOPRT |
                 ECHOKE);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= flags.cflag;
  t.c_ispeed = t.c_ospeed = static_cast<speed_t>(s.Baudrate);

  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSTART] = s.XonChar;
  t.c_cc[VSTOP] = s.XoffChar;
  if (ioctl(fd, TCSETS2, &t) != 0) return errno;
  flowMode = s.FlowMode;
  return 0;
}

int TtyDevice::SetWriteTimeout(int ms) {
  writeTimeoutMs = ms < 0 ? 0 : ms;
  return 0;
}

// Output flow control by DSR, which the kernel does not offer: hold the bytes while DSR is
// off. A device that does not report its modem lines is not held.
int TtyDevice::WaitForDsr(int64_t deadline) {
  for (;;) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0 || (bits & kDsr)) return 0;
    int left = Remaining(deadline);
    if (left == 0) return ETIMEDOUT;
    ::usleep(1000 * static_cast<unsigned>(left < 0 ? LookPeriodMs : std::min(left, LookPeriodMs)));
  }
}

int TtyDevice::Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) {
  written = 0;
  if (fd < 0) return EBADF;
  int limit = timeoutMs;
  if (flowMode != 0 && writeTimeoutMs > 0) limit = limit < 0 ? writeTimeoutMs : std::min(limit, writeTimeoutMs);
  const int64_t deadline = limit < 0 ? -1 : Now() + limit;
  int result = 0;
  while (written < size) {
    if (flowMode == 2 && (result = WaitForDsr(deadline)) != 0) break;
    ssize_t n = ::write(fd, data + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      result = errno;
      break;
    }
    int left = Remaining(deadline);
    if (left == 0) {
      result = ETIMEDOUT;
      break;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, left) < 0 && errno != EINTR) {
      result = errno;
      break;
    }
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      result = EIO;
      break;
    }
  }
  if (written > 0) {
    std::lock_guard<std::mutex> lock(mutex);
    txPending = true;
  }
  return result;
}

int TtyDevice::Read(uint8_t* buffer, size_t size, size_t& got) {
  got = 0;
  if (fd < 0) return EBADF;
  // Under the lock, so that a wait counting the queue sees the read whole or not at all.
  std::lock_guard<std::mutex> lock(mutex);
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      rxAnnounced.Taken(got);
      return 0;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN ? 0 : errno;
  }
}

int TtyDevice::QueueCounts(int& rxWaiting, int& txWaiting) {
  rxWaiting = txWaiting = 0;
  if (fd < 0) return EBADF;
  if (ioctl(fd, FIONREAD, &rxWaiting) != 0) return errno;
  if (ioctl(fd, TIOCOUTQ, &txWaiting) != 0) return errno;
  return 0;
}

int TtyDevice::Purge(bool rx, bool tx) {
  if (fd < 0) return EBADF;
  if (!rx && !tx) return 0;
  const int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
  std::lock_guard<std::mutex> lock(mutex);
  if (ioctl(fd, TCFLSH, which) != 0) return errno;
  if (rx) rxAnnounced.Dropped();
  return 0;
}

int TtyDevice::SetModemLine(int line, bool on) {
  if (fd < 0) return EBADF;
  int bits = line == 1 ? kDtr : line == 0 ? kRts : 0;
  if (bits == 0) return 0;
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : errno;
}

int TtyDevice::GetModemStatus(ModemStatus& status) {
  status = {};
  if (fd < 0) return EBADF;
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0) return errno;
  status.Cts = bits & kCts;
  status.Dsr = bits & kDsr;
  status.Rlsd = bits & kCarrier;
  status.Ring = bits & kRing;
  return 0;
}

int TtyDevice::SetEventMask(unsigned newMask) {
  std::lock_guard<std::mutex> lock(mutex);
  if (fd < 0) return EBADF;
  mask = newMask;
  Wake();
  return 0;
}

// The events of the mask that can be seen on the line now. Called with the mutex held.
unsigned TtyDevice::CheckLineLocked(bool& rxQueued, bool& needLook) {
  unsigned found = 0;
  needLook = false;

  int rx = 0;
  ioctl(fd, FIONREAD, &rx);
  rxQueued = rx > 0;
  if ((mask & evRxChar) && rxAnnounced.Announce(static_cast<size_t>(std::max(rx, 0)))) found |= evRxChar;
  // Bytes still unread hide new ones from poll: look at the count instead.
  if ((mask & evRxChar) && rxQueued) needLook = true;

  if (txPending) {
    int tx = 0;
    if (ioctl(fd, TIOCOUTQ, &tx) != 0 || tx == 0) {
      txPending = false;
      if (mask & evTxEmpty) found |= evTxEmpty;
    } else if (mask & evTxEmpty) {
      needLook = true;
    }
  }

  if (modemKnown && (mask & (evCTS | evDSR | evRLSD | evRing))) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) == 0) {
      const int changed = bits ^ modemBits;
      if ((changed & kCts) && (mask & evCTS)) found |= evCTS;
      if ((changed & kDsr) && (mask & evDSR)) found |= evDSR;
      if ((changed & kCarrier) && (mask & evRLSD)) found |= evRLSD;
      if ((changed & kRing) && (bits & kRing) && (mask & evRing)) found |= evRing;
      modemBits = bits;
      needLook = true;
    } else {
      modemKnown = false;
    }
  }

  if (countsKnown && (mask & evBreak)) {
    serial_icounter_struct counts{};
    if (ioctl(fd, TIOCGICOUNT, &counts) == 0) {
      if (counts.brk != breaks) found |= evBreak;
      breaks = counts.brk;
      needLook = true;
    } else {
      countsKnown = false;
    }
  }
  return found;
}

int TtyDevice::WaitEvent(unsigned& events, int maxWaitMs) {
  events = 0;
  const int64_t deadline = maxWaitMs < 0 ? -1 : Now() + maxWaitMs;
  for (;;) {
    pollfd p[2] = {{wakePipe[0], POLLIN, 0}, {-1, 0, 0}};
    int timeout = Remaining(deadline);
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (closed || fd < 0) return 0;
      if (mask != 0) {
        bool rxQueued = false;
        bool needLook = false;
        events = CheckLineLocked(rxQueued, needLook);
        if (events != 0) return 0;
        p[1].fd = fd;
        p[1].events = (mask & evRxChar) && !rxQueued ? POLLIN : 0;
        if (needLook) timeout = timeout < 0 ? LookPeriodMs : std::min(timeout, LookPeriodMs);
      }
    }
    int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
    if (n < 0 && errno != EINTR) return errno;
    if (p[0].revents & POLLIN) {
      // A new mask or Close: the wait ends without events.
      char drain[64];
      while (::read(wakePipe[0], drain, sizeof drain) > 0) {
      }
      return 0;
    }
    if (p[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return EIO;
    if (n == 0 && Remaining(deadline) == 0) return 0;
  }
}
