#include "image/hex.h"

#include <algorithm>
#include <cstdint>

#include "base/strutil.h"

int HexToDec(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

// The value of every byte as a digit of either case, -1 for a byte that is none.
struct DigitTable {
  int8_t value[256];
  constexpr DigitTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<int8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<int8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<int8_t>(c - 'a' + 10);
  }
};
constexpr DigitTable kDigitValue;

inline int Digit(char c) { return kDigitValue.value[static_cast<unsigned char>(c)]; }

// The value of the two digits at text[at] (VerifyHEX of that pair).
inline int PairValue(std::string_view text, size_t at) {
  if (at + 2 > text.size()) return VerifyHEX(text.substr(at, 2));
  const int high = Digit(text[at]), low = Digit(text[at + 1]);
  return (high | low) < 0 ? -1 : high * 16 + low;
}

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

int VerifyHEX(std::string_view text) {
  if (text.size() > 6) return -1;
  int value = 0;
  for (char c : text) {
    const int digit = Digit(c);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

char CheckASCII(char c) {
  if (HexToDec(c) >= 0) return c;
  if (c >= 'a' && c <= 'f') return static_cast<char>(c - 'a' + 'A');
  return '-';
}

char ToHex(int value) {
  if (value >= 0 && value <= 9) return static_cast<char>('0' + value);
  if (value >= 10 && value <= 14) return static_cast<char>('A' + value - 10);
  return 'F';
}

void AppendHexByte(std::string& text, int value) {
  const unsigned low = static_cast<unsigned>(value) & 0xFF;
  text += kDigits[low >> 4];
  text += kDigits[low & 0xF];
}

std::string MyIntToHex(int value, int digits) {
  std::string text;
  if (digits == 4) AppendHexByte(text, static_cast<int>(static_cast<unsigned>(value) >> 8));
  AppendHexByte(text, value);
  return text;
}

std::string CheckSum(const std::string& body) {
  int sum = 0;
  for (size_t i = 0; i + 1 < body.size(); i += 2) sum += PairValue(body, i) & 0xFF;
  return MyIntToHex((256 - sum % 256) % 256, 2);
}

std::string HexRecord(const std::string& body) {
  std::string line;
  line.reserve(body.size() + 3);
  line += ':';
  line += body;
  line += CheckSum(body);
  return line;
}

void HexRecordBuilder::Start(int count, int address, int type) {
  line[0] = ':';
  length = 1;
  sum = 0;
  Byte(count);
  Byte(address >> 8);
  Byte(address);
  Byte(type);
}

std::string_view HexRecordBuilder::Finish() {
  const unsigned check = static_cast<unsigned>((256 - sum % 256) % 256);
  line[length] = kDigits[check >> 4];
  line[length + 1] = kDigits[check & 0xF];
  return std::string_view(line, length + 2);
}

bool IsBlankHexLine(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

int ScanHexLines(const TextLines& lines, std::string* why) {
  int running = 0;  // word address where the previous record ended
  bool first = true;  // no record yet
  auto refuse = [&](size_t i, const char* reason) {
    if (why) *why = reason;
    return static_cast<int>(i);
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if ((line.empty() || line[0] != ':') && IsBlankHexLine(line)) continue;  // a blank line
    if (line.size() < 11) return refuse(i, "too short for a record");
    if (line.size() > kMaxHexLine) return refuse(i, "too long for a record");
    if (line.size() == 11) return -1;  // the end of the file; nothing after it counts
    if (line[0] != ':') return refuse(i, "not a record: it does not start with \":\"");
    // Every character after the colon must be a digit of either case (CheckASCII would give
    // "-" for any other): the record's pairs and its checksum pair cover them all.
    // The sum of the pairs before the checksum pair is taken on the way.
    auto pair = [&](size_t k) { return Digit(line[k]) * 16 + Digit(line[k + 1]); };
    int invalid = Digit(line[line.size() - 2]) | Digit(line[line.size() - 1]);
    int sum = 0;
    for (size_t k = 1; k + 2 < line.size(); k += 2) {
      const int high = Digit(line[k]), low = Digit(line[k + 1]);
      invalid |= high | low;
      sum += high * 16 + low;
    }
    if (invalid < 0) return refuse(i, "a character that is not a hexadecimal digit");
    if (line.size() % 2 == 0) return refuse(i, "odd length: a digit too many or too few");
    const std::string_view type = line.substr(7, 2);
    if (first && type != "00" && type != "04") return refuse(i, "the first record is neither data nor an upper address");
    const int count = pair(1);
    const int address = VerifyHEX(line.substr(3, 4)) / 2;
    if (first) running = address;
    first = false;
    if (address < running) {
      if (type[0] != '0' && type[1] != '4') return refuse(i, "the address goes back in a record of an unknown type");
      running = address;
    }
    running += count / 2;
    const size_t length = line.size() - 11;  // the data digits
    if (length > 2 * static_cast<size_t>(count)) return refuse(i, "record too long for its count");
    if (length < 2 * static_cast<size_t>(count)) return refuse(i, "record too short for its count");
    if (type == "04" && count != 2) return refuse(i, "an upper address record must have 2 data bytes");
    if ((256 - sum % 256) % 256 != pair(line.size() - 2)) return refuse(i, "bad checksum");
  }
  return -1;
}

std::string IncompleteHexReason(const TextLines& lines) {
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if ((line.empty() || line[0] != ':') && IsBlankHexLine(line)) continue;
    any = true;
    if (line.size() != 11) continue;  // a record (the scan has looked at it)
    // The reader ends here: this must be the end record.
    const std::string number = "line " + std::to_string(i + 1);
    int sum = 0;
    bool digits = line[0] == ':';
    for (size_t k = 1; digits && k < line.size(); k += 2) {
      const int high = Digit(line[k]), low = Digit(line[k + 1]);
      digits = (high | low) >= 0;
      sum += high * 16 + low;
    }
    if (!digits || sum % 256 != 0) return number + " is not a HEX record";
    if (line.substr(7, 2) != "01") return number + " ends the file but is not an end record";
    return "";
  }
  return any ? "it has no end record" : "the file is empty";
}

std::string ShownHexLine(std::string_view line) {
  if (line.size() <= kShownHexLine) return std::string(line);
  return std::string(line.substr(0, kShownHexLine - 3)) + "...";
}

namespace {

// One line as the extractions see it.
struct Record {
  enum Kind { End, Upper, Data, Skip } kind = Skip;
  int upper = 0;    // Upper: the upper address
  int count = 0;    // Data: the byte count field
  int address = 0;  // Data: the address field (bytes)
  std::string_view data;  // Data: the data digits (within the line)

  int Bytes() const { return static_cast<int>(data.size() / 2); }
  int Byte(int j) const { return PairValue(data, 2 * static_cast<size_t>(j)); }  // j < Bytes()
  bool LengthMatches() const { return data.size() == 2 * static_cast<size_t>(count); }
};

Record Classify(std::string_view line) {
  Record r;
  if (line.size() < 11) return r;  // a blank line (never another short line after a good scan)
  if (line[0] != ':' && IsBlankHexLine(line)) return r;
  if (line.size() == 11) {
    r.kind = Record::End;
  } else if (line.size() == 15 && line[7] == '0' && line[8] == '4') {
    r.kind = Record::Upper;
    r.upper = VerifyHEX(line.substr(9, 4));
  } else {
    r.kind = Record::Data;
    r.count = PairValue(line, 1);
    r.address = VerifyHEX(line.substr(3, 4));
    r.data = line.substr(9, line.size() - 11);
  }
  return r;
}

// Runs `take` on every data record up to the end record, with the record's byte address
// in the word space of program memory and fuses (upper address 0x0000 selects the first 64 K
// words, 0x0020 word 0x20000, 0x0030 word 0x30000; -1 for an upper address that is not a
// multiple of 0x10) and its position
// in the byte space of ID and EEPROM data (the upper address times 4096 plus the address
// field). `take` returns -2 to go on, or the result of the extraction.
template <typename Take>
int ForEachDataRecord(const TextLines& lines, Take take) {
  int upper = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Record r = Classify(lines[i]);
    if (r.kind == Record::End) break;
    if (r.kind == Record::Upper) upper = r.upper;
    if (r.kind != Record::Data) continue;
    // An upper address that is not a multiple of 0x10 would fold its data onto the page
    // below: it selects no program or fuse word (-1).
    const int64_t wordSpaceByte =
        upper % 16 == 0 ? static_cast<int64_t>((upper / 16) % 256) * 131072 + r.address : -1;
    const int64_t position = static_cast<int64_t>(upper) * 4096 + r.address;
    const int result = take(r, static_cast<int>(i), wordSpaceByte, position);
    if (result != -2) return result;
  }
  return -1;
}

constexpr int kGoOn = -2;

// Puts one byte into a word: the low byte at an even byte address, the high byte at an odd one.
int WithByte(int word, int64_t byteAddress, int value) {
  return (byteAddress & 1) == 0 ? (word & ~0xFF) | value : (word & 0xFF) | (value << 8);
}

// A byte address of a HEX file (the core family's places, whose upper or lower 16 bits are
// 0) as the position and as the word of the word space that ForEachDataRecord gives it.
int64_t PositionOf(int64_t address) { return (address >> 16) * 4096 + (address & 0xFFFF); }
int64_t WordSpaceWordOf(int64_t address) { return ((address >> 16) / 16 % 256) * 65536 + (address & 0xFFFF) / 2; }

}  // namespace

int ExtractRomData(const TextLines& lines, const ChipInfo& chip, std::vector<int>& rom) {
  const int64_t romSize = chip.RomSize;
  const int64_t held = std::min<int64_t>(romSize, static_cast<int64_t>(rom.size()));
  return ForEachDataRecord(lines, [&](const Record& r, int, int64_t byte, int64_t) {
    if (byte < 0) return kGoOn;
    if (byte / 2 > romSize) return -1;
    if (!r.LengthMatches()) return -1;
    const int bytes = r.Bytes();
    if (bytes > 0 && (byte + bytes - 1) / 2 < held) {
      // The whole record lies within the chip and the image. A word whose two bytes are both
      // here and both good is simply their value; the others take their bytes one by one.
      int j = 0;
      if (byte % 2 == 1) {
        int& word = rom[static_cast<size_t>(byte / 2)];
        word = WithByte(word, byte, r.Byte(0));
        j = 1;
      }
      for (; j + 1 < bytes; j += 2) {
        int& word = rom[static_cast<size_t>((byte + j) / 2)];
        const int low = r.Byte(j), high = r.Byte(j + 1);
        word = (low | high) >= 0 ? low | high << 8 : WithByte(WithByte(word, byte + j, low), byte + j + 1, high);
      }
      if (j < bytes) {
        int& word = rom[static_cast<size_t>((byte + j) / 2)];
        word = WithByte(word, byte + j, r.Byte(j));
      }
      return kGoOn;
    }
    for (int j = 0; j < r.Bytes(); ++j) {
      const int64_t at = byte + j;
      const int64_t word = at / 2;
      if (word >= romSize) return -1;
      if (word < static_cast<int64_t>(rom.size())) rom[word] = WithByte(rom[word], at, r.Byte(j));
    }
    return kGoOn;
  });
}

int ExtractEepromData(const TextLines& lines, const ChipInfo& chip, bool eepromOverride,
                      std::vector<int>& eeprom) {
  if (!chip.FlashChip || chip.EepromSize == 0) return -1;
  const int64_t size = chip.EepromSize;
  const int64_t start = PositionOf(chip.Family().eepromHexAddress);
  const int stride = chip.Family().eepromHexStride;
  const bool perWord = stride > 1 || eepromOverride;
  return ForEachDataRecord(lines, [&](const Record& r, int line, int64_t, int64_t d) {
    if (d < start || d >= start + stride * size) return kGoOn;
    int64_t index = (d - start) / stride;
    if (!r.LengthMatches()) return line;
    if (eepromOverride) index /= 2;
    for (int j = 0; j < r.Bytes(); j += perWord ? 2 : 1) {
      if (index > size - 1) return -1;
      if (index < static_cast<int64_t>(eeprom.size())) eeprom[index] = r.Byte(j);
      ++index;
    }
    return kGoOn;
  });
}

int ExtractIdData(const TextLines& lines, const ChipInfo& chip, std::string& id) {
  id = "FFFFFFFF";
  const int last = chip.Family().idDigits;
  // The ID after the program memory, a word a digit, or in the core's own place.
  const bool afterRom = chip.IdFollowsRomInFiles();
  const int64_t idStart = afterRom ? 2 * static_cast<int64_t>(chip.RomSize) : PositionOf(chip.Family().idHexAddress);
  const int stride = afterRom ? 2 : chip.Family().idHexStride;
  // A record of digits starts at one of the first two digits of a place of words, at any
  // digit of a place of bytes.
  const int64_t window = 8 / stride;
  return ForEachDataRecord(lines, [&](const Record& r, int line, int64_t, int64_t d) {
    if (d < idStart || d >= idStart + window) return kGoOn;
    int64_t position = (d - idStart) / stride + 1;
    if (!r.LengthMatches()) return line;
    for (int j = 0; j < r.Bytes(); j += stride) {
      if (position > last) return -1;
      id[position - 1] = CheckASCII(r.data[2 * j + 1]);
      ++position;
    }
    return kGoOn;
  });
}

int ExtractFuseData(const TextLines& lines, const ChipInfo& chip, const std::array<int, 8>& bits,
                    std::array<int, 8>& fuses) {
  for (int n = 1; n <= 7; ++n) fuses[n] = chip.FuseBlank[n];
  const int64_t base = WordSpaceWordOf(chip.Family().ConfigHexAddress(1));
  return ForEachDataRecord(lines, [&](const Record& r, int line, int64_t byte, int64_t) {
    const int64_t word = byte / 2;
    if (byte < 0 || word < base || word > base + chip.FuseCount - 1) return kGoOn;
    if (!r.LengthMatches()) return line;
    for (int j = 0; j < r.Bytes(); ++j) {
      const int64_t at = byte + j;
      const int64_t index = at / 2 - base;
      if (index > 6) return -1;
      const int n = static_cast<int>(index) + 1;
      fuses[n] = WithByte(fuses[n], at, r.Byte(j)) & bits[n];
      if (n == 7 && at % 2 == 1) return -1;  // word 7 is complete: nothing after it counts
    }
    return kGoOn;
  });
}

OutsideData FindOutsideData(const TextLines& lines, const ChipInfo& chip, bool eepromOverride) {
  struct Range {
    int64_t start, end;
    bool digits = false;  // it holds ID digits: a byte with more than a digit in it is not taken whole
  };
  const int64_t rom = 2 * static_cast<int64_t>(std::max(chip.RomSize, 0));
  const int64_t eeprom = std::max(chip.EepromSize, 0);
  const int64_t fuses = 2 * static_cast<int64_t>(std::max(chip.FuseCount, 0));
  const CoreFamily& core = chip.Family();
  std::vector<Range> ranges = {{0, rom}};
  // The ID's place, or where the files hold no ID there, the ID words after the program
  // memory. Where an ID byte holds one digit, the erased 0xF in its high nibble (0xFF, as
  // XC8 writes an unset ID) is the blank value; any other high nibble would be lost.
  const int64_t id = core.idInFiles ? core.idHexAddress : rom;
  ranges.push_back({id, id + core.idHexArea, core.idHexStride == 1});
  const int64_t config = core.ConfigHexAddress(1);
  ranges.push_back({config, config + fuses});
  if (core.deviceIdHexAddress != 0) ranges.push_back({core.deviceIdHexAddress, core.deviceIdHexAddress + 2});
  const int64_t perByte = eepromOverride ? 2 : core.eepromHexStride;
  ranges.push_back({core.eepromHexAddress, core.eepromHexAddress + eeprom * perByte});
  OutsideData outside;
  int64_t upper = 0;
  for (std::string_view line : lines) {
    const Record r = Classify(line);
    if (r.kind == Record::End) break;
    if (r.kind == Record::Upper) upper = r.upper;
    if (r.kind != Record::Data) continue;
    // A record that lies whole within one place holds nothing outside.
    const int64_t start = upper * 0x10000 + r.address;
    bool whole = false;
    for (const Range& range : ranges)
      whole = whole || (!range.digits && start >= range.start && start + r.Bytes() <= range.end);
    if (whole) continue;
    for (int j = 0; j < r.Bytes(); ++j) {
      const int64_t at = start + j;
      const int high = r.Byte(j) >> 4;
      bool inside = false;
      for (const Range& range : ranges)
        inside = inside || (at >= range.start && at < range.end && (!range.digits || high == 0 || high == 0xF));
      if (inside) continue;
      ++outside.bytes;
      if (outside.first < 0 || at < outside.first) outside.first = at;
    }
  }
  return outside;
}

std::string HexAddressText(int64_t address) {
  const int digits = address < 0x10000 ? 4 : address < 0x1000000 ? 6 : 8;
  return "0x" + HexDigits(static_cast<unsigned>(address), digits);
}
