// The code view: the image as a hexadecimal dump, 16 lines of 8 words painted at a time (more
// of both in a larger window).
#include <algorithm>

#include "base/strutil.h"
#include "image/hex.h"
#include "shell/tprojfm.h"

namespace {

// The length of a line of that many words: "aaaa: ", a word and a blank each, three blanks
// and a character each (57 for the design's 8 words).
constexpr int LineLength(int words) { return 9 + 6 * words; }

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

void TProjFm::BuildCodeLines() { CodeLinesOf(Image, Chip, CodeWords, CodeLines); }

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
