// The picture of the code view: what DisplayCodeLines draws, as a list of drawing steps
// that the skin replays onto the picture (438 x 231 at the window's design size; larger in a
// larger window).
#pragma once

#include <string>
#include <vector>

#include "chipdb/chipinfo.h"
#include "image/deviceimage.h"

// The most words a line of the code view holds.
constexpr int kMaxCodeWords = 32;
// The image as the code view's lines, wordsPerLine words a line (8 at the window's design
// size): "ROM DATA", a line of words from each address with their characters, then "EEPROM
// DATA" and its bytes likewise.
std::vector<std::string> CodeLinesOf(const DeviceImage& image, const ChipInfo& chip, int wordsPerLine);
// The same into `lines`, which keeps its storage (the window builds them anew at every load).
void CodeLinesOf(const DeviceImage& image, const ChipInfo& chip, int wordsPerLine, std::vector<std::string>& lines);

enum class CodeColour { White, Silver, Gray, Black, Red };

struct CodeDrawOp {
  enum Kind { Fill, VLine, Text } kind = Fill;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // Fill: rectangle [x0,x1) x [y0,y1); VLine: x0, y0..y1
  std::string text;                    // Text: drawn with its top-left at (x0, y0)
  CodeColour fg = CodeColour::Black;
  CodeColour bg = CodeColour::White;
};

struct TCodePicture {
  static constexpr int DesignWidth = 438;
  static constexpr int DesignHeight = 231;
  int Width = DesignWidth;
  int Height = DesignHeight;
  std::vector<CodeDrawOp> Ops;
  int Version = 0;  // bumped on every change, so that the skin knows when to repaint

  void PaintWhite() {
    Ops.clear();
    Ops.push_back({CodeDrawOp::Fill, 0, 0, Width, Height, {}, CodeColour::White, CodeColour::White});
    ++Version;
  }
};
