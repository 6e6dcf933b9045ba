// The programmer engine on its own: no window, driven through its port with scripted decisions
// and a reporter that records what it is told; on the in-process board in virtual time and
// against korvanta-board on a pseudo-terminal in real time.
#include <gtest/gtest.h>

#include "engine/wire.h"
#include "engineline.h"
#include "slowtests.h"
#include "recordingport.h"
#include "base/strutil.h"

namespace {

std::string LineName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "OverAPty" : "InProcess"; }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// What a run programs: the chip's memories full of a pattern, an ID, fuse word 1 with a bit of
// its own (the other words erased).
struct Job {
  DeviceImage image;
  std::string id;
};

Job FullImage(const ChipInfo& chip) {
  Job job;
  job.image.Reset(chip, false, true);
  for (int a = 0; a < chip.RomSize; ++a) job.image.RomData.push_back((a * 37 + 11) & chip.BlankWord);
  for (int a = 0; a < chip.EepromSize; ++a) job.image.EepromData.push_back((a * 5 + 3) & 0xFF);
  job.image.FuseValue = chip.FuseBlank;
  job.image.FuseValue[1] = chip.FuseBlank[1] & ~0x0100;
  job.id = chip.IdLength == 8 ? "1234ABCD" : "12AB";
  return job;
}

class EngineRun : public ::testing::TestWithParam<bool> {
protected:
  // The board with these options, greeted; the reports of the greeting cleared.
  std::unique_ptr<EngineLine> Connected(const std::string& options) {
    auto line = MakeEngineLine(GetParam(), options);
    EXPECT_TRUE(line->Connect()) << "the board did not greet";
    line->events.log.clear();
    return line;
  }
};

// A programming run of the largest chip of each family writes the whole image (12- and 14-bit
// cores read back what they wrote; the 16F877A and the 18F verify the whole chip), and a read
// of the chip gives it back: the reports are the run's phases, in order.
TEST_P(EngineRun, ProgramsAndReadsBackTheLargestChipOfEachFamily) {
  const struct {
    const char* chip;
    std::vector<std::string> program;  // the run's status texts and message
  } cases[] = {
      {"16F57",
       {"status Initializing...", "status Erase Check...", "status Blank results...", "status Programming ROM...",
        "status Programming config...", "status Programming result...", "message information Programming complete.",
        "status Ready"}},
      {"16F877A",
       {"status Checking for 16F877A...", "status Erase Check...", "status Blank results...", "status Programming ROM...",
        "status Programming EEPROM...", "status Verifying ROM...", "status Verifying EEPROM...",
        "status Programming config...", "status Programming result...", "message information Programming complete.",
        "status Ready"}},
      {"18F4620",
       {"status Checking for 18F4620...", "status Erase Check...", "status Blank results...", "status Programming ROM...",
        "status Programming EEPROM...", "status Programming ID...", "status Verifying ROM...",
        "status Verifying EEPROM...", "status Programming Fuse...", "status Programming result...",
        "message information Programming complete.", "status Ready"}},
  };
  for (const auto& c : cases) {
    auto line = Connected(std::string("model=1,chip=") + c.chip);
    Programmer& engine = *line->engine;
    const ChipTarget target = ShippedChip(c.chip);
    Job job = FullImage(target.chip);
    engine.Program(target, job.image, job.id, ProgramOptions{});
    ASSERT_TRUE(line->RunUntilIdle(120000)) << c.chip;
    std::vector<std::string> reports = line->events.Lines("status ");
    const std::vector<std::string> messages = line->events.Lines("message ");
    reports.insert(reports.end() - 1, messages.begin(), messages.end());  // the message comes before "Ready"
    EXPECT_EQ(reports, c.program) << c.chip;
    EXPECT_EQ(engine.Protocol.LastOutcome.result, Result::Completed) << c.chip;
    EXPECT_TRUE(line->decisions.asked.empty()) << c.chip;

    line->events.log.clear();
    DeviceImage read;
    read.Reset(target.chip, false, true);
    engine.Read(target, read);
    ASSERT_TRUE(line->RunUntilIdle(120000)) << c.chip;
    EXPECT_EQ(engine.Protocol.LastOutcome.result, Result::Completed) << c.chip;
    EXPECT_EQ(read.RomData, job.image.RomData) << c.chip;
    EXPECT_EQ(read.EepromData, job.image.EepromData) << c.chip;
    for (int n = 1; n <= target.chip.Family().fuseWordsRead; ++n)
      EXPECT_EQ(read.FuseValue[n], job.image.FuseValue[n]) << c.chip << " fuse word " << n;
    EXPECT_EQ(line->events.id, job.id) << c.chip;
    EXPECT_EQ(line->events.imageReads, 1) << c.chip;
    EXPECT_TRUE(read.DataChanged);
    EXPECT_TRUE(line->events.messages.size() == 1) << c.chip;  // the run's alone
    EXPECT_EQ(line->Probes(), 0) << c.chip;
  }
}

// A verify reports the first difference, with the reply time-out paused while its message is
// open; the rest of the ROM the board sends after it is never taken for a reply, so the next
// operation finds the line clean.
TEST_P(EngineRun, AVerifyEndsAtTheFirstDifferenceAndLeavesTheLineClean) {
  auto line = Connected("model=1,chip=16F84A");
  Programmer& engine = *line->engine;
  const ChipTarget target = ShippedChip("16F84A");
  Job job = FullImage(target.chip);
  engine.Program(target, job.image, job.id, ProgramOptions{});
  ASSERT_TRUE(line->RunUntilIdle(60000));
  ASSERT_EQ(engine.Protocol.LastOutcome.result, Result::Completed);

  DeviceImage other = job.image;
  other.RomData[0x10] = 0x1234;
  bool pausedDuringMessage = false;
  line->events.onMessage = [&] { pausedDuringMessage = !engine.Watchdog().Enabled(); };
  line->events.messages.clear();
  engine.Verify(target, other, job.id);
  ASSERT_TRUE(line->RunUntilIdle(60000));
  const std::string chipWord = HexDigits(static_cast<unsigned>(job.image.RomData[0x10]), 4);
  EXPECT_EQ(line->events.messages, std::vector<std::string>{"ROM error at 0x0010\r\rGood 0x1234\rBad 0x" + chipWord});
  EXPECT_TRUE(pausedDuringMessage);
  const Outcome& o = engine.Protocol.LastOutcome;
  EXPECT_EQ(o.result, Result::Difference);
  EXPECT_EQ(o.memory, "ROM");
  EXPECT_EQ(o.address, 0x10);
  EXPECT_EQ(line->events.log.back(), "status Ready");

  line->events.messages.clear();
  engine.Verify(target, job.image, job.id);
  ASSERT_TRUE(line->RunUntilIdle(60000));
  EXPECT_EQ(line->events.messages, std::vector<std::string>{"Data verified"});
  EXPECT_EQ(line->Probes(), 0);
}

// The chip-ID question answered two seconds later, longer than the reply time-out: no probe
// meanwhile, the time-out stopped, the chain where it asked; then the answer goes on (Yes: the
// read; No: the chain ends refused).
TEST_P(EngineRun, AQuestionAnsweredLaterPausesTheTimeOut) {
  for (TModalResult answer : {mrYes, mrNo}) {
    auto line = Connected("model=1,chip=16F84A,chipid=0FC0");  // a 16F84A whose ID is a 12F675's
    Programmer& engine = *line->engine;
    const ChipTarget target = ShippedChip("16F84A");
    DeviceImage image;
    image.Reset(target.chip, false, true);
    engine.Read(target, image);
    ASSERT_TRUE(line->RunUntil([&] { return line->decisions.Open(); }, 10000));
    EXPECT_EQ(line->decisions.asked, std::vector<std::string>{"The programmer does not recognise the [16F84A] processor\r\r"
                                                              "Continue anyway?\r\r"
                                                              "The socket holds a chip with ID 0FC0 (12F675)."});
    EXPECT_TRUE(engine.QuestionOpen());
    line->RunFor(2000);
    EXPECT_EQ(line->Probes(), 0);
    EXPECT_FALSE(engine.Watchdog().Enabled());
    EXPECT_EQ(engine.Protocol.ProtocolState, psChipCheck);
    EXPECT_EQ(line->events.log.back(), "status Confirming...");

    line->decisions.AnswerOpen(answer);
    ASSERT_TRUE(line->RunUntilIdle(20000));
    EXPECT_EQ(line->Probes(), 0);
    EXPECT_TRUE(line->events.messages.empty());
    if (answer == mrYes) {
      EXPECT_EQ(engine.Protocol.LastOutcome.result, Result::Completed);
      EXPECT_EQ(image.RomData.size(), 1024u);
      EXPECT_EQ(image.EepromData.size(), 64u);
    } else {
      EXPECT_EQ(engine.Protocol.LastOutcome.result, Result::Refused);
      EXPECT_TRUE(image.RomData.empty());
      EXPECT_EQ(line->wire.entries.back(), std::make_pair('<', std::string("Q")));
    }
  }
}

// Cancel while the ROM of the largest 18F comes in: the read ends cancelled, without a data
// error, and the board is reset and greets again. (A pseudo-terminal carries no reset line:
// the board there finishes its reply, and the reset may go unanswered.) The line is clean
// after it.
TEST_P(EngineRun, CancelEndsTheReadAndLeavesTheLineClean) {
  auto line = Connected("model=1,chip=18F4620");
  Programmer& engine = *line->engine;
  const ChipTarget target = ShippedChip("18F4620");
  DeviceImage image;
  image.Reset(target.chip, false, true);
  engine.Read(target, image);
  // In-process the reply comes in pieces, so the cancel comes 1000 words in. Over a pty the
  // board writes its whole reply at once and a slow build (a sanitizer's) can take all of it in
  // one event: there the cancel comes as soon as the ROM is asked for, before any of it is taken.
  ASSERT_TRUE(line->RunUntil(
      [&] {
        return GetParam() ? !line->events.Lines("status Reading ROM...").empty() : engine.TransferCount() >= 1000;
      },
      60000));
  engine.Cancel();
  ASSERT_TRUE(line->RunUntil([&] { return !line->events.Lines("outcome cancelled").empty(); }, 20000));
  ASSERT_TRUE(line->RunUntilIdle(20000));
  line->RunFor(500);
  EXPECT_EQ(line->events.Lines("outcome ").front(), "outcome cancelled");
  EXPECT_LT(image.RomData.size(), 32768u);
  if (!GetParam()) {
    EXPECT_TRUE(line->events.messages.empty()) << line->events.messages.front();
    EXPECT_EQ(line->events.greetings.size(), 2u);
  } else {
    for (const std::string& m : line->events.messages) EXPECT_EQ(m.rfind("Reset failed. Please check...", 0), 0u) << m;
  }
  ASSERT_TRUE(line->Idle());
  line->events.messages.clear();
  engine.QueryProtocol();
  ASSERT_TRUE(line->RunUntilIdle(5000));
  EXPECT_EQ(line->events.messages, std::vector<std::string>{"Korvanta: P018   Firmware: P018\r\rSystem is matched."});
  EXPECT_EQ(line->Probes(), 0);
}

// A board that stops answering: the probe after 1.4 s, the report 0.4 s later, then a reset.
TEST_P(EngineRun, ASilentBoardIsProbedReportedAndReset) {
  auto line = Connected("model=1,chip=16F84A,fault=silent-at:ReadRom");
  Programmer& engine = *line->engine;
  const ChipTarget target = ShippedChip("16F84A");
  DeviceImage image;
  image.Reset(target.chip, false, true);
  engine.Read(target, image);
  const std::string probe = wire::Bytes({wire::ReadRom, wire::Probe});
  ASSERT_TRUE(line->RunUntil([&] { return line->wire.Sent().find(probe) != std::string::npos; }, 5000));
  const int64_t probed = line->NowMs();
  int64_t reported = -1;
  line->events.onMessage = [&] { reported = line->NowMs(); };
  ASSERT_TRUE(line->RunUntil([&] { return !line->events.messages.empty(); }, 5000));
  EXPECT_NEAR(static_cast<double>(reported - probed), 400, 150);
  EXPECT_EQ(line->events.messages[0], "The board is not responding\r\rAbout to apply reset...");
  EXPECT_EQ(engine.Protocol.LastOutcome.result, Result::NoAnswer);
  const std::vector<std::string> after(line->events.log.end() - 4, line->events.log.end());
  EXPECT_EQ(after, (std::vector<std::string>{"status Error...", "outcome no answer",
                                             "message error The board is not responding\r\rAbout to apply reset...",
                                             "status Resetting Korvanta..."}));
  EXPECT_EQ(Occurrences(line->wire.Sent(), probe), 1);
}

// A board fault ends the operation with its own message and outcome, never with a success.
TEST_P(EngineRun, ABoardFaultEndsTheOperationWithItsMessage) {
  enum Op { Read, Program, DebugRead };
  const struct {
    const char* options;
    const char* chip;
    Op op;
    Result result;
    const char* message;
    bool resets;  // the board is reset after it
  } cases[] = {
      {"fault=wrong-letter:ReadConfig", "16F84A", Read, Result::BoardError, "Received data error.\r\rAbout to apply reset...",
       true},
      {"fault=unsupported:ReadDebugVector", "18F452", DebugRead, Result::BoardError,
       "Received function not supported by this firmware version.", false},
      {"fault=rom-fail:32", "16F84A", Program, Result::NotWritten, "ROM programming error at address 0x0020\r\rGood  0x",
       false},
  };
  for (const auto& c : cases) {
    auto line = Connected(std::string("model=1,chip=") + c.chip + "," + c.options);
    Programmer& engine = *line->engine;
    const ChipTarget target = ShippedChip(c.chip);
    Job job = FullImage(target.chip);
    if (c.op == Read) engine.Read(target, job.image);
    if (c.op == Program) engine.Program(target, job.image, job.id, ProgramOptions{});
    if (c.op == DebugRead) engine.ReadDebugVector(target);
    ASSERT_TRUE(line->RunUntil([&] { return !line->events.messages.empty(); }, 20000)) << c.options;
    EXPECT_EQ(line->events.messages[0].rfind(c.message, 0), 0u) << c.options << ": " << line->events.messages[0];
    EXPECT_EQ(engine.Protocol.LastOutcome.result, c.result) << c.options;
    EXPECT_TRUE(line->RunUntilIdle(10000)) << c.options;
    // A pseudo-terminal carries no reset line: a board reset there is not answered.
    const size_t more = GetParam() && c.resets ? 1 : 0;
    ASSERT_EQ(line->events.messages.size(), 1 + more) << c.options << ": " << Joined(line->events.log);
    if (more) EXPECT_EQ(line->events.messages[1].rfind("Reset failed. Please check...", 0), 0u);
  }
}

// Automatic programming: the engine waits for each chip; its owner starts the chip's run, whose
// end waits for the chip's removal and then for the next chip. No closing message in a series.
TEST_P(EngineRun, AutomaticProgrammingWaitsForEachChip) {
  auto line = Connected("model=1,chip=16F84A,swap=300");
  Programmer& engine = *line->engine;
  const ChipTarget target = ShippedChip("16F84A");
  Job job = FullImage(target.chip);
  ProgramOptions series;
  series.series = true;
  std::vector<Result> results;
  line->events.onChipInserted = [&] {
    if (line->events.inserted > 1) results.push_back(engine.Protocol.LastOutcome.result);
    engine.Program(target, job.image, job.id, series);
  };
  engine.WaitForChip();
  ASSERT_TRUE(line->RunUntil([&] { return line->events.inserted == 3; }, 30000));
  EXPECT_EQ(results, (std::vector<Result>{Result::Completed, Result::Completed}));
  EXPECT_EQ(std::vector<std::string>(line->events.waits.begin(), line->events.waits.begin() + 5),
            (std::vector<std::string>{"Waiting for chip insertion...", "Waiting for chip removal...",
                                      "Waiting for chip insertion...", "Waiting for chip removal...",
                                      "Waiting for chip insertion..."}));
  EXPECT_TRUE(line->events.messages.empty());
  EXPECT_EQ(Occurrences(line->wire.Sent(), wire::Bytes({0x50, 0x13})), 2);
  engine.Reset();
  EXPECT_TRUE(line->RunUntilIdle(10000));
}

// Over a pty the board's real replies and the design's waits are waited for: slow.
const auto kLineNames = slowtests::Named<bool>(
    "EngineRun", [](const ::testing::TestParamInfo<bool>& info) { return LineName(info); }, [](bool pty) { return pty; });
INSTANTIATE_TEST_SUITE_P(Lines, EngineRun, ::testing::Values(false, true), kLineNames);

// While a question is open what the board sends waits: it is taken once the answer has come,
// in the state the answer leads to.
TEST(EngineQuestion, BytesThatComeWhileAQuestionIsOpenWaitForTheAnswer) {
  TestHost host;
  FakeLine line{host};
  TSerial port(host);
  port.SetPortOpener(line.Opener());
  RecordingEvents events;
  ScriptedDecisions decisions;
  Programmer engine(host, port, events, decisions);
  port.OnRxData = [&](TSerial&) { engine.Receive(); };
  auto feed = [&](const std::string& bytes) {
    line.Feed(bytes);
    host.Advance(1);
  };
  ASSERT_TRUE(engine.OpenPort(1));
  engine.Reset();
  host.Advance(1000);
  feed(std::string("B\x01", 2));
  ASSERT_TRUE(engine.Protocol.Greeted);

  const ChipTarget target = ShippedChip("16F84A");
  DeviceImage image;
  image.Reset(target.chip, false, true);
  image.RomData.assign(1024, 0x3FFF);
  image.RomData[0] = 0x2801;
  engine.Program(target, image, "1234", ProgramOptions{});
  for (const std::string& reply : {std::string("PI"), std::string(1, '\x01'), std::string("V"),
                                   "C" + wire::WordLowFirst(0x0561) + std::string(24, '\xFF'), std::string("v"),
                                   std::string("V"), std::string("N"), std::string("V"), std::string("Y")})
    feed(reply);
  feed("v");  // the blank check's end: the chip is not blank
  ASSERT_TRUE(decisions.Open());
  const size_t sent = line.sent.size();
  feed("V");  // the board answers before the question is
  host.Advance(3000);
  EXPECT_EQ(line.sent.size(), sent);  // neither taken nor probed
  EXPECT_EQ(line.rx, "V");
  decisions.AnswerOpen(mrYes);
  EXPECT_EQ(line.sent.substr(sent), wire::Bytes({0x04, 0x0E}));  // VoltagesOn, then the erase on the "V"
  EXPECT_EQ(engine.Protocol.ProtocolState, psProgramEraseReply);
  EXPECT_TRUE(engine.Watchdog().Enabled());
}

}  // namespace
