// The simulated board as a port device: events, queues, the reset line, sessions, and
// blocking waits on a real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "scriptedprompts.h"
#include "base/loophost.h"
#include "serial/tserial.h"
#include "simboard.h"
#include "simdevice.h"
#include "simrig.h"
#include "testhost.h"

namespace {

std::string ReadAll(PortDevice& device) {
  std::string out;
  uint8_t b;
  size_t got = 0;
  while (device.Read(&b, 1, got) == 0 && got == 1) out += static_cast<char>(b);
  return out;
}

void Write(PortDevice& device, const std::string& bytes) {
  size_t written = 0;
  ASSERT_EQ(device.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000, written), 0);
  ASSERT_EQ(written, bytes.size());
}

unsigned Poll(PortDevice& device) {
  unsigned events = 0;
  EXPECT_EQ(device.WaitEvent(events, 0), 0);
  return events;
}

const unsigned kMask = evRxChar | evTxEmpty | evCTS | evDSR | evRLSD | evBreak | evRing;

TEST(SimDevice, ReportsEachArrivalOnceAndResetsThroughDtr) {
  RegisterSimBoard();
  TestHost host;
  auto device = CreateSimPortDevice("sim:model=3", host);
  EXPECT_EQ(device->Name(), "sim:model=3");
  ASSERT_EQ(device->Open(), 0);
  ASSERT_EQ(device->SetEventMask(kMask), 0);
  EXPECT_EQ(Poll(*device), 0u);

  // As TSerial opens: DTR then RTS raised (model 3 is now held), then the pulse ends.
  device->SetModemLine(1, true);
  device->SetModemLine(0, true);
  host.Advance(1000);
  EXPECT_EQ(Poll(*device), 0u);
  device->SetModemLine(1, false);
  EXPECT_EQ(Poll(*device), static_cast<unsigned>(evRxChar));
  EXPECT_EQ(Poll(*device), 0u);
  EXPECT_EQ(HexBytes(ReadAll(*device)), HexBytes(Bytes({'B', 3})));

  Write(*device, Bytes({0x50, 0x14}));
  EXPECT_EQ(Poll(*device), static_cast<unsigned>(evRxChar | evTxEmpty));
  int rx = 0, tx = 0;
  EXPECT_EQ(device->QueueCounts(rx, tx), 0);
  EXPECT_EQ(rx, 2);
  EXPECT_EQ(tx, 0);
  EXPECT_EQ(ReadAll(*device), Bytes({'P', 3}));
  EXPECT_EQ(Poll(*device), 0u);

  ModemStatus status;
  EXPECT_EQ(device->GetModemStatus(status), 0);
  EXPECT_FALSE(status.Cts || status.Dsr || status.Rlsd || status.Ring);

  // Received bytes can be purged; nothing more is reported for them.
  Write(*device, Bytes({0x15}));
  EXPECT_EQ(device->Purge(true, true), 0);
  EXPECT_EQ(Poll(*device) & evRxChar, 0u);
  EXPECT_EQ(ReadAll(*device), "");
}

// With instant timing the reply is in the receive queue before the write returns, as from a
// board that answers the moment it has the command; it is announced once, also when part of
// it was read before the wait looked, and bytes behind a read are announced again.
TEST(SimDevice, AnInstantReplyIsQueuedBeforeTheWriteReturns) {
  RegisterSimBoard();
  TestHost host;
  auto device = CreateSimPortDevice("sim:model=3", host);
  ASSERT_EQ(device->Open(), 0);
  ASSERT_EQ(device->SetEventMask(kMask), 0);
  device->SetModemLine(1, true);
  host.Advance(1000);
  device->SetModemLine(1, false);
  EXPECT_EQ(ReadAll(*device), Bytes({'B', 3}));
  EXPECT_EQ(Poll(*device) & evRxChar, 0u);  // read before any wait: never announced

  Write(*device, Bytes({0x50, 0x14}));
  int rx = 0, tx = 0;
  EXPECT_EQ(device->QueueCounts(rx, tx), 0);
  EXPECT_EQ(rx, 2);
  uint8_t b = 0;
  size_t got = 0;
  ASSERT_EQ(device->Read(&b, 1, got), 0);
  EXPECT_EQ(b, 'P');
  EXPECT_EQ(Poll(*device) & evRxChar, unsigned(evRxChar));  // the byte left unread
  EXPECT_EQ(Poll(*device) & evRxChar, 0u);
  Write(*device, Bytes({0x01}));  // ExitCommandMode: "Q" behind the unread model byte
  EXPECT_EQ(Poll(*device) & evRxChar, unsigned(evRxChar));
  EXPECT_EQ(ReadAll(*device), Bytes({3, 'Q'}));
  EXPECT_EQ(Poll(*device) & evRxChar, 0u);
}

TEST(SimDevice, LongRepliesWaitForRoomInTheReceiveQueue) {
  RegisterSimBoard();
  TestHost host;
  auto device = CreateSimPortDevice("model=3,timing=real", host);
  ASSERT_EQ(device->Open(), 0);
  device->SetQueueSizes(64, 64);
  device->SetEventMask(kMask);
  device->SetModemLine(1, true);
  device->SetModemLine(1, false);
  host.Advance(100);
  ReadAll(*device);
  Write(*device, Bytes({0x50, 0x03}) + VariablesBlock(0x400, 0x40, 5, 0) + Bytes({0x04, 0x0B}));
  host.Advance(2000);  // the whole reply has come down the line by now
  int rx = 0, tx = 0;
  device->QueueCounts(rx, tx);
  EXPECT_EQ(rx, 64);
  std::string reply = ReadAll(*device);
  ASSERT_EQ(reply.size(), 3u + 2 * 0x400);
  EXPECT_EQ(reply.substr(0, 5), Bytes({'P', 'I', 'V', 0x3F, 0xFF}));
}

// With instant timing a long reply is all there at once, but the line hands it on as a UART
// does: a FIFO's worth at a time, each piece with an event of its own once the last has been
// read, in order and without a byte lost.
TEST(SimDevice, AnInstantLongReplyComesInPiecesEachWithItsEvent) {
  RegisterSimBoard();
  TestHost host;
  auto device = CreateSimPortDevice("model=3", host);
  ASSERT_EQ(device->Open(), 0);
  device->SetEventMask(kMask);
  device->SetModemLine(1, true);
  device->SetModemLine(1, false);
  ReadAll(*device);
  Write(*device, Bytes({0x50, 0x03}) + VariablesBlock(0x400, 0x40, 5, 0) + Bytes({0x04, 0x0B}));
  std::string reply = ReadAll(*device);
  EXPECT_EQ(reply.size(), SimBoard::kFifoTrigger);
  int pieces = 1;
  while (Poll(*device) & evRxChar) {
    const std::string piece = ReadAll(*device);
    ASSERT_FALSE(piece.empty());
    ASSERT_LE(piece.size(), SimBoard::kFifoTrigger);
    EXPECT_EQ(ReadAll(*device), "");  // nothing more until the next look at the line
    reply += piece;
    ++pieces;
  }
  ASSERT_EQ(reply.size(), 3u + 2 * 0x400);
  EXPECT_EQ(pieces, static_cast<int>((reply.size() + SimBoard::kFifoTrigger - 1) / SimBoard::kFifoTrigger));
  EXPECT_EQ(reply.substr(0, 5), Bytes({'P', 'I', 'V', 0x3F, 0xFF}));
  EXPECT_EQ(reply.find_first_not_of(Bytes({0x3F, 0xFF}), 3), std::string::npos);
  // A purge takes what has arrived, the pieces not yet handed on included.
  Write(*device, Bytes({0x0B}));
  EXPECT_EQ(device->Purge(true, false), 0);
  EXPECT_EQ(Poll(*device) & evRxChar, 0u);
  EXPECT_EQ(ReadAll(*device), "");
}

TEST(SimDevice, SessionsOutliveThePortAndAreExclusive) {
  RegisterSimBoard();
  TestHost host;
  auto first = CreateSimPortDevice("model=3", host);
  ASSERT_EQ(first->Open(), 0);
  auto second = CreateSimPortDevice("sim:model=3", host);
  EXPECT_EQ(second->Open(), EBUSY);
  {
    auto session = LastSimSession();
    std::lock_guard lock(session->mutex);
    session->board->Chip()->RomWords()[0] = 0x1234;
  }
  first.reset();
  ASSERT_EQ(second->Open(), 0);
  {
    auto session = LastSimSession();
    std::lock_guard lock(session->mutex);
    EXPECT_EQ(session->board->Chip()->Rom(0), 0x1234);
  }
  second.reset();

  // A new registration starts with new boards.
  RegisterSimBoard();
  auto third = CreateSimPortDevice("model=3", host);
  ASSERT_EQ(third->Open(), 0);
  auto session = LastSimSession();
  std::lock_guard lock(session->mutex);
  EXPECT_EQ(session->board->Chip()->Rom(0), 0x3FFF);
}

TEST(SimDevice, BadOptionsGiveAPortThatCannotOpen) {
  RegisterSimBoard();
  TestHost host;
  auto device = CreateSimPortDevice("sim:model=9", host);
  EXPECT_EQ(device->Open(), EINVAL);
  unsigned events = 0;
  EXPECT_NE(device->WaitEvent(events, 0), 0);
}

// The program's real clock, for the blocking waits of the event thread.
class ClockHost : public Host {
public:
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void ProcessEvents() override {}
  void RunOnMainThread(const std::function<void()>& fn) override { fn(); }
  void TimerChanged(TTimer&) override {}
  void Repaint() override {}
  void Quit() override {}
  std::unique_ptr<Worker> StartWorker(std::function<void(int)>) override { return nullptr; }
};

TEST(SimDevice, BlockingWaitWakesWhenAByteIsDueAndWhenThePortCloses) {
  RegisterSimBoard();
  ClockHost host;
  auto device = CreateSimPortDevice("model=3,timing=real", host);
  ASSERT_EQ(device->Open(), 0);
  device->SetEventMask(evRxChar);
  device->SetModemLine(1, true);
  device->SetModemLine(1, false);
  auto start = std::chrono::steady_clock::now();
  unsigned events = 0;
  ASSERT_EQ(device->WaitEvent(events, -1), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(events, static_cast<unsigned>(evRxChar));
  // The board boots for 30 ms before it greets.
  EXPECT_GE(waited, std::chrono::milliseconds(29));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ReadAll(*device), Bytes({'B', 3}));

  // With nothing due the wait lasts until the mask is cleared, or the port closes.
  unsigned late = 1;
  std::thread waiter([&] { device->WaitEvent(late, -1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  device->SetEventMask(0);
  waiter.join();
  EXPECT_EQ(late, 0u);

  device->SetEventMask(evRxChar);
  late = 1;
  std::thread waiter2([&] { device->WaitEvent(late, -1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  device->Close();
  waiter2.join();
  EXPECT_EQ(late, 0u);

  // A bounded wait ends on its own.
  ASSERT_EQ(device->Open(), 0);
  device->SetEventMask(evRxChar);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(device->WaitEvent(events, 40), 0);
  EXPECT_EQ(events, 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(39));
}

TEST(SimDevice, TSerialOnThePortNameSimResetsTheBoardAndTalksToIt) {
  RegisterSimBoard();
  TestHost host;
  ScriptedPrompts prompts;
  std::string received;
  TSerial serial(host);
  serial.OnErrorMessage = [&](const std::string& text) { prompts.MessageDlg(text, mtError, mbOK); };
  serial.SetBaudrate(19200);
  serial.SetDataBits(d8bit);
  serial.SetCheckParity(false);
  serial.NotifyErrors = neEvent;
  serial.OnRxData = [&](TSerial& s) {
    uint8_t b;
    while (s.ReadByte(b)) received += static_cast<char>(b);
  };
  serial.SetPortOpener([&](int) { return CreatePortDeviceFor("sim:model=3", host); });
  serial.SetActive(true);
  ASSERT_TRUE(serial.Active());
  host.Advance(10);
  // Opening raised DTR: model 3 is held in reset until DTR drops again.
  EXPECT_EQ(received, "");
  serial.SetModemLine(1, false);
  host.Advance(10);
  EXPECT_EQ(HexBytes(received), HexBytes(Bytes({'B', 3})));
  received.clear();
  serial.WriteString(Bytes({0x50, 0x15}));
  host.Advance(10);
  EXPECT_EQ(received, "PP018");
  EXPECT_TRUE(prompts.shown.empty());
}

TEST(SimDevice, TSerialInRealTimeGetsAReadAtTheLineRate) {
  RegisterSimBoard();
  LoopHost host;
  ScriptedPrompts prompts;
  std::string received;
  TSerial serial(host);
  serial.OnErrorMessage = [&](const std::string& text) { prompts.MessageDlg(text, mtError, mbOK); };
  serial.SetBaudrate(19200);
  serial.SetDataBits(d8bit);
  serial.OnRxData = [&](TSerial& s) {
    uint8_t b;
    while (s.ReadByte(b)) received += static_cast<char>(b);
  };
  serial.SetPortOpener([&](int) { return CreatePortDeviceFor("sim:model=3,timing=real", host); });
  serial.SetActive(true);
  ASSERT_TRUE(serial.Active());
  serial.SetModemLine(1, false);
  ASSERT_TRUE(host.RunUntil([&] { return received.size() >= 2; }, 2000));
  EXPECT_EQ(received, Bytes({'B', 3}));
  received.clear();
  const int64_t start = host.NowMs();
  serial.WriteString(Bytes({0x50, 0x03}) + VariablesBlock(0x100, 0, 5, 0) + Bytes({0x04, 0x0B}));
  ASSERT_TRUE(host.RunUntil([&] { return received.size() >= 3 + 0x200; }, 3000));
  // 15 bytes out, then 3 + 512 back at 521 us each, and 10 ms for the voltages.
  EXPECT_GE(host.NowMs() - start, 275);
  EXPECT_EQ(received.substr(0, 5), Bytes({'P', 'I', 'V', 0x3F, 0xFF}));
  host.RunFor(50);
  EXPECT_EQ(received.size(), 3u + 0x200);
}

}  // namespace
