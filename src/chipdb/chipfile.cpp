// The chip configuration file: tokenisers, value rules, keyword tables and the syntax check.
#include "chipdb/chipfile.h"

#include <climits>

#include "base/strutil.h"
#include "base/textfile.h"

const char* const kChipFileMissingText = "Chip configuration file is missing or contains no data";
const char* const kChipFileSyntaxText = "Chip configuration file contains syntax errors.";
const char* const kChipFileNoChipsText = "Chip configuration file contains no chip information";

std::string ChipSyntaxErrorText(const std::string& chip, int line, const std::string& lineText) {
  return std::string(kChipFileSyntaxText) + "\r\r" + chip + "  Line " + std::to_string(line) + "  " + lineText;
}

// ---- Tokenisers -------------------------------------------------------------------------------

std::string TrimSpaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!IsChipFileBlank(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::string NormaliseChipLine(const std::string& line) {
  std::string out = line;
  NormaliseChipLineInPlace(out);
  return out;
}

// Compacts in place: kept never runs ahead of i, so no unread byte is overwritten. "ChipName =
// 16f84" becomes "CHIPNAME=16F84".
size_t NormaliseChipText(char* text, size_t size) {
  // Upper case never makes a blank of a byte or a byte of a blank: one pass does both.
  size_t kept = 0;
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (IsChipFileBlank(static_cast<unsigned char>(c))) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    text[kept++] = c;
  }
  return kept;
}

void NormaliseChipLineInPlace(std::string& line) { line.resize(NormaliseChipText(line.data(), line.size())); }

namespace {

// The tokenisers on a view of the text: each takes its part off the front of text.
void NextWord(std::string_view& text, std::string_view& word) {
  // Cleared first, so that the early return below hands back an empty word.
  word = {};
  size_t start = 0;
  while (start < text.size() && static_cast<unsigned char>(text[start]) <= 0x20) ++start;
  size_t end = start;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > 0x20) ++end;
  // A word that reaches the end uses up the whole text. Text of blanks only also lands here and
  // gives an empty word with nothing left, which lets loops over the text end.
  if (end == text.size()) {
    word = text.substr(start);
    text = {};
    return;
  }
  // Only 0x20 ends a word properly. "LIST1" followed by a tab gives an empty word and leaves the
  // text as it was, so the prefix tests of the callers fail. Bytes from 0x80 up belong to the word
  // here, although IsChipFileBlank counts them as blanks.
  if (static_cast<unsigned char>(text[end]) < 0x20) return;  // a control byte spoils the word
  word = text.substr(start, end - start);
  text.remove_prefix(end);  // the space that ended the word stays in front
}

void SkipLeadingBlanks(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && IsChipFileBlank(static_cast<unsigned char>(text[n]))) ++n;
  text.remove_prefix(n);
}

// From "WDT" "On"=3FFF this takes WDT and leaves "On"=3FFF. On failure the name is empty, but
// leading blanks and an opening quote may already be gone, so the caller cannot retry on the same
// text.
void ItemName(std::string_view& text, std::string_view& name) {
  name = {};
  SkipLeadingBlanks(text);
  if (text.empty() || text[0] != '"') return;
  text.remove_prefix(1);
  size_t close = 0;  // names are short: a plain loop beats a library search here
  while (close < text.size() && text[close] != '"') ++close;
  // Covers both a missing closing quote and an empty pair of quotes.
  if (close == text.size() || close == 0) return;
  name = text.substr(0, close);
  text.remove_prefix(close + 1);
  // Lets a blank stand between the name and its equals sign, since callers look for '=' at the
  // very front.
  SkipLeadingBlanks(text);
}

// A word begins with prefix once a..z are taken in upper case (prefix is upper case).
bool StartsWithUpper(std::string_view word, std::string_view prefix) {
  // Keeps word[i] in range below; it also rejects the empty word that NextWord returns on failure.
  if (word.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// The views point into text, so the word is copied out before erase shifts the bytes beneath it.
// The difference of the two sizes is the number of bytes taken.
void ExtractNextWord(std::string& text, std::string& word) {
  std::string_view rest = text, taken;
  NextWord(rest, taken);
  word.assign(taken);
  text.erase(0, text.size() - rest.size());
}

void ExtractItemName(std::string& text, std::string& name) {
  std::string_view rest = text, taken;
  ItemName(rest, taken);
  name.assign(taken);
  text.erase(0, text.size() - rest.size());
}

// ---- Value rules ------------------------------------------------------------------------------

bool ParseChipDecimal(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Rejects empty text and a sign with no digits.
  if (i == text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    // Stops before a long run of digits can overflow n. One more than INT_MAX is let through
    // because -2147483648 is a valid int; the range test after the sign is applied then refuses
    // +2147483648.
    if (n > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) n = -n;
  if (n < INT_MIN || n > INT_MAX) return false;
  value = static_cast<int>(n);
  return true;
}

// Six digits give at most 0xFFFFFF, so n cannot overflow. As in ParseChipDecimal, value is written
// only on success, and callers rely on their preset 0 surviving a failure.
bool ParseChipHex(std::string_view text, int& value) {
  if (text.size() > 6) return false;
  int n = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    n = n * 16 + digit;
  }
  value = n;
  return true;
}

// ---- Keyword tables ---------------------------------------------------------------------------

const ChipKeyword kSocketKeywords[7] = {
    {"0PIN", 0, false},   {"8PIN", 1, false},   {"18PIN", 2, false}, {"28NPIN", 3, false},
    {"28WPIN", 4, false}, {"40PIN", 5, false},  {"14PIN", 8, false},
};

// A fast sequence shares its code with the plain one: VCCVPP1 and VCCFASTVPP1 are both 1. The code
// alone therefore loses the difference, which ChipInfo keeps in FastPower.
const ChipKeyword kPowerKeywords[9] = {
    {"VCC", 0, false},         {"VCCVPP1", 1, false},     {"VCCVPP2", 2, false},
    {"VCCFASTVPP1", 1, true},  {"VCCFASTVPP2", 2, true},  {"VPP1VCC", 3, false},
    {"VPP2VCC", 4, false},     {"VPP1FASTVCC", 3, true},  {"VPP2FASTVCC", 4, true},
};

// The codes do not follow the letters: BIT14_G is 3 and BIT14_A is 5. CoreTraitsOf and
// ProgramFlagsOf test these numbers, so a changed code must be changed there too.
const ChipKeyword kCoreKeywords[13] = {
    {"BIT16_C", 0, false},  {"BIT16_A", 1, false},  {"BIT16_B", 2, false}, {"BIT14_G", 3, false},
    {"BIT12_A", 4, false},  {"BIT14_A", 5, false},  {"BIT14_B", 6, false}, {"BIT14_C", 7, false},
    {"BIT14_D", 8, false},  {"BIT14_E", 9, false},  {"BIT14_F", 10, false}, {"BIT12_B", 11, false},
    {"BIT14_H", 12, false},
};

namespace {

// N is deduced from the table, so the loop covers its full length. The match is exact and
// case-sensitive, which works because header values are normalised to upper case before they get
// here.
template <size_t N>
const ChipKeyword* FindKeyword(const ChipKeyword (&table)[N], std::string_view keyword) {
  for (const ChipKeyword& k : table)
    if (keyword == k.Keyword) return &k;
  return nullptr;
}

}  // namespace

const ChipKeyword* FindSocketKeyword(std::string_view keyword) { return FindKeyword(kSocketKeywords, keyword); }
const ChipKeyword* FindPowerKeyword(std::string_view keyword) { return FindKeyword(kPowerKeywords, keyword); }
const ChipKeyword* FindCoreKeyword(std::string_view keyword) { return FindKeyword(kCoreKeywords, keyword); }

// ---- The syntax check -------------------------------------------------------------------------

const char* const kChipHeaderKeys[kChipHeaderLines] = {
    "CHIPNAME=",    "INCLUDE=",  "SOCKETIMAGE=", "ERASEMODE=", "FLASHCHIP=", "POWERSEQUENCE=",
    "PROGRAMDELAY=", "PROGRAMTRIES=", "OVERPROGRAM=", "CORETYPE=", "ROMSIZE=", "EEPROMSIZE=",
    "FUSEBLANK=",   "CPWARN=",   "CALWORD=",     "BANDGAP=",   "ICSPONLY=",  "CHIPID=",
};

namespace {

bool IsYesNo(std::string_view v) { return v == "Y" || v == "N"; }

// The fuse word groups of a FUSEBLANK value: 1, 2 or 7 groups of 4 hex digits; 0 if invalid.
int FuseBlankGroups(std::string_view v) {
  // Empty text passes this test but ends with 0 groups, which is invalid as well. Eight digits
  // such as 3FFF0F0F give 2.
  if (v.size() % 4 != 0) return 0;
  int value;
  for (size_t i = 0; i < v.size(); i += 4)
    if (!ParseChipHex(v.substr(i, 4), value)) return 0;
  const int groups = static_cast<int>(v.size() / 4);
  return groups == 1 || groups == 2 || groups == 7 ? groups : 0;
}

// Checks the value of header row k; fuseCount gets the FUSEBLANK word count.
bool HeaderValueValid(int k, std::string_view v, int& fuseCount) {
  int n = 0;
  // k is the position in kChipHeaderKeys; these cases, the keys and the row numbers in ReadHeader
  // must stay in step.
  switch (k) {
    // Any name will do; SyntaxCheck has already refused an empty value.
    case 0: return true;
    case 1: case 4: case 13: case 14: case 15: case 16: return IsYesNo(v);
    case 2: return FindSocketKeyword(v) != nullptr;
    case 3: return ParseChipDecimal(v, n) && n >= 0 && n <= 7;
    case 5: return FindPowerKeyword(v) != nullptr;
    case 6: case 7: case 8: return ParseChipDecimal(v, n) && n != -1;
    case 9: return FindCoreKeyword(v) != nullptr;
    // The size must be a whole multiple of 0x100: 1000 passes, 1080 does not.
    case 10: return ParseChipHex(v, n) && n % 0x100 == 0 && n <= 0x8000;
    case 11:
      // The first two digits only have to be hex. The second parse overwrites n, so the limit
      // applies to the rest: 000100 is checked as 0x100. Two digits alone leave an empty rest,
      // which counts as 0.
      return v.size() >= 2 && ParseChipHex(v.substr(0, 2), n) && ParseChipHex(v.substr(2), n) && n <= 0x10000;
    // The count is kept for the LIST lines of the same entry, which may name only these fuse
    // words.
    case 12: fuseCount = FuseBlankGroups(v); return fuseCount != 0;
    case 17: return ParseChipHex(v, n);
    default: return false;
  }
}

// Either one word such as 3FFB, or a pair such as 3FFB&3FFF, which is accepted only when FUSEBLANK
// gave exactly two words. The length is tested first so that the substr positions exist.
bool OptionValueValid(std::string_view v, int fuseCount) {
  int n;
  if (v.size() == 4) return ParseChipHex(v, n);
  return v.size() == 9 && v[4] == '&' && ParseChipHex(v.substr(0, 4), n) && ParseChipHex(v.substr(5), n) &&
         fuseCount == 2;
}

// The number after a word's prefix ("LIST12" -> 12); text that is not a number gives 0.
int NumberAfter(std::string_view word, size_t prefix) {
  // The word must hold at least prefix characters, since substr throws beyond the end. Because
  // lists and fuse words count from 1, the 0 for bad text fails the range checks of ListLineValid.
  int n = 0;
  return ParseChipDecimal(word.substr(prefix), n) ? n : 0;
}

// Checks one LIST line (its first word already known to begin with "LIST").
bool ListLineValid(std::string_view line, int& expectedList, int fuseCount) {
  std::string_view text = line, word;
  NextWord(text, word);
  const int n = NumberAfter(word, 4);
  // Lists are numbered 1, 2, 3 and so on within an entry: LIST3 straight after LIST1 is invalid,
  // and so is a repeated number.
  if (n < 1 || n > kFuseLists || n != expectedList) return false;
  ++expectedList;

  NextWord(text, word);
  if (!StartsWithUpper(word, "FUSE")) return false;
  const int m = NumberAfter(word, 4);
  // With a FUSEBLANK of two groups, only FUSE1 and FUSE2 are accepted.
  if (m < 1 || m > fuseCount) return false;

  std::string_view label;
  ItemName(text, label);
  // A label must be followed by at least one option.
  if (label.empty() || text.empty()) return false;

  while (!text.empty()) {
    // The shortest option, "A"=3FFF, has 8 characters. A space left behind the last value also
    // counts as remaining text and fails here.
    if (text.size() < 8) return false;
    std::string_view name, value;
    ItemName(text, name);
    // '&' is kept for joining the two words of a value, so a name may not contain it.
    if (name.empty() || name.find('&') != std::string_view::npos) return false;
    if (text.empty() || text[0] != '=') return false;
    text.remove_prefix(1);
    // The value runs to the next space, so two options need a space between them; NextWord also
    // skips blanks after the equals sign.
    NextWord(text, value);
    if (!OptionValueValid(value, fuseCount)) return false;
  }
  return true;
}

}  // namespace

bool IsListLine(std::string_view line) {
  std::string_view text = line, word;
  NextWord(text, word);
  return StartsWithUpper(word, "LIST");
}

namespace {

// Line access for both kinds of line list: read a line, normalise a header line in place.
std::string_view LineOf(const std::vector<std::string>& lines, size_t l) { return lines[l]; }
std::string_view LineOf(const TextLines& lines, size_t l) { return lines[l]; }
void NormaliseLine(std::vector<std::string>& lines, size_t l) { NormaliseChipLineInPlace(lines[l]); }
// Normalising can only shorten a line, so the bytes are edited where they lie and just the length
// is cut.
void NormaliseLine(TextLines& lines, size_t l) {
  lines.SetLength(l, NormaliseChipText(lines.Data(l), lines[l].size()));
}

// k is the state: below 18 it is the header row expected next, at 18 the header is complete and
// LIST lines or a separator may follow. The first invalid line ends the check, so the lines after
// it are not normalised.
template <typename Lines>
int SyntaxCheck(Lines& chipList, std::string& syntaxErrorChip) {
  syntaxErrorChip.clear();
  int k = 0;
  int expectedList = 1;
  int fuseCount = 0;
  for (size_t l = 0; l < chipList.size(); ++l) {
    const int index = static_cast<int>(l);
    if (k < kChipHeaderLines) {
      // The normalised text stays in the list: later code compares whole lines such as INCLUDE=Y
      // exactly. LIST lines are left as written, because blanks and case count in labels and
      // option names.
      NormaliseLine(chipList, l);
      const std::string_view line = LineOf(chipList, l);
      if (!StartsWith(line, kChipHeaderKeys[k])) return index;
      const size_t eq = line.find('=');
      const std::string_view value = line.substr(eq + 1);
      // Catches a bare key, including one followed only by blanks, as these are already removed.
      if (value.empty()) return index;
      if (!HeaderValueValid(k, value, fuseCount)) return index;
      // Remembered for the error message, which names the chip along with the line.
      if (k == 0) syntaxErrorChip = value;
      ++k;
      continue;
    }
    // Any line that is not a LIST line ends the entry, and its text is not checked. The next line
    // must then be CHIPNAME=, so a second separator in a row is an error.
    if (!IsListLine(LineOf(chipList, l))) {  // the separator that ends the entry
      k = 0;
      expectedList = 1;
      fuseCount = 0;
      continue;
    }
    if (!ListLineValid(LineOf(chipList, l), expectedList, fuseCount)) return index;
  }
  // An entry cut off inside its header would be offered with made-up values: the line that
  // is missing, one past the end, is the invalid one.
  if (k > 0 && k < kChipHeaderLines) return static_cast<int>(chipList.size());
  // The last entry may end with or without a separator, so k is 0 or 18 here. An empty list is
  // valid too.
  return -1;
}

}  // namespace

int SyntaxCheckChipList(std::vector<std::string>& chipList, std::string& syntaxErrorChip) {
  return SyntaxCheck(chipList, syntaxErrorChip);
}

int SyntaxCheckChipList(TextLines& chipList, std::string& syntaxErrorChip) {
  return SyntaxCheck(chipList, syntaxErrorChip);
}

// ---- Reading a checked entry ------------------------------------------------------------------

std::string FuseListItem(const std::string& name, const std::string& value) {
  return name + std::string(40, ' ') + value;
}

FuseListLine ReadListLine(std::string_view line) {
  FuseListLine list;
  std::string_view text = line, word;
  NextWord(text, word);
  list.Number = NumberAfter(word, 4);
  NextWord(text, word);
  list.FuseWord = NumberAfter(word, 4);
  std::string_view label;
  ItemName(text, label);
  list.Label.assign(label);
  while (!text.empty()) {
    std::string_view name, value;
    ItemName(text, name);
    if (name.empty() || text.empty() || text[0] != '=') break;
    text.remove_prefix(1);
    NextWord(text, value);
    list.Options.push_back({std::string(name), std::string(value)});
    list.Items.push_back(FuseListItem(std::string(name), std::string(value)));
  }
  return list;
}

namespace {

// The value of a header line after its key.
template <typename Lines>
std::string_view HeaderValue(const Lines& chipList, size_t first, int row) {
  const size_t l = first + static_cast<size_t>(row);
  // A row beyond the end reads as empty, which the readers below turn into 0 or false.
  if (l >= chipList.size()) return {};
  const std::string_view line = LineOf(chipList, l);
  // The key is skipped by its length without being compared, so first must be the CHIPNAME= line
  // of a checked entry. The view returned points into chipList and holds only while that line is
  // unchanged.
  const size_t keyLength = std::char_traits<char>::length(kChipHeaderKeys[row]);
  return line.size() > keyLength ? line.substr(keyLength) : std::string_view();
}

// Looks only at the last character, and anything but N counts as yes; the syntax check has already
// limited these values to Y and N.
bool YesValue(std::string_view v) { return !v.empty() && v.back() != 'N'; }

// Bad or empty text gives 0, as in DecimalValue, so reading a header has no failure to report.
int HexValue(std::string_view v) {
  int n = 0;
  return ParseChipHex(v, n) ? n : 0;
}

int DecimalValue(std::string_view v) {
  int n = 0;
  return ParseChipDecimal(v, n) ? n : 0;
}

template <typename Lines>
void ReadHeader(const Lines& chipList, size_t first, ChipInfo& chip) {
  auto value = [&](int row) { return HeaderValue(chipList, first, row); };
  const ChipKeyword* socket = FindSocketKeyword(value(2));
  // Code 0 is also a real entry of the table, so an unknown keyword cannot be told from 0PIN
  // afterwards.
  chip.SocketType = socket ? socket->Code : 0;
  chip.EraseMode = DecimalValue(value(3));
  chip.FlashChip = YesValue(value(4));
  const ChipKeyword* power = FindPowerKeyword(value(5));
  chip.PowerSequence = power ? power->Code : 0;
  // Taken from the text of the value; it agrees with the Fast column of kPowerKeywords.
  chip.FastPower = value(5).find("FAST") != std::string_view::npos;
  chip.ProgramDelay = DecimalValue(value(6));
  chip.ProgramTries = DecimalValue(value(7));
  chip.OverProgram = DecimalValue(value(8));
  const ChipKeyword* core = FindCoreKeyword(value(9));
  chip.CoreType = core ? core->Code : 0;
  chip.RomSize = HexValue(value(10));
  const std::string_view eeprom = value(11);
  // Drops the two leading digits that the check treats separately: 000100 gives 0x100.
  chip.EepromSize = eeprom.size() > 2 ? HexValue(eeprom.substr(2)) : 0;
  // Fuse words the entry does not list keep 0xFFFF, as does the unused index 0.
  chip.FuseBlank.fill(0xFFFF);
  chip.FuseCount = 0;
  const std::string_view blank = value(12);
  // The count is raised before it is used as index, so the first group lands at [1]: 3FFF0F0F sets
  // [1] to 0x3FFF, [2] to 0x0F0F and FuseCount to 2. The limit of 7 keeps the index inside the
  // array of 8.
  for (size_t i = 0; i + 4 <= blank.size() && chip.FuseCount < 7; i += 4)
    chip.FuseBlank[static_cast<size_t>(++chip.FuseCount)] = HexValue(blank.substr(i, 4));
  chip.CPWarn = YesValue(value(13));
  chip.CalWord = YesValue(value(14));
  chip.BandGapChip = YesValue(value(15));
  chip.ICSPOnly = YesValue(value(16));
  chip.ChipId = HexValue(value(17));
}

}  // namespace

void ReadChipHeader(const std::vector<std::string>& chipList, size_t first, ChipInfo& chip) {
  ReadHeader(chipList, first, chip);
}

void ReadChipHeader(const TextLines& chipList, size_t first, ChipInfo& chip) { ReadHeader(chipList, first, chip); }

std::vector<std::string> ChipNamesWithId(const TextLines& chipList, int id) {
  std::vector<std::string> names;
  for (size_t l = 0; l + kChipHeaderLines <= chipList.size(); ++l) {
    if (!StartsWith(chipList[l], "CHIPNAME=")) continue;
    ChipInfo chip;
    ReadHeader(chipList, l, chip);
    if (chip.ChipId == id) names.emplace_back(chipList[l].substr(9));
  }
  return names;
}

uint8_t ProgramFlagsOf(const ChipInfo& chip) {
  uint8_t flags = 0;
  if (chip.CalWord) flags |= 1;
  if (chip.BandGapChip) flags |= 2;
  flags |= chip.Family().programFlags;
  if (chip.FastPower) flags |= 8;
  return flags;
}

std::string ChipWithIdText(const std::string& chipFile, int id) {
  TextLines whole;
  std::string faulty;
  std::vector<std::string> names;
  if (ReadTextLines(chipFile, whole) && SyntaxCheckChipList(whole, faulty) == -1) names = ChipNamesWithId(whole, id);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return "a chip with ID " + HexDigits(static_cast<unsigned>(id), 4) +
         (names.empty() ? std::string(" (no chip of the chip file)") : " (" + list + ")");
}
