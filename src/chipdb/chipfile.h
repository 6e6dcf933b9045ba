// The chip configuration file chipinfo.cid: its tokenisers, keyword tables, value rules,
// the syntax check and the reading of a checked entry. Everything here works on byte
// strings and needs no main window, so the program, the command-line tool and the chip
// file generator share one reading of the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/textfile.h"
#include "chipdb/chipinfo.h"

// ---- Messages of the check and the loading ---------------------------------------------------
extern const char* const kChipFileMissingText;   // no file, unreadable, or no lines
extern const char* const kChipFileSyntaxText;    // first line of the syntax error message
extern const char* const kChipFileNoChipsText;   // nothing left for the chip selector
// The whole syntax error message: the first line, two CRs, the chip, "  Line ", the
// 0-based index, "  " and the (normalised) text of the line.
std::string ChipSyntaxErrorText(const std::string& chip, int line, const std::string& lineText);

// ---- Tokenisers -------------------------------------------------------------------------------
// A blank: any byte of code 0x20 or less, or of 0x80 or more.
inline bool IsChipFileBlank(unsigned char c) { return c <= 0x20 || c >= 0x80; }
// The text without its blanks, wherever they stand.
std::string TrimSpaces(const std::string& text);
// A header line as the check keeps it: a..z in upper case, then every blank removed.
std::string NormaliseChipLine(const std::string& line);
void NormaliseChipLineInPlace(std::string& line);
// The same on size bytes in place; returns the length left.
size_t NormaliseChipText(char* text, size_t size);
// Takes the next word off the front of text: skips bytes up to 0x20, collects bytes up to
// a space, a byte below 0x20 or the end. The space that ended the word stays at the front of
// the rest. A word ended by a byte below 0x20 comes back empty and leaves text unchanged.
void ExtractNextWord(std::string& text, std::string& word);
// Takes a quoted text off the front of text (leading blanks, the quotes and the blanks after
// the closing quote go with it). name is empty when there is no quote, no closing quote or
// nothing between the two.
void ExtractItemName(std::string& text, std::string& name);

// ---- Value rules ------------------------------------------------------------------------------
// An optionally signed string of decimal digits that fits an int.
bool ParseChipDecimal(std::string_view text, int& value);
// 0 to 6 hex digits of either case; the empty text is 0.
bool ParseChipHex(std::string_view text, int& value);

// ---- Keyword tables ---------------------------------------------------------------------------
struct ChipKeyword {
  const char* Keyword;
  int Code;
  bool Fast;  // power keywords only: the keyword contains "FAST"
};
extern const ChipKeyword kSocketKeywords[7];  // SOCKETIMAGE -> SocketType
extern const ChipKeyword kPowerKeywords[9];   // POWERSEQUENCE -> PowerSequence, FastPower
extern const ChipKeyword kCoreKeywords[13];   // CORETYPE -> CoreType
// The entry of the table with exactly this keyword, or nullptr.
const ChipKeyword* FindSocketKeyword(std::string_view keyword);
const ChipKeyword* FindPowerKeyword(std::string_view keyword);
const ChipKeyword* FindCoreKeyword(std::string_view keyword);

// ---- Entries ----------------------------------------------------------------------------------
constexpr int kChipHeaderLines = 18;
// The keys of header lines 0..17 in their fixed order: "CHIPNAME=", "INCLUDE=", ...
extern const char* const kChipHeaderKeys[kChipHeaderLines];

// Checks every line of chipList; normalises the header lines in place. Returns -1 when the
// whole list is valid, else the 0-based index of the first invalid line; syntaxErrorChip
// holds the name of the entry in which the check stopped. A list that ends inside an entry's
// header is invalid at the index one past its last line.
int SyntaxCheckChipList(std::vector<std::string>& chipList, std::string& syntaxErrorChip);
int SyntaxCheckChipList(TextLines& chipList, std::string& syntaxErrorChip);

// true when the line's first word, in upper case, begins with "LIST".
bool IsListLine(std::string_view line);

// One LIST line of a checked file.
struct FuseListLine {
  int Number = 0;    // list (and tag) 1..34
  int FuseWord = 0;  // the fuse word the list edits
  std::string Label;
  struct Option {
    std::string Name;
    std::string Value;  // as written: 4 characters, or 9 with "&"
  };
  std::vector<Option> Options;
  std::vector<std::string> Items;  // the options as fuse list items: name, 40 spaces, value
};
FuseListLine ReadListLine(std::string_view line);
// A fuse list item: the option name, 40 spaces, the value (4 or 9 characters).
std::string FuseListItem(const std::string& name, const std::string& value);

// Reads header lines 2..17 of the checked entry whose CHIPNAME= line is chipList[first]
// into the header fields of chip (socket to ChipId); the other fields stay as they are.
void ReadChipHeader(const std::vector<std::string>& chipList, size_t first, ChipInfo& chip);
void ReadChipHeader(const TextLines& chipList, size_t first, ChipInfo& chip);

// The names of the entries of a checked list whose CHIPID is id, in the list's order.
std::vector<std::string> ChipNamesWithId(const TextLines& chipList, int id);
// The chip a device ID belongs to, as the chip file at `chipFile` names it (all its entries,
// the ones a chip selector leaves out too): "a chip with ID 0F80 (12F629)".
std::string ChipWithIdText(const std::string& chipFile, int id);

// Bit 0 CalWord, bit 1 BandGapChip, bit 2 from the core family (core type 1), bit 3 FastPower.
uint8_t ProgramFlagsOf(const ChipInfo& chip);
