// The HEX text helpers and the line check.
#include <gtest/gtest.h>

#include "image/hex.h"

namespace {

// Holds the HEX text helpers and the line scan to tables of inputs and expected results, with no
// state carried from one test to the next. Single-digit conversions come first, then checksums
// over whole records, then lists of lines given to ScanHexLines, and last the dump characters. The
// loops stream the input or the row's name into the failure text, so a failing row can be found.
TEST(HexText, DigitConversions) {
  EXPECT_EQ(HexToDec('0'), 0);
  EXPECT_EQ(HexToDec('9'), 9);
  EXPECT_EQ(HexToDec('A'), 10);
  EXPECT_EQ(HexToDec('F'), 15);
  // HexToDec takes upper-case digits only, while CheckASCII below turns 'c' into 'C' and answers
  // '-' for the characters that are no digits.
  for (char c : {'a', 'f', 'G', 'g', '-', ' ', ':'}) EXPECT_EQ(HexToDec(c), -1) << c;

  EXPECT_EQ(CheckASCII('7'), '7');
  EXPECT_EQ(CheckASCII('C'), 'C');
  EXPECT_EQ(CheckASCII('c'), 'C');
  // The cast prints the character code, since '\0' would not show in a failure text.
  for (char c : {'g', 'G', '-', ' ', '\0'}) EXPECT_EQ(CheckASCII(c), '-') << static_cast<int>(c);

  struct {
    const char* text;
    int value;
  } verify[] = {{"", 0},           {"0", 0},         {"3fff", 0x3FFF}, {"3FFF", 0x3FFF}, {"FFFFFF", 0xFFFFFF},
                {"1000000", -1},   {"12G4", -1},     {" 1", -1},       {"-1", -1},       {"00000A", 10}};
  for (const auto& c : verify) EXPECT_EQ(VerifyHEX(c.text), c.value) << c.text;

  EXPECT_EQ(ToHex(0), '0');
  EXPECT_EQ(ToHex(14), 'E');
  // Values past the last digit, and a negative one, give 'F' just as 15 does.
  for (int v : {15, 16, -1, 100}) EXPECT_EQ(ToHex(v), 'F') << v;
  EXPECT_EQ(MyIntToHex(0x3FF2, 2), "F2");
  EXPECT_EQ(MyIntToHex(0x3FF2, 4), "3FF2");
  // The width cuts as well as pads: 0x123456 at width 4 keeps its low digits 3456, and 7 becomes
  // 0007.
  EXPECT_EQ(MyIntToHex(0x123456, 4), "3456");
  EXPECT_EQ(MyIntToHex(7, 4), "0007");
}

TEST(HexText, ChecksumsOfKnownRecords) {
  EXPECT_EQ(CheckSum("00000001"), "FF");
  EXPECT_EQ(CheckSum("020000040000"), "FA");
  EXPECT_EQ(CheckSum("020000040030"), "CA");
  EXPECT_EQ(CheckSum("0200000400F0"), "0A");
  // The bytes 02+40+0E+00+F2+3F add up to 0x181; its low byte 0x81 taken from 0x100 leaves 7F.
  EXPECT_EQ(CheckSum("02400E00F23F"), "7F");     // gpasm's own record
  EXPECT_EQ(CheckSum("0000000000"), "00");       // a sum of 0 gives 00, not 100
  EXPECT_EQ(HexRecord("03000100220E0E"), ":03000100220E0EBE");
}

TEST(HexScan, LinesThatAreRefusedAndTheIndexReported) {
  const std::string good = ":06000000413086000028DB";
  const std::string record32 = ":20000000" + std::string(64, '0') + "E0";  // 75 characters
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // Zero-based index of the first refused line, or -1 when the scan accepts the list.
    int bad;
  } cases[] = {
      {"empty file", {}, -1},
      {"end record only", {":00000001FF"}, -1},
      {"no end record", {good}, -1},
      {"lower-case digits", {":06000000413086000028db", ":02400e00f23f7f"}, -1},
      {"anything after an 11-character line is not looked at", {good, ":00000001FF", "rubbish"}, -1},
      {"any 11 characters end the file", {good, "abcdefghijk", "rubbish"}, -1},
      {"32 data bytes", {good, record32, record32}, 1},
      {"shorter than 11", {good, ":0000000"}, 1},
      {"an empty line", {good, ""}, 1},
      {"a g among the digits", {good, ":06000000413086000028Dg"}, 1},
      {"no colon", {";06000000413086000028DB"}, 0},
      {"first line of type 01 with data", {":0200000100FFFE"}, 0},
      {"first line of type 02", {":020000020000FC"}, 0},
      {"a type 02 record after the first line", {good, ":020000020000FC"}, -1},
      {"wrong checksum", {good, ":02400E00F23F7E"}, 1},
      {"count does not match the length", {":03400E00F23F7E"}, 0},
      {"address going back with a type 00 record", {":02001000FF3FB0", good}, -1},
      {"address going back with a type 11 record", {":02001000FF3FB0", ":02000011FF3FAF"}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanHexLines(c.lines), c.bad) << c.name;
}

TEST(HexText, DumpCharacters) {
  EXPECT_EQ(DumpChar(0x41), 'A');
  EXPECT_EQ(DumpChar(0x3F41), 'A');   // the low byte counts
  EXPECT_EQ(DumpChar(0x0A5F), '_');
  EXPECT_EQ(DumpChar(0x1F), '.');
  EXPECT_EQ(DumpChar(0x80), '.');
  EXPECT_EQ(DumpChar(0x7E), '~');
  // The low byte of -1 is 0xFF, outside printable ASCII, so it shows as a dot like 0x80.
  EXPECT_EQ(DumpChar(-1), '.');
}

}  // namespace
