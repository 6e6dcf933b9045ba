// The code view: the image as a hexadecimal dump, 16 lines of 8 words painted at a time (more
// of both in a larger window).
#include <algorithm>

#include "image/hex.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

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
  char text[LineLength(TProjFm::kMaxCodeWords) + 8];
  size_t length = 0;
};

}  // namespace

void TProjFm::RefreshImageHint(bool withFigures) {
  CodeImageCtl.Hint = KORVANTA_CAPTION("Double click to edit");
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
  BuildCodeLines();
  CodeScroll.Position = 0;
  const int lines = static_cast<int>(CodeLines.size());
  CodeScroll.Max = lines > CodeVisibleLines ? lines - CodeVisibleLines : 0;
  SetStatus("Ready");
}

void TProjFm::BuildCodeLines() {
  CodeLines.clear();
  if (CodeViewShown) CodeLines.reserve(Image.RomData.size() / 8 + Image.EepromData.size() / 8 + 3);

  LineBuilder line;
  const size_t words = static_cast<size_t>(CodeWords);
  if (CodeViewShown && !Image.RomData.empty()) {
    CodeLines.push_back("ROM DATA");
    const int digits = Chip.Family().wordDigits;
    const int step = Chip.Family().addressStep;  // 16-bit cores count bytes
    for (size_t first = 0; first + 8 <= Image.RomData.size(); first += words) {
      // "aaaa: " and eight words "wwww " (a 3-digit word with a blank first digit), three
      // spaces, the eight characters (a wider line: more words; its last, fewer: whole eights).
      const size_t last = first + std::min(words, (Image.RomData.size() - first) / 8 * 8);
      line.Clear();
      line.Word(static_cast<unsigned>(first * step));
      line.Put(": ");
      for (size_t a = first; a < last; ++a) {
        if (digits < 4) {
          for (int d = digits; d < 4; ++d) line.Put(' ');
          line.Digits(static_cast<unsigned>(Image.RomData[a]), digits);
        } else {
          line.Word(static_cast<unsigned>(Image.RomData[a]));
        }
        line.Put(' ');
      }
      line.Pad(first, last, words);
      line.Put("   ");
      for (size_t a = first; a < last; ++a) line.Put(DumpChar(Image.RomData[a]));
      CodeLines.push_back(line.Line());
    }
  }
  if (CodeViewShown && !Image.EepromData.empty()) {
    CodeLines.push_back("");
    CodeLines.push_back("EEPROM DATA");
    for (size_t first = 0; first + 8 <= Image.EepromData.size(); first += words) {
      const size_t last = first + std::min(words, (Image.EepromData.size() - first) / 8 * 8);
      line.Clear();
      line.Digits(static_cast<unsigned>(first), 4);
      line.Put(": ");
      for (size_t a = first; a < last; ++a) {
        line.Put("  ");
        line.Digits(static_cast<unsigned>(Image.EepromData[a]), 2);
        line.Put(' ');
      }
      line.Pad(first, last, words);
      line.Put("   ");
      for (size_t a = first; a < last; ++a) line.Put(DumpChar(Image.EepromData[a]));
      CodeLines.push_back(line.Line());
    }
  }
}

void TProjFm::CodeImageResize(int width, int height, int charWidth) {
  CodeImage.Width = std::max(width, TCodePicture::DesignWidth);
  CodeImage.Height = std::max(height, TCodePicture::DesignHeight);
  // Lines 14 pixels apart from 5 down; words in eights, doubled while the line fits from the
  // text's column (48) on: 16 lines of 8 words at the design size.
  const int lines = std::max(kDesignCodeLines, (CodeImage.Height - 5) / 14);
  int words = kDesignCodeWords;
  while (words * 2 <= kMaxCodeWords && 48 + (LineLength(words * 2) - 5) * std::max(1, charWidth) <= CodeImage.Width)
    words *= 2;
  if (words != CodeWords) {
    // The first line shown stays near the same address.
    const int top = CodeScroll.Position * CodeWords / words;
    CodeWords = words;
    BuildCodeLines();
    CodeScroll.Position = top;
  }
  CodeVisibleLines = lines;
  const int count = static_cast<int>(CodeLines.size());
  CodeScroll.Max = count > CodeVisibleLines ? count - CodeVisibleLines : 0;
  if (CodeScroll.Position > CodeScroll.Max) CodeScroll.Position = CodeScroll.Max;
  if (CodeLines.empty())
    CodeImage.PaintWhite();
  else
    DisplayCodeLines();
}

void TProjFm::DisplayCodeLines() {
  if (CodeLines.empty()) return;
  using Op = CodeDrawOp;
  const int H = CodeImage.Height;
  // Every paint covers the same places, so the picture is the white page and this paint.
  CodeImage.PaintWhite();
  auto& ops = CodeImage.Ops;
  ops.push_back({Op::VLine, 42, 0, 42, H, {}, CodeColour::White, CodeColour::White});
  ops.push_back({Op::VLine, 43, 0, 43, H, {}, CodeColour::Gray, CodeColour::Gray});
  ops.push_back({Op::Fill, 0, 0, 42, H, {}, CodeColour::Silver, CodeColour::Silver});
  const size_t length = static_cast<size_t>(LineLength(CodeWords));
  for (int i = 0; i < CodeVisibleLines; ++i) {
    const size_t index = static_cast<size_t>(CodeScroll.Position + i);
    std::string line = index < CodeLines.size() ? CodeLines[index] : std::string();
    if (line.size() < length) line.resize(length, ' ');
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
