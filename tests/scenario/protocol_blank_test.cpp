// Blank check and erase against the simulated board and over a fake line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "chipfixture.h"
#include "engine/programmer.h"
#include "engine/wire.h"
#include "protorig.h"

namespace {

using wire::Bytes;

// The erase dialog answered with OK and one of its two choices.
void ChooseInEraseDialog(ScriptedPrompts& prompts, bool erase) {
  // The choice is captured by value because the handler runs later, after this function has
  // returned.
  prompts.OnDialog("EraseFm", [erase](TForm& form) {
    auto& dialog = static_cast<TEraseFm&>(form);
    EXPECT_TRUE(dialog.Echeck.Checked);  // the blank check is the default
    dialog.Echeck.Checked = !erase;
    dialog.Echip.Checked = erase;
    return mrOk;
  });
}

// Both sides are std::string and are compared by length, so zero bytes inside a command do not cut
// the search short.
bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(BlankCheck, ProgressBytesAndTheVerdictInOneEvent) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  ChooseInEraseDialog(rig.rig.prompts, false);
  fm.BlankButtClick();
  rig.Feed("PI");
  rig.Feed(Bytes({1}));
  rig.Feed("V");
  rig.Feed("C" + wire::WordLowFirst(0x0561) + std::string(24, '\xFF'));
  rig.Feed("v");
  rig.Feed("V");
  EXPECT_EQ(rig.line.sent.substr(rig.line.sent.size() - 2), Bytes({0x0F, 0x3F}));
  const size_t sent = rig.line.sent.size();
  rig.Feed("BBBY");
  EXPECT_EQ(fm.Engine->TransferCount(), 1024);
  EXPECT_EQ(fm.Engine->BlankResult(), 0);
  EXPECT_EQ(rig.line.sent.substr(sent), Bytes({0x06}));  // CycleVoltages, once
  EXPECT_EQ(fm.Protocol.ProtocolState, psBlankEepromStart);
}

TEST(BlankCheck, ReportsOfABlankAndAProgrammedChip) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  ChooseInEraseDialog(rig.Prompts(), false);
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{
                             "Blank Results: \r\rROM = Erased\rEEPROM = Erased\rID = Erased\rFuse = Erased"});
  // Without this, Texts would still hold the first report.
  rig.Prompts().Clear();
  // One location in each of the four areas is changed, which must be enough to turn its line. In
  // the fuse word 0x3FF7 just bit 3 is cleared.
  rig.Chip().RomWords()[0x123] = 0x0000;
  rig.Chip().EepromBytes()[3] = 0x00;
  rig.Chip().IdWords()[1] = 0x3FF0;
  rig.Chip().FuseWords()[0] = 0x3FF7;
  ChooseInEraseDialog(rig.Prompts(), false);
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(),
            std::vector<std::string>{
                "Blank Results: \r\rROM = Not Erased\rEEPROM = Not Erased\rID = Not Erased\rFuse = Not Erased"});
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

TEST(BlankCheck, ANewCalibratedChipIsErasedExceptItsCalibration) {
  // A 12F675 as it comes from the factory: OSCAL in the last word, bandgap bits in fuse word 1.
  ProtoRig rig("chip=12F675");
  TProjFm& fm = rig.Fm();
  rig.Select("12F675");
  // This is what gives the test its meaning: if bits 12 and 13 were both set, the fuse word would
  // pass even when compared in full.
  ASSERT_NE(rig.Chip().Fuse(0) & 0x3000, 0x3000);  // the chip's bandgap bits differ from the blank word's
  ChooseInEraseDialog(rig.Prompts(), false);
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // Only the low 12 bits of fuse word 1 count on a bandgap chip.
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Blank Results: \r\rROM = Erased (except calibration ROM)\rEEPROM = "
                                                  "Erased\rID = Erased\rFuse = Erased"});
}

TEST(BlankCheck, ANonFlashChipNeverShowsTheEraseDialog) {
  ProtoRig rig("chip=12C508A");
  TProjFm& fm = rig.Fm();
  rig.Select("12C508A");
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_TRUE(rig.Prompts().dialogsShown.empty());
  ASSERT_EQ(rig.Texts().size(), 1u);
  // A 12-bit chip other than core type 12 has no ID line.
  EXPECT_EQ(rig.Texts()[0], "Blank Results: \r\rROM = Erased (except calibration ROM)\rFuse = Erased");
}

// A chip file with a flash chip that has only EEPROM.
std::string EepromOnlyChipFile() {
  // The sizes are hexadecimal, so 000100 is 256 bytes of EEPROM. The ID FFFF stands for a chip
  // without one, so no question about the chip interrupts the run.
  return ChipFileText(ChipFile({ChipEntry("16F84A"), ChipEntry("EE256", {{"ROMSIZE", "0000"}, {"EEPROMSIZE", "000100"},
                                                                        {"CHIPID", "FFFF"}, {"SOCKETIMAGE", "8PIN"}})}));
}

TEST(BlankCheck, AFlashChipWithoutRomRunsOnlyTheEepromCheck) {
  // The simulated chip has to have the same sizes as the EE256 entry in the chip file handed over
  // with it.
  ProtoRig rig("core=14,rom=0,eeprom=100", 1, EepromOnlyChipFile());
  TProjFm& fm = rig.Fm();
  rig.Select("EE256");
  ChooseInEraseDialog(rig.Prompts(), false);
  rig.wire.Clear();
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_FALSE(Contains(rig.wire.Sent(), Bytes({0x0F})));  // no ROM blank check
  // The ROM line stays empty but keeps its line end, hence three \r in a row, and the ID and fuse
  // lines are left out.
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Blank Results: \r\r\rEEPROM = Erased"});
}

TEST(Erase, TheCalibrationIsWrittenBackAfterTheErase) {
  ProtoRig rig("chip=12F675");
  TProjFm& fm = rig.Fm();
  rig.Select("12F675");
  SimChip& chip = rig.Chip();
  // Both values are taken from the chip before the erase, since they are what has to be found
  // there afterwards. The calibration sits in the last of 1024 words, 0x3FF.
  const uint16_t oscal = chip.Rom(0x3FF);
  const uint16_t bandgap = chip.Fuse(0) & 0x3000;
  chip.RomWords()[5] = 0x1234;
  // The low bits are programmed so that the erase has something to clear, while the bandgap bits
  // keep their factory value.
  chip.FuseWords()[0] = static_cast<uint16_t>(0x0004 | bandgap);
  ChooseInEraseDialog(rig.Prompts(), true);
  rig.Prompts().Answer(mrYes);
  rig.wire.Clear();
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(),
            (std::vector<std::string>{"This will totally erase the chip.\r\rDo you wish to continue?", "Chip has been erased"}));
  // The command 0x0A carries the calibration word and then the fuse word, each with the high byte
  // first. The fuse word is the erased value 0x01FF with the saved bandgap bits put back in.
  EXPECT_TRUE(Contains(rig.wire.Sent(), Bytes({0x0A}) + wire::WordHighFirst(oscal) + wire::WordHighFirst(0x01FF | bandgap)));
  EXPECT_EQ(chip.Rom(5), 0x3FFF);
  EXPECT_EQ(chip.Rom(0x3FF), oscal);
  EXPECT_EQ(chip.Fuse(0), 0x01FF | bandgap);
}

TEST(Erase, CoreType12RestoresThroughTheAlternativeCommand) {
  ProtoRig rig("chip=12F508");
  TProjFm& fm = rig.Fm();
  rig.Select("12F508");
  ASSERT_EQ(fm.Chip.CoreType, 12);
  SimChip& chip = rig.Chip();
  const uint16_t oscal = chip.Rom(0x1FF);
  const uint16_t backup = chip.Fuse(1);  // the configuration block shows the backup copy as fuse word 2
  ChooseInEraseDialog(rig.Prompts(), true);
  rig.Prompts().Answer(mrYes);
  rig.wire.Clear();
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // The command is 0x18 instead of 0x0A, and the second word is the backup copy of the
  // calibration, not a fuse word.
  EXPECT_TRUE(Contains(rig.wire.Sent(), Bytes({0x18}) + wire::WordHighFirst(oscal) + wire::WordHighFirst(backup)));
  EXPECT_EQ(rig.Texts().back(), "Chip has been erased");
  EXPECT_EQ(chip.Rom(0x1FF), oscal);
  EXPECT_EQ(chip.Fuse(1), backup);
}

TEST(Erase, FailedCalibrationWrites) {
  struct {
    const char* options;
    const char* chip;
    // A failed calibration write names the bandgap as well on the chips that have one; the 12F509
    // has none, so its text speaks of the calibration alone.
    const char* text;
  } cases[] = {
      {"chip=12F675,fault=cal-fail", "12F675", "Error writing new Calibration and BandGap"},
      {"chip=12F629,fault=cal-fail", "12F629", "Error writing new Calibration and BandGap"},
      {"chip=12F675,fault=bandgap-fail", "12F675", "Error writing new BandGap"},
      {"chip=16F630,fault=cal-fail", "16F630", "Error writing new Calibration and BandGap"},
      {"chip=12F509,fault=cal-fail", "12F509", "Error writing new Calibration"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.options);
    ProtoRig rig(c.options);
    TProjFm& fm = rig.Fm();
    rig.Select(c.chip);
    ChooseInEraseDialog(rig.Prompts(), true);
    rig.Prompts().Answer(mrYes);
    fm.BlankButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    // The question and the error are the only boxes, so the success message must not follow a
    // failed write.
    ASSERT_EQ(rig.Texts().size(), 2u);
    EXPECT_EQ(rig.Texts()[1], c.text);
    EXPECT_EQ(rig.Prompts().shown[1].type, mtError);
    EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  }
}

TEST(Erase, AChipWithoutRomCountsItsProgressAndEndsThroughTheEcho) {
  ProtoRig rig("core=14,rom=0,eeprom=100", 1, EepromOnlyChipFile());
  TProjFm& fm = rig.Fm();
  rig.Select("EE256");
  // A programmed byte makes the erase visible, as a blank EEPROM would pass the last check without
  // one.
  rig.Chip().EepromBytes()[7] = 0x12;
  ChooseInEraseDialog(rig.Prompts(), true);
  rig.Prompts().Answer(mrYes);
  rig.wire.Clear();
  fm.BlankButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // With no ROM there is no calibration step to finish on, so the chain ends by sending 0x02 with
  // a 'Y' for the board to return.
  EXPECT_TRUE(Contains(rig.wire.Sent(), Bytes({0x02, 'Y'})));
  EXPECT_EQ(rig.Texts().back(), "Chip has been erased");
  EXPECT_EQ(rig.Chip().Eeprom(7), 0xFF);
}

// The erase is judged by a blank check of the chip as it is afterwards (its configuration read
// again): a board that answers "Y" and erases nothing (an OTP chip taken for a flash chip) gets
// the blank report as an error, not "Chip has been erased"; a chip whose ID and fuses stayed
// is not blank either. On a chip with a calibration word the check leaves that word out.
TEST(Erase, TheEraseIsCheckedByABlankCheck) {
  struct {
    const char* options;
    const char* chip;
    std::function<void(SimChip&)> program;
    Result result;
    const char* text;
  } cases[] = {
      {"chip=16F84A,flash=n", "16F84A", [](SimChip& c) { c.RomWords()[3] = 0x1234; }, Result::NotBlank,
       "Blank Results: \r\rROM = Not Erased\rEEPROM = Erased\rID = Erased\rFuse = Erased"},
      {"chip=16F84A,flash=n", "16F84A", [](SimChip& c) { c.IdWords()[1] = 0x0002; c.FuseWords()[0] = 0x3FF1; },
       Result::NotBlank, "Blank Results: \r\rROM = Erased\rEEPROM = Erased\rID = Not Erased\rFuse = Not Erased"},
      {"chip=18F452,flash=n", "18F452", [](SimChip& c) { c.EepromBytes()[0x80] = 0x00; }, Result::NotBlank,
       "Blank Results: \r\rROM = Erased\rEEPROM = Not Erased\rID = Erased\rFuse = Erased"},
      {"chip=16F84A", "16F84A", [](SimChip& c) { c.RomWords()[3] = 0x1234; }, Result::Completed, "Chip has been erased"},
      {"chip=12F675", "12F675", [](SimChip& c) { c.RomWords()[3] = 0x1234; }, Result::Completed, "Chip has been erased"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.text);
    ProtoRig rig(c.options);
    TProjFm& fm = rig.Fm();
    rig.Select(c.chip);
    c.program(rig.Chip());
    ChooseInEraseDialog(rig.Prompts(), true);
    rig.Prompts().Answer(mrYes);
    fm.BlankButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    ASSERT_EQ(rig.Texts().size(), 2u);
    EXPECT_EQ(rig.Texts()[1], c.text);
    EXPECT_EQ(rig.Prompts().shown[1].type, c.result == Result::Completed ? mtInformation : mtError);
    EXPECT_EQ(fm.Protocol.LastOutcome.result, c.result);
    EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  }
}

TEST(Erase, NoToTheQuestionOrCancelInTheDialogSendsNothing) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  // Selecting the chip may have put bytes on the wire; from here on it has to stay empty through
  // both attempts.
  rig.wire.Clear();
  fm.BlankButtClick();  // the dialog is cancelled
  // Registered only for the second click, so the first one meets a dialog nobody answers.
  ChooseInEraseDialog(rig.Prompts(), true);
  rig.Prompts().Answer(mrNo);
  fm.BlankButtClick();
  EXPECT_TRUE(rig.wire.entries.empty());
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
}

}  // namespace
