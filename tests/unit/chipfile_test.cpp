/*
 * Feeds small chip configuration files to SyntaxCheckChipList and compares the index it returns,
 * or -1 for a good file, with one worked out by hand. The entries are built from a valid 16F84A or
 * a similar header with a single value, line or separator changed, so each case turns on that
 * change. The check also rewrites header lines in place, and the tests that read values with
 * ReadChipHeader run it first for that reason. The remaining tests call the tokenisers, number
 * parsers, keyword tables and LIST line reader directly, including their results on empty and
 * malformed text.
 */
#include <gtest/gtest.h>

#include "chipdb/chipfile.h"
#include "chipfixture.h"

namespace {

// The two values differ in one bit, 3FFF ^ 3FFB = 0004, so this list controls bit 2 of word 1.
const std::string kList1 = R"(LIST1 FUSE1 "WDT" "Enabled"=3FFF "Disabled"=3FFB)";
// Controls bit 3 (3FFF ^ 3FF7 = 0008), so it does not overlap the WDT list.
const std::string kList2 = R"(LIST2 FUSE1 "PWRTE" "Disabled"=3FFF "Enabled"=3FF7)";

// The sample entry with its two LIST lines.
ChipLines Sample(const std::map<std::string, std::string>& values = {}) {
  // The header takes indexes 0 to 17, so the two lists stand at 18 and 19, a separator belongs at
  // 20 and a following entry starts at 21. The expected indexes in the cases below rest on this
  // layout.
  return ChipEntry("16F84A", values, {kList1, kList2});
}
// A 16F84A entry whose only LIST line is `list`.
ChipLines WithList(const std::string& list, const std::map<std::string, std::string>& values = {}) {
  // The list lands at index 18, right after the header, which is where the cases expect a fault in
  // it to be reported.
  return ChipEntry("16F84A", values, {list});
}
// Numbers the lists from 1 without a gap, as the check demands. With 34 of them the last is at
// index 17 + 34 = 51, so the refused LIST35 is expected at 52.
ChipLines ManyLists(int count) {
  ChipLines lists;
  for (int n = 1; n <= count; ++n) lists.push_back("LIST" + std::to_string(n) + R"( FUSE1 "L" "A"=3FFF "B"=3FFE)");
  return lists;
}

// Works on its own copy of the lines. The index must exist, since it is not range checked.
ChipLines Replaced(ChipLines lines, size_t index, const std::string& text) {
  lines[index] = text;
  return lines;
}

// Eight digits make two fuse words, which is what allows FUSE2 and values joined by & in a LIST
// line.
const std::map<std::string, std::string> kTwoWords{{"FUSEBLANK", "3FFF3FFF"}};
// 28 digits make seven words. The & form belongs to two fuse words, so the same kind of value that
// passes with kTwoWords is refused with these.
const std::map<std::string, std::string> kSevenWords{{"CORETYPE", "BIT16_A"},
                                                     {"FUSEBLANK", "27000F0F01000085C00FE00F400F"}};

// The check stops at the first bad line and returns its zero-based index, with the chip name read
// so far. An error in the second of two entries is therefore counted from the top of the file: 21
// lines for the first entry and its separator, plus 10 for ROMSIZE, gives 31.
TEST(ChipFileCheck, InvalidLinesGiveTheirIndexChipAndMessage) {
  struct Case {
    const char* what;
    ChipLines lines;
    // Can be one past the last line: a file that ends inside a header is reported at the index
    // where the next line was due, 23 for a file of 23 lines.
    int line;
    std::string tail;  // the message after its first line and the two CRs
  } cases[] = {
      {"first line empty", Concat({""}, ChipFile({Sample()})), 0, "  Line 0  "},
      {"two empty lines between entries", Concat(Concat(Sample(), {"", ""}), ChipEntry("16F628A")), 21,
       "16F84A  Line 21  "},
      {"no separator before the next entry", Concat(Sample(), ChipEntry("16F628A")), 21,
       "16F84A  Line 21  INCLUDE=Y"},
      {"error in the second entry names it", ChipFile({Sample(), ChipEntry("16F628A", {{"ROMSIZE", "0410"}})}), 31,
       "16F628A  Line 31  ROMSIZE=0410"},
      {"empty chip name", ChipFile({ChipEntry("")}), 0, "  Line 0  CHIPNAME="},
      {"another key than the expected one", Replaced(ChipFile({Sample()}), 3, "ERASE=1"), 3,
       "16F84A  Line 3  ERASE=1"},
      {"INCLUDE not Y or N (normalised)", {"chipname = 16f84a", "include = yes"}, 1, "16F84A  Line 1  INCLUDE=YES"},
      {"unknown socket", ChipFile({Sample({{"SOCKETIMAGE", "20PIN"}})}), 2, "16F84A  Line 2  SOCKETIMAGE=20PIN"},
      {"ERASEMODE 8", ChipFile({Sample({{"ERASEMODE", "8"}})}), 3, "16F84A  Line 3  ERASEMODE=8"},
      {"unknown power sequence", ChipFile({Sample({{"POWERSEQUENCE", "VCCVPP3"}})}), 5,
       "16F84A  Line 5  POWERSEQUENCE=VCCVPP3"},
      {"PROGRAMDELAY -1", ChipFile({Sample({{"PROGRAMDELAY", "-1"}})}), 6, "16F84A  Line 6  PROGRAMDELAY=-1"},
      {"PROGRAMTRIES not a number", ChipFile({Sample({{"PROGRAMTRIES", "1x"}})}), 7,
       "16F84A  Line 7  PROGRAMTRIES=1X"},
      {"unknown core", ChipFile({Sample({{"CORETYPE", "BIT14_I"}})}), 9, "16F84A  Line 9  CORETYPE=BIT14_I"},
      {"ROMSIZE 0410", ChipFile({Sample({{"ROMSIZE", "0410"}})}), 10, "16F84A  Line 10  ROMSIZE=0410"},
      {"ROMSIZE 8100", ChipFile({Sample({{"ROMSIZE", "8100"}})}), 10, "16F84A  Line 10  ROMSIZE=8100"},
      {"EEPROMSIZE of one digit", ChipFile({Sample({{"EEPROMSIZE", "0"}})}), 11, "16F84A  Line 11  EEPROMSIZE=0"},
      {"EEPROMSIZE above 0x10000", ChipFile({Sample({{"EEPROMSIZE", "0010001"}})}), 11,
       "16F84A  Line 11  EEPROMSIZE=0010001"},
      {"FUSEBLANK of 3 words", ChipFile({Sample({{"FUSEBLANK", "3FFF3FFF3FFF"}})}), 12,
       "16F84A  Line 12  FUSEBLANK=3FFF3FFF3FFF"},
      {"FUSEBLANK of 7 digits", ChipFile({Sample({{"FUSEBLANK", "3FFF3FF"}})}), 12,
       "16F84A  Line 12  FUSEBLANK=3FFF3FF"},
      {"CHIPID of 7 digits", ChipFile({Sample({{"CHIPID", "1234567"}})}), 17, "16F84A  Line 17  CHIPID=1234567"},
      {"LIST0", ChipFile({WithList(R"(LIST0 FUSE1 "WDT" "On"=3FFF)")}), 18,
       R"(16F84A  Line 18  LIST0 FUSE1 "WDT" "On"=3FFF)"},
      {"LIST35", ChipFile({ChipEntry("16F84A", {}, Concat(ManyLists(34), {R"(LIST35 FUSE1 "L" "A"=3FFF)"}))}), 52,
       R"(16F84A  Line 52  LIST35 FUSE1 "L" "A"=3FFF)"},
      {"LIST1 then LIST3", ChipFile({ChipEntry("16F84A", {}, {kList1, R"(LIST3 FUSE1 "L" "A"=3FFF)"})}), 19,
       R"(16F84A  Line 19  LIST3 FUSE1 "L" "A"=3FFF)"},
      {"FUSE2 with one fuse word", ChipFile({WithList(R"(LIST1 FUSE2 "WDT" "On"=3FFF)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE2 "WDT" "On"=3FFF)"},
      {"& value with one fuse word", ChipFile({WithList(R"(LIST1 FUSE1 "X" "On"=3FFF&3FFC)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "X" "On"=3FFF&3FFC)"},
      {"& value with 7 fuse words", ChipFile({WithList(R"(LIST1 FUSE1 "X" "On"=FFFF&FFFC)", kSevenWords)}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "X" "On"=FFFF&FFFC)"},
      {"space after the last value", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" "On"=3FFF )")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" "On"=3FFF )"},
      {"tab between options", ChipFile({WithList("LIST1 FUSE1 \"WDT\" \"On\"=3FFF\t\"Off\"=3FFB")}), 18,
       "16F84A  Line 18  LIST1 FUSE1 \"WDT\" \"On\"=3FFF\t\"Off\"=3FFB"},
      {"LIST line ends after its second word", ChipFile({WithList("LIST1 FUSE1")}), 18, "16F84A  Line 18  LIST1 FUSE1"},
      {"only blanks after the second word", ChipFile({WithList("LIST1 FUSE1   ")}), 18,
       "16F84A  Line 18  LIST1 FUSE1   "},
      {"label without options", ChipFile({WithList(R"(LIST1 FUSE1 "WDT"  )")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT"  )"},
      {"& in an option name", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" "On&Off"=3FFF)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" "On&Off"=3FFF)"},
      {"option without =", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" "On" 3FFF)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" "On" 3FFF)"},
      {"value of 3 digits", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" "On"=3FF)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" "On"=3FF)"},
      {"value not hex", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" "On"=3FFG)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" "On"=3FFG)"},
      {"file ends inside a header", Concat(ChipFile({Sample()}), {"CHIPNAME=16F628A", "INCLUDE=Y"}), 23,
       "16F628A  Line 23  "},
      {"empty option name", ChipFile({WithList(R"(LIST1 FUSE1 "WDT" ""=3FFF)")}), 18,
       R"(16F84A  Line 18  LIST1 FUSE1 "WDT" ""=3FFF)"},
  };
  // Not const, because the check normalises the header lines of the case itself.
  for (auto& c : cases) {
    // Starts with a wrong name so that the cases with a fault before any chip name show that the
    // check clears it.
    std::string chip = "stale";
    const int line = SyntaxCheckChipList(c.lines, chip);
    EXPECT_EQ(line, c.line) << c.what;
    // With a wrong index the message would quote another line, and a second failure would only
    // hide the first.
    if (line != c.line) continue;
    const size_t l = static_cast<size_t>(line);
    // The message quotes the line as the check left it: "include = yes" appears as INCLUDE=YES,
    // while a LIST line appears as typed. An index past the end stands for an empty text, which
    // avoids reading beyond the vector.
    EXPECT_EQ(ChipSyntaxErrorText(chip, line, l < c.lines.size() ? c.lines[l] : std::string()),
              "Chip configuration file contains syntax errors.\r\r" + c.tail)
        << c.what;
  }
}

// Many of these are the accepted neighbours of refused cases above: ROMSIZE 8000 against 8100,
// PROGRAMDELAY -2 against -1, 34 lists against 35. Moving a limit in the check should break one
// side or the other.
TEST(ChipFileCheck, ValidFiles) {
  struct Case {
    const char* what;
    ChipLines lines;
  } cases[] = {
      {"ends right after a LIST line", Sample()},
      {"ends right after the header", ChipEntry("16F84A")},
      {"two entries", ChipFile({Sample(), ChipEntry("16F628A")})},
      {"any separator that is not a LIST line", Concat(Concat(Sample(), {"-- next --"}), ChipEntry("16F628A"))},
      {"ROMSIZE 8000 and 0000", ChipFile({Sample({{"ROMSIZE", "8000"}}), ChipEntry("X", {{"ROMSIZE", "0000"}})})},
      {"PROGRAMDELAY -2, other integers", ChipFile({Sample({{"PROGRAMDELAY", "-2"}, {"PROGRAMTRIES", "+300"}})})},
      {"EEPROMSIZE 00 and 0010000", ChipFile({Sample({{"EEPROMSIZE", "00"}}), ChipEntry("X", {{"EEPROMSIZE", "0010000"}})})},
      {"FUSEBLANK with blanks between words", ChipFile({Sample({{"FUSEBLANK", "3FFF 3fff"}})})},
      {"FUSEBLANK of 7 words", ChipFile({Sample(kSevenWords)})},
      {"& value with two fuse words", ChipFile({WithList(R"(LIST1 FUSE1 "X" "A"=3FFF&3FFF "B"=3FFF&3FFC)", kTwoWords)})},
      {"FUSE2 with two fuse words", ChipFile({WithList(R"(LIST1 FUSE2 "X" "A"=3FFF)", kTwoWords)})},
      {"blanks around = and lower case", ChipFile({WithList("list1 fuse1  \"WDT\"   \"On\"  =   3fff \"Off\"=3ffb")})},
      {"shortest option", ChipFile({WithList(R"(LIST1 FUSE1 "W" "a"=3FFF)")})},
      {"option names of any bytes", ChipFile({WithList("LIST1 FUSE1 \"\xE7\x9C\x8B\" \"\xC3\xA9t\xC3\xA9\"=3FFF")})},
      {"34 lists", ChipFile({ChipEntry("16F84A", {}, ManyLists(34))})},
      {"every entry INCLUDE=N", ChipFile({Sample({{"INCLUDE", "N"}}), ChipEntry("X", {{"INCLUDE", "N"}})})},
      {"a LIST line ended by a tab is a separator", Concat(ChipEntry("16F84A", {}, {"LIST1\tFUSE1"}), ChipEntry("X"))},
  };
  for (auto& c : cases) {
    std::string chip;
    // On a failure the chip name tells which entry of the file was refused.
    EXPECT_EQ(SyntaxCheckChipList(c.lines, chip), -1) << c.what << " (" << chip << ")";
  }
}

// Header lines lose their blanks and become upper case, so later readers can look for fixed text
// such as CHIPNAME=. LIST lines must stay as typed, because blanks and case are part of the labels
// and option names shown to the user.
TEST(ChipFileCheck, HeaderLinesAreNormalisedInPlaceAndListLinesKept) {
  ChipLines lines = Sample();
  lines[0] = "chip name = 16f84a\xC2\xA0";  // a non-breaking space is a blank too
  // The blank inside the value goes as well, so "vcc vpp1" becomes the keyword VCCVPP1.
  lines[5] = "\tPOWERSEQUENCE =  vcc vpp1";
  lines[19] = "list2 fuse1 \"PWRTE\" \"Disabled\"=3FFF \"Enabled\"=3FF7";
  // Copied before the check runs, since the check writes into the vector it is given.
  ChipLines before = lines;
  std::string chip;
  ASSERT_EQ(SyntaxCheckChipList(lines, chip), -1);
  EXPECT_EQ(chip, "16F84A");
  EXPECT_EQ(lines[0], "CHIPNAME=16F84A");
  EXPECT_EQ(lines[5], "POWERSEQUENCE=VCCVPP1");
  EXPECT_EQ(lines[18], before[18]);
  EXPECT_EQ(lines[19], before[19]);
}

// Bytes from 0x80 up are removed along with spaces and control characters, while 0x7F stays.
// ExtractNextWord treats the same high bytes as part of a word, so the two are not interchangeable
// on text with accents.
TEST(ChipFileTokens, TrimSpacesRemovesEveryBlankByte) {
  EXPECT_EQ(TrimSpaces(" a\tb\r\nc\x7F"), "abc\x7F");
  EXPECT_EQ(TrimSpaces("x\x80y\xFFz\xC3\xA9"), "xyz");
  EXPECT_EQ(TrimSpaces(""), "");
}

// Both functions cut a token off the front of the first argument and store it in the second, so
// repeated calls walk along a LIST line. An empty token reports that none was found, and the first
// argument then holds what could not be taken.
TEST(ChipFileTokens, ExtractNextWordAndExtractItemName) {
  using Extract = void (*)(std::string&, std::string&);
  struct Case {
    Extract extract;
    // In the ExtractItemName cases an empty pair of quotes loses only its opening quote: ""=3FFF
    // leaves "=3FFF behind. An empty name thus looks the same as a missing one, which fits the
    // refusal of an empty option name by the check.
    std::string text, taken, rest;
  } cases[] = {
      {ExtractNextWord, "  abc def", "abc", " def"},
      {ExtractNextWord, "abc", "abc", ""},
      {ExtractNextWord, "\t abc  def", "abc", "  def"},
      {ExtractNextWord, "abc\tdef", "", "abc\tdef"},  // a control byte ends the word: empty word, text kept
      {ExtractNextWord, "abc\r", "", "abc\r"},
      {ExtractNextWord, "caf\xC3\xA9 x", "caf\xC3\xA9", " x"},  // bytes from 0x80 belong to the word
      {ExtractNextWord, "   ", "", ""},
      {ExtractNextWord, "", "", ""},
      {ExtractItemName, R"(  "WDT" "On"=3FFF)", "WDT", R"("On"=3FFF)"},
      {ExtractItemName, "\"a b\" \x80\t=3FFF", "a b", "=3FFF"},  // blanks after the closing quote go too
      {ExtractItemName, R"("x")", "x", ""},
      {ExtractItemName, R"(""=3FFF)", "", R"("=3FFF)"},
      {ExtractItemName, R"("open)", "", "open"},
      {ExtractItemName, "plain", "", "plain"},
      {ExtractItemName, "   ", "", ""},
  };
  for (const auto& c : cases) {
    // Starts with old text so that the cases expecting an empty token prove it was overwritten.
    std::string text = c.text, taken = "old";
    c.extract(text, taken);
    EXPECT_EQ(taken, c.taken) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(ChipFileValues, HexAndDecimal) {
  // A value no parser result below has, so the zero expected for empty text must have been written
  // by the call.
  int v = -7;
  EXPECT_TRUE(ParseChipHex("", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ParseChipHex("abCDef", v));
  EXPECT_EQ(v, 0xABCDEF);
  // Six digits is the longest accepted number; the seventh makes it fail even though the value
  // would fit an int. This is the limit behind the refused seven-digit CHIPID.
  EXPECT_FALSE(ParseChipHex("1234567", v));
  EXPECT_FALSE(ParseChipHex("12G", v));
  EXPECT_FALSE(ParseChipHex("-1", v));

  // Unlike the hex parser, the decimal one takes a sign, which PROGRAMDELAY=-2 needs.
  EXPECT_TRUE(ParseChipDecimal("-2", v));
  EXPECT_EQ(v, -2);
  EXPECT_TRUE(ParseChipDecimal("+17", v));
  EXPECT_EQ(v, 17);
  // A lone sign, a leading blank, trailing letters and a number too large for a 32-bit int are
  // refused, and so is empty text, which the hex parser accepts as 0.
  for (const char* bad : {"", "-", "1x", " 1", "99999999999", "0x10"}) EXPECT_FALSE(ParseChipDecimal(bad, v)) << bad;
}

// The lookup is case sensitive, so "18pin" is not found. That works for the file because header
// values are already in upper case when they are looked up.
TEST(ChipFileValues, KeywordTables) {
  EXPECT_EQ(FindSocketKeyword("14PIN")->Code, 8);
  EXPECT_EQ(FindSocketKeyword("0PIN")->Code, 0);
  EXPECT_EQ(FindSocketKeyword("28WPIN")->Code, 4);
  EXPECT_EQ(FindSocketKeyword("18pin"), nullptr);
  EXPECT_EQ(FindCoreKeyword("BIT14_G")->Code, 3);
  EXPECT_EQ(FindCoreKeyword("BIT12_B")->Code, 11);
  EXPECT_EQ(FindCoreKeyword("BIT14_H")->Code, 12);
  const ChipKeyword* p = FindPowerKeyword("VPP2FASTVCC");
  // Stops here on a missing keyword, since the next lines read through the pointer.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Code, 4);
  EXPECT_TRUE(p->Fast);
  EXPECT_FALSE(FindPowerKeyword("VCCVPP2")->Fast);
}

// The line is read without a check before it, with lower-case keywords and uneven blanks, and must
// give the same result as a tidy one.
TEST(ChipFileRead, ListLineItemsCarryTheValueAfter40Spaces) {
  const FuseListLine list = ReadListLine(R"(list3 fuse2 "Fail-Safe Clock"  "On" = 3FFF "Both"=3FFF&3FFC)");
  EXPECT_EQ(list.Number, 3);
  EXPECT_EQ(list.FuseWord, 2);
  EXPECT_EQ(list.Label, "Fail-Safe Clock");
  ASSERT_EQ(list.Items.size(), 2u);
  // Forty spaces separate name and value in one string: "On" gives 2 + 40 + 4 = 46 characters.
  // Code that takes the value back out counts from the end, so the padding and the digits must
  // keep their lengths.
  EXPECT_EQ(list.Items[0], "On" + std::string(40, ' ') + "3FFF");
  EXPECT_EQ(list.Items[1], "Both" + std::string(40, ' ') + "3FFF&3FFC");
}

TEST(ChipFileRead, HeaderValuesByTheTables) {
  ChipLines lines = ChipEntry("18F452", {{"SOCKETIMAGE", "40PIN"}, {"ERASEMODE", "5"}, {"FLASHCHIP", "Y"},
                                         {"POWERSEQUENCE", "VPP2FASTVCC"}, {"PROGRAMDELAY", "-2"},
                                         {"PROGRAMTRIES", "3"}, {"OVERPROGRAM", "11"}, {"CORETYPE", "BIT16_A"},
                                         {"ROMSIZE", "4000"}, {"EEPROMSIZE", "FF0100"},
                                         {"FUSEBLANK", "27000F0F01000085C00FE00F400F"}, {"CPWARN", "Y"},
                                         {"CALWORD", "N"}, {"BANDGAP", "Y"}, {"ICSPONLY", "Y"}, {"CHIPID", "0420"}});
  std::string chip;
  // Has to come before ReadChipHeader, which is given the normalised lines.
  ASSERT_EQ(SyntaxCheckChipList(lines, chip), -1);
  ChipInfo info;
  ReadChipHeader(lines, 0, info);
  EXPECT_EQ(info.SocketType, 5);
  EXPECT_EQ(info.EraseMode, 5);
  EXPECT_TRUE(info.FlashChip);
  EXPECT_EQ(info.PowerSequence, 4);
  EXPECT_TRUE(info.FastPower);
  EXPECT_EQ(info.ProgramDelay, -2);
  EXPECT_EQ(info.ProgramTries, 3);
  EXPECT_EQ(info.OverProgram, 11);
  EXPECT_EQ(info.CoreType, 1);
  EXPECT_EQ(info.RomSize, 0x4000);
  EXPECT_EQ(info.EepromSize, 0x100);  // the two leading digits are not used
  EXPECT_EQ(info.FuseCount, 7);
  // Words count from 1 to match FUSE1, so element 0 is no fuse word and stays at 0xFFFF.
  EXPECT_EQ(info.FuseBlank, (std::array<int, 8>{0xFFFF, 0x2700, 0x0F0F, 0x0100, 0x0085, 0xC00F, 0xE00F, 0x400F}));
  EXPECT_TRUE(info.CPWarn);
  EXPECT_FALSE(info.CalWord);
  EXPECT_TRUE(info.BandGapChip);
  EXPECT_TRUE(info.ICSPOnly);
  EXPECT_EQ(info.ChipId, 0x420);

  // Read into the same info as the seven-word chip, so the 0xFFFF expected in word 3 shows that
  // the reader clears the 0x0F0F left there.
  ChipLines one = ChipEntry("16F88", {{"FUSEBLANK", "3FFF3FFC"}, {"EEPROMSIZE", "00"}});
  ASSERT_EQ(SyntaxCheckChipList(one, chip), -1);
  ReadChipHeader(one, 0, info);
  EXPECT_EQ(info.FuseCount, 2);
  EXPECT_EQ(info.FuseBlank[2], 0x3FFC);
  EXPECT_EQ(info.FuseBlank[3], 0xFFFF);  // words beyond the count
  EXPECT_EQ(info.EepromSize, 0);
}

}  // namespace
