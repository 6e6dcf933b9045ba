// The Read command against the simulated board: the whole exchange byte for byte, and the image
// it leaves.
#include <gtest/gtest.h>

#include "engine/wire.h"
#include "protorig.h"
#include "base/strutil.h"

namespace {

using wire::Bytes;
using Entries = std::vector<std::pair<char, std::string>>;

// Fills the simulated chip with a pattern the read must bring back word for word.
void FillChip(SimChip& chip, unsigned wordMask) {
  // Multiplying by an odd number gives each word its own value as long as the chip holds no more
  // words than the mask allows: word 0 is 0x0007, word 1 is 0x012A. A word that is lost, shifted
  // or byte-swapped in the transfer therefore shows up in the comparison.
  for (size_t i = 0; i < chip.RomWords().size(); ++i) chip.RomWords()[i] = static_cast<uint16_t>((i * 0x0123 + 7) & wordMask);
  for (size_t i = 0; i < chip.EepromBytes().size(); ++i) chip.EepromBytes()[i] = static_cast<uint8_t>(255 - i);
  // The OR with 0x3FF0 absorbs the carry out of the low nibble: location 0 becomes 0x3FFA and
  // location 5 0x3FFF, then i = 6 gives 0x10 and so 0x3FF0, and i = 7 gives 0x3FF1. Eight
  // locations thus read as the digits ABCDEF01, four as ABCD.
  for (size_t i = 0; i < chip.IdWords().size(); ++i) chip.IdWords()[i] = static_cast<uint16_t>(0x3FF0 | (i + 0xA));
}

// Builds the expected answer to the 0x0D request from the simulated chip: the letter, the chip ID
// word, the low byte of eight ID locations and seven fuse words, 25 bytes in all. A calibration
// word is not included; the caller appends it for a chip that sends one.
std::string ConfigReply(SimChip& chip) {
  std::string block = "C" + wire::WordLowFirst(chip.ChipIdWord());
  for (int k = 0; k < 8; ++k) block += static_cast<char>(chip.Id(k) & 0xFF);
  for (int n = 0; n < 7; ++n) block += wire::WordLowFirst(chip.Fuse(n));
  return block;
}

TEST(ReadChip, TheWholeExchangeOfA14BitChipWithEepromOnModel3) {
  ProtoRig rig("model=3,chip=16F84A", 3);
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  SimChip& chip = rig.Chip();
  FillChip(chip, 0x3FFF);
  chip.FuseWords()[0] = 0x3FF1;
  // Drops whatever was logged while the rig started, so that the first entry is the one the Read
  // click sends.
  rig.wire.Clear();

  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());

  // ROM words travel high byte first, so word 1 (0x012A) arrives as 01 2A, while the words of the
  // configuration reply travel low byte first.
  std::string rom;
  for (unsigned i = 0; i < 0x400; ++i) rom += wire::WordHighFirst(chip.Rom(i));
  std::string eeprom;
  for (unsigned i = 0; i < 0x40; ++i) eeprom += static_cast<char>(chip.Eeprom(i));
  const std::string config = ConfigReply(chip) + wire::WordLowFirst(chip.Rom(0x3FF));
  // Requests and replies alternate strictly, since the program sends the next command only after
  // the answer to the last. The configuration is read between its own 0x04 and 0x05; a second 0x04
  // opens the memory reads, and 0x05 follows only after the EEPROM.
  const Entries expected = {
      {'>', Bytes({0x50, 0x03}) + wire::VariablesBlock(fm.Chip, false)},
      {'<', "PI"},
      {'>', Bytes({0x14})},
      {'<', Bytes({0x03})},
      {'>', Bytes({0x04})},
      {'<', "V"},
      {'>', Bytes({0x0D})},
      {'<', config},
      {'>', Bytes({0x05})},
      {'<', "v"},
      {'>', Bytes({0x04})},
      {'<', "V"},
      {'>', Bytes({0x0B})},
      {'<', rom},
      {'>', Bytes({0x06})},
      {'<', "V"},
      {'>', Bytes({0x0C})},
      {'<', eeprom},
      {'>', Bytes({0x05})},
      {'<', "v"},
      {'>', Bytes({0x01})},
      {'<', "Q"},
  };
  EXPECT_EQ(rig.wire.Text(), WireText(expected));
  EXPECT_EQ(rig.wire.entries, expected);

  // The size is asserted before the loop because a shorter image would be indexed past its end.
  ASSERT_EQ(fm.Image.RomData.size(), 0x400u);
  for (unsigned i = 0; i < 0x400; ++i) ASSERT_EQ(fm.Image.RomData[i], chip.Rom(i)) << i;
  ASSERT_EQ(fm.Image.EepromData.size(), 0x40u);
  for (unsigned i = 0; i < 0x40; ++i) ASSERT_EQ(fm.Image.EepromData[i], chip.Eeprom(i)) << i;
  EXPECT_EQ(fm.IdText(), "ABCD");
  // The image counts fuse words from 1 and the simulated chip from 0, so FuseValue[1] is
  // FuseWords()[0].
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FF1);
  EXPECT_TRUE(fm.Image.DataChanged);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  // Eight values go on a line: 0x400 ROM words make 128 lines and 0x40 EEPROM bytes make 8. The
  // other three lines are one ahead of the ROM and two between the blocks.
  EXPECT_EQ(fm.CodeLines.size(), 1u + 128 + 2 + 8);
  EXPECT_TRUE(rig.Texts().empty());
}

TEST(ReadChip, SixteenBitChipsGetTheEchoesInPlaceOfTheVoltageCommands) {
  ProtoRig rig("model=3,chip=18F452", 3);
  TProjFm& fm = rig.Fm();
  rig.Select("18F452");
  SimChip& chip = rig.Chip();
  FillChip(chip, 0xFFFF);
  for (int n = 0; n < 7; ++n) chip.FuseWords()[n] = static_cast<uint16_t>(0x0F00 + n);
  rig.wire.Clear();

  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());

  std::vector<std::string> sent;
  for (const auto& [direction, bytes] : rig.wire.entries)
    if (direction == '>') sent.push_back(bytes);
  // 0x76 and 0x56 are 'v' and 'V', the letters that 0x05 and 0x04 bring back in the 14-bit
  // exchange. The echo replaces only the commands between the blocks; the first 0x04 and the last
  // 0x05 are still sent as such.
  const std::vector<std::string> expected = {
      Bytes({0x50, 0x03}) + wire::VariablesBlock(fm.Chip, false), Bytes({0x14}), Bytes({0x04}), Bytes({0x0D}),
      Bytes({0x02, 0x76}), Bytes({0x02, 0x56}), Bytes({0x0B}), Bytes({0x02, 0x56}), Bytes({0x0C}),
      Bytes({0x05}), Bytes({0x01})};
  EXPECT_EQ(sent, expected);
  ASSERT_EQ(fm.Image.RomData.size(), 0x4000u);
  for (unsigned i = 0; i < 0x4000; ++i) ASSERT_EQ(fm.Image.RomData[i], chip.Rom(i)) << i;
  for (unsigned i = 0; i < 0x100; ++i) ASSERT_EQ(fm.Image.EepromData[i], chip.Eeprom(i)) << i;
  EXPECT_EQ(fm.IdText(), "ABCDEF01");  // 8 digits, the low nibble of each location
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(fm.Image.FuseValue[n], 0x0F00 + n - 1) << n;
  EXPECT_EQ(fm.CodeLines[1].substr(0, 6), "0000: ");
  EXPECT_EQ(fm.CodeLines[2].substr(0, 6), "0010: ");  // 16-bit lines count bytes
}

TEST(ReadChip, ATwelveBitChipWithoutIdAfterRomKeepsTheBlankId) {
  ProtoRig rig("chip=12C508A");
  TProjFm& fm = rig.Fm();
  rig.Select("12C508A");
  FillChip(rig.Chip(), 0x0FFF);
  rig.Chip().FuseWords()[0] = 0x0FE5;
  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // FillChip gave the ID locations the digits ABCD, so FFFF shows that none of them reached the
  // image.
  EXPECT_EQ(fm.IdText(), "FFFF");
  EXPECT_EQ(fm.Image.FuseValue[1], 0x0FE5);
  EXPECT_EQ(fm.Image.RomData.size(), 0x200u);
  EXPECT_TRUE(fm.Image.EepromData.empty());  // no EEPROM: straight from the ROM to the configuration
  // The last ROM word is 0x1FF * 0x123 + 7, masked to 0x4E4, so the dialog has to show its low
  // byte, 0xE4.
  EXPECT_EQ(fm.OscCalFm.OscEdit.Text, HexDigits(rig.Chip().Rom(0x1FF) & 0xFF, 2));  // the dialog follows the read
}

TEST(ReadChip, CancelIsActedOnInTheTransferAndTheBoardIsReset) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  // The click only starts the exchange; replies arrive as the host's time advances, which is why
  // the cancel can be placed before the first one.
  fm.ReadButtClick();
  fm.CanButtClick();  // during the handshake: nothing visible yet
  EXPECT_TRUE(fm.Protocol.CancelRequested);
  rig.Host().Advance(3);
  EXPECT_NE(fm.Protocol.ProtocolState, psIdle);
  ASSERT_TRUE(rig.Host().RunUntil([&] { return fm.StatusLabel.Caption == "Resetting Korvanta..."; }, 5000));
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_TRUE(fm.Image.RomData.empty());  // the ROM block event was the one that took the cancel
  // A completed read ends with "Ready"; this caption shows that the board greeted again after the
  // reset.
  EXPECT_EQ(fm.StatusLabel.Caption, "RT-21 board connected");
  EXPECT_TRUE(rig.Texts().empty());
}

TEST(ReadChip, ASavedChangedImageIsOfferedFirst) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ResetCodeMemory(true, true);
  fm.Image.DataChanged = true;
  // The answer is queued before the click because the question is asked inside it; no host time
  // has to pass.
  rig.Prompts().Answer(mrCancel);
  fm.ReadButtClick();
  EXPECT_EQ(rig.Prompts().LastText(), "Data file has changed.\r\rDo you wish to save it?");
  EXPECT_EQ(rig.Prompts().shown.back().buttons, static_cast<TMsgDlgButtons>(mbYesNoCancel));
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
  // The reset image holds one word more than the 0x400 that a read leaves, so this size also
  // proves that no read replaced it.
  EXPECT_EQ(fm.Image.RomData.size(), 0x401u);  // Cancel: the image stays
}

// A checked read (Read Twice and Compare): the chip is read twice, from the configuration
// on, and the two reads compared.
TEST(CheckedRead, ReadsTheChipTwiceAndKeepsAnEqualRead) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  FillChip(rig.Chip(), 0x3FFF);
  fm.ReadCheck1Click();
  rig.wire.Clear();
  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());

  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Completed);
  EXPECT_TRUE(rig.Texts().empty());
  std::vector<std::string> sent;
  for (const auto& [direction, bytes] : rig.wire.entries)
    if (direction == '>') sent.push_back(bytes);
  // The handshake, the first pass, then from VoltagesOn on again: the configuration, ROM and EEPROM.
  const std::vector<std::string> pass = {Bytes({0x04}), Bytes({0x0D}), Bytes({0x05}), Bytes({0x04}), Bytes({0x0B}),
                                         Bytes({0x06}), Bytes({0x0C}), Bytes({0x05})};
  std::vector<std::string> expected = {Bytes({0x50, 0x03}) + wire::VariablesBlock(fm.Chip, false), Bytes({0x14})};
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back(Bytes({0x01}));
  EXPECT_EQ(sent, expected);
  ASSERT_EQ(fm.Image.RomData.size(), 0x400u);
  for (unsigned i = 0; i < 0x400; ++i) ASSERT_EQ(fm.Image.RomData[i], rig.Chip().Rom(i)) << i;
  ASSERT_EQ(fm.Image.EepromData.size(), 0x40u);
  EXPECT_EQ(fm.IdText(), "ABCD");
  EXPECT_TRUE(fm.Image.DataChanged);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

// A reply changed once on its way, on the largest chip of each family: the plain read keeps
// the wrong value without a word (the protocol has no checksum); the checked read names the
// first difference and keeps nothing.
struct CorruptCase {
  const char* chip;
  const char* fault;  // corrupt:CMD:byte index
  const char* where;  // as the box names it
  const char* memory;
  int address;
};

const CorruptCase kCorruptCases[] = {
    {"16F57", "corrupt:ReadRom:4094", "ROM at 0x07FF: first 0x", "ROM", 0x7FF},  // high byte of the last word
    {"16F887", "corrupt:ReadRom:1", "ROM at 0x0000: first 0x", "ROM", 0},
    {"16F887", "corrupt:ReadEeprom:255", "EEPROM at 0x00FF: first 0x", "EEPROM", 0xFF},
    {"16F887", "corrupt:ReadConfig:11", "Fuse 0x2007: first 0x", "Fuse 2007", -1},  // fuse word 1, low byte
    {"16F887", "corrupt:ReadConfig:3", "ID: first ", "ID", -1},                     // ID location 1
    {"16F887", "corrupt:ReadConfig:1", "Chip ID: first 0x", "Chip ID", -1},         // the revision bits
    {"18F4620", "corrupt:ReadRom:65535", "ROM at 0x7FFF: first 0x", "ROM", 0x7FFF},
    {"18F4620", "corrupt:ReadEeprom:1023", "EEPROM at 0x03FF: first 0x", "EEPROM", 0x3FF},
    {"18F4620", "corrupt:ReadConfig:24", "Fuse 0x30000C: first 0x", "Fuse 30000C", -1},  // fuse word 7, high byte
};

void PrintTo(const CorruptCase& c, std::ostream* out) { *out << c.chip << " " << c.fault; }

class CheckedReadOfACorruptedReply : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CheckedReadOfACorruptedReply, IsADifferenceNamingItsAddress) {
  const CorruptCase& c = GetParam();
  const std::string options = std::string("chip=") + c.chip + ",fault=" + c.fault;
  {
    SCOPED_TRACE("a plain read");
    ProtoRig rig(options);
    rig.Select(c.chip);
    rig.Fm().ReadButtClick();
    ASSERT_TRUE(rig.RunUntilIdle());
    EXPECT_EQ(rig.Fm().Protocol.LastOutcome.result, Result::Completed);
    EXPECT_TRUE(rig.Texts().empty());
  }
  ProtoRig rig(options);
  TProjFm& fm = rig.Fm();
  rig.Select(c.chip);
  fm.ReadCheck1Click();
  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  const Outcome& o = fm.Protocol.LastOutcome;
  EXPECT_EQ(o.result, Result::Difference);
  EXPECT_EQ(o.memory, c.memory);
  EXPECT_EQ(o.address, c.address);
  ASSERT_EQ(rig.Texts().size(), 1u);
  const std::string text = rig.Texts()[0];
  EXPECT_EQ(text.rfind(std::string("The two reads of the chip differ\r\r") + c.where, 0), 0u) << text;
  EXPECT_NE(text.find("Nothing read has been kept."), std::string::npos) << text;
  EXPECT_EQ(rig.Prompts().shown.back().type, mtError);
  // Nothing of either read stays to be saved; the board has left command mode.
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.EepromData.empty());
  EXPECT_FALSE(fm.Image.DataChanged);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_EQ(rig.wire.entries.back(), (std::pair<char, std::string>{'<', "Q"}));
}

INSTANTIATE_TEST_SUITE_P(LargestChips, CheckedReadOfACorruptedReply, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                           return std::string(info.param.chip) + "_" + std::to_string(info.index);
                         });

}  // namespace
