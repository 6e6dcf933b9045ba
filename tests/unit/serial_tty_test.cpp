// The Linux tty device over a real pseudo-terminal pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "ptypair.h"
#include "serial/ttydevice.h"
#include "tempdir.h"

namespace {

constexpr unsigned kBother = 0010000;  // the kernel's "rate in c_ospeed" code

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// A second look at the slave, opened before the device takes it exclusively.
struct Watched {
  PtyPair pty;
  int look = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  TtyDevice device{pty.slave};
  ~Watched() { ::close(look); }
  TtyState State() {
    TtyState s;
    EXPECT_TRUE(ReadTtyState(look, s));
    return s;
  }
};

// A device open on a new pty, raw, that reports received bytes (the wake of the new mask taken).
struct Listening {
  PtyPair pty;
  TtyDevice d{pty.slave};
  unsigned events = 0;
  void Open() {
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.ApplySettings(LineSettings{}), 0);
    ASSERT_EQ(d.SetEventMask(evRxChar), 0);
    d.WaitEvent(events, 0);
  }
  // Waits (at most 200 ms) until the receive queue holds n bytes.
  void WaitQueued(int n) {
    int rx = 0, tx = 0;
    for (int i = 0; i < 100 && rx < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      d.QueueCounts(rx, tx);
    }
  }
};

TEST(TtyDevice, LineSettingsGiveTheirFlagsAndReachTheKernelRaw) {
  struct Case {
    int rate, dataBits, parity, stopBits, flow;
    unsigned want;  // size, parity, stop and flow bits
  } cases[] = {
      {19200, 8, 0, 1, 0, CS8},
      {14400, 7, 1, 2, 1, CS7 | PARENB | PARODD | CSTOPB | CRTSCTS},
      {256000, 8, 2, 1, 0, CS8 | PARENB},
      {56000, 8, 3, 1, 3, CS8 | PARENB | PARODD | CMSPAR},  // mark
      {128000, 7, 4, 1, 2, CS7 | PARENB | CMSPAR},          // space
  };
  const unsigned managed = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
  for (const Case& c : cases) {
    LineSettings s;
    s.Baudrate = c.rate;
    s.DataBits = c.dataBits;
    s.Parity = c.parity;
    s.StopBits = c.stopBits;
    s.FlowMode = c.flow;
    s.CheckParity = false;
    TtyFlags flags = TtyFlagsFor(s);
    EXPECT_EQ(flags.cflag & managed, c.want) << c.rate;
    EXPECT_EQ(flags.iflag, c.flow == 3 ? unsigned(IXON | IXOFF) : 0u) << c.rate;

    // A pseudo-terminal always keeps 8 bits without parity; the other flags it takes.
    Watched w;
    ASSERT_EQ(w.device.Open(), 0);
    ASSERT_EQ(w.device.ApplySettings(s), 0) << c.rate;
    TtyState t = w.State();
    const unsigned kept = PARODD | CMSPAR | CSTOPB | CRTSCTS;
    EXPECT_EQ(t.cflag & kept, c.want & kept) << c.rate;
    EXPECT_TRUE(t.cflag & CREAD);
    EXPECT_TRUE(t.cflag & CLOCAL);
    EXPECT_FALSE(t.cflag & HUPCL);
    EXPECT_EQ(t.ospeed, static_cast<unsigned>(c.rate));
    EXPECT_EQ(t.lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.oflag & OPOST, 0u);
    EXPECT_EQ(t.iflag & (ICRNL | INPCK | ISTRIP | BRKINT | IXON | IXOFF), flags.iflag) << c.rate;
    EXPECT_EQ(t.vmin, 0);
    EXPECT_EQ(t.vtime, 0);
    EXPECT_EQ(t.vstart, 17);
    EXPECT_EQ(t.vstop, 19);
  }
}

TEST(TtyDevice, EveryRateOfTheListIsSetTheStandardOnesByTheirConstant) {
  Watched w;
  ASSERT_EQ(w.device.Open(), 0);
  for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000,
                   256000}) {
    LineSettings s;
    s.Baudrate = rate;
    ASSERT_EQ(w.device.ApplySettings(s), 0) << rate;
    TtyState t = w.State();
    EXPECT_EQ(t.ospeed, static_cast<unsigned>(rate));
    const bool noConstant = rate == 14400 || rate == 56000 || rate == 128000 || rate == 256000;
    EXPECT_EQ(t.arbitraryRate, noConstant) << rate;
    EXPECT_EQ((t.cflag & CBAUD) == kBother, noConstant) << rate;
  }
  LineSettings parityChecked;
  parityChecked.CheckParity = true;
  ASSERT_EQ(w.device.ApplySettings(parityChecked), 0);
  EXPECT_TRUE(w.State().iflag & INPCK);
}

TEST(TtyDevice, OpensExclusivelyAndOnlyTtys) {
  PtyPair pty;
  TtyDevice first(pty.slave), second(pty.slave);
  ASSERT_EQ(first.Open(), 0);
  EXPECT_EQ(second.Open(), EBUSY);
  ASSERT_EQ(first.Close(), 0);
  EXPECT_EQ(second.Open(), 0);

  TempDir dir;
  dir.Write("plain", "x");
  EXPECT_EQ(TtyDevice(dir.File("plain")).Open(), ENOTTY);
  EXPECT_EQ(TtyDevice(dir.File("missing")).Open(), ENOENT);
}

TEST(TtyDevice, BytesBothWaysReadsNeverWait) {
  PtyPair pty;
  TtyDevice d(pty.slave);
  ASSERT_EQ(d.Open(), 0);
  ASSERT_EQ(d.ApplySettings(LineSettings{}), 0);
  ASSERT_EQ(d.SetEventMask(evRxChar), 0);

  uint8_t buffer[16];
  size_t got = 99;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(d.Read(buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_LT(ElapsedMs(start), 20);

  const uint8_t out[] = {0x50, 0x03, 0x0D, 0x0A, 0xFF};
  size_t written = 0;
  EXPECT_EQ(d.Write(out, sizeof out, 1000, written), 0);
  EXPECT_EQ(written, sizeof out);
  EXPECT_EQ(pty.Receive(1000, 5), std::string("\x50\x03\x0D\x0A\xFF", 5));  // raw: no CR/LF mapping

  pty.Send(std::string("B\x01\r\x11", 4));
  unsigned events = 0;
  for (int i = 0; i < 3 && !(events & evRxChar); ++i) ASSERT_EQ(d.WaitEvent(events, 1000), 0);
  ASSERT_TRUE(events & evRxChar);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int rx = 0, tx = 0;
  EXPECT_EQ(d.QueueCounts(rx, tx), 0);
  EXPECT_EQ(rx, 4);
  EXPECT_EQ(d.Read(buffer, sizeof buffer, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), std::string("B\x01\r\x11", 4));
}

TEST(TtyDevice, UnreadBytesAreReportedOnceNewOnesAgain) {
  Listening l;
  ASSERT_NO_FATAL_FAILURE(l.Open());
  PtyPair& pty = l.pty;
  TtyDevice& d = l.d;
  unsigned& events = l.events;

  pty.Send("A");
  ASSERT_EQ(d.WaitEvent(events, 1000), 0);
  EXPECT_EQ(events, unsigned(evRxChar));
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(d.WaitEvent(events, 60), 0);
  EXPECT_EQ(events, 0u);  // the unread byte does not wake the wait again
  EXPECT_GE(ElapsedMs(start), 50);
  pty.Send("B");
  ASSERT_EQ(d.WaitEvent(events, 1000), 0);
  EXPECT_EQ(events, unsigned(evRxChar));
}

// Bytes that come after a read are announced however the queue's count compares with the
// count announced before (fewer, as many, more), also behind bytes left unread and after a
// purge; bytes already read never wake a wait again.
TEST(TtyDevice, BytesThatComeAfterAReadAreAnnouncedWhateverTheCount) {
  struct Case {
    const char* first;
    size_t read;  // taken of the first bytes
    const char* then;
  } cases[] = {
      {"ABC", 3, "Q"},     // the queue holds fewer bytes than were announced
      {"ABC", 3, "QRS"},   // as many
      {"ABC", 2, "Q"},     // one left unread, one new: the count is below the one announced
      {"AB", 2, "XYZW"},   // more
      {"ABC", 0, "Q"},     // nothing read: the new byte behind three unread ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " read " + std::to_string(c.read) + " then " + c.then);
    Listening l;
    ASSERT_NO_FATAL_FAILURE(l.Open());
    TtyDevice& d = l.d;
    unsigned& events = l.events;

    const std::string first = c.first;
    l.pty.Send(first);
    ASSERT_EQ(d.WaitEvent(events, 1000), 0);
    ASSERT_EQ(events, unsigned(evRxChar));
    l.WaitQueued(static_cast<int>(first.size()));
    uint8_t buffer[16];
    size_t got = 0;
    if (c.read > 0) {
      ASSERT_EQ(d.Read(buffer, c.read, got), 0);
      ASSERT_EQ(got, c.read);
    }
    l.pty.Send(c.then);
    ASSERT_EQ(d.WaitEvent(events, 500), 0);
    EXPECT_EQ(events, unsigned(evRxChar));

    // Everything read: no event for it, ever.
    l.WaitQueued(static_cast<int>(first.size() - c.read + std::string(c.then).size()));
    ASSERT_EQ(d.Read(buffer, sizeof buffer, got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), first.substr(c.read) + c.then);
    ASSERT_EQ(d.WaitEvent(events, 60), 0);
    EXPECT_EQ(events, 0u);
  }

  // After a purge the next byte is new, whatever was announced before it.
  Listening l;
  ASSERT_NO_FATAL_FAILURE(l.Open());
  PtyPair& pty = l.pty;
  TtyDevice& d = l.d;
  unsigned& events = l.events;
  pty.Send("ABCD");
  ASSERT_EQ(d.WaitEvent(events, 1000), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(d.Purge(true, false), 0);
  int rx = -1, tx = 0;
  d.QueueCounts(rx, tx);
  EXPECT_EQ(rx, 0);
  pty.Send("Y");
  ASSERT_EQ(d.WaitEvent(events, 500), 0);
  EXPECT_EQ(events, unsigned(evRxChar));
}

// A fresh open starts with nothing received, whatever the line brought before.
TEST(TtyDevice, AnOpenStartsWithAnEmptyReceiveQueue) {
  PtyPair pty;
  int early = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(early, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(early, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(early, TCSANOW, &raw), 0);
  pty.Send("stale");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  TtyDevice d(pty.slave);
  ASSERT_EQ(d.Open(), 0);
  ::close(early);
  int rx = -1, tx = 0;
  ASSERT_EQ(d.QueueCounts(rx, tx), 0);
  EXPECT_EQ(rx, 0);
}

TEST(TtyDevice, NewMaskAndCloseEndAWaitAtOnce) {
  for (bool byClose : {false, true}) {
    PtyPair pty;
    TtyDevice d(pty.slave);
    ASSERT_EQ(d.Open(), 0);
    ASSERT_EQ(d.SetEventMask(evRxChar), 0);
    unsigned events = 99;
    d.WaitEvent(events, 0);
    int64_t waited = -1;
    std::thread waiter([&] {
      auto start = std::chrono::steady_clock::now();
      d.WaitEvent(events, -1);
      waited = ElapsedMs(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto start = std::chrono::steady_clock::now();
    if (byClose)
      d.Close();
    else
      d.SetEventMask(0);
    waiter.join();
    EXPECT_LT(ElapsedMs(start), 100) << byClose;
    EXPECT_GE(waited, 40);
    EXPECT_EQ(events, 0u);
  }
}

TEST(TtyDevice, ModemLinesFailOnAPseudoTerminalWithTheSystemsError) {
  PtyPair pty;
  TtyDevice d(pty.slave);
  ASSERT_EQ(d.Open(), 0);
  EXPECT_EQ(d.SetModemLine(1, true), ENOTTY);
  ModemStatus status;
  EXPECT_EQ(d.GetModemStatus(status), ENOTTY);
  EXPECT_EQ(d.SetModemLine(7, true), 0);  // no such line: nothing changes
  EXPECT_EQ(d.Purge(true, true), 0);
}

}  // namespace
