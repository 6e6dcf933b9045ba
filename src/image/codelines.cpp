// The code view's lines: the image as a hexadecimal dump, words a line.
#include <algorithm>

#include "image/codeview.h"
#include "image/hex.h"

namespace {

// The length of a line of that many words: "aaaa: ", a word and a blank each, three blanks
// and a character each (57 for the design's 8 words).
constexpr int LineLength(int words) { return 9 + 6 * words; }

// A code line built in place: the low `digits` hexadecimal digits of values (as HexDigits
// gives them), texts and characters.
class LineBuilder {
public:
  void Clear() { length = 0; }
  void Digits(unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) text[length++] = kHex[(value >> (4 * i)) & 15];
  }
  void Word(unsigned value) {  // Digits(value, 4)
    static constexpr char kHex[] = "0123456789ABCDEF";
    text[length] = kHex[(value >> 12) & 15];
    text[length + 1] = kHex[(value >> 8) & 15];
    text[length + 2] = kHex[(value >> 4) & 15];
    text[length + 3] = kHex[value & 15];
    length += 4;
  }
  void Put(char c) { text[length++] = c; }
  // Blanks for the words a short last line lacks: its characters stand where the others' do.
  void Pad(size_t first, size_t last, size_t words) {
    for (size_t a = last; a < first + words; ++a) Put("     ");
  }
  void Put(const char* s) {
    while (*s) text[length++] = *s++;
  }
  std::string Line() const { return std::string(text, length); }

private:
  char text[LineLength(kMaxCodeWords) + 8];
  size_t length = 0;
};

}  // namespace

std::vector<std::string> CodeLinesOf(const DeviceImage& image, const ChipInfo& chip, int wordsPerLine) {
  std::vector<std::string> lines;
  CodeLinesOf(image, chip, wordsPerLine, lines);
  return lines;
}

void CodeLinesOf(const DeviceImage& image, const ChipInfo& chip, int wordsPerLine, std::vector<std::string>& lines) {
  lines.clear();
  lines.reserve(image.RomData.size() / 8 + image.EepromData.size() / 8 + 3);

  LineBuilder line;
  const size_t words = static_cast<size_t>(wordsPerLine);
  if (!image.RomData.empty()) {
    lines.push_back("ROM DATA");
    const int digits = chip.Family().wordDigits;
    const int step = chip.Family().addressStep;  // 16-bit cores count bytes
    for (size_t first = 0; first + 8 <= image.RomData.size(); first += words) {
      // "aaaa: " and eight words "wwww " (a 3-digit word with a blank first digit), three
      // spaces, the eight characters (a wider line: more words; its last, fewer: whole eights).
      const size_t last = first + std::min(words, (image.RomData.size() - first) / 8 * 8);
      line.Clear();
      line.Word(static_cast<unsigned>(first * step));
      line.Put(": ");
      for (size_t a = first; a < last; ++a) {
        if (digits < 4) {
          for (int d = digits; d < 4; ++d) line.Put(' ');
          line.Digits(static_cast<unsigned>(image.RomData[a]), digits);
        } else {
          line.Word(static_cast<unsigned>(image.RomData[a]));
        }
        line.Put(' ');
      }
      line.Pad(first, last, words);
      line.Put("   ");
      for (size_t a = first; a < last; ++a) line.Put(DumpChar(image.RomData[a]));
      lines.push_back(line.Line());
    }
  }
  if (!image.EepromData.empty()) {
    lines.push_back("");
    lines.push_back("EEPROM DATA");
    for (size_t first = 0; first + 8 <= image.EepromData.size(); first += words) {
      const size_t last = first + std::min(words, (image.EepromData.size() - first) / 8 * 8);
      line.Clear();
      line.Digits(static_cast<unsigned>(first), 4);
      line.Put(": ");
      for (size_t a = first; a < last; ++a) {
        line.Put("  ");
        line.Digits(static_cast<unsigned>(image.EepromData[a]), 2);
        line.Put(' ');
      }
      line.Pad(first, last, words);
      line.Put("   ");
      for (size_t a = first; a < last; ++a) line.Put(DumpChar(image.EepromData[a]));
      lines.push_back(line.Line());
    }
  }
}
