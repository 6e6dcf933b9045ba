// The code view: its lines, the 16 painted at a time, the scroll bar and the wheel.
#include <gtest/gtest.h>

#include "chips.h"
#include "fixture.h"
#include "project/project.h"

namespace {

// A form with a chip selected and its code memory reset, ready for a test to write values into the
// image. The rig is declared before the reference because members are initialised in that order
// and the form is created from the rig.
struct ViewRig {
  CoreRig rig;
  TProjFm& fm;
  explicit ViewRig(const TestChip& chip) : fm(rig.Create()) {
    SelectTestChip(fm, chip);
    // Comes after the chip selection, since the size and blank value of the memory depend on the
    // chip.
    fm.ResetCodeMemory(true, true);
  }
};

// The text steps of the picture, in order.
std::vector<const CodeDrawOp*> Texts(const TCodePicture& picture) {
  // The pointers lead into the picture's own list of steps, so they must be fetched again after a
  // repaint.
  std::vector<const CodeDrawOp*> texts;
  for (const auto& op : picture.Ops)
    if (op.kind == CodeDrawOp::Text) texts.push_back(&op);
  return texts;
}

TEST(CodeView, LinesOfA14BitChipWithEeprom) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.Image.RomData[0] = 0x3041;
  fm.Image.RomData[7] = 0x0000;
  fm.Image.RomData[0x3FF] = 0x3412;
  fm.Image.EepromData[0] = 0x48;
  fm.Image.EepromData[63] = 0x7E;
  fm.CreateCodeData();
  ASSERT_EQ(fm.CodeLines.size(), 139u);  // 1 + 128 + 2 + 8
  // The highest position leaves 16 lines in view: 139 - 16 = 123.
  EXPECT_EQ(fm.CodeScroll.Max, 123);
  EXPECT_EQ(fm.CodeScroll.Position, 0);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_EQ(fm.CodeLines[0], "ROM DATA");
  // The text column shows the low byte of a word: 3041 ends in 41, which is A. Bytes such as FF,
  // 00 or 12 appear as a dot.
  EXPECT_EQ(fm.CodeLines[1], "0000: 3041 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 0000    A.......");
  EXPECT_EQ(fm.CodeLines[128], "03F8: 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3412    ........");
  EXPECT_EQ(fm.CodeLines[129], "");
  EXPECT_EQ(fm.CodeLines[130], "EEPROM DATA");
  EXPECT_EQ(fm.CodeLines[131], "0000:   48   FF   FF   FF   FF   FF   FF   FF    H.......");
  EXPECT_EQ(fm.CodeLines[138], "0038:   FF   FF   FF   FF   FF   FF   FF   7E    .......~");
  // 6 for the address, 39 for eight values of four places with blanks between, 4 blanks and 8
  // characters make 57. EEPROM bytes are padded to the same width.
  for (size_t i : {1u, 128u, 131u, 138u}) EXPECT_EQ(fm.CodeLines[i].size(), 57u) << i;
}

TEST(CodeView, AddressesAndDigitsByCore) {
  {
    ViewRig v(Chip18F452());
    v.fm.CreateCodeData();
    EXPECT_EQ(v.fm.CodeLines[1].substr(0, 6), "0000: ");
    EXPECT_EQ(v.fm.CodeLines[2].substr(0, 6), "0010: ");
    EXPECT_EQ(v.fm.CodeLines[3].substr(0, 6), "0020: ");
    EXPECT_EQ(v.fm.CodeLines[2048].substr(0, 6), "7FF0: ");
  }
  for (const TestChip& chip : {Chip16F54(), Chip12F508()}) {
    ViewRig v(chip);
    v.fm.Image.RomData[0] = 0x0A5F;
    v.fm.CreateCodeData();
    // Twelve-bit words show three digits but keep four places, so the columns stay aligned.
    EXPECT_EQ(v.fm.CodeLines[1], "0000:  A5F  FFF  FFF  FFF  FFF  FFF  FFF  FFF    _.......") << chip.Name;
  }
}

TEST(CodeView, RomWithoutEepromHasNoEepromSection) {
  ViewRig v(Chip16F84A());
  v.fm.Image.EepromData.clear();
  v.fm.CreateCodeData();
  // The heading and 128 rows. The empty separator line goes together with the EEPROM section.
  ASSERT_EQ(v.fm.CodeLines.size(), 129u);
  EXPECT_NE(v.fm.CodeLines.back(), "EEPROM DATA");
  EXPECT_FALSE(v.fm.CodeLines.back().empty());
}

TEST(CodeView, SixteenLinesPaintedWithTheirGeometry) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.CreateCodeData();
  fm.DisplayCodeLines();
  const auto& ops = fm.CodeImage.Ops;
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, CodeDrawOp::Fill);  // the white page
  EXPECT_EQ(ops[1].kind, CodeDrawOp::VLine);
  EXPECT_EQ(ops[1].x0, 42);
  EXPECT_EQ(ops[1].fg, CodeColour::White);
  EXPECT_EQ(ops[1].y1, TCodePicture::DesignHeight);
  EXPECT_EQ(ops[2].kind, CodeDrawOp::VLine);
  EXPECT_EQ(ops[2].x0, 43);
  EXPECT_EQ(ops[2].fg, CodeColour::Gray);
  EXPECT_EQ(ops[3].kind, CodeDrawOp::Fill);  // the address gutter
  EXPECT_EQ(ops[3].x0, 0);
  EXPECT_EQ(ops[3].x1, 42);
  EXPECT_EQ(ops[3].y1, TCodePicture::DesignHeight);
  EXPECT_EQ(ops[3].bg, CodeColour::Silver);

  const auto texts = Texts(fm.CodeImage);
  ASSERT_EQ(texts.size(), 1u + 2 * 15);  // the heading, then 15 lines in two parts
  EXPECT_EQ(texts[0]->x0, 56);
  EXPECT_EQ(texts[0]->y0, 5);
  EXPECT_EQ(texts[0]->fg, CodeColour::Red);
  EXPECT_EQ(texts[0]->bg, CodeColour::White);
  EXPECT_EQ(texts[0]->text, "ROM DATA" + std::string(49, ' '));
  EXPECT_EQ(texts[1]->text, " 0000:");
  EXPECT_EQ(texts[1]->x0, 0);
  EXPECT_EQ(texts[1]->y0, 19);
  EXPECT_EQ(texts[1]->bg, CodeColour::Silver);
  EXPECT_EQ(texts[1]->fg, CodeColour::Black);
  EXPECT_EQ(texts[2]->text, fm.CodeLines[1].substr(5));
  EXPECT_EQ(texts[2]->x0, 48);
  EXPECT_EQ(texts[2]->bg, CodeColour::White);
  EXPECT_EQ(texts.back()->y0, 14 * 15 + 5);
}

TEST(CodeView, ScrollBarAndWheel) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.CreateCodeData();
  fm.DisplayCodeLines();
  fm.FormMouseWheel(-120);  // the scroll bar has no focus
  EXPECT_EQ(fm.CodeScroll.Position, 0);
  fm.CodeScrollEnter();
  fm.FormMouseWheel(-120);
  EXPECT_EQ(fm.CodeScroll.Position, 1);
  EXPECT_EQ(Texts(fm.CodeImage)[0]->text, " 0000:");  // repainted from line 1
  fm.FormMouseWheel(120);
  // The second step up would go below 0 and has no effect.
  fm.FormMouseWheel(120);
  EXPECT_EQ(fm.CodeScroll.Position, 0);
  fm.CodeScroll.Position = 122;
  fm.CodeScrollChange();
  // A delta of -1 moves a full line just as -120 does, so the sign decides, not the size. The
  // second step stops at the maximum.
  fm.FormMouseWheel(-1);
  fm.FormMouseWheel(-1);
  EXPECT_EQ(fm.CodeScroll.Position, 123);
  const auto texts = Texts(fm.CodeImage);
  EXPECT_EQ(texts.back()->text, fm.CodeLines[138].substr(5));  // the last line at the bottom
  fm.CodeScrollExit();
  fm.FormMouseWheel(120);
  EXPECT_EQ(fm.CodeScroll.Position, 123);
}

TEST(CodeView, FewerThanSixteenLines) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.Image.RomData.resize(24);  // as a short chip read: three lines
  fm.Image.EepromData.clear();
  fm.CreateCodeData();
  ASSERT_EQ(fm.CodeLines.size(), 4u);
  // Four lines fit into the view, so the maximum is 0 instead of a negative 4 - 16.
  EXPECT_EQ(fm.CodeScroll.Max, 0);
  fm.DisplayCodeLines();
  const auto texts = Texts(fm.CodeImage);
  // All 16 rows are still drawn, which overwrites whatever an earlier picture had there.
  ASSERT_EQ(texts.size(), 1u + 2 * 15);
  EXPECT_EQ(texts.back()->text, std::string(52, ' '));  // rows below the last line are blank
  EXPECT_EQ(texts[texts.size() - 2]->text, std::string(6, ' '));
  fm.CodeScrollEnter();
  fm.FormMouseWheel(-120);
  EXPECT_EQ(fm.CodeScroll.Position, 0);
}

TEST(CodeView, AResetBlanksTheView) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.CreateCodeData();
  fm.DisplayCodeLines();
  // Moved away from 0 so that the reset has a position to put back.
  fm.CodeScroll.Position = 50;
  const int version = fm.CodeImage.Version;
  fm.ResetCodeMemory(false, true);
  EXPECT_TRUE(fm.CodeLines.empty());
  EXPECT_EQ(fm.CodeScroll.Max, 0);
  EXPECT_EQ(fm.CodeScroll.Position, 0);
  EXPECT_GT(fm.CodeImage.Version, version);
  ASSERT_EQ(fm.CodeImage.Ops.size(), 1u);  // white
  fm.DisplayCodeLines();                   // no lines: nothing drawn
  EXPECT_EQ(fm.CodeImage.Ops.size(), 1u);
}

// The hint names the image's figures when it is shown, worked out once per image; a reset
// takes them away until the next image is complete.
TEST(CodeView, TheHintsFiguresAreWorkedOutWhenShownOncePerImage) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.Image.RomData[0] = 0x3041;
  fm.CreateCodeData();
  EXPECT_EQ(fm.CodeImageCtl.Hint, "Double click to edit");
  EXPECT_TRUE(fm.CodeImageMemo.sha256.empty());  // nothing hashed before the hint is shown
  const ImageFigures figures = FiguresOf(fm.Image.Content(fm.IdText()), fm.Chip);
  const std::string hint = "Double click to edit\n" + DescribeFigures(figures);
  EXPECT_EQ(fm.CodeImageHint(), hint);
  EXPECT_EQ(fm.CodeImageMemo.sha256, figures.sha256);
  EXPECT_EQ(fm.CodeImageHint(), hint);

  // A changed image shows its own figures.
  fm.Image.RomData[1] = 0x0005;
  fm.CreateCodeData();
  const ImageFigures changed = FiguresOf(fm.Image.Content(fm.IdText()), fm.Chip);
  EXPECT_NE(changed.sha256, figures.sha256);
  EXPECT_EQ(fm.CodeImageHint(), "Double click to edit\n" + DescribeFigures(changed));

  fm.ResetCodeMemory(true, true);
  EXPECT_EQ(fm.CodeImageHint(), "Double click to edit");
}

// The command line, which shows no code view (without --dump), runs on the project alone: the
// project makes none of the lines, it tells a window when to make and show them, and the status
// line says what it always says.
TEST(CodeView, TheProjectLeavesTheLinesToTheWindow) {
  struct Events : ProjectEvents {
    void Message(const std::string&, TMsgDlgType) override {}
    TModalResult Ask(Question, const std::string&, TMsgDlgButtons, TMsgDlgType) override { return mrNo; }
    void Status(const std::string& text) override { seen.push_back("status " + text); }
    void CodeDataStarting() override { seen.push_back("lines starting"); }
    void CodeDataBuilt() override { seen.push_back("lines to be made"); }
    std::vector<std::string> seen;
  } events;
  Project project(events, "");
  project.CreateCodeData();
  EXPECT_EQ(events.seen, (std::vector<std::string>{"lines starting", "status Sorting data...", "lines to be made",
                                                   "status Ready"}));
}

}  // namespace

namespace {

// A wider view doubles the words a line while the line fits, and a taller one shows more lines;
// the status line is not touched (a resize during a run keeps its text); a short last line
// keeps its characters under the others'. The design size gives the design's lines again.
TEST(CodeView, ALargerViewShowsMoreLinesAndWords) {
  ViewRig v(Chip16F84A());
  TProjFm& fm = v.fm;
  fm.Image.RomData.resize(24);
  fm.Image.RomData[16] = 0x0041;
  fm.Image.EepromData[16] = 0x48;
  fm.CreateCodeData();
  const std::vector<std::string> design = fm.CodeLines;
  fm.SetStatus("Programming ROM...");
  const int charWidth = 7;
  fm.CodeImageResize(48 + 100 * charWidth, 231 + 14 * 10, charWidth);  // room for 16 words and 26 lines
  EXPECT_EQ(fm.CodeWords, 16);
  EXPECT_EQ(fm.CodeVisibleLines, 26);
  EXPECT_EQ(fm.StatusLabel.Caption, "Programming ROM...");
  ASSERT_EQ(fm.CodeLines.size(), 1u + 2 + 2 + 4);  // ROM: 16 + 8 words; EEPROM: 4 lines of 16
  EXPECT_EQ(fm.CodeLines[2], "0010: 0041 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF 3FFF " + std::string(40, ' ') + "   A.......");
  EXPECT_EQ(fm.CodeLines[2].find("   A"), 86u);  // the characters' column, as in a full line
  EXPECT_EQ(fm.CodeLines[1].substr(86, 4), "   .");
  EXPECT_EQ(fm.CodeLines[5].substr(0, 16), "0000:   FF   FF ");
  EXPECT_EQ(fm.CodeLines[5].size(), 105u);
  EXPECT_EQ(fm.CodeLines[6].substr(0, 10), "0010:   48");
  EXPECT_EQ(Texts(fm.CodeImage).back()->y0, 14 * 25 + 5);  // the 26th line
  EXPECT_EQ(fm.CodeScroll.Max, 0);
  EXPECT_EQ(fm.CodeImage.Ops[0].x1, 48 + 100 * charWidth);

  fm.CodeImageResize(48 + 100 * charWidth - 1, 231, charWidth);  // a pixel short of 16 words
  EXPECT_EQ(fm.CodeWords, 8);
  EXPECT_EQ(fm.CodeVisibleLines, 16);
  EXPECT_EQ(fm.CodeLines, design);
  fm.CodeImageResize(10, 10, charWidth);  // never smaller than the design
  EXPECT_EQ(fm.CodeImage.Width, TCodePicture::DesignWidth);
  EXPECT_EQ(fm.CodeImage.Height, TCodePicture::DesignHeight);
}

}  // namespace
