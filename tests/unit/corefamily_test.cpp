// The core families: every core type of the chip file has its family and its quirks, the
// families state their instruction sets and memory maps, and nothing outside the descriptor
// asks which core a chip has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "chipdb/chipfile.h"
#include "chipdb/corefamily.h"
#include "sourcetree.h"

namespace {

// What the families' data sheets say: word width, the RETLW and calibration instructions,
// where the configuration, the ID and the EEPROM lie (in HEX files as MPLAB and gpasm write
// them), and how a programmer's files are laid out.
struct FamilyFacts {
  const char* name;
  int bits;
  uint16_t retlw;        // RETLW k with k = 0
  uint16_t calibration;        // the instruction of the calibration word
  const char* calibrationName;
  const char* configLabel;  // fuse word 1 as a verify names it
  uint32_t configHex, secondConfigHex;  // (0: the core has no second word)
  uint32_t idHex;
  int idDigits, idStride;
  uint32_t eepromHex;
  int eepromStride;
  int addressStep;
  bool inhx32;
  bool echoes;
};
const FamilyFacts kFamilies[] = {
    // RETLW 1000 kkkk kkkk, MOVLW 1100 kkkk kkkk; configuration word at 0xFFF.
    {"12-bit", 12, 0x0800, 0x0C00, "MOVLW", "FFF", 0x1FFE, 0, 0x4000, 4, 2, 0x4200, 2, 1, false, false},
    // RETLW 11 01xx kkkk kkkk; configuration at 0x2007, ID at 0x2000, EEPROM at 0x2100.
    {"14-bit", 14, 0x3400, 0x3400, "RETLW", "2007", 0x400E, 0x4010, 0x4000, 4, 2, 0x4200, 2, 1, false, false},
    // RETLW 0000 1100 kkkk kkkk; CONFIG1L at 0x300000, IDLOC0 at 0x200000, EEPROM at 0xF00000,
    // program addresses in bytes. No calibration word: its check is the 14-bit core's.
    {"16-bit", 16, 0x0C00, 0x3400, "RETLW", "300000", 0x300000, 0x300002, 0x200000, 8, 1, 0xF00000, 1, 2, true, true},
};

const FamilyFacts& FactsOf(const CoreFamily& family) {
  for (const FamilyFacts& f : kFamilies)
    if (std::string(f.name) == family.name) return f;
  ADD_FAILURE() << "no family named \"" << family.name << "\"";
  return kFamilies[0];
}

// Each core type of the chip file: its family and the quirks that set it apart.
struct CoreRow {
  const char* keyword;
  const char* family;
  bool idShown;
  bool readsChipId;
  bool oscalButton;
  bool idFollowsRom;       // files hold the ID after the program memory
  bool blankReportsId;     // the blank check reports the ID
  bool backupCalibration;  // an erase takes a backup calibration, written back after it
  bool verifiesFirst;      // programming verifies the chip before ID and fuses
  int flags;               // its bits of the programming flags
};
const CoreRow kCores[] = {
    {"BIT16_C", "16-bit", true, true, false, false, true, false, false, 0},
    {"BIT16_A", "16-bit", true, true, false, false, true, false, false, 4},
    {"BIT16_B", "16-bit", true, true, false, false, true, false, false, 0},
    {"BIT14_G", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT12_A", "12-bit", false, false, true, false, false, false, false, 0},
    {"BIT14_A", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT14_B", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT14_C", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT14_D", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT14_E", "14-bit", true, true, true, false, true, false, false, 0},
    {"BIT14_F", "14-bit", true, true, true, false, true, false, true, 0},
    {"BIT12_B", "12-bit", true, true, false, false, false, false, false, 0},
    {"BIT14_H", "12-bit", true, true, true, true, true, true, false, 0},
};

TEST(CoreFamily, EveryCoreTypeHasItsFamilyAndItsQuirks) {
  ASSERT_EQ(std::size(kCores), std::size(kCoreKeywords));
  for (const CoreRow& row : kCores) {
    SCOPED_TRACE(row.keyword);
    const ChipKeyword* keyword = FindCoreKeyword(row.keyword);
    ASSERT_NE(keyword, nullptr);
    const CoreFamily& core = CoreFamilyOf(keyword->Code);
    EXPECT_STREQ(core.name, row.family);
    const FamilyFacts& facts = FactsOf(core);

    EXPECT_EQ(core.blankWord, (1u << facts.bits) - 1);
    EXPECT_EQ(core.retlwOpcode, facts.retlw);
    EXPECT_EQ(core.calibrationOpcode, facts.calibration);
    EXPECT_STREQ(core.calibrationInstruction, facts.calibrationName);
    EXPECT_EQ(core.wordDigits, (facts.bits + 3) / 4);
    EXPECT_EQ(core.addressStep, facts.addressStep);
    EXPECT_EQ(core.idDigits, facts.idDigits);
    EXPECT_EQ(core.ConfigHexAddress(1), facts.configHex);
    if (facts.secondConfigHex != 0) {
      EXPECT_EQ(core.ConfigHexAddress(2), facts.secondConfigHex);
    }
    EXPECT_EQ(core.ConfigAddress(1), std::stoul(facts.configLabel, nullptr, 16));
    EXPECT_EQ(core.idHexAddress, facts.idHex);
    EXPECT_EQ(core.idHexStride, facts.idStride);
    EXPECT_EQ(core.eepromHexAddress, facts.eepromHex);
    EXPECT_EQ(core.eepromHexStride, facts.eepromStride);
    EXPECT_EQ(core.inhx32, facts.inhx32);
    EXPECT_EQ(core.echoesVoltages, facts.echoes);
    // The 16-bit run writes its fuses after the verify pass; no other does.
    EXPECT_EQ(core.fusesAfterVerify, facts.echoes);

    EXPECT_EQ(core.idShown, row.idShown);
    EXPECT_EQ(core.readsChipId, row.readsChipId);
    EXPECT_EQ(core.oscalButton, row.oscalButton);
    EXPECT_EQ(core.idFollowsRomInFiles, row.idFollowsRom);
    EXPECT_EQ(core.blankCheckReportsId, row.blankReportsId);
    EXPECT_EQ(core.backupCalibration, row.backupCalibration);
    EXPECT_EQ(core.verifiesBeforeConfig, row.verifiesFirst);
    EXPECT_EQ(core.programFlags, row.flags);
  }
}

TEST(CoreFamily, AVerifyComparesTheFuseWordsTheChipHas) {
  struct Case {
    int core, fuseCount, compared;
  } cases[] = {
      {4, 1, 1}, {12, 1, 1},                // 12-bit: the one configuration word
      {5, 1, 1}, {5, 2, 2}, {10, 2, 2},     // 14-bit: one, or two where the chip has them
      {0, 7, 7}, {1, 7, 7}, {2, 7, 7},      // 16-bit: all seven
  };
  for (const Case& c : cases)
    EXPECT_EQ(CoreFamilyOf(c.core).FuseWordsVerified(c.fuseCount), c.compared) << c.core << " " << c.fuseCount;
}

TEST(CoreFamily, ChosenWithTheChipAndNothingBefore) {
  ChipInfo chip;
  EXPECT_STREQ(chip.Family().name, "");
  EXPECT_EQ(chip.Family().blankWord, 0);
  EXPECT_EQ(&chip.Family(), &kNoCoreFamily);
  chip.CoreType = 12;
  chip.ChooseFamily();
  EXPECT_EQ(&chip.Family(), &CoreFamilyOf(12));
  EXPECT_EQ(chip.BlankWord, 0x0FFF);
  EXPECT_EQ(chip.IdLength, 4);
  EXPECT_TRUE(chip.IdFollowsRomInFiles());
  EXPECT_FALSE(chip.IdInConfiguration());
  chip.CoreType = 4;
  chip.ChooseFamily();
  EXPECT_FALSE(chip.IdFollowsRomInFiles());
  chip.IdAfterRom = true;  // 16F54, 16F57
  EXPECT_TRUE(chip.IdFollowsRomInFiles());
  EXPECT_TRUE(chip.IdInConfiguration());
  chip.CoreType = 2;
  chip.ChooseFamily();
  EXPECT_EQ(chip.BlankWord, 0xFFFF);
  EXPECT_EQ(chip.IdLength, 8);
  // A code no keyword gives is read as a 14-bit core.
  EXPECT_STREQ(CoreFamilyOf(13).name, "14-bit");
  EXPECT_STREQ(CoreFamilyOf(-1).name, "14-bit");
}

// The program asks the descriptor; a comparison of a chip's blank word or core type with a
// number anywhere else in the program would be a family decided behind its back.
TEST(CoreFamily, NoCoreComparisonOutsideTheDescriptor) {
  const std::regex compared(
      R"((blank_?word|core_?type)\s*(==|!=|<=|>=|<|>)\s*[0-9]|[0-9]\s*(==|!=|<=|>=|<|>)\s*[\w.>-]*\b(blank_?word|core_?type)\b)",
      std::regex::icase);
  const std::filesystem::path src = SourcePath("src");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::filesystem::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    if (path.stem() == "corefamily") continue;
    ++files;
    std::ifstream in(path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      EXPECT_FALSE(std::regex_search(line, compared)) << path.lexically_relative(src).string() << ":" << n << ": " << line;
  }
  EXPECT_GT(files, 100);
}

}  // namespace
