// The simulated board through the program's complete exchanges, byte for byte: what the
// program sends, what the board answers, and what the chip holds at the end.
#include <gtest/gtest.h>

#include "simrig.h"
#include "tempdir.h"

namespace {

// Plays whole sessions against a simulated board on one rig: reset pulse and greeting, 0x50 to
// enter command mode, the variables block with the chip's geometry, voltages on, the work itself,
// voltages off and 0x01 to leave. The rig and its chip carry state from one exchange to the next,
// so the steps depend on their order. Small helpers build the byte strings, with ROM words high
// byte first but configuration and fuse words low byte first. Each test ends by looking into the
// chip directly, so the result doesn't rest on the board's replies alone.
const std::string kVoltagesOn = Bytes({0x04}), kVoltagesOff = Bytes({0x05}), kCycle = Bytes({0x06});
// Command 0x02 sends its parameter byte back, so these get the same "V" and "v" as the voltage
// commands without either of those being sent.
const std::string kEchoV = Bytes({0x02, 0x56}), kEchov = Bytes({0x02, 0x76});

// The configuration block the board should send, from the values the test put in the chip.
std::string ConfigReply(unsigned chipId, const std::vector<int>& ids, const std::vector<unsigned>& fuses, unsigned cal) {
  // With 8 IDs and 7 fuse words the reply is 1 + 2 + 8 + 14 + 2 = 27 bytes. The vector sizes
  // aren't checked, so a caller must pass full lists, padded with 0xFF or 0xFFFF for what the chip
  // lacks.
  std::string out = "C" + WordLowFirst(chipId);
  for (int id : ids) out += static_cast<char>(id);
  for (unsigned f : fuses) out += WordLowFirst(f);
  return out + WordLowFirst(cal);
}

// ROM words from `words` as ProgramRom blocks of 16 words, high byte first.
std::string RomBlock(const std::vector<uint16_t>& words, size_t first) {
  std::string out;
  // There is no bounds check: `words` must hold at least first + 16 entries, which is why the
  // images below are padded to 32.
  for (size_t i = first; i < first + 16; ++i) out += WordHighFirst(words[i]);
  return out;
}

std::string FuseBytes(const std::vector<unsigned>& fuses) {
  std::string out;
  for (unsigned f : fuses) out += WordLowFirst(f);
  return out;
}

TEST(SimExchange, ReadOf14BitChipOnModel3) {
  BoardRig rig("model=3");
  SimChip& chip = rig.Chip();
  std::vector<uint16_t> rom(0x400);
  // Each address gets a different value, from 0x0120 up to 0x1D19 at 0x3FF, so a shifted or
  // swapped word shows up in the comparison.
  for (size_t a = 0; a < rom.size(); ++a) rom[a] = static_cast<uint16_t>((a * 7 + 0x120) & 0x3FFF);
  std::vector<uint8_t> eeprom(0x40);
  // Gives distinct bytes between 0x40 and 0x7F, none of which can pass for a blank 0xFF.
  for (size_t a = 0; a < eeprom.size(); ++a) eeprom[a] = static_cast<uint8_t>(a ^ 0x5A);
  chip.RomWords() = rom;
  chip.EepromBytes() = eeprom;
  chip.IdWords() = {1, 2, 3, 4};
  chip.FuseWords()[0] = 0x3FF1;

  // Model 3 runs with DTR dropped; the program's pulse raises it for a second.
  EXPECT_EQ(HexBytes(rig.ResetPulse(false)), HexBytes(Bytes({'B', 3})));

  std::string romReply, eepromReply;
  for (uint16_t w : rom) romReply += WordHighFirst(w);
  for (uint8_t b : eeprom) eepromReply += static_cast<char>(b);
  // This chip has one fuse word; the other six places in the reply read as 0xFFFF.
  const std::vector<unsigned> fuses{0x3FF1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

  EXPECT_EXCHANGE(rig, Bytes({0x50, 0x03}) + VariablesBlock(0x400, 0x40, 5, 0), "PI");
  EXPECT_EXCHANGE(rig, Bytes({0x14}), Bytes({3}));
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  // The last word of the reply is the last ROM word, here 0x1D19, sent as 19 1D.
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(0x0561, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}, fuses, rom[0x3FF]));
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0B}), romReply);
  EXPECT_EXCHANGE(rig, kCycle, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0C}), eepromReply);
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, Bytes({0x01}), "Q");

  // Reading must leave the chip as it was.
  EXPECT_EQ(chip.RomWords(), rom);
  EXPECT_EQ(chip.EepromBytes(), eeprom);
  EXPECT_FALSE(rig.board->InCommandMode());
}

TEST(SimExchange, ProgrammingRunOfBlank14BitFlashChip) {
  BoardRig rig("model=3");
  ASSERT_EQ(HexBytes(rig.ResetPulse(false)), HexBytes(Bytes({'B', 3})));

  // The image: 20 words of code (RomCount rounds up to 32, the rest goes as blank words),
  // EEPROM with its last non-blank byte at 4 (EepromCount 6), ID 1234, fuse word 3FF2.
  std::vector<uint16_t> image(32, 0x3FFF);
  // Words 20 to 31 keep 0x3FFF, so the second block mixes code with blank padding.
  for (size_t a = 0; a < 20; ++a) image[a] = static_cast<uint16_t>(0x2800 + a * 3);
  const std::vector<uint8_t> eeprom{0x10, 0x20, 0x30, 0x40, 0x50, 0xFF};
  const std::vector<unsigned> fuses{0x3FF2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const std::vector<unsigned> blankFuses{0x3FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const std::vector<int> blankIds(8, 0xFF);

  EXPECT_EXCHANGE(rig, Bytes({0x50, 0x03}) + VariablesBlock(0x400, 0x40, 5, 0), "PI");
  EXPECT_EXCHANGE(rig, Bytes({0x14}), Bytes({3}));
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(0x0561, blankIds, blankFuses, 0x3FFF));
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  // Blank check: a "B" for each 256 words but the last, then "Y".
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  // 0x400 words make four blocks of 256, hence three "B" and the closing "Y".
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x3F}), "BBBY");
  EXPECT_EXCHANGE(rig, kCycle, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x10}), "Y");
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  // ROM: "Y" for each block of 16 words, "P" after the last.
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  // The count 0x0020 is 32 words, two blocks. This "Y" asks for the first block, the next "Y" for
  // the second.
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x20}), "Y");
  EXPECT_EXCHANGE(rig, RomBlock(image, 0), "Y");
  EXPECT_EXCHANGE(rig, RomBlock(image, 16), "P");
  // EEPROM: "Y" for each pair.
  EXPECT_EXCHANGE(rig, kCycle, "V");
  // Six bytes go as three pairs; the 0xFF at the end of the data fills up the last one.
  EXPECT_EXCHANGE(rig, Bytes({0x08, 0x00, 0x06}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x10, 0x20}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x30, 0x40}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x50, 0xFF}), "P");
  EXPECT_EXCHANGE(rig, kCycle, "V");
  std::string eepromReply = Bytes({0x10, 0x20, 0x30, 0x40, 0x50}) + std::string(0x40 - 5, '\xFF');
  EXPECT_EXCHANGE(rig, Bytes({0x0C}), eepromReply);
  // ID and fuses, then the configuration read back.
  EXPECT_EXCHANGE(rig, kCycle, "V");
  // Eight ID bytes are sent, but this chip keeps four: the 15s don't come back in the
  // configuration below, which shows 0xFF there.
  EXPECT_EXCHANGE(rig, Bytes({0x09, 0x30, 0x30, 1, 2, 3, 4, 15, 15, 15, 15}) + FuseBytes(fuses), "Y");
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(0x0561, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}, fuses, 0x3FFF));
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, Bytes({0x01}), "Q");

  SimChip& chip = rig.Chip();
  // Runs over the whole ROM, so a stray write beyond the 32 programmed words fails too.
  for (size_t a = 0; a < 0x400; ++a) ASSERT_EQ(chip.RomWords()[a], a < 32 ? image[a] : 0x3FFF) << "word " << a;
  for (size_t a = 0; a < 0x40; ++a) ASSERT_EQ(chip.EepromBytes()[a], a < 6 ? eeprom[a] : 0xFF) << "byte " << a;
  EXPECT_EQ(chip.IdWords(), (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(chip.Fuse(0), 0x3FF2);
}

TEST(SimExchange, ProgrammingRunOf16BitChipWithEchoSubstitutions) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3,chip=18F452,chipfile=" + dir.File("chips.cid"));
  ASSERT_EQ(HexBytes(rig.ResetPulse(false)), HexBytes(Bytes({'B', 3})));

  std::vector<uint16_t> image(32, 0xFFFF);
  // The sum passes 16 bits from a = 17 on, and the cast wraps it: 0xEF00 + 0x1111 becomes 0x0011.
  for (size_t a = 0; a < 24; ++a) image[a] = static_cast<uint16_t>(0xEF00 + a * 0x101);
  const std::vector<unsigned> blankFuses{0x2700, 0x0F0F, 0x0100, 0x0085, 0xC00F, 0xE00F, 0x400F};
  // Differs from the blank values in words 0, 1 and 3, and only by cleared bits.
  const std::vector<unsigned> fuses{0x2200, 0x0E0E, 0x0100, 0x0081, 0xC00F, 0xE00F, 0x400F};
  const std::vector<int> ids{0, 1, 0, 2, 0xA, 0xB, 0xC, 0xD};
  const unsigned chipId = 0x0421;  // 18F452, revision 1

  EXPECT_EXCHANGE(rig, Bytes({0x50, 0x03}) + VariablesBlock(0x4000, 0x100, 1, 0x04), "PI");
  EXPECT_EXCHANGE(rig, Bytes({0x14}), Bytes({3}));
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(chipId, std::vector<int>(8, 0xFF), blankFuses, 0xFFFF));
  EXPECT_EXCHANGE(rig, kEchov, "v");
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  // 0x4000 words are 64 blocks of 256, so 63 "B" come before the "Y".
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0xFF}), std::string(63, 'B') + "Y");
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x10}), "Y");
  EXPECT_EXCHANGE(rig, kEchov, "v");
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x20}), "Y");
  EXPECT_EXCHANGE(rig, RomBlock(image, 0), "Y");
  EXPECT_EXCHANGE(rig, RomBlock(image, 16), "P");
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x08, 0x00, 0x04}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0xA1, 0xA2}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0xA3, 0xA4}), "P");
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  // ProgramIdFuses writes only the ID on a 16-bit core.
  EXPECT_EXCHANGE(rig, Bytes({0x09, 0x30, 0x30, 0, 1, 0, 2, 0xA, 0xB, 0xC, 0xD}) + FuseBytes(fuses), "Y");
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  // Still expects the blank fuses although new ones were sent along with the ID.
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(chipId, ids, blankFuses, 0xFFFF));
  // The verify pass.
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  std::string romReply;
  for (size_t a = 0; a < 0x4000; ++a) romReply += WordHighFirst(a < 32 ? image[a] : 0xFFFF);
  EXPECT_EXCHANGE(rig, Bytes({0x0B}), romReply);
  EXPECT_EXCHANGE(rig, kEchoV, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0C}), Bytes({0xA1, 0xA2, 0xA3, 0xA4}) + std::string(0x100 - 4, '\xFF'));
  EXPECT_EXCHANGE(rig, kEchov, "v");
  // Now the fuses.
  EXPECT_EXCHANGE(rig, Bytes({0x11}) + std::string(10, '\0') + FuseBytes(fuses), "Y");
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, kVoltagesOn, "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), ConfigReply(chipId, ids, fuses, 0xFFFF));
  EXPECT_EXCHANGE(rig, kVoltagesOff, "v");
  EXPECT_EXCHANGE(rig, Bytes({0x01}), "Q");

  SimChip& chip = rig.Chip();
  for (size_t a = 0; a < 0x4000; ++a) ASSERT_EQ(chip.RomWords()[a], a < 32 ? image[a] : 0xFFFF) << "word " << a;
  // Checks both sides of the edge: the last byte written and the first one left blank.
  EXPECT_EQ(chip.EepromBytes()[3], 0xA4);
  EXPECT_EQ(chip.EepromBytes()[4], 0xFF);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(chip.Fuse(k), fuses[static_cast<size_t>(k)]) << "fuse word " << k + 1;
  // Unlike the 14-bit chip, this one keeps all eight IDs.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(chip.Id(i), ids[static_cast<size_t>(i)]) << "ID " << i;
}

}  // namespace
