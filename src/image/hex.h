// Intel HEX text: digit conversions, record checksums, the line check and the four
// extractions of ROM words, EEPROM bytes, ID digits and fuse words for a chip. Pure
// functions; the main window runs them on its work list and load buffers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/textfile.h"
#include "chipdb/chipinfo.h"

// The value of a text of at most 6 hexadecimal digits (either case; empty gives 0), or -1.
int VerifyHEX(std::string_view text);
// 0..15 for "0".."9" and "A".."F" (upper case only), -1 for any other character.
int HexToDec(char c);
// A hexadecimal digit unchanged, "a".."f" in upper case, anything else "-".
char CheckASCII(char c);

// "0".."9" and "A".."E" for 0..14, "F" for every other value.
char ToHex(int value);
// 2 digits: the low byte of value; 4 digits: its second byte in front of that.
std::string MyIntToHex(int value, int digits);
// The two digits of the Intel HEX checksum of a record body (count, address, type, data).
std::string CheckSum(const std::string& body);
// A whole record line: ":" + body + checksum.
std::string HexRecord(const std::string& body);
// Appends the two upper-case digits of a byte (MyIntToHex(value, 2)) to text.
void AppendHexByte(std::string& text, int value);
// Builds a record line byte by byte: the same line as HexRecord of the digits of its count,
// address, type and data bytes, with the checksum summed on the way.
class HexRecordBuilder {
public:
  void Start(int count, int address, int type);
  void Byte(int value) {  // the low byte of value
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned low = static_cast<unsigned>(value) & 0xFF;
    if (length + 4 > sizeof line) return;  // no record holds more than 255 data bytes
    line[length] = kDigits[low >> 4];
    line[length + 1] = kDigits[low & 0xF];
    length += 2;
    sum += static_cast<int>(low);
  }
  // Bytes in a row, each the low byte of its value (the record's state kept in registers
  // meanwhile: the line's characters could alias it).
  void Bytes(const int* values, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    size_t at = length;
    int total = sum;
    if (at + 2 * count + 2 > sizeof line) count = (sizeof line - 2 - at) / 2;
    for (size_t i = 0; i < count; ++i) {
      const unsigned low = static_cast<unsigned>(values[i]) & 0xFF;
      line[at] = kDigits[low >> 4];
      line[at + 1] = kDigits[low & 0xF];
      at += 2;
      total += static_cast<int>(low);
    }
    length = at;
    sum = total;
  }
  std::string_view Finish();  // the line, valid until the next Start

private:
  char line[1 + 2 * 261];  // ":", count, address, type, up to 255 data bytes, checksum
  size_t length = 0;
  int sum = 0;
};

// The character the code view and the code editor show for a value: its low byte, or "."
// below 0x20 and from 0x80 up.
inline char DumpChar(int value) {
  const int low = static_cast<int>(static_cast<unsigned>(value) & 0xFF);
  return low < 0x20 || low >= 0x80 ? '.' : static_cast<char>(low);
}

// The longest record line: 255 data bytes.
constexpr size_t kMaxHexLine = 11 + 2 * 255;
// A blank line (nothing, or only spaces and tabs): the reader passes over it.
bool IsBlankHexLine(std::string_view line);
// Checks every line up to the end of the file (the first line of 11 characters); blank lines
// are passed over. -1 when all are good, else the index of the first bad line, with the
// reason in why ("bad checksum", "record too long for its count"...).
int ScanHexLines(const TextLines& lines, std::string* why = nullptr);
// Whether a file the scan has passed is whole: it ends with an end record (":00000001FF"),
// where the reader would stop at any line of 11 characters. "" when it is whole, else what is
// wrong ("it has no end record", "the file is empty", "line 3 is not a HEX record").
std::string IncompleteHexReason(const TextLines& lines);
// A line as a message shows it: cut to 80 characters ("..." at the end when cut).
constexpr size_t kShownHexLine = 80;
std::string ShownHexLine(std::string_view line);

// Each extraction fills its buffer from the lines for the chip and returns -1, or the index
// of the line it could not take apart. `rom` and `eeprom` come in filled with blanks;
// the ID text and the fuse words are started afresh. Words are assembled from bytes by their
// byte address (even address the low byte, odd address the high byte); a byte the file does
// not give keeps its blank value.
int ExtractRomData(const TextLines& lines, const ChipInfo& chip, std::vector<int>& rom);
int ExtractEepromData(const TextLines& lines, const ChipInfo& chip, bool eepromOverride,
                      std::vector<int>& eeprom);
int ExtractIdData(const TextLines& lines, const ChipInfo& chip, std::string& id);
// Each fuse word is masked with the bits it can hold (`bits`, words 1..7 at [1..7]).
int ExtractFuseData(const TextLines& lines, const ChipInfo& chip, const std::array<int, 8>& bits,
                    std::array<int, 8>& fuses);

// The data of a file that lies outside the chip: the bytes of its data records (up to the end
// record) whose address falls in none of the places the chip's files use: program memory,
// EEPROM, ID, fuse words, and the places the reader passes over on purpose (the ID words of
// 12-bit chips whose files carry none, EEPROM data of chips that are not flash chips, the
// reserved and device ID words, the second half of the EEPROM range with EEPROM Override on a
// 16-bit chip). An ID byte of a 16-bit chip whose high nibble is neither 0 nor the erased 0xF
// counts too: the image keeps only its digit. An address is the file's own: the last extended
// linear address times 0x10000 plus the record's address.
struct OutsideData {
  int64_t bytes = 0;
  int64_t first = -1;  // the lowest such address
};
OutsideData FindOutsideData(const TextLines& lines, const ChipInfo& chip, bool eepromOverride);
// An address of a HEX file as the messages show it: "0x" and 4, 6 or 8 upper-case digits.
std::string HexAddressText(int64_t address);
