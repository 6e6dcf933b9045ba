// Programming runs against the simulated board: what is sent, what the chip ends holding, and
// the decisions about calibration and chips that are not blank.
#include <gtest/gtest.h>

#include "engine/wire.h"
#include "protorig.h"
#include "base/strutil.h"
#include "simdevice.h"

namespace {

using wire::Bytes;

// An image for the selected chip: a few ROM words, EEPROM bytes, an ID and fuse words.
void MakeImage(TProjFm& fm) {
  fm.ResetCodeMemory(true, true);
  for (int i = 0; i <= 40; ++i) fm.Image.RomData[i] = (0x2800 + i) & fm.Chip.BlankWord;
  if (fm.Chip.EepromSize > 0)
    for (int i = 0; i < 5; ++i) fm.Image.EepromData[i] = 0x10 + i;
  fm.SetIdText(fm.Chip.BlankWord == 0xFFFF ? "12345678" : "1234");
  fm.Image.FuseValue[1] = fm.Chip.FuseBlank[1] & 0xFFF7;
}

// Whether the program sent exactly these bytes between two replies of the board.
bool SentAlone(const WireLog& wire, const std::string& bytes) {
  for (const auto& [direction, sent] : wire.entries)
    if (direction == '>' && sent == bytes) return true;
  return false;
}

TEST(ProgramChip, ABlank14BitFlashChipTakesTheWholeImage) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  MakeImage(fm);
  rig.wire.Clear();
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
  SimChip& chip = rig.Chip();
  for (int i = 0; i < 0x400; ++i) ASSERT_EQ(chip.Rom(i), fm.Image.RomData[i]) << i;
  for (int i = 0; i < 0x40; ++i) ASSERT_EQ(chip.Eeprom(i), fm.Image.EepromData[i]) << i;
  EXPECT_EQ(chip.Id(0) & 0xF, 1);
  EXPECT_EQ(chip.Id(3) & 0xF, 4);
  EXPECT_EQ(chip.Fuse(0), 0x3FF7);
  // The run as the exchange table gives it, ROM and EEPROM requests shown by their first write.
  const std::string sent = rig.wire.Sent();
  EXPECT_NE(sent.find(Bytes({0x0F, 0x3F})), std::string::npos);
  EXPECT_NE(sent.find(Bytes({0x07, 0x00, 0x40})), std::string::npos);  // RomCount 64
  EXPECT_NE(sent.find(Bytes({0x08, 0x00, 0x06})), std::string::npos);  // EepromCount 6
  EXPECT_NE(sent.find(Bytes({0x09, '0', '0', 1, 2, 3, 4, 15, 15, 15, 15, 0xF7, 0x3F})), std::string::npos);
  EXPECT_FALSE(SentAlone(rig.wire, Bytes({0x0E})));  // a blank chip is never erased
  EXPECT_TRUE(SentAlone(rig.wire, Bytes({0x06})));
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

TEST(ProgramChip, ASixteenBitRunVerifiesBeforeItWritesTheFuses) {
  ProtoRig rig("chip=18F452");
  TProjFm& fm = rig.Fm();
  rig.Select("18F452");
  MakeImage(fm);
  fm.Image.FuseValue[4] = 0x0081;  // low-voltage programming off
  rig.wire.Clear();
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Programming complete."});
  for (int i = 0; i <= 40; ++i) ASSERT_EQ(rig.Chip().Rom(i), fm.Image.RomData[i]) << i;
  EXPECT_EQ(rig.Chip().Fuse(3), 0x0081);
  EXPECT_EQ(rig.Chip().Id(7) & 0xF, 8);
  // After the EEPROM: ID, configuration re-read, the verify pass, then the fuses.
  const std::string sent = rig.wire.Sent();
  const size_t id = sent.find(Bytes({0x09, '0', '0', 1, 2, 3, 4, 5, 6, 7, 8}));
  const size_t verifyRom = sent.find(Bytes({0x0B}), id);
  const size_t fuses = sent.find(Bytes({0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), id);
  ASSERT_NE(id, std::string::npos);
  ASSERT_NE(verifyRom, std::string::npos);
  ASSERT_NE(fuses, std::string::npos);
  EXPECT_LT(verifyRom, fuses);
  EXPECT_FALSE(SentAlone(rig.wire, Bytes({0x06})));  // 16-bit cores get the echoes
  EXPECT_TRUE(SentAlone(rig.wire, Bytes({0x02, 'V'})));
}

TEST(ProgramChip, ANonBlankFlashChipIsErasedFirst) {
  for (bool ignoreBlank : {false, true}) {
    SCOPED_TRACE(ignoreBlank);
    ProtoRig rig("chip=16F84A");
    TProjFm& fm = rig.Fm();
    rig.Select("16F84A");
    rig.Chip().RomWords()[0x200] = 0x0000;
    MakeImage(fm);
    fm.Options.IgnoreBlank = ignoreBlank;
    if (!ignoreBlank) rig.Prompts().Answer(mrYes);
    rig.wire.Clear();
    fm.ProgButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    const auto texts = rig.Texts();
    if (!ignoreBlank) {
      ASSERT_EQ(texts.size(), 2u);
      EXPECT_EQ(texts[0],
                "Blank Results: \r\rROM = Not Erased\rEEPROM = Erased\rID = Erased\rFuse = Erased\r\rContinue to erase "
                "and program this chip?");
    }
    EXPECT_EQ(texts.back(), "Programming complete.");
    EXPECT_TRUE(SentAlone(rig.wire, Bytes({0x0E})));
    EXPECT_EQ(rig.Chip().Rom(0x200), 0x3FFF);
  }
}

TEST(ProgramChip, InsertStyle1KeepsTheChipsOwnCalibration) {
  ProtoRig rig("chip=12F675,oscal=48");
  TProjFm& fm = rig.Fm();
  rig.Select("12F675");
  MakeImage(fm);
  fm.Image.RomData[0x3FF] = 0x3480;  // the file's calibration differs from the chip's
  fm.CalInsertStyle = 1;
  rig.Prompts().Answer(mrYes);  // the calibrated chip is not blank: go on
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(fm.Image.RomData[0x3FF], 0x3448);
  EXPECT_EQ(rig.Chip().Rom(0x3FF), 0x3448);
  EXPECT_EQ(rig.Texts().back(), "Programming complete.");
}

TEST(ProgramChip, InsertStyle0AsksWithBothValues) {
  ProtoRig rig("chip=12F675,oscal=48");
  TProjFm& fm = rig.Fm();
  rig.Select("12F675");
  MakeImage(fm);
  fm.Image.RomData[0x3FF] = 0x3480;
  fm.CalInsertStyle = 0;
  rig.Prompts().Answer(mrNo);
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_FALSE(rig.Texts().empty());
  EXPECT_TRUE(StartsWith(rig.Texts()[0],
                         "Calibration data from chip does not match new programming data\r\rChip = 0x48     File = "
                         "0x80\r\rBandgap data from chip does not match new programming data\r\rChip = 10     File = "
                         "11\r\r"))
      << rig.Texts()[0];
  EXPECT_TRUE(rig.Texts()[0].find("Continue programming with new data?") != std::string::npos);
  EXPECT_EQ(rig.Chip().Rom(0), 0x3FFF);  // No: nothing was programmed
}

TEST(ProgramChip, ARomWordThatDoesNotTakeIsReported) {
  ProtoRig rig("chip=16F84A,fault=rom-fail:32");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  MakeImage(fm);
  fm.Image.RomData[32] = 0x3F00;
  rig.Chip().RomWords()[32] = 0x3FFF;
  fm.ProgButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_FALSE(rig.Texts().empty());
  EXPECT_EQ(rig.Texts().back(), "ROM programming error at address 0x0020\r\rGood  0x3F00\rBad 0x3FFF");
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

TEST(ProgramChip, TheStartChecks) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ProgButtClick();
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Nothing to program"});
  rig.Prompts().Clear();
  fm.ResetCodeMemory(true, true);  // fuses at their blank value
  rig.Prompts().Answer(mrCancel);
  fm.ProgButtClick();
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"The FUSES are set to the default erased values.\r\rDo you wish to "
                                                  "edit the fuses before programming?"});
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
}

}  // namespace

namespace {

// "/Q" from an IDE: the program loads the file, programs the chip once the board has greeted
// and closes itself, asking nothing and showing nothing.
TEST(QuietMode, ProgramsTheChipAndClosesItself) {
  // The chip lines of pro.dat as the shipped chip file has them.
  std::string count, index;
  {
    CoreRig probe;
    TProjFm& fm = probe.Launch();
    count = std::to_string(fm.ChipSelect.Items.size());
    index = std::to_string(fm.FindChipCBText("16F84A"));
  }
  CoreRig rig;
  rig.dir.Write("pro.dat", "1\r\n" + count + "\r\n" + index + "\r\n16F84A\r\nF\r\n1\r\n");
  rig.dir.Write("fw.hex", kFirmware);
  rig.ports[1] = "sim:chip=16F84A,chipfile=" + rig.dir.File("chipinfo.cid");
  TProjFm& fm = rig.Launch({rig.dir.File("fw.hex"), "pic16f84a", "", "/Q", "1"});
  EXPECT_TRUE(fm.Minimized);
  ASSERT_TRUE(rig.host.RunUntil([&] { return fm.Closed; }, 60000));
  EXPECT_TRUE(rig.host.quitRequested);
  EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
  SimChip& chip = *LastSimSession()->board->Chip();
  EXPECT_EQ(chip.Rom(0), 0x2801);
  EXPECT_EQ(chip.Rom(1), 0x2802);
  EXPECT_EQ(chip.Fuse(0), 0x3FF1);
}

}  // namespace
