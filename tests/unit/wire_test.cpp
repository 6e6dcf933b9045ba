#include <gtest/gtest.h>

#include "engine/wire.h"

namespace {

using wire::Bytes;

TEST(Wire, VariablesBlockOrderAndIcspPowerSequence) {
  ChipInfo chip;
  chip.RomSize = 0x0800;
  chip.EepromSize = 0x0080;
  chip.CoreType = 5;
  chip.ProgramFlags = 0x09;
  chip.ProgramDelay = 10;
  chip.PowerSequence = 4;
  chip.EraseMode = 1;
  chip.ProgramTries = 25;
  chip.OverProgram = 3;
  EXPECT_EQ(wire::VariablesBlock(chip, false), Bytes({0x08, 0x00, 0x00, 0x80, 5, 0x09, 10, 4, 1, 25, 3}));
  // Only the power sequence differs in circuit: 4 becomes 3, as 2 becomes 1 in the table below,
  // and the other listed codes stay.
  EXPECT_EQ(wire::VariablesBlock(chip, true), Bytes({0x08, 0x00, 0x00, 0x80, 5, 0x09, 10, 3, 1, 25, 3}));
  struct {
    int code, icsp;
  } table[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {7, 7}};
  for (auto c : table) {
    EXPECT_EQ(wire::PowerSequenceFor(c.code, true), c.icsp) << c.code;
    EXPECT_EQ(wire::PowerSequenceFor(c.code, false), c.code) << c.code;
  }
  chip.ProgramDelay = -2;  // a negative delay reaches the board as its low 8 bits
  // The cast matters where char is signed: the byte would otherwise compare as -2, not 0xFE.
  EXPECT_EQ(static_cast<uint8_t>(wire::VariablesBlock(chip, false)[6]), 0xFE);
}

TEST(Wire, IdDigitsAndFusesOfProgramIdFuses) {
  // Index 0 is not sent; words 1 to 7 fill 14 bytes behind the ten leading ones, giving 24.
  std::array<int, 8> fuses{0, 0x3F71, 0x3FFC, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const std::string p = wire::IdFusesParameters("1234", fuses);
  ASSERT_EQ(p.size(), 24u);
  EXPECT_EQ(p.substr(0, 10), Bytes({'0', '0', 1, 2, 3, 4, 15, 15, 15, 15}));
  EXPECT_EQ(p.substr(10, 4), Bytes({0x71, 0x3F, 0xFC, 0x3F}));  // fuse words low byte first
  EXPECT_EQ(wire::IdFusesParameters("0A1b2C3d", fuses).substr(2, 8), Bytes({0, 10, 1, 11, 2, 12, 3, 13}));
  const std::string f = wire::Fuses16Parameters(fuses);
  ASSERT_EQ(f.size(), 24u);
  // Ten zero bytes stand where the other request has its ID, so the fuse words start at offset 10
  // in both.
  EXPECT_EQ(f.substr(0, 10), std::string(10, '\0'));
  EXPECT_EQ(f.substr(10, 2), Bytes({0x71, 0x3F}));
}

TEST(Wire, RomRequestsPadWithTheBlankWordHighByteFirst) {
  std::vector<int> rom = {0x1234, 0x0ABC};
  const std::string block = wire::RomRequestBlock(rom, 0, 0x3FFF);
  ASSERT_EQ(block.size(), 32u);
  EXPECT_EQ(block.substr(0, 6), Bytes({0x12, 0x34, 0x0A, 0xBC, 0x3F, 0xFF}));
  EXPECT_EQ(block.substr(30), Bytes({0x3F, 0xFF}));
  // Word 16 lies past the two-word image, so the whole block is blank.
  EXPECT_EQ(wire::RomRequestBlock(rom, 16, 0xFFFF), std::string(32, '\xFF'));
}

TEST(Wire, EepromRequestsSendZeroesPastTheCount) {
  std::vector<int> eeprom = {0x11, 0x22, 0x33, 0x44, 255};
  EXPECT_EQ(wire::EepromRequestPair(eeprom, 0, 4), Bytes({0x11, 0x22}));
  EXPECT_EQ(wire::EepromRequestPair(eeprom, 2, 4), Bytes({0x33, 0x44}));
  // The image does hold 255 at index 4, but the count of 4 decides, so zero is sent.
  EXPECT_EQ(wire::EepromRequestPair(eeprom, 4, 4), Bytes({0x00, 0x00}));
  EXPECT_EQ(wire::EepromRequestPair(eeprom, 6, 4), Bytes({0x00, 0x00}));
  EXPECT_EQ(wire::EepromRequestPair({}, 0, 2), Bytes({0xFF, 0xFF}));  // inside the count, beyond the image
}

TEST(Wire, ConfigurationBlockLayout) {
  std::string block(26, '\0');
  block[0] = 0x61;  // chip ID 0x0561, low byte first
  block[1] = 0x05;
  for (int k = 0; k < 8; ++k) block[2 + k] = static_cast<char>(0xF0 | k);
  block[10] = 0x71;  // fuse word 1 = 0x3F71
  block[11] = 0x3F;
  block[12] = 0xFC;  // fuse word 2 = 0x3FFC
  block[13] = 0x3F;
  block[22] = 0x34;  // fuse word 7 = 0x1234
  block[23] = 0x12;
  block[24] = 0x48;  // calibration word 0x3448
  block[25] = 0x34;
  EXPECT_EQ(wire::ConfigChipIdWord(block), 0x0561);
  // Fuse word n starts at offset 10 + 2 * (n - 1), so word 7 is at 22.
  EXPECT_EQ(wire::ConfigFuseWord(block, 1), 0x3F71);
  EXPECT_EQ(wire::ConfigFuseWord(block, 2), 0x3FFC);
  EXPECT_EQ(wire::ConfigFuseWord(block, 7), 0x1234);
  EXPECT_EQ(wire::ConfigCalibrationWord(block), 0x3448);
  // ConfigByte counts from 1, so 25 means block[24].
  EXPECT_EQ(wire::ConfigByte(block, 25), 0x48);
  // The digits were stored as 0xF0 | k, so the high four bits must be masked off.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(wire::ConfigIdDigit(block, k), k - 1);
}

TEST(Wire, SixteenBitCoresGetEchoesForTheVoltageCommands) {
  EXPECT_EQ(wire::VoltagesOn16(CoreFamilyOf(0)), Bytes({0x02, 'V'}));
  EXPECT_EQ(wire::CycleVoltages16(CoreFamilyOf(0)), Bytes({0x02, 'V'}));
  EXPECT_EQ(wire::VoltagesOff16(CoreFamilyOf(0)), Bytes({0x02, 'v'}));
  for (int core : {4, 5}) {  // 12- and 14-bit
    EXPECT_EQ(wire::VoltagesOn16(CoreFamilyOf(core)), Bytes({0x04}));
    EXPECT_EQ(wire::CycleVoltages16(CoreFamilyOf(core)), Bytes({0x06}));
    EXPECT_EQ(wire::VoltagesOff16(CoreFamilyOf(core)), Bytes({0x05}));
  }
}

}  // namespace
