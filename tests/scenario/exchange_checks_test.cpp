// The board's answers are taken only when they are whole and right, no chip data is lost on
// the way, and every run ends with the outcome it really had: a programming run that keeps a
// baseline chip's backup calibration, erase progress taken, the fuses of a 16-bit chip without
// EEPROM, an image with only fuses, one command-mode exit, exact read counts, whole blank
// checks; and a table of board faults against every operation.
#include <gtest/gtest.h>

#include "engine/programmer.h"
#include "engine/wire.h"
#include "protorig.h"
#include "simdevice.h"
#include "simrig.h"

namespace {

using wire::Bytes;

// The wire from the first entry that holds `from` on, as "> 0E\n< 59\n..." lines.
std::string WireFrom(const WireLog& log, const std::string& from, size_t entries = 8) {
  size_t i = 0;
  while (i < log.entries.size() && log.entries[i].second.find(from) == std::string::npos) ++i;
  std::vector<std::pair<char, std::string>> part;
  for (; i < log.entries.size() && part.size() < entries; ++i) part.push_back(log.entries[i]);
  return WireText(part);
}

std::string WireTail(const WireLog& log, size_t entries) {
  const size_t first = log.entries.size() > entries ? log.entries.size() - entries : 0;
  return WireText({log.entries.begin() + static_cast<long>(first), log.entries.end()});
}

// An image for the selected chip: some ROM words (the chip's size when whole), EEPROM bytes, an
// ID and fuse word 1 away from its erased value.
void MakeImage(TProjFm& fm, bool whole = false) {
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData.resize(static_cast<size_t>(fm.Chip.RomSize));
  fm.Image.EepromData.resize(static_cast<size_t>(fm.Chip.EepromSize));
  const int words = whole ? fm.Chip.RomSize : std::min(fm.Chip.RomSize, 41);
  for (int i = 0; i < words; ++i) fm.Image.RomData[i] = (0x2800 + i * 3) & fm.Chip.BlankWord;
  // A calibration instruction of the file's own, unlike the chip's.
  if (fm.Chip.CalWord) fm.Image.RomData[fm.Chip.RomSize - 1] = fm.Chip.BlankWord == 0x0FFF ? 0x0C20 : 0x3420;
  for (int i = 0; i < std::min(fm.Chip.EepromSize, 5); ++i) fm.Image.EepromData[i] = 0x10 + i;
  fm.SetIdText(fm.Chip.BlankWord == 0xFFFF ? "12345678" : "12AB");
  fm.Image.FuseValue[1] = fm.Chip.FuseBlank[1] & ~0x0008;
}

// ---- A baseline flash chip's backup calibration --------------------------------------------

// A 12F508 that holds a program is erased by the run; the erase takes the backup calibration
// too, and the run writes it back before it programs. Twice in a row, and read back: the
// factory values are still there.
TEST(ProgramRun, ABaselineChipKeepsItsBackupCalibration) {
  ProtoRig rig("chip=12F508");
  TProjFm& fm = rig.Fm();
  rig.Select("12F508");
  const uint16_t factory = rig.Chip().Kind().CalInstruction();  // MOVLW 0x4C
  ASSERT_EQ(rig.Chip().FuseWords()[1], factory);
  rig.Chip().RomWords()[7] = 0x0A07;  // programmed before
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    MakeImage(fm);
    rig.wire.Clear();
    rig.Prompts().Clear();
    fm.IgnoreBlankCheck1.Checked = true;  // erased without a question
    fm.ProgButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
    EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Completed);
    EXPECT_EQ(rig.Chip().Rom(0x1FF), factory);        // the chip's own value went into the image
    EXPECT_EQ(rig.Chip().FuseWords()[1], factory);    // and the backup was written back
    EXPECT_EQ(rig.Chip().Rom(3), fm.Image.RomData[3]);
    // The erase, the calibration written back with WriteCalibrationAlt, then the ROM.
    EXPECT_EQ(WireFrom(rig.wire, Bytes({0x0E}), 8),
              "> 0E\n< 59\n> 06\n< 56\n> 18 0C 4C 0C 4C\n< 59\n> 06\n< 56\n");
    EXPECT_NE(WireFrom(rig.wire, Bytes({0x18}), 6).find("> 07 02 00\n"), std::string::npos);
  }
}

// The run's check after programming covers the backup calibration: one that no longer holds
// its value is reported, and the run does not end "Programming complete.".
TEST(ProgramRun, ABackupCalibrationThatDidNotHoldIsReported) {
  ProtoRig rig("chip=12F508");
  TProjFm& fm = rig.Fm();
  rig.Select("12F508");
  MakeImage(fm);
  rig.Chip().RomWords()[7] = 0x0A07;    // a programmed chip,
  fm.IgnoreBlankCheck1.Checked = true;  // erased without a question
  fm.ProgButtClick();
  ASSERT_TRUE(rig.Host().RunUntil([&] { return fm.Protocol.ProtocolState == psProgramRom; }, 10000));
  rig.Chip().FuseWords()[1] = 0x0FFF;  // lost after it was written back
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Backup calibration error\r\rGood 0x0C4C\rBad 0x0FFF"});
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Difference);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

// A backup calibration that cannot be written back stops the run with the erase's message.
TEST(ProgramRun, ACalibrationWriteThatFailsStopsTheRun) {
  ProtoRig rig("chip=12F508,fault=cal-fail");
  TProjFm& fm = rig.Fm();
  rig.Select("12F508");
  MakeImage(fm);
  rig.Chip().RomWords()[7] = 0x0A07;  // programmed: the run erases it
  fm.IgnoreBlankCheck1.Checked = true;
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Error writing new Calibration"});
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::NotWritten);
  EXPECT_EQ(rig.wire.Text().find("> 07 02 00\n"), std::string::npos);  // nothing programmed
}

// ---- Erase progress, fuses, images with only fuses -------------------------------------------

// A chip without ROM answers the erase with "C" progress bytes before its "Y".
TEST(ProgramRun, TheEraseOfAChipWithoutRomTakesItsProgress) {
  ProtoRig rig("chip=24C16", 1, kSimTestChipFile);
  TProjFm& fm = rig.Fm();
  rig.Select("24C16");
  rig.Chip().EepromBytes()[7] = 0x00;  // not blank: the run erases it
  fm.ResetCodeMemory(true, true);
  fm.Image.EepromData.resize(0x800);
  for (int i = 0; i < 20; ++i) fm.Image.EepromData[i] = i;
  fm.Image.FuseValue[1] = 0x3FF7;
  fm.IgnoreBlankCheck1.Checked = true;
  rig.wire.Clear();
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_EQ(rig.Chip().Eeprom(7), 7);
  EXPECT_EQ(rig.Chip().Eeprom(20), 0xFF);
  // A "C" for each 256 bytes (each on its own, 50 ms apart), the "Y", then the EEPROM.
  EXPECT_EQ(WireFrom(rig.wire, Bytes({0x0E}), 5), "> 0E\n< 43 43 43 43 43 43 43 43 59\n> 06\n< 56\n> 08 00 14\n");
}

// A chip file entry of a 16-bit chip without EEPROM.
std::string ChipFileWithA16BitChipWithoutEeprom() {
  return std::string(kSimTestChipFile) +
         "\nCHIPNAME=18F24J10\nINCLUDE=Y\nSOCKETIMAGE=28NPIN\nERASEMODE=4\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
         "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT16_A\nROMSIZE=2000\nEEPROMSIZE=000000\n"
         "FUSEBLANK=E1FF FFFF FFFF FFFF FFFF FFFF FFFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=FFFF\n";
}

// A 16-bit chip without EEPROM keeps its voltages on after the verify pass, so its fuses are
// written.
TEST(ProgramRun, A16BitChipWithoutEepromGetsItsFuses) {
  ProtoRig rig("chip=18F24J10", 1, ChipFileWithA16BitChipWithoutEeprom());
  TProjFm& fm = rig.Fm();
  rig.Select("18F24J10");
  MakeImage(fm);
  fm.Image.FuseValue[4] = 0xFF7F;
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_EQ(rig.Chip().Fuse(0), fm.Image.FuseValue[1]);
  EXPECT_EQ(rig.Chip().Fuse(3), 0xFF7F);
  // The verify pass ends with the echo, not with VoltagesOff, before ProgramFuses16.
  EXPECT_NE(WireFrom(rig.wire, Bytes({0x02, 0x76}), 3).size(), 0u);
  EXPECT_NE(rig.wire.Text().find("> 02 76\n< 76\n> 11 00 00"), std::string::npos) << rig.wire.Text();
}

// An image with only fuses for a chip without EEPROM or calibration word goes from the blank
// check straight to the ID and fuses.
TEST(ProgramRun, AnImageWithOnlyFusesGoesStraightToThem) {
  ProtoRig rig("chip=16F716");
  TProjFm& fm = rig.Fm();
  rig.Select("16F716");
  fm.ResetCodeMemory(true, true);
  fm.Image.FuseValue[1] = 0x3FF1;
  rig.wire.Clear();
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
  EXPECT_EQ(rig.Chip().Fuse(0), 0x3FF1);
  EXPECT_EQ(rig.wire.Text().find("\n> 08 00"), std::string::npos);  // no ProgramEeprom
  EXPECT_EQ(rig.wire.Text().find("\n> 07 00"), std::string::npos);  // no ProgramRom
  EXPECT_NE(rig.wire.Text().find("\n> 09 30 30"), std::string::npos);  // ProgramIdFuses
}

// ---- Leaving command mode once -----------------------------------------------------------

// An EEPROM byte that did not take: the voltages go off, command mode is left once, and the
// run ends idle (the board answers nothing outside command mode).
TEST(ProgramRun, AnEepromDifferenceLeavesCommandModeOnce) {
  ProtoRig rig("chip=16F84A,fault=eeprom-fail:3");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  MakeImage(fm);
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"EEPROM error at 0x0003\r\rGood 0x13\rBad 0xFF"});
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Difference);
  EXPECT_EQ(fm.Protocol.LastOutcome.address, 3);
  EXPECT_EQ(WireTail(rig.wire, 6),
            "> 0C\n< 10 11 12 FF 14 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF "
            "FF FF FF FF ... (64 bytes)\n> 05\n< 76\n> 01\n< 51\n");
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

// An ID difference after the chain has left command mode (a verify, the check after a
// programming run): the "Q" ends it; nothing more is sent.
TEST(Verify, AnIdDifferenceEndsWithTheOneExit) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  MakeImage(fm);
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  rig.Prompts().Clear();
  rig.wire.Clear();
  fm.SetIdText("12AC");
  fm.VerfButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"ID error\r\rGood 12AC\rBad 12AB"});
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Difference);
  EXPECT_EQ(WireTail(rig.wire, 4), "> 05\n< 76\n> 01\n< 51\n");
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");

  // The same after programming: the ID did not hold.
  rig.Prompts().Clear();
  rig.wire.Clear();
  fm.SetIdText("12AB");
  fm.IgnoreBlankCheck1.Checked = true;
  fm.ProgButtClick();
  ASSERT_TRUE(rig.Host().RunUntil([&] { return fm.Protocol.ProtocolState == psProgramConfigOff; }, 10000));
  rig.Chip().IdWords()[3] = 0x0C;
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"ID error\r\rGood 12AB\rBad 12AC"});
  EXPECT_EQ(WireTail(rig.wire, 4), "> 05\n< 76\n> 01\n< 51\n");
}

// ---- No second chain ---------------------------------------------------------------------

// While a read runs, the fly window's buttons are locked with the main window's, and no path
// starts a second chain into the running transfer.
TEST(Lock, NoSecondChainStartsWhileOneRuns) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  MakeImage(fm, true);
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  const std::vector<int> chipRom = fm.Image.RomData;
  rig.Prompts().Clear();
  rig.wire.Clear();
  fm.Image.DataChanged = false;
  fm.ReadButtClick();
  ASSERT_TRUE(rig.Host().RunUntil([&] { return fm.Protocol.ProtocolState == psReadRom; }, 10000));
  EXPECT_FALSE(fm.FlyForm.ProgButt.Enabled);
  EXPECT_FALSE(fm.FlyForm.VerfButt.Enabled);
  fm.FlyForm.ProgButtClick();
  fm.FlyForm.VerfButtClick();
  fm.ProgButtClick();
  fm.RunCommand("VerfButtClick");
  fm.RunCommand("BlankButtClick");
  fm.AutoProgramClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(Occurrences(rig.wire.Sent(), Bytes({0x50, 0x03})), 1);
  EXPECT_TRUE(rig.Texts().empty());
  EXPECT_EQ(fm.Image.RomData, chipRom);
  EXPECT_TRUE(fm.FlyForm.ProgButt.Enabled);
  EXPECT_TRUE(fm.FlyForm.VerfButt.Enabled);
  EXPECT_FALSE(fm.AutoProgram.Checked);
}

// ---- Exact replies ----------------------------------------------------------------------

// A read that gets more or fewer bytes than the chip holds, or a word wider than the chip's,
// is a data error and never a finished read; a shorter reply waits for the time-out.
TEST(Read, OnlyTheExactReplyIsTaken) {
  struct Case {
    const char* fault;
    const char* chip;
    const char* first;  // the first message
  } cases[] = {
      {"stray-byte:ReadRom", "16F84A", "Received data error.\r\rAbout to apply reset..."},  // FF3F: wider
      {"stray-byte:ReadRom", "18F452", "Received data error.\r\rAbout to apply reset..."},  // one too many
      {"extra-byte:ReadRom", "16F84A", "Received data error.\r\rAbout to apply reset..."},
      {"extra-byte:ReadEeprom", "16F84A", "Received data error.\r\rAbout to apply reset..."},
      // Short: the board waits for the next command and answers the probe.
      {"missing-byte:ReadEeprom", "16F84A", "Received function not supported by this firmware version."},
      {"wrong-letter:VoltagesOff", "18F452", "Received data error.\r\rAbout to apply reset..."},  // state 60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.chip);
    ProtoRig rig(std::string("chip=") + c.chip + ",fault=" + c.fault);
    TProjFm& fm = rig.Fm();
    rig.Select(c.chip);
    fm.ReadButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    ASSERT_FALSE(rig.Texts().empty());
    EXPECT_EQ(rig.Texts()[0], c.first);
    EXPECT_NE(fm.Protocol.LastOutcome.result, Result::Completed);
    EXPECT_FALSE(fm.Image.DataChanged);  // the read never stored the chip's configuration
  }
}

// A blank check that covered fewer blocks than the chip has is no verdict; nor is an EEPROM
// verdict with a byte behind it.
TEST(BlankCheck, OnlyAWholeCheckIsAVerdict) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  auto startBlankCheck = [&] {
    fm.Engine->BlankCheck(fm.Target());
    rig.Feed("PI");
    rig.Feed(std::string(1, '\x01'));
    rig.Feed("V");
    std::string block(26, '\xFF');
    block[0] = 0x61;
    block[1] = 0x05;  // the 16F84A's chip ID
    rig.Feed("C" + block);
    rig.Feed("v");
    rig.Feed("V");  // state 200
  };
  startBlankCheck();
  rig.Feed("BBY");  // 3 of 4 blocks
  EXPECT_EQ(rig.rig.prompts.LastText(), "Received data error.\r\rAbout to apply reset...");
  rig.Feed(std::string("B\x01", 2));
  rig.rig.prompts.Clear();
  startBlankCheck();
  rig.Feed("BBBY");
  rig.Feed("V");
  rig.Feed(std::string("Y\0", 2));
  EXPECT_EQ(rig.rig.prompts.LastText(), "Received data error.\r\rAbout to apply reset...");
}

// ---- Board faults against every operation -----------------------------------------------

// Each fault ends the operation idle with its message and a failure outcome, never with a
// success text; a programming run in quiet mode closes with a non-zero exit status.
TEST(Faults, EveryOperationEndsWithItsFailure) {
  enum Op { Read, Verify, Blank, Erase, Program };
  struct Case {
    Op op;
    const char* options;
    Result want;
    const char* message;  // the start of the first message
  } cases[] = {
      {Read, "fault=silent-at:ReadRom", Result::NoAnswer, "The board is not responding"},
      {Read, "fault=wrong-letter:CycleVoltages", Result::BoardError, "Received data error."},
      {Read, "fault=missing-byte:ReadConfig", Result::BoardError, "Received function not supported"},
      {Read, "fault=extra-byte:ReadRom", Result::BoardError, "Received data error."},
      {Verify, "fault=silent-at:ReadEeprom", Result::NoAnswer, "The board is not responding"},
      {Verify, "fault=wrong-letter:VoltagesOn", Result::BoardError, "Received data error."},
      {Verify, "fault=missing-byte:ReadRom", Result::BoardError, "Received function not supported"},
      {Verify, "fault=extra-byte:ReadEeprom", Result::BoardError, "Received data error."},
      {Blank, "fault=silent-at:RomBlankCheck", Result::NoAnswer, "The board is not responding"},
      {Blank, "fault=wrong-letter:EepromBlankCheck", Result::BoardError, "Received data error."},
      {Blank, "fault=missing-byte:EepromBlankCheck", Result::BoardError, "Received function not supported"},
      {Blank, "fault=extra-byte:EepromBlankCheck", Result::BoardError, "Received data error."},
      {Erase, "fault=silent-at:EraseChip", Result::NoAnswer, "The board is not responding"},
      {Erase, "fault=wrong-letter:EraseChip", Result::BoardError, "Received data error."},
      {Erase, "fault=extra-byte:EraseChip", Result::BoardError, "Received data error."},
      {Erase, "chip=12F675,fault=cal-fail", Result::NotWritten, "Error writing new Calibration and BandGap"},
      {Program, "fault=silent-at:ProgramEeprom", Result::NoAnswer, "The board is not responding"},
      {Program, "fault=wrong-letter:ProgramRom", Result::BoardError, "Received data error."},
      {Program, "fault=missing-byte:ReadConfig", Result::BoardError, "Received function not supported"},
      {Program, "fault=extra-byte:ReadEeprom", Result::BoardError, "Received data error."},
      {Program, "fault=rom-fail:2", Result::NotWritten, "ROM programming error at address 0x0002"},
      {Program, "fault=eeprom-fail:1", Result::Difference, "EEPROM error at 0x0001"},
      {Program, "chip=12F508,fault=cal-fail", Result::NotWritten, "Error writing new Calibration"},
  };
  const char* successes[] = {"Programming complete", "Data verified", "Chip has been erased", "Blank Results: "};
  for (const Case& c : cases) {
    const std::string options = std::string(c.options).find("chip=") == 0 ? c.options : std::string("chip=16F84A,") + c.options;
    const std::string chip = options.substr(5, options.find(',') - 5);
    SCOPED_TRACE(options + " op " + std::to_string(c.op));
    ProtoRig rig(options);
    TProjFm& fm = rig.Fm();
    rig.Select(chip);
    MakeImage(fm);
    if (c.op == Verify) {
      fm.ResetCodeMemory(true, true);  // a blank image against the new chip
      fm.Image.RomData.resize(static_cast<size_t>(fm.Chip.RomSize));
      fm.Image.EepromData.resize(static_cast<size_t>(fm.Chip.EepromSize));
    }
    rig.Prompts().OnDialog("EraseFm", [&](TForm&) {
      fm.EraseFm.Echip.Checked = c.op == Erase;
      fm.EraseFm.Echeck.Checked = c.op != Erase;
      return mrOk;
    });
    if (c.op == Erase) rig.Prompts().Answer(mrYes);
    // A programming run finds a programmed chip and erases it without a question.
    if (c.op == Program) rig.Chip().RomWords()[7] = 0x0007;
    fm.IgnoreBlankCheck1.Checked = true;
    fm.Protocol.LastOutcome = Outcome{};
    switch (c.op) {
      case Read: fm.ReadButtClick(); break;
      case Verify: fm.VerfButtClick(); break;
      case Blank:
      case Erase: fm.BlankButtClick(); break;
      case Program: fm.ProgButtClick(); break;
    }
    ASSERT_TRUE(rig.RunUntilIdle());
    bool reported = false;
    for (const PromptRecord& box : rig.Prompts().shown)
      reported = reported || (box.type == mtError && box.text.rfind(c.message, 0) == 0);
    EXPECT_TRUE(reported) << rig.Prompts().LastText();
    for (const std::string& text : rig.Texts())
      for (const char* success : successes) EXPECT_EQ(text.rfind(success, 0), std::string::npos) << text;
    EXPECT_EQ(fm.Protocol.LastOutcome.result, c.want) << DescribeOutcome(fm.Protocol.LastOutcome);
    EXPECT_NE(ExitStatusOf(fm.Protocol.LastOutcome.result), kExitOk);
    EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
  }
}

}  // namespace
