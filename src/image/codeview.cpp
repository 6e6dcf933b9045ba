// The code view: the image as a hexadecimal dump, 16 lines of it painted at a time.
#include "image/hex.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

namespace {

constexpr int kLineLength = 57;
constexpr int kVisibleLines = 16;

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
  void Put(const char* s) {
    while (*s) text[length++] = *s++;
  }
  std::string Line() const { return std::string(text, length); }

private:
  char text[80];  // the longest line is 57 characters
  size_t length = 0;
};

}  // namespace

void TProjFm::RefreshImageHint(bool withFigures) {
  CodeImageCtl.Hint = "Double click to edit";
  CodeImageFigures = withFigures;
}

std::string TProjFm::CodeImageHint() {
  // The image's figures under the code view's own hint, for the label of a programmed chip.
  if (!CodeImageFigures || !ChipSelected() || Image.Empty()) return CodeImageCtl.Hint;
  return CodeImageCtl.Hint + "\n" + DescribeFigures(FiguresOf(Image.Content(IdText()), Chip, &CodeImageMemo));
}

void TProjFm::CreateCodeData() {
  RefreshImageHint();
  CodeImage.PaintWhite();
  SetStatus("Sorting data...");
  Repaint();
  CodeLines.clear();
  if (CodeViewShown) CodeLines.reserve(Image.RomData.size() / 8 + Image.EepromData.size() / 8 + 3);

  LineBuilder line;
  if (CodeViewShown && !Image.RomData.empty()) {
    CodeLines.push_back("ROM DATA");
    const int digits = Chip.Family().wordDigits;
    const int step = Chip.Family().addressStep;  // 16-bit cores count bytes
    for (size_t first = 0; first + 8 <= Image.RomData.size(); first += 8) {
      // "aaaa: " and eight words "wwww " (a 3-digit word with a blank first digit), three
      // spaces, the eight characters.
      line.Clear();
      line.Word(static_cast<unsigned>(first * step));
      line.Put(": ");
      for (size_t a = first; a < first + 8; ++a) {
        if (digits < 4) {
          for (int d = digits; d < 4; ++d) line.Put(' ');
          line.Digits(static_cast<unsigned>(Image.RomData[a]), digits);
        } else {
          line.Word(static_cast<unsigned>(Image.RomData[a]));
        }
        line.Put(' ');
      }
      line.Put("   ");
      for (size_t a = first; a < first + 8; ++a) line.Put(DumpChar(Image.RomData[a]));
      CodeLines.push_back(line.Line());
    }
  }
  if (CodeViewShown && !Image.EepromData.empty()) {
    CodeLines.push_back("");
    CodeLines.push_back("EEPROM DATA");
    for (size_t first = 0; first + 8 <= Image.EepromData.size(); first += 8) {
      line.Clear();
      line.Digits(static_cast<unsigned>(first), 4);
      line.Put(": ");
      for (size_t a = first; a < first + 8; ++a) {
        line.Put("  ");
        line.Digits(static_cast<unsigned>(Image.EepromData[a]), 2);
        line.Put(' ');
      }
      line.Put("   ");
      for (size_t a = first; a < first + 8; ++a) line.Put(DumpChar(Image.EepromData[a]));
      CodeLines.push_back(line.Line());
    }
  }

  CodeScroll.Position = 0;
  const int lines = static_cast<int>(CodeLines.size());
  CodeScroll.Max = lines > kVisibleLines ? lines - kVisibleLines : 0;
  SetStatus("Ready");
}

void TProjFm::DisplayCodeLines() {
  if (CodeLines.empty()) return;
  using Op = CodeDrawOp;
  constexpr int H = TCodePicture::Height;
  // Every paint covers the same places, so the picture is the white page and this paint.
  CodeImage.PaintWhite();
  auto& ops = CodeImage.Ops;
  ops.push_back({Op::VLine, 42, 0, 42, H, {}, CodeColour::White, CodeColour::White});
  ops.push_back({Op::VLine, 43, 0, 43, H, {}, CodeColour::Gray, CodeColour::Gray});
  ops.push_back({Op::Fill, 0, 0, 42, H, {}, CodeColour::Silver, CodeColour::Silver});
  for (int i = 0; i < kVisibleLines; ++i) {
    const size_t index = static_cast<size_t>(CodeScroll.Position + i);
    std::string line = index < CodeLines.size() ? CodeLines[index] : std::string();
    if (line.size() < kLineLength) line.resize(kLineLength, ' ');
    const int top = 14 * i + 5;
    if (line[2] == 'M' || line[2] == 'P') {
      ops.push_back({Op::Text, 56, top, 0, 0, line, CodeColour::Red, CodeColour::White});
    } else {
      ops.push_back({Op::Text, 0, top, 0, 0, " " + line.substr(0, 5), CodeColour::Black, CodeColour::Silver});
      ops.push_back({Op::Text, 48, top, 0, 0, line.substr(5), CodeColour::Black, CodeColour::White});
    }
  }
}

void TProjFm::CodeScrollChange() { DisplayCodeLines(); }
void TProjFm::CodeScrollEnter() { CodeScrollFocused = true; }
void TProjFm::CodeScrollExit() { CodeScrollFocused = false; }

void TProjFm::FormMouseWheel(int wheelDelta) {
  if (!CodeScrollFocused) return;
  int position = CodeScroll.Position + (wheelDelta < 0 ? 1 : -1);
  if (position > CodeScroll.Max) position = CodeScroll.Max;
  if (position < 0) position = 0;
  if (position == CodeScroll.Position) return;
  CodeScroll.Position = position;
  CodeScrollChange();
}

void TProjFm::CodeImageDblClick() { EditHEXCode1Click(); }
