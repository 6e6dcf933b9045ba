// Verify against the simulated board: the first difference of each kind with its exact text.
#include <gtest/gtest.h>

#include "protorig.h"
#include "base/strutil.h"

namespace {

// Reads the chip into the image, so that a verify starts from a perfect match.
void ReadInto(ProtoRig& rig) {
  // A finished read sets this flag, so a second call in the same test would otherwise meet the
  // question.
  rig.Fm().Image.DataChanged = false;  // no save question
  rig.Fm().ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // Leaves only the messages of the verify that follows for the test to compare.
  rig.Prompts().Clear();
}

// Messages are not cleared here, so a test that verifies twice without a read in between must
// clear them itself.
void Verify(ProtoRig& rig) {
  rig.Fm().VerfButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
}

TEST(Verify, AChipReadBackVerifies) {
  ProtoRig rig("chip=16F84A");
  rig.Select("16F84A");
  for (unsigned i = 0; i < 0x400; ++i) rig.Chip().RomWords()[i] = static_cast<uint16_t>(i);
  ReadInto(rig);
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Data verified"});
  EXPECT_EQ(rig.Fm().StatusLabel.Caption, "Ready");
}

TEST(Verify, FirstRomAndEepromDifferences) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  ReadInto(rig);
  fm.Image.RomData[8] = 0x1234;  // words 0 to 7 equal, word 8 differs
  fm.Image.RomData[9] = 0x0001;  // a later difference is never reported
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"ROM error at 0x0008\r\rGood 0x1234\rBad 0x3FFF"});
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");

  // Reading again restores words 8 and 9 in the image; otherwise the ROM difference would be
  // reported first and hide the EEPROM one.
  ReadInto(rig);
  // This time the chip is changed and not the image: "Good" is the image's value, "Bad" the
  // chip's.
  rig.Chip().EepromBytes()[0x10] = 0x41;
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"EEPROM error at 0x0010\r\rGood 0xFF\rBad 0x41"});
}

TEST(Verify, TheIdComparesLowNibblesOnly) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  ReadInto(rig);
  const uint16_t locations[4] = {0x3FF1, 0x3FF2, 0x3FFA, 0x3FFB};  // read back as F1 F2 FA FB
  for (int i = 0; i < 4; ++i) rig.Chip().IdWords()[i] = locations[i];
  fm.SetIdText("12AB");
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Data verified"});
  rig.Prompts().Clear();
  // Only the last digit differs, C against the B of 0x3FFB, yet the message gives both IDs in
  // full.
  fm.SetIdText("12AC");
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"ID error\r\rGood 12AC\rBad 12AB"});
}

TEST(Verify, ATwelveBitChipWithoutIdAfterRomSkipsTheId) {
  ProtoRig rig("chip=12C508A");
  TProjFm& fm = rig.Fm();
  rig.Select("12C508A");
  ReadInto(rig);
  // Changed after the read, so the chip no longer matches what was read; the verify passes only
  // because this location is not compared.
  rig.Chip().IdWords()[0] = 0x0001;
  Verify(rig);
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Data verified"});
  EXPECT_EQ(fm.IdText(), "FFFF");
}

TEST(Verify, FuseLabelsByCore) {
  struct Case {
    const char* options;
    const char* chip;
    int word;           // the fuse word made to differ
    const char* label;  // in the message
  } cases[] = {
      {"chip=12C508A", "12C508A", 1, "FFF"}, {"chip=16F84A", "16F84A", 1, "2007"}, {"chip=16F88", "16F88", 2, "2008"},
      {"chip=18F452", "18F452", 1, "300000"}, {"chip=18F452", "18F452", 7, "30000C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    // A new rig for each case keeps the altered fuse of one from reaching the next.
    ProtoRig rig(c.options);
    TProjFm& fm = rig.Fm();
    rig.Select(c.chip);
    ReadInto(rig);
    const int good = fm.Image.FuseValue[c.word];
    // Flipping one bit guarantees a difference whatever value the chip started with, so the table
    // needs no fuse values.
    const int bad = good ^ 0x0100;
    rig.Chip().FuseWords()[c.word - 1] = static_cast<uint16_t>(bad);
    Verify(rig);
    EXPECT_EQ(rig.Texts(), std::vector<std::string>{std::string("Fuse error 0x") + c.label + "\r\rGood 0x" +
                                                    HexDigits(good, 4) + "\rBad 0x" + HexDigits(bad, 4)});
  }
}

TEST(Verify, NeedsAnImage) {
  ProtoRig rig("chip=16F84A");
  rig.Select("16F84A");
  // The refusal comes within the click itself, so nothing is run before the checks, and the idle
  // state shows that no exchange was started.
  rig.Fm().VerfButtClick();
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Nothing to verify"});
  EXPECT_EQ(rig.Fm().Protocol.ProtocolState, psIdle);
}

}  // namespace
