#include "image/hex.h"

#include <algorithm>
#include <cstdint>

#include "shell/strutil.h"

int HexToDec(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int VerifyHEX(const std::string& text) {
  if (text.size() > 6) return -1;
  int value = 0;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    int digit = HexToDec(c);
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

std::string MyIntToHex(int value, int digits) {
  const unsigned v = static_cast<unsigned>(value);
  const int low = v & 0xFF;
  std::string text{ToHex(low >> 4), ToHex(low & 0xF)};
  if (digits == 4) {
    const int second = (v >> 8) & 0xFF;
    text = std::string{ToHex(second >> 4), ToHex(second & 0xF)} + text;
  }
  return text;
}

std::string CheckSum(const std::string& body) {
  int sum = 0;
  for (size_t i = 0; i + 1 < body.size(); i += 2) sum += VerifyHEX(body.substr(i, 2)) & 0xFF;
  return MyIntToHex((256 - sum % 256) % 256, 2);
}

std::string HexRecord(const std::string& body) { return ":" + body + CheckSum(body); }

char DumpChar(int value) {
  const int low = static_cast<unsigned>(value) & 0xFF;
  return low < 0x20 || low >= 0x80 ? '.' : static_cast<char>(low);
}

int ScanHexLines(const std::vector<std::string>& lines) {
  int running = 0;  // word address where the previous record ended
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int bad = static_cast<int>(i);
    if (line.size() < 11 || line.size() > 43) return bad;
    if (line.size() == 11) return -1;  // the end of the file; nothing after it counts
    const std::string type = line.substr(7, 2);
    if (i == 0 && type != "00" && type != "04") return bad;
    if (line[0] != ':') return bad;
    for (size_t k = 1; k < line.size(); ++k)
      if (CheckASCII(line[k]) == '-') return bad;
    const int count = VerifyHEX(line.substr(1, 2));
    const int address = VerifyHEX(line.substr(3, 4)) / 2;
    if (i == 0) running = address;
    if (address < running) {
      if (type[0] != '0' && type[1] != '4') return bad;
      running = address;
    }
    running += count / 2;
    if (line.size() - 2 * static_cast<size_t>(count) != 11) return bad;
    int sum = 0;
    for (size_t k = 1; k + 2 < line.size(); k += 2) sum += VerifyHEX(line.substr(k, 2));
    if ((256 - sum % 256) % 256 != VerifyHEX(line.substr(line.size() - 2))) return bad;
  }
  return -1;
}

namespace {

// One line as the extractions see it.
struct Record {
  enum Kind { End, Upper, Data, Skip } kind = Skip;
  int upper = 0;    // Upper: the upper address
  int count = 0;    // Data: the byte count field
  int address = 0;  // Data: the address field (bytes)
  std::string data; // Data: the data digits

  int Bytes() const { return static_cast<int>(data.size() / 2); }
  int Byte(int j) const { return VerifyHEX(data.substr(2 * j, 2)); }
  bool LengthMatches() const { return data.size() == 2 * static_cast<size_t>(count); }
};

Record Classify(const std::string& line) {
  Record r;
  if (line.size() < 11) return r;  // never after a good scan
  if (line.size() == 11) {
    r.kind = Record::End;
  } else if (line.size() == 15 && line.substr(7, 2) == "04") {
    r.kind = Record::Upper;
    r.upper = VerifyHEX(line.substr(9, 4));
  } else {
    r.kind = Record::Data;
    r.count = VerifyHEX(line.substr(1, 2));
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
int ForEachDataRecord(const std::vector<std::string>& lines, Take take) {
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
  return byteAddress % 2 == 0 ? (word & ~0xFF) | value : (word & 0xFF) | (value << 8);
}

bool IsSixteenBit(const ChipInfo& chip) { return chip.BlankWord == 0xFFFF; }

}  // namespace

int ExtractRomData(const std::vector<std::string>& lines, const ChipInfo& chip, std::vector<int>& rom) {
  const int64_t romSize = chip.RomSize;
  return ForEachDataRecord(lines, [&](const Record& r, int, int64_t byte, int64_t) {
    if (byte < 0) return kGoOn;
    if (byte / 2 > romSize) return -1;
    if (!r.LengthMatches()) return -1;
    for (int j = 0; j < r.Bytes(); ++j) {
      const int64_t at = byte + j;
      const int64_t word = at / 2;
      if (word >= romSize) return -1;
      if (word < static_cast<int64_t>(rom.size())) rom[word] = WithByte(rom[word], at, r.Byte(j));
    }
    return kGoOn;
  });
}

int ExtractEepromData(const std::vector<std::string>& lines, const ChipInfo& chip, bool eepromOverride,
                      std::vector<int>& eeprom) {
  if (!chip.FlashChip || chip.EepromSize == 0) return -1;
  const int64_t size = chip.EepromSize;
  return ForEachDataRecord(lines, [&](const Record& r, int line, int64_t, int64_t d) {
    int64_t index;
    bool perWord;
    if (!IsSixteenBit(chip) && d >= 0x4200 && d < 0x4200 + 2 * size) {
      index = d / 2 - 0x2100;
      perWord = true;
    } else if (IsSixteenBit(chip) && d >= 0xF0000 && d < 0xF0000 + size) {
      index = d - 0xF0000;
      perWord = eepromOverride;
    } else {
      return kGoOn;
    }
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

int ExtractIdData(const std::vector<std::string>& lines, const ChipInfo& chip, std::string& id) {
  id = "FFFFFFFF";
  const int last = IsSixteenBit(chip) ? 8 : 4;
  const int64_t idStart = 2 * static_cast<int64_t>(chip.RomSize);
  return ForEachDataRecord(lines, [&](const Record& r, int line, int64_t, int64_t d) {
    int64_t position;
    bool perWord = true;
    if (chip.IdAfterRom || chip.CoreType == 12) {
      if (d < idStart || d >= idStart + 4) return kGoOn;
      position = (d - idStart) / 2 + 1;
    } else if (!IsSixteenBit(chip) && d >= 0x4000 && d < 0x4004) {
      position = d / 2 - 0x1FFF;
    } else if (IsSixteenBit(chip) && d >= 0x20000 && d <= 0x20007) {
      position = d - 0x1FFFF;
      perWord = false;
    } else {
      return kGoOn;
    }
    if (!r.LengthMatches()) return line;
    for (int j = 0; j < r.Bytes(); j += perWord ? 2 : 1) {
      if (position > last) return -1;
      id[position - 1] = CheckASCII(r.data[2 * j + 1]);
      ++position;
    }
    return kGoOn;
  });
}

int ExtractFuseData(const std::vector<std::string>& lines, const ChipInfo& chip, const std::array<int, 8>& bits,
                    std::array<int, 8>& fuses) {
  for (int n = 1; n <= 7; ++n) fuses[n] = chip.FuseBlank[n];
  int64_t base = 0x2007;
  if (chip.CoreType == 12 || chip.BlankWord == 0x0FFF)
    base = 0x0FFF;
  else if (IsSixteenBit(chip))
    base = 0x30000;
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

OutsideData FindOutsideData(const std::vector<std::string>& lines, const ChipInfo& chip, bool eepromOverride) {
  struct Range {
    int64_t start, end;
  };
  const int64_t rom = 2 * static_cast<int64_t>(std::max(chip.RomSize, 0));
  const int64_t eeprom = std::max(chip.EepromSize, 0);
  const int64_t fuses = 2 * static_cast<int64_t>(std::max(chip.FuseCount, 0));
  std::vector<Range> ranges = {{0, rom}};
  if (chip.BlankWord == 0x0FFF) {
    ranges.push_back({rom, rom + 8});  // the ID words after the program memory
    ranges.push_back({0x1FFE, 0x1FFE + fuses});
    ranges.push_back({0x4200, 0x4200 + 2 * eeprom});
  } else if (IsSixteenBit(chip)) {
    ranges.push_back({0x200000, 0x200008});
    ranges.push_back({0x300000, 0x300000 + fuses});
    ranges.push_back({0x3FFFFE, 0x400000});  // device ID
    ranges.push_back({0xF00000, 0xF00000 + eeprom * (eepromOverride ? 2 : 1)});
  } else {
    ranges.push_back({0x4000, 0x400E});  // ID, reserved and device ID words
    ranges.push_back({0x400E, 0x400E + fuses});
    ranges.push_back({0x4200, 0x4200 + 2 * eeprom});
  }
  OutsideData outside;
  int64_t upper = 0;
  for (const std::string& line : lines) {
    const Record r = Classify(line);
    if (r.kind == Record::End) break;
    if (r.kind == Record::Upper) upper = r.upper;
    if (r.kind != Record::Data) continue;
    for (int j = 0; j < r.Bytes(); ++j) {
      const int64_t at = upper * 0x10000 + r.address + j;
      bool inside = false;
      for (const Range& range : ranges) inside = inside || (at >= range.start && at < range.end);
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
