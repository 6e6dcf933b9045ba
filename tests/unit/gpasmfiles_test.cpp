// Real assembler output: HEX files that gpasm makes from the fixtures load with exactly the
// data their sources define, and a save gives back the same data as gpasm's own file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "chips.h"
#include "fixture.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "base/trace.h"
#include "tools.h"

namespace {

struct AssembledCase {
  const char* fixture;
  TestChip chip;
  bool inhx8m;
  std::map<int, int> words;   // every other ROM word is blank
  std::map<int, int> eeprom;  // every other EEPROM byte is 255
  std::string id;
  std::array<int, 8> fuses;   // words 1..7
  std::vector<MemoryRange> ranges;
};

std::vector<AssembledCase> Cases() {
  const MemoryRange id14{0x4000, 0x4008, {0x0F, 0x00}};
  return {
      {"p16f54", Chip16F54(), true, {{0, 0x0C41}, {1, 0x0026}, {2, 0x0A00}, {0x1FF, 0x0A00}}, {}, "1A2B",
       {0, 0x0FFA, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       {{0, 0x400, {0xFF, 0x0F}}, {0x400, 0x408, {0x0F, 0x00}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p12c508a", Chip12C508A(), true, {{0, 0x0025}, {1, 0x0C5A}, {2, 0x0FFE}, {0x10, 0x0A5F}, {0x1FF, 0x0C80}}, {},
       "FFFF", {0, 0x0FEA, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       {{0, 0x400, {0xFF, 0x0F}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p12f508", Chip12F508(), true, {{0, 0x0C07}, {1, 0x0002}, {2, 0x0A02}, {0x1FF, 0x0C70}}, {}, "0C3D",
       {0, 0x0FEB, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       {{0, 0x400, {0xFF, 0x0F}}, {0x400, 0x408, {0x0F, 0x00}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p16f84a", Chip16F84A(), true,
       {{0, 0x3041}, {1, 0x0086}, {2, 0x2800}, {0x3F8, 0x3FFE}, {0x3F9, 0x0000}, {0x3FA, 0x1234}},
       {{0, 0x01}, {1, 0x02}, {2, 0xFE}, {3, 0x41}, {4, 0x7E}}, "12AF",
       {0, 0x3FF2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       {{0, 0x800, {0xFF, 0x3F}}, id14, {0x400E, 0x4010, {0xFF, 0x3F}}, {0x4200, 0x4280, {0xFF, 0x00}}}},
      {"p16f88", Chip16F88(), true, {{0, 0x2804}, {4, 0x0009}, {0xFFF, 0x3FAA}}, {{0, 'H'}, {1, 'i'}, {2, 0}},
       "0009", {0, 0x3F3A, 0x3FFC, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
       {{0, 0x2000, {0xFF, 0x3F}}, id14, {0x400E, 0x4012, {0xFF, 0x3F}}, {0x4200, 0x4400, {0xFF, 0x00}}}},
      {"p18f452", Chip18F452(), false,
       {{0, 0xEF10}, {1, 0xF000}, {0x10, 0x0E41}, {0x11, 0x6E81}, {0x12, 0xD7FD}, {0x80, 0x2211}, {0x81, 0x005A},
        {0x2000, 0x1234}, {0x2001, 0x5678}, {0x2108, 0x9ABC}},
       {{0, 'H'}, {1, 'e'}, {2, 'l'}, {3, 'l'}, {4, 'o'}, {5, 0}}, "FF34567A",
       {0, 0x2200, 0x0E0E, 0x0100, 0x0081, 0xC00E, 0xE00F, 0x400F},
       {{0, 0x8000, {0xFF}},
        {0x200000, 0x200008, {0x0F}},
        {0x300000, 0x30000E, {0x00, 0x27, 0x0F, 0x0F, 0x00, 0x01, 0x85, 0x00, 0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40}},
        {0xF00000, 0xF00100, {0xFF}}}},
  };
}

void ExpectImage(const TProjFm& fm, const AssembledCase& c) {
  ASSERT_EQ(fm.Image.RomData.size(), static_cast<size_t>(fm.Chip.RomSize + 1));
  for (int a = 0; a <= fm.Chip.RomSize; ++a) {
    auto it = c.words.find(a);
    ASSERT_EQ(fm.Image.RomData[a], it == c.words.end() ? fm.Chip.BlankWord : it->second) << "word " << a;
  }
  ASSERT_EQ(fm.Image.EepromData.size(), static_cast<size_t>(fm.Chip.EepromSize + 1));
  for (int a = 0; a <= fm.Chip.EepromSize; ++a) {
    auto it = c.eeprom.find(a);
    ASSERT_EQ(fm.Image.EepromData[a], it == c.eeprom.end() ? 255 : it->second) << "EEPROM byte " << a;
  }
  EXPECT_EQ(fm.IdText(), c.id);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(fm.Image.FuseValue[n], c.fuses[n]) << "fuse word " << n;
}

TEST(AssembledFiles, LoadExactlyAndSaveTheSameData) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.fixture);
    CoreRig rig;
    TProjFm& fm = rig.Create();
    SelectTestChip(fm, c.chip);
    const std::string assembled = rig.dir.File(std::string(c.fixture) + ".hex");
    std::string error;
    ASSERT_TRUE(AssembleFixture(c.fixture, c.inhx8m, assembled, &error)) << error;

    rig.prompts.ChooseOpen(assembled);
    fm.LoadButtClick();
    EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
    ExpectImage(fm, c);
    EXPECT_FALSE(fm.Image.DataChanged);

    const std::string saved = rig.dir.File(std::string(c.fixture) + "-saved.hex");
    rig.prompts.ChooseSave(saved);
    fm.SaveButtClick();
    ASSERT_TRUE(FileExists(saved));
    std::string report;
    EXPECT_TRUE(SameData(assembled, saved, c.ranges, &report)) << report;

    // The saved file reads back into the same image.
    fm.ResetCodeMemory(false, true);
    fm.Image.LoadedFiles = {saved};
    ASSERT_TRUE(fm.LoadMultipleHexFiles());
    ExpectImage(fm, c);
  }
}

// The data bytes of a HEX file by their byte address.
std::map<uint32_t, int> HexBytes(const std::string& file) {
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadTextLines(file, lines)) << file;
  std::map<uint32_t, int> bytes;
  uint32_t upper = 0;
  for (const std::string& line : lines) {
    if (line.size() < 11 || line[0] != ':') continue;
    auto byte = [&](size_t i) { return std::stoi(line.substr(1 + 2 * i, 2), nullptr, 16); };
    const uint32_t address = static_cast<uint32_t>(byte(1) << 8 | byte(2));
    if (byte(3) == 4) upper = static_cast<uint32_t>(byte(4) << 8 | byte(5)) << 16;
    if (byte(3) == 0)
      for (int i = 0; i < byte(0); ++i) bytes[upper + address + static_cast<uint32_t>(i)] = byte(4 + static_cast<size_t>(i));
  }
  return bytes;
}

// Each core family's places are where gpasm puts the data of the source: the fuse words, the
// ID digits and the EEPROM bytes lie at the chip's descriptor's addresses.
TEST(AssembledFiles, EachCoreFamilysPlacesHoldWhatGpasmPutsThere) {
  std::set<std::string> families;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.fixture);
    const ChipInfo& chip = c.chip.Info;
    const CoreFamily& core = chip.Family();
    families.insert(core.name);
    EXPECT_EQ(core.inhx32, !c.inhx8m);
    CoreRig rig;
    const std::string assembled = rig.dir.File(std::string(c.fixture) + ".hex");
    std::string error;
    ASSERT_TRUE(AssembleFixture(c.fixture, c.inhx8m, assembled, &error)) << error;
    const std::map<uint32_t, int> bytes = HexBytes(assembled);
    auto at = [&](uint32_t address) {
      auto it = bytes.find(address);
      return it == bytes.end() ? -1 : it->second;
    };

    // Fuse words: INHX8M files hold each whole; gpasm writes only the PIC18 bytes set.
    int fuseBytes = 0;
    for (int n = 1; n <= chip.FuseCount; ++n) {
      const uint32_t a = core.ConfigHexAddress(n);
      fuseBytes += (at(a) >= 0) + (at(a + 1) >= 0);
      if (c.inhx8m) {
        EXPECT_EQ(at(a) | at(a + 1) << 8, c.fuses[static_cast<size_t>(n)]) << "fuse word " << n;
      }
    }
    EXPECT_GT(fuseBytes, 0);

    // ID digits, one a word or a byte, the digit in the low nibble.
    const bool afterRom = chip.IdFollowsRomInFiles();
    const uint32_t id = afterRom ? 2 * static_cast<uint32_t>(chip.RomSize) : core.idHexAddress;
    const int stride = afterRom ? 2 : core.idHexStride;
    int digits = 0;
    for (int i = 0; i < static_cast<int>(c.id.size()); ++i) {
      if (c.id[static_cast<size_t>(i)] == 'F') continue;
      const int value = at(id + static_cast<uint32_t>(stride * i));
      EXPECT_EQ(value & 0x0F, std::stoi(c.id.substr(static_cast<size_t>(i), 1), nullptr, 16)) << "ID digit " << i + 1;
      ++digits;
    }
    EXPECT_EQ(digits > 0, c.id.find_first_not_of('F') != std::string::npos);

    // EEPROM bytes, each a word with a high byte 0x00 where the stride is 2.
    for (const auto& [k, value] : c.eeprom) {
      const uint32_t a = core.eepromHexAddress + static_cast<uint32_t>(core.eepromHexStride * k);
      EXPECT_EQ(at(a), value) << "EEPROM byte " << k;
      if (core.eepromHexStride == 2) {
        EXPECT_EQ(at(a + 1), 0) << "EEPROM byte " << k;
      }
    }
  }
  EXPECT_EQ(families, (std::set<std::string>{"12-bit", "14-bit", "16-bit"}));
}

// Load a file, scroll through it, save it under a new name, open that one: the same image.
TEST(AssembledFiles, LoadScrollSaveReopen) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip16F84A());
  const std::string assembled = rig.dir.File("prog.hex");
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, assembled, &error)) << error;

  rig.prompts.ChooseOpen(assembled);
  fm.LoadButtClick();
  ASSERT_EQ(fm.CodeLines.size(), 139u);
  fm.CodeScrollEnter();
  for (int i = 0; i < 200; ++i) fm.FormMouseWheel(-120);
  EXPECT_EQ(fm.CodeScroll.Position, 123);
  const auto rom = fm.Image.RomData;
  const auto eeprom = fm.Image.EepromData;
  const std::string id = fm.IdText();
  const auto fuses = fm.Image.FuseValue;

  const std::string copy = rig.dir.File("copy of prog.hex");
  rig.prompts.ChooseSave(copy);
  fm.SaveButtClick();
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{copy});
  EXPECT_EQ(fm.RecentFiles[0], copy);

  fm.Clear1Click();
  EXPECT_TRUE(fm.Image.RomData.empty());
  rig.prompts.ChooseOpen(copy);
  fm.LoadButtClick();
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.EepromData, eeprom);
  EXPECT_EQ(fm.IdText(), id);
  EXPECT_EQ(fm.Image.FuseValue, fuses);
  EXPECT_EQ(fm.CodeScroll.Position, 0);
  EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
}


// The chip of that name selected in the program, and the fixture as gpasm assembles it opened
// with the Load command; the boxes shown before the load are forgotten. The file's name.
std::string OpenAssembledFile(CoreRig& rig, const std::string& chip, const std::string& fixture, bool inhx8m) {
  TProjFm& fm = *rig.fm;
  SelectByName(fm, chip);
  rig.prompts.Clear();
  const std::string assembled = rig.dir.File(fixture + ".hex");
  std::string error;
  EXPECT_TRUE(AssembleFixture(fixture, inhx8m, assembled, &error)) << error;
  rig.prompts.ChooseOpen(assembled);
  fm.LoadButtClick();
  return assembled;
}

// Newer PIC18 chips: options that set configuration bits the erased chip reads as 0. gpasm's
// words load into the fuse editor's lists as assembled, OK in the fuse editor builds them back
// from the lists, and a save gives the same configuration bytes as gpasm's file.
TEST(AssembledFiles, ConfigurationOfNewerPic18ChipsSurvivesLoadFuseEditorAndSave) {
  struct Case {
    const char* fixture;
    const char* chip;
    std::vector<std::pair<std::string, std::string>> shown;  // list label, option
  };
  const std::vector<Case> cases = {
      {"p18f4620", "18F4620",
       {{"Oscillator", "INTIO67"}, {"Fail-Safe Clock Mon", "Enabled"}, {"Int/Ext Switchover", "Enabled"},
        {"PWRTE", "Enabled"}, {"WDT", "Disabled"}, {"MCLR Pin", "Disabled"}, {"Low Voltage Prog", "Disabled"}}},
      {"p18f2550", "18F2550",
       {{"PLL Prescaler", "5"}, {"CPU Clock Postscaler", "OSC1 PLL2"}, {"USB Clock", "2"}, {"Oscillator", "HSPLL HS"},
        {"Fail-Safe Clock Mon", "Disabled"}, {"USB Regulator", "Enabled"}, {"WDT", "Disabled"},
        {"Low Voltage Prog", "Disabled"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    CoreRig rig;
    TProjFm& fm = rig.Launch();
    const std::string assembled = OpenAssembledFile(rig, c.chip, c.fixture, false);
    EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();

    for (const auto& [label, option] : c.shown) {
      const int tag = FuseListTag(fm, label);
      ASSERT_LE(tag, kFuseLists) << label;
      const TFuseList& list = fm.FuseEditFM.Lists[tag];
      ASSERT_GE(list.ItemIndex, 0) << label;
      EXPECT_TRUE(StartsWith(list.Items[list.ItemIndex], option + std::string(40, ' ')))
          << label << " shows " << list.Items[list.ItemIndex];
    }

    rig.prompts.OnDialog("FuseEditFM", [](TForm&) { return mrOk; });
    fm.FuseButtClick();
    const std::string saved = rig.dir.File(std::string(c.fixture) + "-saved.hex");
    rig.prompts.ChooseSave(saved);
    fm.SaveButtClick();
    ASSERT_TRUE(FileExists(saved));
    std::vector<int> blank;
    for (int n = 1; n <= 7; ++n) blank.insert(blank.end(), {fm.Chip.FuseBlank[n] & 0xFF, fm.Chip.FuseBlank[n] >> 8});
    std::string report;
    EXPECT_TRUE(SameData(assembled, saved, {{0x300000, 0x30000E, blank}}, &report)) << report;
  }
}

// A file with data outside the chip: one information box names how many bytes and the first
// address, the rest of the file loads as it stands, and in quiet mode only the trace log has it.
TEST(AssembledFiles, DataOutsideTheChipIsNamedInOneBox) {
  struct Case {
    const char* fixture;
    const char* chip;
    bool inhx8m;
    std::string text;  // empty: no box
    std::map<int, int> words;
  };
  const std::vector<Case> cases = {
      {"p16f648a", "16F628A", true,
       "p16f648a.hex holds data outside the memory of the selected device.\r\r"
       "8 bytes were not loaded, the first at address 0x1E00.",
       {{0, 0x2804}, {0x7FF, 0x3412}}},
      {"p16f648a", "16F648A", true, "", {{0, 0x2804}, {0x7FF, 0x3412}, {0xF00, 0x3456}}},
      {"p18f4620-outside", "18F4620", false,
       "p18f4620-outside.hex holds data outside the memory of the selected device.\r\r"
       "10 bytes were not loaded, the first at address 0x010000.",
       {{0, 0xEF10}, {1, 0xF000}, {2, 0xFFFF}, {0x7FFF, 0xFFFF}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " for " + c.chip);
    CoreRig rig;
    TProjFm& fm = rig.Launch();
    const std::string assembled = OpenAssembledFile(rig, c.chip, c.fixture, c.inhx8m);
    const std::vector<std::string> boxes = c.text.empty() ? std::vector<std::string>{} : std::vector{c.text};
    EXPECT_EQ(rig.prompts.Texts(), boxes);
    if (!boxes.empty()) {
      EXPECT_EQ(rig.prompts.shown[0].type, mtInformation);
    }
    EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{assembled});
    for (const auto& [address, word] : c.words) EXPECT_EQ(fm.Image.RomData.at(address), word) << "word " << address;

    // A reload says it again; in quiet mode the trace log alone has it.
    rig.prompts.Clear();
    fm.Refresh1Click();
    EXPECT_EQ(rig.prompts.Texts(), boxes);
    rig.prompts.Clear();
    const std::string log = rig.dir.File("trace.log");
    trace::SetFile(log);
    fm.QuietMode = true;
    fm.Refresh1Click();
    trace::SetFile("");
    EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
    std::string traced;
    ReadFileBytes(log, traced);
    EXPECT_EQ(traced.find(c.text.empty() ? "outside the memory" : trace::Escape(c.text)) != std::string::npos,
              !c.text.empty())
        << traced;
  }
}
}  // namespace

namespace {

// The shipped chip file describes the test chips as the tests do.
TEST(AssembledFiles, TestChipsMatchTheShippedChipFile) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  for (const TestChip& chip : {Chip12C508A(), Chip16F54(), Chip16F84A(), Chip16F88(), Chip18F452()}) {
    SCOPED_TRACE(chip.Name);
    const int index = fm.FindChipCBText(chip.Name);
    ASSERT_NE(index, -1);
    fm.ChipSelect.ItemIndex = index;
    fm.ChipSelectChange();
    const ChipInfo& a = fm.Chip;
    const ChipInfo& b = chip.Info;
    EXPECT_EQ(a.RomSize, b.RomSize);
    EXPECT_EQ(a.EepromSize, b.EepromSize);
    EXPECT_EQ(a.BlankWord, b.BlankWord);
    EXPECT_EQ(a.CoreType == 12, b.CoreType == 12);
    EXPECT_EQ(a.FuseCount, b.FuseCount);
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(a.FuseBlank[n], b.FuseBlank[n]) << n;
    EXPECT_EQ(a.IdAfterRom, b.IdAfterRom);
    EXPECT_EQ(a.FlashChip, b.FlashChip);
    EXPECT_EQ(a.CalWord, b.CalWord);
    EXPECT_EQ(a.IdLength, b.IdLength);
  }
}

}  // namespace
