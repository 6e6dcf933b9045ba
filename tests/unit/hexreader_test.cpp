// Reading HEX files into the load buffers and the image: the cases that matter.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "chips.h"
#include "fixture.h"
#include "image/hex.h"
#include "fiforescue.h"

namespace {

// Checks how HEX records end up in the form's File... buffers and which bytes are reported as
// lying outside a chip. The main table writes each row's lines to a real file, loads it through
// LoadTheHexFile on a newly created form, and compares the return value, the prompts shown and
// then the buffers. A second table hands its lines straight to FindOutsideData without a file or a
// form. Chip, EEPROM mode and queued answers must be set before the load, because the load depends
// on them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// A record line from its body (count, address, type, data).
std::string R(const std::string& body) { return HexRecord(body); }

// Lowers only A to F, so the colon and the decimal digits stay; applied to a finished record it
// lowers the checksum too.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// One row of the table. Rows are filled by position, so a field that is added or moved here shifts
// the values of the rows below.
struct ReaderCase {
  const char* name;
  TestChip chip;
  std::vector<std::string> lines;
  bool eepromOverride = false;
  // Replies queued before the load, in the order the prompts will ask for them.
  std::vector<TModalResult> answers;
  bool loads = true;
  // The exact texts of the prompts, in order; an empty list means that the load must stay silent.
  std::vector<std::string> messages;
  // Looks at the buffers after the load; left empty in rows where only the result and the messages
  // count.
  std::function<void(const TProjFm&)> check;
};

// Compares the whole ROM buffer, so a word stored in a wrong place fails as well as a missing one.
// The map's keys are word addresses, half the byte addresses used in the records: the byte address
// 0x0004 is word 2.
void ExpectBlankExcept(const TProjFm& fm, const std::map<int, int>& words) {
  // The buffer has one entry more than the chip has words. A failed ASSERT leaves this helper at
  // once, so the loop cannot index past a shorter buffer.
  ASSERT_EQ(fm.FileRomData.size(), static_cast<size_t>(fm.Chip.RomSize + 1));
  for (int a = 0; a < fm.Chip.RomSize + 1; ++a) {
    auto it = words.find(a);
    EXPECT_EQ(fm.FileRomData[a], it == words.end() ? fm.Chip.BlankWord : it->second) << "word " << a;
  }
}

TEST(HexReader, TableOfFiles) {
  const std::string word0 = R("020000004130");  // word 0 = 0x3041
  const std::string end = ":00000001FF";
  TestChip noFlash = Chip16F84A();
  noFlash.Info.FlashChip = false;
  std::string data32;
  for (int b = 0; b < 32; ++b) data32 += MyIntToHex(b % 2 == 0 ? b : 0x30, 2);
  const std::string record32 = R("20001000" + data32);  // words 8 to 23: 0x3000, 0x3002, ...
  const std::string withG = ":02000000413g00";
  const std::string longBad = R("FF000000" + std::string(510, '1')).substr(0, 519) + "00";  // a bad checksum

  std::vector<ReaderCase> cases = {
      {"empty file: fully blank", Chip16F84A(), {}, false, {}, true, {}, [](const TProjFm& fm) {
         ExpectBlankExcept(fm, {});
         EXPECT_EQ(fm.FileEepromData, std::vector<int>(0x41, 255));
         EXPECT_EQ(fm.FileIdText, "FFFF");
         EXPECT_EQ(fm.FileFuseValue[1], 0x3FFF);
       }},
      {"end record only: fully blank", Chip18F452(), {end}, false, {}, true, {}, [](const TProjFm& fm) {
         ExpectBlankExcept(fm, {});
         EXPECT_EQ(fm.FileIdText, "FFFFFFFF");
         EXPECT_EQ(fm.FileFuseValue[4], 0x0085);
       }},
      {"no end record", Chip16F84A(), {word0, R("02400E00F23F")}, false, {}, true, {}, [](const TProjFm& fm) {
         ExpectBlankExcept(fm, {{0, 0x3041}});
         EXPECT_EQ(fm.FileFuseValue[1], 0x3FF2);
       }},
      {"32-byte records", Chip16F84A(), {word0, record32, record32, end}, false, {}, true, {},
       [](const TProjFm& fm) {
         std::map<int, int> words = {{0, 0x3041}};
         for (int w = 0; w < 16; ++w) words[8 + w] = 0x3000 + 2 * w;
         ExpectBlankExcept(fm, words);
       }},
      {"a refused line is shown cut to 80 characters, with the reason", Chip16F84A(), {word0, longBad, end}, false,
       {}, false, {"Error in HEX file - line 1 (bad checksum)\r\r" + longBad.substr(0, 77) + "..."}, {}},
      {"lower-case digits", Chip16F84A(), {Lower(word0), Lower(R("08400000010002000A000F00")), end}, false, {}, true,
       {}, [](const TProjFm& fm) {
         ExpectBlankExcept(fm, {{0, 0x3041}});
         EXPECT_EQ(fm.FileIdText, "12AF");
       }},
      {"an upper address record of 1 byte is refused", Chip18F452(), {R("0100000430"), R("020000000102"), end}, false,
       {}, false, {"Error in HEX file - line 0 (an upper address record must have 2 data bytes)\r\r" + R("0100000430")},
       {}},
      {"a g", Chip16F84A(), {word0, withG, end}, false, {}, false, {"Error in HEX file - line 1 (a character that is not a hexadecimal digit)\r\r" + withG}, {}},
      {"fuse record first: ROM stays blank", Chip16F84A(), {R("02400E00F23F"), word0, end}, false, {}, true, {},
       [](const TProjFm& fm) {
         ExpectBlankExcept(fm, {});
         EXPECT_EQ(fm.FileFuseValue[1], 0x3FF2);
       }},
      {"data under upper address 0x0001 does not fold onto words 0 to 0x7FFF", Chip18F452(),
       {":020000040000FA", R("0400000011223344"), R("020000040001"), R("02000000AABB"), R("020000040000"),
        R("020004005566"), end},
       false, {}, true, {}, [](const TProjFm& fm) { ExpectBlankExcept(fm, {{0, 0x2211}, {1, 0x4433}, {2, 0x6655}}); }},
      {"words wider than the core, Yes: asked once, masked", Chip16F84A(), {R("0400000041FF42FF"), end}, false, {mrYes},
       true, {"This data appears to be for a different core type\rand may not function with the selected device.\r\r"
              "Data will be truncated. Continue loading?"},
       [](const TProjFm& fm) { ExpectBlankExcept(fm, {{0, 0x3F41}, {1, 0x3F42}}); }},
      {"words wider than the core, No: abandoned without another word", Chip16F84A(), {R("0400000041FF42FF"), end},
       false, {mrNo}, false,
       {"This data appears to be for a different core type\rand may not function with the selected device.\r\r"
        "Data will be truncated. Continue loading?"}, {}},
      {"EEPROM Override on a 14-bit chip", Chip16F84A(),
       {R("10420000" "01000200030004000500060007000800"), R("10421000" "09000A000B000C000D000E000F001000"), end},
       true, {}, true, {}, [](const TProjFm& fm) {}},
      {"EEPROM Override on a 16-bit chip with 256 bytes", Chip18F452(),
       {":020000040000FA", R("0200000400F0"), R("0400000011223344"), R("0200FE005566"), R("020100007788"), end}, true, {},
       true, {}, [](const TProjFm& fm) {}},
      {"EEPROM data of a chip that is not flash is ignored", noFlash, {R("0442000001000200"), end}, false, {}, true, {},
       [](const TProjFm& fm) { EXPECT_EQ(fm.FileEepromData, std::vector<int>(0x41, 255)); }},
      {"the ID record, and one at 0x4004 ignored", Chip16F84A(),
       {R("08400000010002000A000F00"), R("0440040003000300"), end}, false, {}, true, {},
       [](const TProjFm& fm) { EXPECT_EQ(fm.FileIdText, "12AF"); }},
      {"a fuse record runs on into word 2", Chip16F84A(), {R("04400E00F23FAB3E"), end}, false, {}, true, {},
       [](const TProjFm& fm) {
         EXPECT_EQ(fm.FileFuseValue[1], 0x3FF2);
         EXPECT_EQ(fm.FileFuseValue[2], 0x3EAB);
         EXPECT_EQ(fm.FileFuseValue[3], 0xFFFF);
       }},
      {"two fuse words", Chip16F88(), {R("04400E003A3FFC3F"), end}, false, {}, true, {}, [](const TProjFm& fm) {
         EXPECT_EQ(fm.FileFuseValue[1], 0x3F3A);
         EXPECT_EQ(fm.FileFuseValue[2], 0x3FFC);
       }},
      {"a type 02 record is data at its address field", Chip16F84A(), {word0, R("02000402" "5533"), end}, false, {},
       true, {}, [](const TProjFm& fm) { ExpectBlankExcept(fm, {{0, 0x3041}, {2, 0x3355}}); }},
      {"PIC18 configuration bytes at odd addresses", Chip18F452(),
       {":020000040030CA", ":03000100220E0EBE", ":02000500018177", ":060008000EC00FE00F40E6", end}, false, {}, true, {},
       [](const TProjFm& fm) {
         const int expected[8] = {0, 0x2200, 0x0E0E, 0x0100, 0x0081, 0xC00E, 0xE00F, 0x400F};
         for (int n = 1; n <= 7; ++n) EXPECT_EQ(fm.FileFuseValue[n], expected[n]) << "word " << n;
       }},
      {"a byte the file does not give keeps its blank value", Chip16F84A(), {R("03000000413001"), end}, false, {},
       true, {}, [](const TProjFm& fm) { ExpectBlankExcept(fm, {{0, 0x3041}, {1, 0x3F01}}); }},
      {"an upper address on the first line counts for EEPROM and ID", Chip18F452(),
       {R("0200000400F0"), R("020000001234"), R("020000040020"), R("020000000102"), end}, false, {}, true, {},
       [](const TProjFm& fm) {
         EXPECT_EQ(fm.FileEepromData[0], 0x12);
         EXPECT_EQ(fm.FileEepromData[1], 0x34);
         EXPECT_EQ(fm.FileIdText, "12FFFFFF");
       }},
      {"an ID record from the second ID word after the program memory", Chip16F54(),
       {R("0404020002000300"), end}, false, {}, true, {}, [](const TProjFm& fm) { EXPECT_EQ(fm.FileIdText, "F23F"); }},
      {"data beyond the chip is dropped", Chip16F84A(), {R("0207FE00AA3F"), R("02080000BB3F"), end}, false, {}, true,
       {}, [](const TProjFm& fm) { ExpectBlankExcept(fm, {{0x3FF, 0x3FAA}}); }},
  };
  // The EEPROM Override expectations, by byte.
  auto named = [&](const std::string& name) -> ReaderCase& {
    for (ReaderCase& c : cases)
      if (c.name == name) return c;
    throw std::runtime_error(name);
  };
  named("EEPROM Override on a 14-bit chip").check = [](const TProjFm& fm) {
    const std::vector<int> head = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 255};
    for (size_t k = 0; k < head.size(); ++k) EXPECT_EQ(fm.FileEepromData[k], head[k]) << "byte " << k;
  };
  named("EEPROM Override on a 16-bit chip with 256 bytes").check = [](const TProjFm& fm) {
    EXPECT_EQ(fm.FileEepromData[0], 0x11);
    EXPECT_EQ(fm.FileEepromData[1], 0x33);
    EXPECT_EQ(fm.FileEepromData[2], 255);
    EXPECT_EQ(fm.FileEepromData[127], 0x55);
    EXPECT_EQ(fm.FileEepromData[128], 255);
    for (int k = 129; k <= 256; ++k) EXPECT_EQ(fm.FileEepromData[k], 255) << "byte " << k;  // offset 256 skipped
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CoreRig rig;
    TProjFm& fm = rig.Create();
    SelectTestChip(fm, c.chip);
    fm.Options.EepromOverride = c.eepromOverride;
    rig.dir.Write("case.hex", Lines(c.lines));
    for (auto a : c.answers) rig.prompts.Answer(a);
    EXPECT_EQ(fm.LoadTheHexFile(rig.dir.File("case.hex")), c.loads);
    EXPECT_EQ(rig.prompts.Texts(), c.messages);
    if (c.check) c.check(fm);
  }
}

// What a file holds outside the chip: every place the chip's files use counts as inside,
// including those the reader passes over on purpose.
TEST(HexReader, DataOutsideTheChip) {
  const std::string end = ":00000001FF";
  const std::string upperF0 = R("0200000400F0");
  struct Case {
    const char* name;
    TestChip chip;
    std::vector<std::string> lines;
    bool eepromOverride;
    int64_t bytes, first;
  };
  const std::vector<Case> cases = {
      {"14-bit: ROM, ID, reserved and device ID words, fuse, EEPROM", Chip16F84A(),
       {R("0407FC0001020304"), R("084000000100020003000400"), R("06400800FF3FFF3F6005"), R("02400E00F23F"),
        R("0442780001000200"), end},
       false, 0, -1},
      {"14-bit: a word beyond the ROM, a second fuse word, EEPROM beyond its size", Chip16F84A(),
       {R("0207FE00AA3F"), R("0408000001020304"), R("02401000FF3F"), R("0442800001000200"), end}, false, 10, 0x800},
      {"12-bit: the ID words after the program memory count as the chip's", Chip12C508A(),
       {R("080400000100020003000400"), R("02040800FF0F"), R("021FFE00EA0F"), end}, false, 2, 0x408},
      {"16-bit: ID, fuses, device ID and EEPROM", Chip18F452(),
       {":020000040000FA", R("02000000FFFF"), R("020000040020"), R("080000000102030405060708"), R("020000040030"),
        R("0E000000002700010F0F85000FC00FE00F40"), R("02000004003F"), R("02FFFE004204"), upperF0,
        R("0200FE000102"), end},
       false, 0, -1},
      {"16-bit: folded upper addresses and the EEPROM range with and without EEPROM Override", Chip18F452(),
       {":020000040000FA", R("020000040001"), R("0400000001020304"), R("020000040031"), R("020000000102"), upperF0,
        R("02010000AABB"), end},
       false, 8, 0x10000},
      {"16-bit: with EEPROM Override the EEPROM range is twice as long", Chip18F452(),
       {upperF0, R("02010000AABB"), R("02020000CCDD"), end}, true, 2, 0xF00200},
      {"16-bit: an ID byte with more than a digit (the erased 0xF high nibble is a digit's)", Chip18F452(),
       {R("020000040020"), R("08000000A5FF0AF35A010203"), end}, false, 2, 0x200000},
      {"nothing after the end record counts", Chip16F84A(), {end, R("0408000001020304")}, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutsideData outside = FindOutsideData(c.lines, c.chip.Info, c.eepromOverride);
    EXPECT_EQ(outside.bytes, c.bytes);
    EXPECT_EQ(outside.first, c.first);
  }
  EXPECT_EQ(HexAddressText(0x1E00), "0x1E00");
  EXPECT_EQ(HexAddressText(0x10000), "0x010000");
  EXPECT_EQ(HexAddressText(0x1000000), "0x01000000");
}

// Only a regular file is read: a folder, a FIFO and a device are named as not a file, and a
// FIFO without a writer does not hold the program up.
TEST(HexReader, WhatIsNotAFileIsNotRead) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip16F84A());
  const std::string fifo = rig.dir.File("fifo.hex");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoRescue rescue(fifo);  // should the read wait on it, it gets an end of file in time
  for (const std::string& path : {rig.dir.Path(), fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    rig.prompts.Clear();
    EXPECT_FALSE(fm.LoadTheHexFile(path));
    EXPECT_EQ(rig.prompts.Texts(), std::vector<std::string>{"Error loading file\r\r" + path + " is not a file"});
    ASSERT_FALSE(rig.prompts.shown.empty());
    EXPECT_EQ(rig.prompts.shown[0].type, mtError);
  }
  EXPECT_FALSE(rescue.Rescued());
}

}  // namespace
