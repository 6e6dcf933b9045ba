#include "image/serialnumber.h"

#include <cctype>
#include <cstdint>

#include "base/strutil.h"
#include "image/hex.h"

namespace {

// Empty parts are kept and empty text gives one empty part, so the callers may use parts[0]
// without a check.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// RETLW k in the core's instruction set.
int Retlw(const ChipInfo& chip, int k) { return chip.Family().retlwOpcode | k; }

// The word index of the program address the place starts at.
int64_t FirstWord(const SerialPlace& place, const ChipInfo& chip) { return place.address / chip.Family().addressStep; }

// The byte of the number that goes to position i of the place.
int ByteOf(const SerialPlace& place, uint64_t number, int i) {
  // For 0x1234 in two bytes, position 0 gets 0x12 with bigEndian (shift 8) and 0x34 without (shift
  // 0).
  const int shift = 8 * (place.bigEndian ? place.bytes - 1 - i : i);
  return static_cast<int>((number >> shift) & 0xFF);
}

// Four digits, more where the address needs them (the program memory of large PIC18s).
std::string Address(int64_t a) { return HexAddressText(a); }

}  // namespace

bool ParseSerialNumber(const std::string& text, uint64_t& number, bool* hex) {
  const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = isHex ? text.substr(2) : text;
  if (digits.empty() || digits.size() > (isHex ? 16u : 20u)) return false;
  const uint64_t base = isHex ? 16 : 10;
  uint64_t n = 0;
  for (char c : digits) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : isHex && std::isxdigit(static_cast<unsigned char>(c))
                      ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                      : -1;
    if (d < 0) return false;
    // Every number SerialText writes reads back, up to the largest; beyond it is no number.
    if (n > (UINT64_MAX - static_cast<uint64_t>(d)) / base) return false;
    n = n * base + static_cast<uint64_t>(d);
  }
  number = n;
  if (hex) *hex = isHex;
  return true;
}

std::string SerialText(uint64_t number, bool hex) {
  if (!hex) return std::to_string(number);
  std::string digits;
  // The body runs before the test so that 0 gives "0x0" and not a bare prefix.
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[number & 15]);
    number >>= 4;
  } while (number != 0);
  return "0x" + digits;
}

// The notation of the start alone decides series.hex; that of the step is ignored. A false return
// may leave series partly filled, so it must not be used then.
bool ParseSerialSeries(const std::string& text, SerialSeries& series, std::string& error) {
  const std::vector<std::string> parts = Split(text, ':');
  bool hex = false;
  if (parts.size() > 2 || !ParseSerialNumber(parts[0], series.start, &hex)) {
    error = "--serial " + text + ": give START[:STEP], each a decimal or 0x hexadecimal number";
    return false;
  }
  series.hex = hex;
  series.step = 1;
  // A step of 0 is refused, as it would repeat the same number.
  if (parts.size() == 2 && (!ParseSerialNumber(parts[1], series.step) || series.step == 0)) {
    error = "--serial " + text + ": the step is a number, 1 or more";
    return false;
  }
  return true;
}

bool ParseSerialPlace(const std::string& text, SerialPlace& place, std::string& error) {
  // Starts from the defaults, which stay in force for a byte count or byte order that the text
  // leaves out.
  place = SerialPlace{};
  place.text = text;
  const std::vector<std::string> parts = Split(text, ':');
  auto bad = [&](const std::string& why) {
    error = "--serial-at " + text + ": " + why;
    return false;
  };
  if (parts[0] == "id") {
    if (parts.size() != 1) return bad("id takes nothing more");
    place.kind = SerialPlace::Id;
    return true;
  }
  if (parts[0] != "eeprom" && parts[0] != "rom")
    return bad("give id, eeprom:ADDR[:BYTES][:be|le] or rom:ADDR[:BYTES][:be|le]");
  place.kind = parts[0] == "eeprom" ? SerialPlace::Eeprom : SerialPlace::Rom;
  uint64_t address = 0;
  // The limit also keeps the later casts of the address to int within range.
  if (parts.size() < 2 || !ParseSerialNumber(parts[1], address) || address > 0xFFFFFF)
    return bad("the address is a decimal or 0x hexadecimal number");
  place.address = static_cast<int64_t>(address);
  size_t next = 2;
  // Both remaining parts are optional, and next moves only past a part that was used: in
  // "eeprom:0x10:be" the count is skipped and "be" is read as the order. Whatever is left at the
  // end is an error.
  if (next < parts.size() && parts[next] != "be" && parts[next] != "le") {
    uint64_t bytes = 0;
    if (!ParseSerialNumber(parts[next], bytes) || bytes < 1 || bytes > 4) return bad("the byte count is 1 to 4");
    place.bytes = static_cast<int>(bytes);
    ++next;
  }
  if (next < parts.size()) {
    if (parts[next] != "be" && parts[next] != "le") return bad("the byte order is be or le");
    place.bigEndian = parts[next] == "be";
    ++next;
  }
  if (next != parts.size()) return bad("too many parts");
  return true;
}

uint64_t SerialCapacity(const SerialPlace& place, const ChipInfo& chip) {
  const int bits = place.kind == SerialPlace::Id ? 4 * chip.Family().idDigits : 8 * place.bytes;
  return bits >= 64 ? ~0ull : (1ull << bits) - 1;
}

std::string CheckSerialPlace(const SerialPlace& place, const ChipInfo& chip) {
  switch (place.kind) {
    case SerialPlace::Id:
      return "";
    case SerialPlace::Eeprom:
      if (chip.EepromSize == 0) return "the chip has no EEPROM";
      if (place.address + place.bytes > chip.EepromSize)
        return "the EEPROM ends at " + Address(chip.EepromSize - 1);
      return "";
    case SerialPlace::Rom: {
      if (place.address % chip.Family().addressStep != 0)
        return std::string("a ") + chip.Family().name + " core's program address is even";
      const int64_t first = FirstWord(place, chip);
      const int64_t words = chip.RomSize - (chip.CalWord ? 1 : 0);  // the calibration word stays the chip's
      if (first + place.bytes > words)
        return chip.CalWord ? "the program memory (less its calibration word) ends before that"
                            : "the program memory ends before that";
      return "";
    }
  }
  return "";
}

std::vector<std::string> SerialOverlaps(const SerialPlace& place, const ChipInfo& chip, const DeviceImage& image,
                                        const std::string& idText) {
  std::vector<std::string> used;
  switch (place.kind) {
    case SerialPlace::Id:
      if (idText.find_first_not_of('F') != std::string::npos) used.push_back("ID " + idText);
      break;
    case SerialPlace::Eeprom:
      for (int i = 0; i < place.bytes; ++i) {
        const int a = static_cast<int>(place.address) + i;
        const int value = image.EepromByte(a);
        if (value != 0xFF) used.push_back("EEPROM " + Address(a) + " = 0x" + HexDigits(static_cast<unsigned>(value), 2));
      }
      break;
    case SerialPlace::Rom:
      for (int i = 0; i < place.bytes; ++i) {
        const int w = static_cast<int>(FirstWord(place, chip)) + i;
        const int value = image.RomWord(w, chip.BlankWord);
        if (value != chip.BlankWord)
          used.push_back("ROM " + Address(static_cast<int64_t>(w) * chip.Family().addressStep) + " = 0x" +
                         HexDigits(static_cast<unsigned>(value), 4));
      }
      break;
  }
  return used;
}

void PlaceSerial(const SerialPlace& place, const ChipInfo& chip, uint64_t number, DeviceImage& image,
                 std::string& idText) {
  switch (place.kind) {
    case SerialPlace::Id: {
      idText = HexDigits(static_cast<unsigned>(number), chip.Family().idDigits);  // the low digits of the number
      break;
    }
    case SerialPlace::Eeprom:
      if (image.EepromData.size() < static_cast<size_t>(chip.EepromSize))
        image.EepromData.resize(static_cast<size_t>(chip.EepromSize), 0xFF);
      for (int i = 0; i < place.bytes; ++i)
        image.EepromData[static_cast<size_t>(place.address + i)] = ByteOf(place, number, i);
      break;
    case SerialPlace::Rom: {
      if (image.RomData.size() < static_cast<size_t>(chip.RomSize))
        image.RomData.resize(static_cast<size_t>(chip.RomSize), chip.BlankWord);
      const int64_t first = FirstWord(place, chip);
      for (int i = 0; i < place.bytes; ++i)
        image.RomData[static_cast<size_t>(first + i)] = Retlw(chip, ByteOf(place, number, i));
      break;
    }
  }
}
