// No reply of the board is ever lost: long runs of reads and programming runs end with their
// own result, and a reply that comes while a message box is open is acted on once the box
// is answered. Each case runs twice: on the in-process board in virtual time, and in real
// time over a pseudo-terminal against korvanta-board, which answers the moment it has a
// command (as a fast USB adapter delivers it).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "boardline.h"
#include "engine/wire.h"
#include "slowtests.h"

namespace {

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

class ReplyDelivery : public ::testing::TestWithParam<LineKind> {};

std::string KindName(const ::testing::TestParamInfo<LineKind>& info) {
  return info.param == LineKind::Virtual ? "InProcess" : "OverAPty";
}

// Reads of a 14-bit chip with EEPROM, one after another: each gives the whole chip.
TEST_P(ReplyDelivery, ReadsInARowEachGiveTheWholeChip) {
  const int reads = GetParam() == LineKind::Virtual ? 20 : 200;
  auto line = MakeLine(GetParam(), "model=1,chip=16F84A");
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
  const int runs = GetParam() == LineKind::Virtual ? 3 : 20;
  auto line = MakeLine(GetParam(), "model=1,chip=18F452");
  ASSERT_TRUE(line->Started());
  TProjFm& fm = line->Fm();
  SelectByName(fm, "18F452");
  fm.Options.IgnoreBlank = true;  // from the second run on the chip is erased first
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
  auto line = MakeLine(GetParam(), "model=1,chip=16F84A,fault=rom-fail:32");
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
  auto line = MakeLine(GetParam(), "model=1,chip=16F84A,fault=rom-fail:32",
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

// Over a pseudo-terminal, korvanta-board answers in real time: slow.
INSTANTIATE_TEST_SUITE_P(Both, ReplyDelivery, ::testing::Values(LineKind::Virtual, LineKind::Pty),
                         slowtests::Named<LineKind>("ReplyDelivery", KindName,
                                                    [](LineKind kind) { return kind == LineKind::Pty; }));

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
