// The serial component: over a real pseudo-terminal on the real-time host, and over a fake
// line on the test host.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ptypair.h"
#include "recordingport.h"
#include "scriptedprompts.h"
#include "base/loophost.h"
#include "base/trace.h"
#include "serial/tserial.h"
#include "serial/ttydevice.h"
#include "tempdir.h"
#include "testhost.h"

namespace {

// Uses the steady clock, so a change of the system time during a test cannot distort it. Fractions
// of a millisecond are cut off.
int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// The main window's settings.
void MainWindowSettings(TSerial& s) {
  s.SetBaudrate(19200);
  s.SetDataBits(d8bit);
  s.SetCheckParity(false);
  // With neEvent, errors go to OnError and open no dialog, so tests that use these settings expect
  // prompts.shown to stay empty.
  s.NotifyErrors = neEvent;
  s.WaitOnTxFull = true;
}

// The component's error messages in boxes, as the window shows them.
void ErrorsAsBoxes(TSerial& s, Prompts& prompts) {
  s.OnErrorMessage = [&prompts](const std::string& text) { prompts.MessageDlg(text, mtError, mbOK); };
}

PortOpener OpenPaths(std::vector<std::string> paths) {
  // Port numbers count from 1, so port 2 opens paths[1]. The list is captured by value because the
  // opener outlives this call, and at() throws for a port without a path.
  return [paths](int port) -> std::unique_ptr<PortDevice> { return std::make_unique<TtyDevice>(paths.at(port - 1)); };
}

// A component on a pseudo-terminal, in real time, with the main window's settings.
struct PtyRig {
  LoopHost host;
  ScriptedPrompts prompts;
  PtyPair pty;
  TSerial serial{host};
  std::string received;
  int events = 0;

  PtyRig() {
    ErrorsAsBoxes(serial, prompts);
    MainWindowSettings(serial);
    serial.OnRxData = [this](TSerial& s) {
      ++events;
      uint8_t b;
      while (s.ReadByte(b)) received += static_cast<char>(b);
    };
    serial.SetPortOpener(OpenPaths({pty.slave}));
  }
};

TEST(SerialPty, BytesFlowBothWaysWithTheMainWindowSettingsThroughThePortVariable) {
  LoopHost host;
  ScriptedPrompts prompts;
  PtyPair pty;
  ::setenv("KORVANTA_COM5", pty.slave.c_str(), 1);
  {
    TSerial serial(host);
    ErrorsAsBoxes(serial, prompts);
    MainWindowSettings(serial);
    std::string received;
    serial.OnRxData = [&](TSerial& s) {
      uint8_t b;
      while (s.ReadByte(b)) received += static_cast<char>(b);
    };
    serial.SetPort(5);
    serial.SetActive(true);
    ASSERT_TRUE(serial.Active());
    ASSERT_NE(serial.Device(), nullptr);
    EXPECT_EQ(serial.Device()->Name(), pty.slave);

    serial.WriteString(std::string("\x50\x03\x00\xFF", 4));
    serial.WriteByte(0x0D);
    EXPECT_EQ(pty.Receive(1000, 5), std::string("\x50\x03\x00\xFF\x0D", 5));
    pty.Send(std::string("B\x01\x00\x0A", 4));
    EXPECT_TRUE(host.RunUntil([&] { return received.size() == 4; }, 2000));
    EXPECT_EQ(received, std::string("B\x01\x00\x0A", 4));
    serial.SetActive(false);
  }
  ::unsetenv("KORVANTA_COM5");
  // The modem lines a pseudo-terminal refuses, and everything else, stay silent.
  EXPECT_TRUE(prompts.shown.empty());
}

TEST(SerialPty, ReadByteReturnsAtOnceWithNothingQueued) {
  PtyRig rig;
  rig.serial.SetActive(true);
  ASSERT_TRUE(rig.serial.Active());
  // A preset value, so that a read which returns 0 but still writes to b would be noticed.
  uint8_t b = 0x55;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(rig.serial.ReadByte(b), 0);
  EXPECT_LT(ElapsedMs(start), 20);
  EXPECT_EQ(b, 0x55);
}

TEST(SerialPty, AStringLongerThanTheTransmitQueueIsRefusedWhole) {
  PtyRig rig;
  rig.serial.SetActive(true);
  // One byte over the limit of 1024: nothing may go out, not even the part that would fit. The
  // 1024 bytes sent next show that the limit itself is allowed and that the refusal did not block
  // the port.
  rig.serial.WriteString(std::string(1025, 'x'));
  EXPECT_EQ(rig.serial.ErrorCode(), TSerial::ErrTooLong);
  EXPECT_EQ(rig.pty.Receive(200), "");
  rig.serial.WriteString(std::string(1024, 'y'));
  EXPECT_EQ(rig.pty.Receive(2000, 1024), std::string(1024, 'y'));
  EXPECT_TRUE(rig.prompts.shown.empty());
}

TEST(SerialPty, ChangingThePortClosesTheOldDeviceAndOpensTheNewOne) {
  PtyRig rig;
  PtyPair second;
  // Port 1 is the rig's own terminal and port 2 the second one, so the two devices can be told
  // apart by name and by where the bytes arrive.
  rig.serial.SetPortOpener(OpenPaths({rig.pty.slave, second.slave}));
  rig.serial.SetActive(true);
  ASSERT_TRUE(rig.serial.Active());
  // An independent device serves as a probe: EBUSY means the component holds the terminal, 0 that
  // it has let go.
  TtyDevice other(rig.pty.slave);
  EXPECT_EQ(other.Open(), EBUSY);

  // Changing the port of an active component reopens it at once, without another SetActive.
  rig.serial.SetPort(2);
  ASSERT_TRUE(rig.serial.Active());
  EXPECT_EQ(rig.serial.Device()->Name(), second.slave);
  EXPECT_EQ(other.Open(), 0);  // the first device is free again
  other.Close();
  EXPECT_EQ(TtyDevice(second.slave).Open(), EBUSY);
  rig.serial.WriteByte('Z');
  EXPECT_EQ(second.Receive(1000, 1), "Z");
  EXPECT_EQ(rig.pty.Receive(100), "");
}

TEST(SerialPty, ASecondOpenOfTheSameDeviceFailsWithTheSystemsText) {
  PtyRig rig;
  rig.serial.SetActive(true);
  ASSERT_TRUE(rig.serial.Active());
  TSerial second(rig.host);  // NotifyErrors neDialog by default
  ErrorsAsBoxes(second, rig.prompts);
  second.SetPortOpener(OpenPaths({rig.pty.slave}));
  second.SetActive(true);
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(second.ErrorCode(), EBUSY);
  ASSERT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_EQ(rig.prompts.shown[0].text, std::strerror(EBUSY));
  EXPECT_EQ(rig.prompts.shown[0].type, mtError);
}

TEST(SerialPty, ReceivedDataReachesTheMainThreadOneEventAtATime) {
  PtyRig rig;
  const auto mainThread = std::this_thread::get_id();
  int inHandler = 0, overlaps = 0, offMain = 0;
  std::vector<size_t> perEvent;
  rig.serial.OnRxData = [&](TSerial& s) {
    // Stays above 1 if the handler is entered again before it has returned. Plain counters are
    // enough as long as the events arrive on the main thread, which offMain verifies.
    if (++inHandler > 1) ++overlaps;
    if (std::this_thread::get_id() != mainThread) ++offMain;
    if (perEvent.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let bytes pile up
    size_t n = 0;
    uint8_t b;
    while (s.ReadByte(b)) {
      rig.received += static_cast<char>(b);
      ++n;
    }
    perEvent.push_back(n);
    --inHandler;
  };
  rig.serial.SetActive(true);
  // These sends run on the main thread, so no handler can run until RunUntil starts the loop. The
  // bytes arrive singly but must be handled in larger groups, without loss or reordering.
  for (char c : std::string("ABCDEFGHIJ")) {
    rig.pty.Send(std::string(1, c));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(rig.host.RunUntil([&] { return rig.received.size() == 10; }, 3000));
  EXPECT_EQ(rig.received, "ABCDEFGHIJ");
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(offMain, 0);
  EXPECT_LT(perEvent.size(), 10u);  // some event carried several bytes
  // A count below ten could also come from events that never arrived, so one event must be seen to
  // carry more than one byte.
  EXPECT_GT(*std::max_element(perEvent.begin(), perEvent.end()), 1u);
}

TEST(SerialPty, ClosingWhileTheThreadWaitsEndsTheWaitWithoutAHandler) {
  PtyRig rig;
  rig.serial.SetActive(true);
  rig.host.RunFor(50);  // the thread is waiting now
  auto start = std::chrono::steady_clock::now();
  rig.serial.SetActive(false);
  EXPECT_LT(ElapsedMs(start), 200);  // not the 750 ms of a wait that did not end
  // Sent while the port is closed, so no event may come from it, even though the loop runs on for
  // 200 ms.
  rig.pty.Send("late");
  rig.host.RunFor(200);
  EXPECT_EQ(rig.events, 0);
  // It waits again on the next open.
  rig.serial.SetActive(true);
  rig.pty.Send("ok");
  // Looks for "ok" inside the text instead of comparing the whole, since "late" may still be
  // delivered once the port is open again.
  EXPECT_TRUE(rig.host.RunUntil([&] { return rig.received.find("ok") != std::string::npos; }, 2000));
}

TEST(SerialPty, TheTraceLogHasEveryByteSentAndReceived) {
  TempDir dir;
  trace::SetFile(dir.File("trace.log"));
  {
    PtyRig rig;
    rig.serial.SetActive(true);
    // Each write gets its own log line in hex: this string gives "tx 50 03" and the single byte
    // below gives "tx 3F".
    rig.serial.WriteString("P\x03");
    rig.serial.WriteByte(0x3F);
    rig.pty.Receive(1000, 3);
    // Both bytes are sent together and are expected on one line, "rx 42 02", so they have to be
    // taken in a single read.
    rig.pty.Send("B\x02");
    rig.host.RunUntil([&] { return rig.received.size() == 2; }, 2000);
  }
  // The rig is already destroyed, so its serial component can add nothing more while the log is
  // read.
  trace::SetFile("");
  const std::string log = dir.Read("trace.log");
  EXPECT_NE(log.find("tx 50 03\n"), std::string::npos) << log;
  EXPECT_NE(log.find("tx 3F\n"), std::string::npos) << log;
  EXPECT_NE(log.find("rx 42 02\n"), std::string::npos) << log;
}

// ---- On the test host ------------------------------------------------------------------------

struct FakeRig {
  TestHost host;
  ScriptedPrompts prompts;
  FakeLine line{host};
  TSerial serial{host};
  FakeRig() {
    ErrorsAsBoxes(serial, prompts);
    MainWindowSettings(serial);
    serial.SetPortOpener(line.Opener());
  }
};

TEST(Serial, EveryOperationOnAClosedPortGivesMinusOneAndShowsNothingWithEventNotification) {
  FakeRig rig;
  int errors = 0;
  // Each operation runs three times: with neEvent and no handler, with neEvent and a handler, and
  // with neDialog. ErrorCode must be set even when nobody is told.
  const std::vector<std::pair<const char*, std::function<void(TSerial&)>>> operations = {
      {"WriteByte", [](TSerial& s) { s.WriteByte(1); }},
      {"WriteString", [](TSerial& s) { s.WriteString("ab"); }},
      {"ReadByte", [](TSerial& s) {
         uint8_t b;
         EXPECT_EQ(s.ReadByte(b), 0);
       }},
      {"AbortRx", [](TSerial& s) { s.AbortRx(); }},
      {"SetModemLine", [](TSerial& s) { s.SetModemLine(1, true); }},
  };
  for (const auto& [name, op] : operations) {
    // The pass before left neDialog and a handler behind, so both are reset.
    rig.serial.NotifyErrors = neEvent;
    rig.serial.OnError = nullptr;
    op(rig.serial);
    EXPECT_EQ(rig.serial.ErrorCode(), TSerial::ErrNotActive) << name;
    EXPECT_TRUE(rig.prompts.shown.empty()) << name;

    rig.serial.OnError = [&](TSerial&) { ++errors; };
    op(rig.serial);

    // OnError stays assigned, yet must not be called in this mode.
    rig.serial.NotifyErrors = neDialog;
    op(rig.serial);
    ASSERT_FALSE(rig.prompts.shown.empty()) << name;
    EXPECT_EQ(rig.prompts.LastText(), "The port is not active");
    // Emptied so that the next operation can again check that no dialog was shown.
    rig.prompts.Clear();
  }
  // One count per operation, from the second of its three runs. A call in dialog mode as well
  // would double it.
  EXPECT_EQ(errors, static_cast<int>(operations.size()));
  // Asking for the queue lengths on a closed port simply gives 0.
  EXPECT_EQ(rig.serial.RxWaiting(), 0);
  EXPECT_EQ(rig.serial.TxWaiting(), 0);
  EXPECT_EQ(rig.line.sent, "");
}

// Received bytes are taken from the device a block at a time; those not yet handed out still
// count as waiting, come out in order, and go with a purge or a close.
TEST(Serial, BytesTakenInOneReadAreHandedOutInOrderAndCountAsWaiting) {
  FakeRig rig;
  rig.serial.SetActive(true);
  rig.line.Feed("ABCDEF");
  uint8_t b = 0;
  ASSERT_EQ(rig.serial.ReadByte(b), 1);
  EXPECT_EQ(b, 'A');
  EXPECT_EQ(rig.line.rx, "");  // the device has given them all
  // Six bytes were fed and one handed out, so five wait inside the component. G is still in the
  // device, and RxWaiting adds both places: 5 + 1 = 6.
  EXPECT_EQ(rig.serial.RxWaiting(), 5);
  rig.line.Feed("G");
  EXPECT_EQ(rig.serial.RxWaiting(), 6);
  std::string rest;
  while (rig.serial.ReadByte(b)) rest += static_cast<char>(b);
  EXPECT_EQ(rest, "BCDEFG");

  rig.line.Feed("HIJ");
  ASSERT_EQ(rig.serial.ReadByte(b), 1);
  rig.serial.PurgeRx();
  EXPECT_EQ(rig.serial.RxWaiting(), 0);
  EXPECT_EQ(rig.serial.ReadByte(b), 0);

  rig.line.Feed("KL");
  ASSERT_EQ(rig.serial.ReadByte(b), 1);
  // L waits in the component at this point. Closing must discard it, or it would turn up as the
  // first byte of the next session.
  rig.serial.SetActive(false);
  rig.serial.SetActive(true);
  EXPECT_EQ(rig.serial.RxWaiting(), 0);
  EXPECT_EQ(rig.serial.ReadByte(b), 0);
}

TEST(Serial, ABaudrateOutsideTheListIsRefusedWithADialogWhateverTheNotification) {
  FakeRig rig;
  rig.serial.SetActive(true);
  // Includes 19201, next to a valid rate, and 230400, a common rate that is not on the list: a
  // value is neither rounded nor passed through. The old rate stays in force.
  for (int bad : {0, -9600, 12345, 19201, 230400}) {
    rig.serial.SetBaudrate(bad);
    EXPECT_EQ(rig.serial.Baudrate(), 19200) << bad;
    // The rig uses neEvent, which keeps other errors silent; a refused rate opens a dialog all the
    // same.
    EXPECT_EQ(rig.prompts.LastText(), "Baudrate is not valid");
    EXPECT_EQ(rig.prompts.shown.back().type, mtError);
    EXPECT_EQ(rig.prompts.shown.back().buttons, unsigned(mbOK));
  }
  EXPECT_EQ(rig.prompts.shown.size(), 5u);
  EXPECT_EQ(rig.line.opened.size(), 1u);  // no reopen for a refused rate
  rig.serial.SetBaudrate(56000);
  EXPECT_EQ(rig.serial.Baudrate(), 56000);
  EXPECT_EQ(rig.line.opened.size(), 2u);
}

TEST(Serial, PropertyChangesReopenAnOpenPortAndOnlyWhenTheyChange) {
  FakeRig rig;
  rig.serial.SetParity(paEven);  // closed: stored, nothing opened
  EXPECT_TRUE(rig.line.opened.empty());
  rig.serial.SetActive(true);
  ASSERT_EQ(rig.line.opened.size(), 1u);
  // These three assign the values already held, so the port must not be reopened: that would drop
  // the modem lines and any waiting bytes.
  rig.serial.SetPort(1);
  rig.serial.SetParity(paEven);
  rig.serial.SetTimeout(10000);
  EXPECT_EQ(rig.line.opened.size(), 1u);
  rig.serial.SetRxQueueSize(1024);  // any assignment reopens
  rig.serial.SetStopBits(st2bit);
  rig.serial.SetFlowMode(fcRTS_CTS);
  // The first open plus one for each of the three assignments makes four; the last stays open,
  // hence three closes.
  EXPECT_EQ(rig.line.opened.size(), 4u);
  EXPECT_EQ(rig.line.closes, 3);

  // SetActive(true) on an open port: DTR and RTS drop and rise again.
  rig.line.changes.clear();
  rig.serial.SetActive(true);
  std::vector<std::pair<int, bool>> lines;
  for (const LineChange& c : rig.line.changes) lines.emplace_back(c.line, c.on);
  EXPECT_EQ(lines, (std::vector<std::pair<int, bool>>{{1, false}, {0, false}, {1, true}, {0, true}}));
  // A number outside 1 to 9 is ignored and the current port kept.
  rig.serial.SetPort(10);  // not a port
  EXPECT_EQ(rig.serial.Port(), 1);
}

TEST(Serial, EventsReachTheirHandlersInOrderAndAnUnassignedOneIsSkipped) {
  FakeRig rig;
  std::vector<std::string> order;
  rig.serial.OnSignalChange = [&](TSerial&, eModemInSignal signal, bool on) {
    order.push_back("signal" + std::to_string(signal) + (on ? "+" : "-"));
  };
  rig.serial.OnTxEmpty = [&](TSerial&) { order.push_back("txempty"); };
  rig.serial.OnRing = [&](TSerial&) { order.push_back("ring"); };
  rig.serial.OnRxData = [&](TSerial&) { order.push_back("rx"); };
  rig.serial.SetActive(true);
  rig.line.modem.Cts = true;
  rig.line.modem.Rlsd = false;
  // evBreak has no handler here: it must be passed over without holding up the ring and the
  // received data that follow.
  rig.line.Raise(evCTS | evRLSD | evTxEmpty | evBreak | evRing);
  rig.line.Feed("x");
  rig.host.Advance(1);
  // Signal changes come first, CTS as 0 and RLSD as 2 with their new levels, then the empty
  // transmit queue, the ring and the data.
  EXPECT_EQ(order, (std::vector<std::string>{"signal0+", "signal2-", "txempty", "ring", "rx"}));
  EXPECT_TRUE(rig.serial.CtsState());

  // Closed before the thread hands the event over: dropped.
  order.clear();
  rig.line.Feed("y");
  // The byte is already on the line, but the clock has not moved since, so its event is still
  // undelivered when the port closes.
  rig.serial.SetActive(false);
  rig.host.Advance(5);
  EXPECT_TRUE(order.empty());
}

TEST(Serial, MessageModeAssemblesFramesFromTheStartToTheEndCharacterAndItsTail) {
  struct Case {
    // How many characters after the end character 0x03 still belong to the message. With 2, the
    // input 02 'A' 03 "12tail" gives 02 'A' 03 "12", and "tail" is dropped.
    uint16_t append;
    // The literals are split after a hex escape because letters such as A, B and C, or digits,
    // would otherwise be read as part of the escape.
    std::string input;
    std::vector<std::string> messages;
  } cases[] = {
      {0, "x\x02" "AB\x03yz\x02" "C\x03", {"\x02" "AB\x03", "\x02" "C\x03"}},
      {2, "\x02" "A\x03" "12tail", {"\x02" "A\x03" "12"}},
      {1, "\x03\x02\x02" "B\x03\x03", {"\x02" "B\x03\x03"}},  // a lone end is dropped; a second start restarts
  };
  for (const Case& c : cases) {
    FakeRig rig;
    std::vector<std::string> messages;
    rig.serial.RxEventMode = rxMessage;
    // In the third case the count is 1, so the second 0x03 is taken as the tail and not as another
    // end.
    rig.serial.MessageAppendCount = c.append;
    rig.serial.OnMessage = [&](TSerial&, const std::string& m) { messages.push_back(m); };
    rig.serial.SetActive(true);
    rig.line.Feed(c.input);
    rig.host.Advance(1);
    EXPECT_EQ(messages, c.messages) << c.input;
    // Bytes outside a frame are taken from the device too, so they cannot pile up before the next
    // start character.
    EXPECT_EQ(rig.line.rx, "");
  }
}

TEST(Serial, AFailingOpenLeavesThePortClosedAndAMissingDeviceIsReported) {
  FakeRig rig;
  // Port 1 is the port the component opens when none has been set, so its first open fails.
  rig.line.failingPorts = {1};
  rig.serial.NotifyErrors = neDialog;
  rig.serial.SetActive(true);
  EXPECT_FALSE(rig.serial.Active());
  // The errno value of the failed open becomes the ErrorCode, and the dialog shows the system's
  // text for it.
  EXPECT_EQ(rig.serial.ErrorCode(), ENOENT);
  EXPECT_EQ(rig.prompts.LastText(), std::strerror(ENOENT));
}

}  // namespace
