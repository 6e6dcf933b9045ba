// The chip file that ships with the program: it loads on every board, its entries agree with
// the facts table it was made from, its fuse lists give the configuration words that gpasm
// assembles, and an erased chip shows a valid option in every list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "chipdb/chipfile.h"
#include "fixture.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "image/hex.h"

namespace {

// ---- The facts table (tools/data/pic-devices.tsv) ----------------------------------------------

struct Facts {
  std::string name;
  // The width of a program word in bits (12, 14 or 16), not the code that ChipInfo::CoreType
  // holds.
  int core = 0;
  // In the table rom counts words; rom, eeprom and deviceId are written in hex, configWords and
  // pins in decimal.
  int rom = 0, eeprom = 0, deviceId = 0, configWords = 0, pins = 0;
  bool flash = false, oscal = false, bandgap = false;
  // Counts from 0, so blank[0] belongs to FUSE1 and is compared with ChipInfo::FuseBlank[1].
  std::vector<int> blank;
  // Used for 28-pin chips alone, where W picks the wide socket position.
  std::string dipWidth;
};

// Keeps empty cells, so "a\t\tb" gives three and later columns do not shift. An empty line gives
// one empty cell.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == '\t')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

// Throws when the text does not start with a number, so an empty cell in a hex column ends the
// test instead of counting as 0.
int Hex(const std::string& text) { return static_cast<int>(std::stoul(text, nullptr, 16)); }

// The table is read on the first call and kept for the whole run, so the references handed out
// stay valid.
const std::vector<Facts>& FactsTable() {
  static const std::vector<Facts> table = [] {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(SourcePath("tools/data/pic-devices.tsv"), lines));
    std::vector<Facts> rows;
    // Without this the header lookup below would read a line that is not there.
    if (lines.empty()) return rows;
    // Columns are found by their heading, so they may be reordered or added to. A missing heading
    // or a short row makes at() throw.
    std::map<std::string, size_t> column;
    const auto header = SplitTabs(lines[0]);
    for (size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
    for (size_t n = 1; n < lines.size(); ++n) {
      if (lines[n].empty()) continue;
      const auto cells = SplitTabs(lines[n]);
      auto cell = [&](const char* name) { return cells.at(column.at(name)); };
      Facts f;
      f.name = cell("name");
      f.core = std::stoi(cell("core"));
      f.rom = Hex(cell("rom_words"));
      f.eeprom = Hex(cell("eeprom_bytes"));
      f.flash = cell("flash") == "Y";
      f.deviceId = Hex(cell("device_id"));
      f.configWords = std::stoi(cell("config_words"));
      const std::string blank = cell("config_blank");
      // Cuts the text into groups of four digits, so 3FFF3FFC gives 3FFF and 3FFC. A remainder
      // shorter than four digits is dropped.
      for (size_t i = 0; i + 4 <= blank.size(); i += 4) f.blank.push_back(Hex(blank.substr(i, 4)));
      f.oscal = cell("oscal") == "Y";
      f.bandgap = cell("bandgap") == "Y";
      f.pins = std::stoi(cell("pins"));
      f.dipWidth = cell("dip_width");
      rows.push_back(f);
    }
    return rows;
  }();
  return table;
}

const Facts& FactsOf(const std::string& name) {
  for (const Facts& f : FactsTable())
    if (f.name == name) return f;
  // Records a failure and carries on with empty facts, because a function that returns a value
  // cannot use the ASSERT macros. The empty record is static so that the returned reference
  // outlives the call.
  ADD_FAILURE() << name << " is not in the facts table";
  static const Facts none;
  return none;
}

// ---- The shipped file, checked and normalised as the program holds it ------------------------------

struct ShippedFile {
  std::vector<std::string> lines;
  std::map<std::string, size_t> entryAt;  // chip name -> index of its CHIPNAME= line
  std::vector<std::string> order;         // chip names in file order
};

// Loads and checks the file once. Map order is by name, so the order vector is kept beside it for
// comparison with the program's list, which follows the file.
const ShippedFile& Shipped() {
  static const ShippedFile file = [] {
    ShippedFile f;
    EXPECT_TRUE(ReadTextLines(SourcePath("resources/chipinfo.cid"), f.lines));
    std::string chip;
    // Also normalises the lines in place. The search for CHIPNAME= below and the later
    // ReadChipHeader calls depend on that, so the check has to come first.
    const int bad = SyntaxCheckChipList(f.lines, chip);
    EXPECT_EQ(bad, -1) << chip << ": " << (bad >= 0 ? f.lines[bad] : "");
    for (size_t i = 0; i < f.lines.size(); ++i) {
      if (StartsWith(f.lines[i], "CHIPNAME=")) {
        const std::string name = f.lines[i].substr(9);
        f.entryAt[name] = i;
        f.order.push_back(name);
      }
    }
    return f;
  }();
  return file;
}

// The row is counted from the CHIPNAME= line: 1 is INCLUDE and 4 is FLASHCHIP. An unknown chip
// makes at() throw.
std::string HeaderValue(const std::string& chip, int row) {
  const std::string& line = Shipped().lines.at(Shipped().entryAt.at(chip) + row);
  return line.substr(line.find('=') + 1);
}

struct FuseOption {
  std::string name;
  int mask = 0;
};
struct FuseList {
  // Counts from 1, as in FUSE1, so indexing Facts::blank needs word - 1.
  int word = 0;
  std::string label;
  std::vector<FuseOption> options;
};

// The LIST lines of a chip, with each option's name and mask read back from the list item as
// the fuse editor shows it.
std::vector<FuseList> ListsOf(const std::string& chip) {
  const auto& lines = Shipped().lines;
  std::vector<FuseList> lists;
  // The lists follow the header directly and end at the first line that is not a LIST line, or at
  // the end of the file.
  for (size_t i = Shipped().entryAt.at(chip) + kChipHeaderLines; i < lines.size() && IsListLine(lines[i]); ++i) {
    const FuseListLine line = ReadListLine(lines[i]);
    FuseList list{line.FuseWord, line.Label, {}};
    for (const std::string& item : line.Items) {
      // A value joined by & has nine characters instead of four, and the fixed cuts below would
      // split it wrongly.
      EXPECT_EQ(item.find('&'), std::string::npos) << chip << ": " << item;
      const std::string value = item.substr(item.size() - 4);
      // 44 is the 40 spaces plus four digits: an item of 46 characters leaves its first two, "On",
      // as the name.
      list.options.push_back({item.substr(0, item.size() - 44), Hex(value)});
    }
    lists.push_back(list);
  }
  return lists;
}

uint16_t BlankWordOf(const std::string& chip) {
  ChipInfo info;
  ReadChipHeader(Shipped().lines, Shipped().entryAt.at(chip), info);
  return CoreFamilyOf(info.CoreType).blankWord;
}

// ---- Loading -------------------------------------------------------------------------------------

TEST(ShippedChipFile, LoadsOnEveryBoardWithTheChipsThatBoardTakes) {
  for (int model = 0; model <= 5; ++model) {
    std::vector<std::string> expected;
    for (const std::string& name : Shipped().order) {
      // Boards 0 and 5 leave out chips with FLASHCHIP=N and names that start with 16C. The other
      // boards take every chip with INCLUDE=Y.
      const bool dropped = model == 0 || model == 5 ? HeaderValue(name, 4) == "N" || StartsWith(name, "16C") : false;
      if (HeaderValue(name, 1) == "Y" && !dropped) expected.push_back(name);
    }
    // A new rig for each board, so that neither the list nor the prompts of the previous one carry
    // over.
    CoreRig rig;
    TProjFm& fm = rig.Create();
    // Set before loading, because the chips that are offered depend on the board.
    fm.ProgrammerModel = model;
    EXPECT_TRUE(fm.CheckAndLoadChipData()) << "board " << model;
    EXPECT_TRUE(rig.prompts.shown.empty()) << "board " << model << ": " << rig.prompts.LastText();
    EXPECT_EQ(fm.ChipSelect.Items, expected) << "board " << model;
    // The selection below is gone through for one board that leaves nothing out, rather than
    // repeated for all six.
    if (model == 3) {
      EXPECT_GE(expected.size(), 40u);
      EXPECT_LE(expected.size(), 60u);
      // Selecting each one takes its sizes and all its fuse lists.
      for (size_t i = 0; i < expected.size(); ++i) {
        // Setting the index does not select the chip here; the change handler is called by hand,
        // as a user's choice would do.
        fm.ChipSelect.ItemIndex = static_cast<int>(i);
        fm.ChipSelectChange();
        EXPECT_EQ(fm.Chip.RomSize, FactsOf(expected[i]).rom) << expected[i];
        size_t lists = 0;
        // A word of -1 marks a list the chip does not use. The comparison adds 1 for each list in
        // use, and the total must match the LIST lines of the file.
        for (int n = 1; n <= kFuseLists; ++n) lists += fm.Chip.FuseListWord[n] != -1;
        EXPECT_EQ(lists, ListsOf(expected[i]).size()) << expected[i];
      }
    }
  }
}

// ---- The entries against the facts table ---------------------------------------------------------

int SocketFor(const Facts& f) {
  // Returns the socket codes of the keyword table: 14 pins give 8 as 14PIN does, and 28 pins give
  // 4 for a wide package as 28WPIN does, otherwise 3.
  if (f.pins == 28) return f.dipWidth == "W" ? 4 : 3;
  switch (f.pins) {
    case 8: return 1;
    case 14: return 8;
    case 18: return 2;
    case 40: return 5;
    default: return 0;  // no place in the socket: ICSP only
  }
}

TEST(ShippedChipFile, EveryChipOfTheFactsTableWithItsFacts) {
  const auto& facts = FactsTable();
  ASSERT_GE(facts.size(), 15u);
  std::set<int> cores;
  EXPECT_EQ(Shipped().order.size(), facts.size());
  for (const Facts& f : facts) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(Shipped().entryAt.count(f.name));
    cores.insert(f.core);
    ChipInfo chip;
    ReadChipHeader(Shipped().lines, Shipped().entryAt.at(f.name), chip);
    EXPECT_EQ(chip.RomSize, f.rom);
    EXPECT_EQ(chip.EepromSize, f.eeprom);
    EXPECT_EQ(chip.ChipId, f.deviceId);
    ASSERT_EQ(chip.FuseCount, f.configWords);
    for (int w = 1; w <= 7; ++w) EXPECT_EQ(chip.FuseBlank[w], w <= f.configWords ? f.blank[w - 1] : 0xFFFF) << w;
    EXPECT_EQ(chip.FlashChip, f.flash);
    EXPECT_EQ(chip.CPWarn, !f.flash);  // EPROM and OTP protection can never be erased
    EXPECT_EQ(chip.CalWord, f.oscal);
    EXPECT_EQ(chip.BandGapChip, f.bandgap);
    EXPECT_EQ(chip.SocketType, SocketFor(f));
    EXPECT_EQ(chip.ICSPOnly, SocketFor(f) == 0);
    const uint16_t blankWord = f.core == 12 ? 0x0FFF : f.core == 14 ? 0x3FFF : 0xFFFF;
    EXPECT_EQ(CoreFamilyOf(chip.CoreType).blankWord, blankWord) << chip.CoreType;
  }
  EXPECT_EQ(cores, (std::set<int>{12, 14, 16}));
}

// ---- Every chip has its core family ----------------------------------------------------------------

// Each entry of the file, as the program holds the chip once it is selected, has the core
// family of its facts, and that family has a place for all the chip has: its words, its
// erased fuse words, every fuse word verified, its calibration word with the OSCAL dialog.
TEST(ShippedChipFile, EveryChipHasTheCoreFamilyOfItsFacts) {
  std::set<std::string> families;
  for (const Facts& f : FactsTable()) {
    SCOPED_TRACE(f.name);
    ChipInfo chip;
    ReadChipHeader(Shipped().lines, Shipped().entryAt.at(f.name), chip);
    chip.ChooseFamily();
    const CoreFamily& core = chip.Family();
    families.insert(core.name);
    EXPECT_EQ(core.name, std::to_string(f.core) + "-bit");
    EXPECT_EQ(chip.BlankWord, (1 << f.core) - 1);
    for (int blank : f.blank) EXPECT_EQ(blank & ~core.blankWord & 0xFFFF, 0) << std::hex << blank;
    EXPECT_EQ(core.FuseWordsVerified(chip.FuseCount), f.configWords);
    if (f.oscal) {
      EXPECT_TRUE(core.oscalButton);
    }
    if (f.deviceId != 0xFFFF) {
      EXPECT_TRUE(core.readsChipId);
    }
    // The program memory ends below the places the files keep for fuses, ID and EEPROM.
    const uint32_t romEnd = 2 * static_cast<uint32_t>(f.rom);
    EXPECT_LE(romEnd, core.ConfigHexAddress(1));
    if (core.idInFiles && !chip.IdFollowsRomInFiles()) {
      EXPECT_LE(romEnd, core.idHexAddress);
    }
    if (f.eeprom > 0) {
      EXPECT_LE(romEnd, core.eepromHexAddress);
    }
  }
  EXPECT_EQ(families, (std::set<std::string>{"12-bit", "14-bit", "16-bit"}));
}

TEST(ShippedChipFile, SelectingAChipChoosesTheFamilyOfItsCoreType) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.ProgrammerModel = 3;
  ASSERT_TRUE(fm.CheckAndLoadChipData());
  ASSERT_FALSE(fm.ChipSelect.Items.empty());
  for (size_t i = 0; i < fm.ChipSelect.Items.size(); ++i) {
    fm.ChipSelect.ItemIndex = static_cast<int>(i);
    fm.ChipSelectChange();
    const ChipInfo& chip = fm.Chip;
    EXPECT_EQ(&chip.Family(), &CoreFamilyOf(chip.CoreType)) << fm.ChipSelect.Items[i];
    EXPECT_EQ(chip.Family().name, std::to_string(FactsOf(fm.ChipSelect.Items[i]).core) + "-bit") << fm.ChipSelect.Items[i];
    EXPECT_EQ(chip.BlankWord, chip.Family().blankWord);
    EXPECT_EQ(fm.FuseEditFM.IDedit.MaxLength, chip.Family().idDigits);
  }
}

// ---- Every list starts with the erased chip's option, and its options are distinct ------------

TEST(ShippedChipFile, EveryFuseListShowsAnErasedChip) {
  for (const std::string& chip : Shipped().order) {
    const Facts& f = FactsOf(chip);
    const uint16_t blankWord = BlankWordOf(chip);
    std::map<int, int> used;  // bits of each word that some list covers
    for (const FuseList& list : ListsOf(chip)) {
      SCOPED_TRACE(chip + " \"" + list.label + "\"");
      // The bits the list controls, as the fuse editor finds them.
      int bits = 0;
      // A bit belongs to the list if some option clears it where the blank word has it set. With
      // 3FFF as blank word, options 3FFF and 3FFB give 0004.
      for (const FuseOption& o : list.options) bits |= blankWord ^ (o.mask & blankWord);
      ASSERT_NE(bits, 0);
      // The erased value comes from the facts table and not from the blank word, because a
      // configuration register may erase to a value with some bits at 0.
      const int blank = f.blank.at(list.word - 1) & bits;
      ASSERT_GE(list.options.size(), 2u);
      EXPECT_EQ(list.options[0].mask & bits, blank) << "the first option is not the erased value";
      std::set<int> settings;
      for (const FuseOption& o : list.options) {
        // Two options with the same setting of these bits could not be told apart when a fuse word
        // is read back, so insert() must find each one new.
        EXPECT_TRUE(settings.insert(o.mask & bits).second) << o.name;
      }
      // Lists that share a bit would overwrite each other's choice when the word is put together.
      // A word seen for the first time starts at 0 in the map.
      EXPECT_EQ(used[list.word] & bits, 0) << "bits shared with another list";
      used[list.word] |= bits;
    }
  }
}

// ---- The options against gpasm -------------------------------------------------------------------

// Bytes of an Intel HEX file by address.
std::map<uint32_t, int> HexBytes(const std::string& path) {
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadTextLines(path, lines)) << path;
  std::map<uint32_t, int> bytes;
  // The upper half of the address, which stays in force until another type 4 record changes it.
  uint32_t upper = 0;
  for (const std::string& line : lines) {
    // Eleven characters is the shortest record: the colon, two digits of count, four of address,
    // two of type and two of checksum.
    if (line.size() < 11 || line[0] != ':') continue;
    const int count = Hex(line.substr(1, 2));
    const uint32_t address = Hex(line.substr(3, 4));
    const int type = Hex(line.substr(7, 2));
    // The record :020000040030CA carries 0030, which shifted by 16 gives 0x300000, where the PIC18
    // configuration registers start.
    if (type == 4) upper = static_cast<uint32_t>(Hex(line.substr(9, 4))) << 16;
    if (type != 0) continue;
    for (int i = 0; i < count; ++i) bytes[upper + address + i] = Hex(line.substr(9 + 2 * i, 2));
  }
  return bytes;
}

// The configuration words gpasm assembles; bytes it leaves out (PIC18 registers without
// options) stand at their blank value.
std::vector<int> ConfigWords(const std::map<uint32_t, int>& bytes, const Facts& f) {
  // Byte addresses, two for each word: 0xFFF becomes 0x1FFE on a 12-bit core and 0x2007 becomes
  // 0x400E on a 14-bit one. PIC18 memory is addressed in bytes already.
  const uint32_t base = f.core == 12 ? 0x1FFE : f.core == 14 ? 0x400E : 0x300000;
  std::vector<int> words;
  for (int w = 0; w < f.configWords; ++w) {
    auto byte = [&](uint32_t at, int blank) { return bytes.count(at) ? bytes.at(at) : blank; };
    const uint32_t at = base + 2 * w;
    // The low byte comes first, so F1 3F reads as 3FF1. Each byte falls back to its own half of
    // the blank word, because one of a pair may be absent.
    words.push_back(byte(at, f.blank[w] & 0xFF) | byte(at + 1, f.blank[w] >> 8) << 8);
  }
  return words;
}

// The same settings stated twice, once for gpasm and once for the fuse editor. They have to be
// changed together, or the two sets of words no longer describe the same configuration.
struct ConfigCase {
  const char* chip;
  // The test puts a tab before the first line; further lines bring their own newline and tab.
  const char* config;  // assembler lines
  // Both texts must match the chip file exactly, including case and spaces.
  std::vector<std::pair<std::string, std::string>> choices;  // list label, option name
};

// The bandgap parts are left out: their blank word holds the factory bandgap bits, which a
// __CONFIG line leaves set.
const ConfigCase kConfigCases[] = {
    {"12C508A",
     "__CONFIG _MCLRE_OFF & _IntRC_OSC & _WDT_OFF & _CP_ON",
     {{"Oscillator", "IntRC"}, {"WDT", "Disabled"}, {"Code Protect", "Enabled"}, {"MCLR Pin", "Disabled"}}},
    {"16F54", "__CONFIG _HS_OSC & _WDT_OFF", {{"Oscillator", "HS"}, {"WDT", "Disabled"}}},
    {"12F509", "__CONFIG _IntRC_OSC & _MCLRE_OFF & _CP_OFF", {{"Oscillator", "IntRC"}, {"MCLR Pin", "Disabled"}}},
    {"16C71", "__CONFIG _CP_ON & _PWRTE_ON & _XT_OSC",
     {{"Code Protect", "Enabled"}, {"PWRTE", "Enabled"}, {"Oscillator", "XT"}}},
    {"16F84A",
     "__CONFIG _CP_ON & _PWRTE_ON & _WDT_OFF & _XT_OSC",
     {{"Oscillator", "XT"}, {"WDT", "Disabled"}, {"PWRTE", "Enabled"}, {"Code Protect", "Enabled"}}},
    {"16F628A",
     "__CONFIG _INTOSC_OSC_NOCLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_OFF & _BOREN_OFF & _LVP_OFF & _CPD_ON",
     {{"Oscillator", "INTOSCIO"},
      {"WDT", "Disabled"},
      {"PWRTE", "Enabled"},
      {"MCLR Pin", "Disabled"},
      {"Brown-out Reset", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Data EE Protect", "Enabled"}}},
    {"16F877",
     "__CONFIG _HS_OSC & _WDT_OFF & _LVP_OFF & _CP_HALF & _WRT_ENABLE_OFF",
     {{"Oscillator", "HS"},
      {"WDT", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Code Protect", "Half"},
      {"Flash Write Enable", "Disabled"}}},
    {"16F877A",
     "__CONFIG _HS_OSC & _WDT_OFF & _LVP_OFF & _WRT_1FOURTH & _DEBUG_ON",
     {{"Oscillator", "HS"},
      {"WDT", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Flash Write Protect", "1/4"},
      {"Debugger", "Enabled"}}},
    {"16F88",
     "__CONFIG _CONFIG1, _INTRC_IO & _WDT_OFF & _LVP_OFF & _MCLR_OFF & _CCP1_RB3\n"
     "\t__CONFIG _CONFIG2, _IESO_OFF & _FCMEN_OFF",
     {{"Oscillator", "INTOSCIO"},
      {"WDT", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"MCLR Pin", "Disabled"},
      {"CCP1 Mux", "RB3"},
      {"Int/Ext Switchover", "Disabled"},
      {"Fail-Safe Clock Mon", "Disabled"}}},
    {"16F887",
     "__CONFIG _CONFIG1, _FOSC_INTRC_NOCLKOUT & _WDTE_OFF & _LVP_OFF & _BOREN_NSLEEP\n"
     "\t__CONFIG _CONFIG2, _BOR4V_BOR21V & _WRT_HALF",
     {{"Oscillator", "INTRC NOCLKOUT"},
      {"WDT", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Brown-out Reset", "NSLEEP"},
      {"Brown-out Voltage", "2.1V"},
      {"Flash Write Protect", "Half"}}},
    {"18F452",
     "CONFIG OSC=HS, WDT=OFF, WDTPS=32, LVP=OFF, BOR=OFF, BORV=42, CP0=ON, CPD=ON, EBTRB=ON",
     {{"Oscillator", "HS"},
      {"WDT", "Disabled"},
      {"WDT Postscaler", "1:32"},
      {"Low Voltage Prog", "Disabled"},
      {"Brown-out Reset", "Disabled"},
      {"Brown-out Voltage", "4.2V"},
      {"Code Protect Blk 0", "Enabled"},
      {"Data EE Protect", "Enabled"},
      {"Table Read Prot Boot", "Enabled"}}},
    {"18F1220",
     "CONFIG OSC=INTIO2, WDT=OFF, MCLRE=OFF, LVP=OFF, BORV=27, WDTPS=1024",
     {{"Oscillator", "INTIO2"},
      {"WDT", "Disabled"},
      {"MCLR Pin", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Brown-out Voltage", "2.7V"},
      {"WDT Postscaler", "1:1K"}}},
    {"18F2520",
     "CONFIG OSC=HSPLL, PWRT=ON, BOREN=OFF, WDT=OFF, CCP2MX=PORTBE, PBADEN=OFF, LVP=OFF",
     {{"Oscillator", "HSPLL"},
      {"PWRTE", "Enabled"},
      {"Brown-out Reset", "Disabled"},
      {"WDT", "Disabled"},
      {"CCP2 Mux", "PORTBE"},
      {"PORTB A/D", "Disabled"},
      {"Low Voltage Prog", "Disabled"}}},
    {"18F2520",
     "CONFIG OSC=INTIO67, FCMEN=ON, IESO=ON, XINST=ON",
     {{"Oscillator", "INTIO67"},
      {"Fail-Safe Clock Mon", "Enabled"},
      {"Int/Ext Switchover", "Enabled"},
      {"Extended Instr Set", "Enabled"}}},
    {"18F4550",
     "CONFIG PLLDIV=5, CPUDIV=OSC1_PLL2, USBDIV=2, FOSC=HSPLL_HS",
     {{"PLL Prescaler", "5"}, {"CPU Clock Postscaler", "OSC1 PLL2"}, {"USB Clock", "2"}, {"Oscillator", "HSPLL HS"}}},
    {"18F4550",
     "CONFIG FOSC=ECIO_EC, WDT=OFF, WDTPS=256, PBADEN=OFF, MCLRE=OFF, LVP=OFF, BOR=SOFT, BORV=1\n"
     "\tCONFIG CP1=ON, WRT0=ON, WRT2=ON, EBTR3=ON, DEBUG=ON",
     {{"Oscillator", "ECIO EC"},
      {"WDT", "Disabled"},
      {"WDT Postscaler", "1:256"},
      {"PORTB A/D", "Disabled"},
      {"MCLR Pin", "Disabled"},
      {"Low Voltage Prog", "Disabled"},
      {"Brown-out Reset", "SOFT"},
      {"Brown-out Voltage", "1"},
      {"Code Protect Blk 1", "Enabled"},
      {"Write Protect", "Blocks 0,2"},
      {"Table Read Prot", "Block 3"},
      {"Debugger", "Enabled"}}},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The program started with a chip file that offers every shipped chip, and one of them selected.
TProjFm& LaunchWithEveryChip(CoreRig& rig) {
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadTextLines(SourcePath("resources/chipinfo.cid"), lines));
  std::string text;
  // Normalising is used only to recognise the INCLUDE line however it is typed; all other lines
  // are copied as they stand. Chips marked N become selectable, so that every shipped chip can be
  // tested.
  for (const std::string& line : lines)
    text += (StartsWith(NormaliseChipLine(line), "INCLUDE=") ? std::string("INCLUDE=Y") : line) + "\r\n";
  // Written before Launch, so that the program starts with this file.
  rig.dir.Write("chipinfo.cid", text);
  return rig.Launch();
}

void SelectChip(TProjFm& fm, const std::string& chip) {
  fm.ChipSelect.ItemIndex = fm.FindChipCBText(chip);
  // -1 means the chip is not on offer, and the failure then names it.
  EXPECT_NE(fm.ChipSelect.ItemIndex, -1) << chip;
  fm.PreSelectChip();
}

// The fuse words the program itself builds from the options chosen in its fuse editor, with a
// chip file that offers every shipped chip.
std::vector<int> ProgramBuiltWords(const ConfigCase& c, int count) {
  // A fresh program for each case, so choices made for one chip cannot leak into the next.
  CoreRig rig(false);
  TProjFm& fm = LaunchWithEveryChip(rig);
  SelectChip(fm, c.chip);
  for (const auto& [label, option] : c.choices) {
    bool found = false;
    for (int tag = 1; tag <= kFuseLists && !found; ++tag) {
      if (fm.FuseEditFM.Labels[tag].Caption != label) continue;
      const auto& items = fm.FuseEditFM.Lists[tag].Items;
      for (size_t i = 0; i < items.size() && !found; ++i) {
        // The padding is part of the comparison, so HS does not match the item for HSPLL.
        if (!StartsWith(items[i], option + std::string(40, ' '))) continue;
        fm.FuseEditFM.Lists[tag].ItemIndex = static_cast<int>(i);
        found = true;
      }
    }
    EXPECT_TRUE(found) << label << " / " << option;
  }
  // Setting ItemIndex above only changes the lists. This call turns the choices into fuse words,
  // so it has to follow the last of them.
  fm.CreateFuseValueFromFuseEdits();
  // Skips element 0, since fuse words count from 1, and returns as many words as the chip has.
  return std::vector<int>(fm.Image.FuseValue.begin() + 1, fm.Image.FuseValue.begin() + 1 + count);
}

TEST(ShippedChipFile, ChosenOptionsGiveTheConfigurationWordsGpasmAssembles) {
  // The test fails rather than being skipped when gpasm is absent, so a missing tool is noticed.
  ASSERT_EQ(std::system("command -v gpasm >/dev/null 2>&1"), 0) << "gpasm (gputils) is needed for this test";
  // Shared by all cases. Chips that appear twice, such as the 18F2520, reuse their file names,
  // which works because each case is assembled and compared before the next is written.
  TempDir dir;
  for (const ConfigCase& c : kConfigCases) {
    SCOPED_TRACE(c.chip);
    const Facts& f = FactsOf(c.chip);
    const std::string name = Lower(c.chip);
    // The include file is named in lower case, as in p16f84a.inc, which matters where file names
    // are case sensitive.
    dir.Write(name + ".asm", "\tLIST P=" + std::string(c.chip) + "\n\t#include <p" + name + ".inc>\n\t" + c.config +
                                 "\n\tEND\n");
    // INHX32 is needed for the PIC18 chips, whose configuration at 0x300000 lies beyond the 64K
    // that 16-bit record addresses reach. The output goes to a log so that a failed assembly can
    // show its messages.
    const std::string command = "cd '" + dir.Path() + "' && gpasm -a inhx32 -o " + name + ".hex " + name + ".asm > " +
                                name + ".log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.Read(name + ".log");

    std::vector<int> words = ProgramBuiltWords(c, f.configWords);
    EXPECT_EQ(words, ConfigWords(HexBytes(dir.File(name + ".hex")), f));
  }
}

// ---- Every option of every list loads into the fuse editor -------------------------------------

// A HEX file that holds one configuration word and nothing else, where the chip's files put it.
std::string FuseWordFile(uint16_t blankWord, int word, int value) {
  const unsigned bits = static_cast<unsigned>(value);
  // Low byte first, as in the HEX files: the value 3FF1 becomes F13F.
  const std::string data = HexDigits(bits & 0xFF, 2) + HexDigits((bits >> 8) & 0xFF, 2);
  // PIC18 starts at 0 because the record added below supplies the upper address. Each further word
  // lies two bytes on, so word 2 of a 14-bit chip is at 0x400E + 2 = 0x4010.
  const int at = blankWord == 0xFFFF ? 0 : blankWord == 0x0FFF ? 0x1FFE : 0x400E;
  const std::string record = HexRecord("02" + HexDigits(static_cast<unsigned>(at + 2 * (word - 1)), 4) + "00" + data);
  // The extra record sets the upper address to 0x0030. Its bytes 02, 04 and 30 add up to 0x36, and
  // the checksum CA brings the sum to 0x100.
  return (blankWord == 0xFFFF ? ":020000040030CA\r\n" : "") + record + "\r\n:00000001FF\r\n";
}

// For each option of each list, one at a time: a file whose word holds the option's bits (and the
// erased value in every other bit) shows that option in the list once it is loaded.
TEST(ShippedChipFile, EveryOptionOfEveryListLoadsIntoTheFuseEditor) {
  // One program serves all chips and options, which also exercises loading a file over the fuse
  // settings left by the one before.
  CoreRig rig(false);
  TProjFm& fm = LaunchWithEveryChip(rig);
  const std::string file = rig.dir.File("option.hex");
  for (const std::string& chip : Shipped().order) {
    SelectChip(fm, chip);
    const Facts& f = FactsOf(chip);
    const uint16_t blankWord = BlankWordOf(chip);
    for (const FuseList& list : ListsOf(chip)) {
      const int tag = FuseListTag(fm, list.label);
      // A tag above kFuseLists means that no list carries this label, and it must not be used as
      // an index below.
      ASSERT_LE(tag, kFuseLists) << chip << " \"" << list.label << "\"";
      int bits = 0;
      for (const FuseOption& o : list.options) bits |= blankWord ^ (o.mask & blankWord);
      for (size_t i = 0; i < list.options.size(); ++i) {
        const FuseOption& o = list.options[i];
        // Puts the option's bits into the erased word. With an erased value of 3FFF, list bits
        // 0004 and option 3FFB the result is 3FFB, with all other bits still erased.
        const int value = (f.blank.at(list.word - 1) & ~bits) | (o.mask & bits);
        rig.dir.Write("option.hex", FuseWordFile(blankWord, list.word, value));
        // The answer to the file prompt has to be queued before the click that asks for it.
        rig.prompts.ChooseOpen(file);
        fm.LoadButtClick();
        EXPECT_EQ(fm.FuseEditFM.Lists[tag].ItemIndex, static_cast<int>(i))
            << chip << " \"" << list.label << "\" \"" << o.name << "\": word " << list.word << " = "
            << HexDigits(static_cast<unsigned>(value), 4) << " loads as "
            << HexDigits(static_cast<unsigned>(fm.Image.FuseValue[list.word]), 4);
      }
    }
  }
  // A prompt without a prepared answer, such as an unexpected warning during one of the loads,
  // would be left here.
  EXPECT_TRUE(rig.prompts.unanswered.empty());
}

}  // namespace
