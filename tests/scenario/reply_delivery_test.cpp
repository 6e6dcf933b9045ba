// No reply of the board is ever lost: long runs of reads and programming runs end with their
// own result, and a reply that comes while a message box is open is acted on once the box
// is answered. Each case runs twice: on the in-process board in virtual time, and in real
// time over a pseudo-terminal against korvanta-board, which answers the moment it has a
// command (as a fast USB adapter delivers it).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "boardprocess.h"
#include "fixture.h"
#include "protocol/wire.h"
#include "protorig.h"
#include "shell/loophost.h"
#include "shell/textfile.h"
#include "simdevice.h"

namespace {

// The program on a board, started with these command-line parameters and pro.dat.
class Line {
public:
  virtual ~Line() = default;
  virtual TProjFm& Fm() = 0;
  virtual ScriptedPrompts& Prompts() = 0;
  virtual bool RunUntil(const std::function<bool()>& pred, int ms) = 0;
  virtual int64_t NowMs() = 0;
  // Blocks the main thread as a person reading a box does (real time only).
  virtual void Pause(int ms) = 0;
  // Everything the program sent.
  std::string Sent() const { return wire.Sent(); }
  // The times the program sent the probe: it had waited in vain for an answer.
  int Probes() const {
    int n = 0;
    for (const auto& [direction, bytes] : wire.entries) n += direction == '>' && bytes == "?";
    return n;
  }
  bool Idle() { return Fm().Protocol.ProtocolState == psIdle && !Fm().Timer1.Enabled(); }
  bool RunUntilIdle(int ms) {
    return RunUntil([&] { return Idle(); }, ms);
  }
  bool Started() {
    return RunUntil([&] { return !Fm().StartupPending && (Fm().Closed || Idle()); }, 10000);
  }
  WireLog wire;
};

// The lines of pro.dat that select `chip` from the shipped chip file, for model 1 on COM1.
std::string ProDatSelecting(const std::string& chip) { return ProDatChipLines(chip) + "F\r\n1\r\n"; }

class VirtualLine : public Line {
public:
  VirtualLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat) {
    rig.dir.Write("pro.dat", proDat.empty() ? "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\n" : proDat);
    TProjFm& fm = rig.Create(params);
    fm.Serial1.SetPortOpener([this, options](int) {
      return TapDevice(CreatePortDeviceFor("sim:" + options + ",chipfile=" + rig.dir.File("chipinfo.cid"), rig.host), wire);
    });
    rig.StartUp();
  }
  TProjFm& Fm() override { return *rig.fm; }
  ScriptedPrompts& Prompts() override { return rig.prompts; }
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return rig.host.RunUntil(pred, ms); }
  int64_t NowMs() override { return rig.host.NowMs(); }
  void Pause(int) override {}
  CoreRig rig;
};

class PtyLine : public Line {
public:
  PtyLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat)
      : board(BoardArgs(options), dir.File("board.out")) {
    std::string chipFile;
    ReadFileBytes(SourcePath("resources/chipinfo.cid"), chipFile);
    dir.Write("chipinfo.cid", chipFile);
    dir.Write("pro.dat", proDat.empty() ? "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\n" : proDat);
    EXPECT_TRUE(WaitForLink(Link(), 5000)) << board.Output();
    fm = std::make_unique<TProjFm>(host, prompts, dir.Path(), params);
    fm->Serial1.SetPortOpener([this](int) { return TapDevice(CreatePortDeviceFor(Link(), host), wire); });
    host.RunFor(150);  // the first tick of Timer1: the start-up
  }
  ~PtyLine() override {
    fm.reset();
    if (::chdir("/") != 0) {
    }
  }
  TProjFm& Fm() override { return *fm; }
  ScriptedPrompts& Prompts() override { return prompts; }
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return host.RunUntil(pred, ms); }
  int64_t NowMs() override { return host.NowMs(); }
  void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::vector<std::string> BoardArgs(const std::string& options) {
    std::vector<std::string> args{Link(), "timing=instant"};
    size_t start = 0;
    while (start < options.size()) {
      size_t comma = options.find(',', start);
      if (comma == std::string::npos) comma = options.size();
      args.push_back(options.substr(start, comma - start));
      start = comma + 1;
    }
    return args;
  }
  std::string Link() const { return dir.File("com1"); }

  TempDir dir;
  BoardProcess board;
  LoopHost host;
  ScriptedPrompts prompts;
  std::unique_ptr<TProjFm> fm;
};

enum class Kind { Virtual, Pty };

std::unique_ptr<Line> Make(Kind kind, const std::string& options, const std::vector<std::string>& params = {},
                           const std::string& proDat = "") {
  if (kind == Kind::Virtual) return std::make_unique<VirtualLine>(options, params, proDat);
  return std::make_unique<PtyLine>(options, params, proDat);
}

// A full image for the selected chip: every ROM word and EEPROM byte, the ID and fuse word 1
// away from its erased value (so the program asks nothing before it starts).
void FillImage(TProjFm& fm) {
  fm.ResetCodeMemory(false, true);
  for (int i = 0; i < fm.Chip.RomSize; ++i) fm.Image.RomData.push_back((i * 7 + 3) & fm.Chip.BlankWord);
  for (int i = 0; i < fm.Chip.EepromSize; ++i) fm.Image.EepromData.push_back((i * 13 + 5) & 0xFF);
  fm.SetIdText(fm.Chip.BlankWord == 0xFFFF ? "1234ABCD" : "12AB");
  fm.Image.FuseValue[1] = fm.Chip.FuseBlank[1] & ~0x0100;
  fm.Image.DataChanged = false;
}

class ReplyDelivery : public ::testing::TestWithParam<Kind> {};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Virtual ? "InProcess" : "OverAPty";
}

// Reads of a 14-bit chip with EEPROM, one after another: each gives the whole chip.
TEST_P(ReplyDelivery, ReadsInARowEachGiveTheWholeChip) {
  const int reads = GetParam() == Kind::Virtual ? 20 : 200;
  auto line = Make(GetParam(), "model=1,chip=16F84A");
  ASSERT_TRUE(line->Started());
  TProjFm& fm = line->Fm();
  SelectByName(fm, "16F84A");
  FillImage(fm);
  const std::vector<int> rom = fm.Image.RomData, eeprom = fm.Image.EepromData;
  fm.ProgButtClick();
  ASSERT_TRUE(line->RunUntilIdle(20000));
  ASSERT_EQ(line->Prompts().Texts(), std::vector<std::string>{"Programming complete."});

  for (int i = 0; i < reads; ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    line->Prompts().Clear();
    fm.Image.DataChanged = false;
    fm.ReadButtClick();
    ASSERT_TRUE(line->RunUntilIdle(5000));
    ASSERT_TRUE(line->Prompts().shown.empty()) << line->Prompts().LastText();
    ASSERT_EQ(fm.StatusLabel.Caption, "Ready");
    ASSERT_EQ(fm.Image.RomData, rom);
    ASSERT_EQ(fm.Image.EepromData, eeprom);
    ASSERT_EQ(fm.IdText(), "12AB");
    ASSERT_EQ(fm.Image.FuseValue[1], 0x3EFF);
  }
  EXPECT_EQ(line->Probes(), 0);  // the program always had its answer
}

// Full programming runs of a large 16-bit chip (ROM, EEPROM, ID, fuses and the verify pass),
// one after another on the same chip.
TEST_P(ReplyDelivery, FullProgrammingRunsOfA18F452InARow) {
  const int runs = GetParam() == Kind::Virtual ? 3 : 20;
  auto line = Make(GetParam(), "model=1,chip=18F452");
  ASSERT_TRUE(line->Started());
  TProjFm& fm = line->Fm();
  SelectByName(fm, "18F452");
  fm.IgnoreBlankCheck1.Checked = true;  // from the second run on the chip is erased first
  for (int i = 0; i < runs; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    FillImage(fm);
    fm.Image.RomData[0] = i;  // every run writes something new
    line->Prompts().Clear();
    fm.ProgButtClick();
    ASSERT_TRUE(line->RunUntilIdle(30000));
    ASSERT_EQ(line->Prompts().Texts(), std::vector<std::string>{"Programming complete."});
    ASSERT_EQ(fm.StatusLabel.Caption, "Ready");
  }
  EXPECT_EQ(line->Probes(), 0);
  // And the chip holds the last image.
  const std::vector<int> rom = fm.Image.RomData, eeprom = fm.Image.EepromData;
  line->Prompts().Clear();
  fm.ReadButtClick();
  ASSERT_TRUE(line->RunUntilIdle(10000));
  EXPECT_TRUE(line->Prompts().shown.empty()) << line->Prompts().LastText();
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.EepromData, eeprom);
  EXPECT_EQ(fm.IdText(), "1234ABCD");
}

// A ROM word that does not take: the board's answer to VoltagesOff comes while the error box
// is open. The run goes on once the box is answered and ends idle.
TEST_P(ReplyDelivery, AReplyDuringAnErrorBoxIsActedOnOnceTheBoxIsAnswered) {
  auto line = Make(GetParam(), "model=1,chip=16F84A,fault=rom-fail:32");
  ASSERT_TRUE(line->Started());
  TProjFm& fm = line->Fm();
  SelectByName(fm, "16F84A");
  FillImage(fm);
  int64_t answeredAt = -1;
  line->Prompts().onMessage = [&](const PromptRecord&) {
    line->Pause(300);  // the person reads the box; the board has long answered
    answeredAt = line->NowMs();
  };
  fm.ProgButtClick();
  ASSERT_TRUE(line->RunUntil([&] { return answeredAt >= 0; }, 10000));
  ASSERT_TRUE(line->RunUntilIdle(2000));
  EXPECT_LE(line->NowMs() - answeredAt, 2000);
  EXPECT_EQ(line->Prompts().Texts(),
            std::vector<std::string>{"ROM programming error at address 0x0020\r\rGood  0x00E3\rBad 0x3FFF"});
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_EQ(line->Probes(), 0);
}

// The same in quiet mode: the program closes once the box is answered.
TEST_P(ReplyDelivery, AQuietRunWithAnErrorBoxClosesOnceTheBoxIsAnswered) {
  TempDir files;
  // Word 32 is 0x3F00; fuse word 0x3FF1.
  files.Write("fw.hex", ":02004000003F7F\r\n:02400E00F13F80\r\n:00000001FF\r\n");
  auto line = Make(GetParam(), "model=1,chip=16F84A,fault=rom-fail:32",
                   {files.File("fw.hex"), "16F84A", "", "/Q", "1"}, ProDatSelecting("16F84A"));
  TProjFm& fm = line->Fm();
  int64_t answeredAt = -1;
  line->Prompts().onMessage = [&](const PromptRecord&) {
    line->Pause(300);
    answeredAt = line->NowMs();
  };
  ASSERT_TRUE(line->RunUntil([&] { return answeredAt >= 0; }, 10000));
  ASSERT_TRUE(line->RunUntil([&] { return fm.Closed; }, 2000));
  EXPECT_LE(line->NowMs() - answeredAt, 2000);
  EXPECT_EQ(line->Prompts().Texts(),
            std::vector<std::string>{"ROM programming error at address 0x0020\r\rGood  0x3F00\rBad 0x3FFF"});
  EXPECT_EQ(Occurrences(line->Sent(), wire::Bytes({0x50, 0x03})), 1);  // programmed once
}

INSTANTIATE_TEST_SUITE_P(Both, ReplyDelivery, ::testing::Values(Kind::Virtual, Kind::Pty), KindName);

// A quiet run whose board stops answering ends once the board is reported: it never resets the
// board and programs the chip again on its own.
TEST(QuietRun, ABoardThatStopsEndsTheRunItIsNeverStartedAgain) {
  TempDir files;
  files.Write("fw.hex", kFirmware);
  VirtualLine line("model=1,chip=16F84A,fault=silent-at:ProgramRom", {files.File("fw.hex"), "16F84A", "", "/Q", "1"},
                   ProDatSelecting("16F84A"));
  TProjFm& fm = line.Fm();
  ASSERT_TRUE(line.RunUntil([&] { return fm.Closed; }, 60000));
  EXPECT_EQ(line.Prompts().Texts(), std::vector<std::string>{"The board is not responding\r\rAbout to apply reset..."});
  EXPECT_EQ(Occurrences(line.Sent(), wire::Bytes({0x50, 0x03})), 1);
}

// A board that never greets a quiet run: the run ends after the reset failure is reported.
TEST(QuietRun, ABoardThatNeverGreetsEndsTheRun) {
  TempDir files;
  files.Write("fw.hex", kFirmware);
  VirtualLine line("model=1,chip=16F84A,fault=silent-after:0", {files.File("fw.hex"), "16F84A", "", "/Q", "1"},
                   ProDatSelecting("16F84A"));
  ASSERT_TRUE(line.RunUntil([&] { return line.Fm().Closed; }, 10000));
  ASSERT_EQ(line.Prompts().shown.size(), 1u);
  EXPECT_EQ(line.Prompts().shown[0].text.rfind("Reset failed. Please check...", 0), 0u);
}

// Bytes the board sent of an exchange that was cut short (here while the error box was open)
// do not spoil the greeting after the reset.
TEST(CutShortExchange, WhatIsLeftOfItIsDroppedAtTheReset) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ReadButtClick();
  rig.rig.prompts.onMessage = [&](const PromptRecord&) { rig.line.Feed("\x3F\xFF\x3F"); };
  rig.Feed("PX");  // not "PI": the error exit
  ASSERT_EQ(rig.rig.prompts.Texts(), std::vector<std::string>{"Received data error.\r\rAbout to apply reset..."});
  EXPECT_EQ(fm.StatusLabel.Caption, "Resetting Korvanta...");
  rig.Feed(std::string("B\x01", 2));
  EXPECT_EQ(fm.StatusLabel.Caption, "RT-21 board connected");
  EXPECT_FALSE(fm.Timer1.Enabled());
}

}  // namespace
