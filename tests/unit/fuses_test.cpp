#include <gtest/gtest.h>

#include "fixture.h"
#include "chipdb/chipfile.h"
#include "fuses/fusemodel.h"
#include "image/hex.h"
#include "shell/fuseedit.h"

namespace {

// Fuse list `tag` of the selected chip: the options (name, value) on fuse word `word`, in the
// chip's fuse model and shown by the fuse editor, the first selected.
void SetFuseList(TProjFm& fm, int tag, int word, const std::vector<std::pair<std::string, std::string>>& options) {
  FuseListModel& list = fm.Fuses[tag];
  list.used = true;
  list.fuseWord = word;
  list.options.clear();
  for (const auto& [name, value] : options) list.options.push_back(MakeFuseSetting(name, value));
  fm.Chip.FuseListWord[tag] = word;
  TFuseList& box = fm.FuseEditFM.Lists[tag];
  box.Visible = true;
  box.Items.clear();
  for (const auto& [name, value] : options) box.Items.push_back(FuseListItem(name, value));
  box.ItemIndex = 0;
}

// A 14-bit chip selected by hand, with a few fuse lists.
void Select14Bit(TProjFm& fm, bool bandgap = false) {
  fm.ChipSelect.Items = {"12F675"};
  fm.ChipSelect.ItemIndex = 0;
  ChipInfo& c = fm.Chip;
  c = ChipInfo{};
  c.CoreType = 5;
  c.ChooseFamily();
  c.RomSize = 0x400;
  c.EepromSize = 0x80;
  c.FuseCount = 1;
  c.FuseBlank = {0, bandgap ? 0x31FF : 0x3FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  c.CalWord = true;
  c.BandGapChip = bandgap;
  c.ProgramFlags = bandgap ? 3 : 1;
  c.FuseListWord.fill(-1);
  fm.Fuses = FuseModel{};
  SetFuseList(fm, 1, 1, {{"Enabled", "3FFF"}, {"Disabled", "3FFB"}});
  SetFuseList(fm, 2, 1, {{"EXTRC", "3FFF"}, {"INTRC", "3FFE"}, {"HS", "3FFD"}, {"LP", "3FFC"}});
  fm.FuseEditFM.IDedit.MaxLength = 4;
  fm.Image.RomData.assign(0x401, 0x3FFF);
  fm.Image.EepromData.assign(0x81, 255);
  for (int n = 1; n <= 7; ++n) fm.Image.FuseValue[n] = c.FuseBlank[n];
}

TEST(FuseEditor, OptionsAreAndMasksAndListsFollowTheFuseWord) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.FuseEditFM.Lists[1].ItemIndex = 1;
  fm.FuseEditFM.Lists[2].ItemIndex = 2;
  // 0x3FFB and 0x3FFD combine to 0x3FF9. Word 2 has no list and keeps its blank value.
  fm.CreateFuseValueFromFuseEdits();
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FF9);  // bit 2 and bit 1 cleared
  EXPECT_EQ(fm.Image.FuseValue[2], 0xFFFF);

  struct {
    // Each list looks at its own bits only. 0x3FF8 has bit 2 clear, so list 1 shows option 1, and
    // bits 1 and 0 clear, so list 2 shows option 3.
    int word, list1, list2;
  } cases[] = {{0x3FFB, 1, 0}, {0x3FFF, 0, 0}, {0x3FFD, 0, 2}, {0x3FF8, 1, 3}};
  for (auto c : cases) {
    fm.Image.FuseValue[1] = c.word;
    fm.UpdateFuses1214();
    EXPECT_EQ(fm.FuseEditFM.Lists[1].ItemIndex, c.list1) << std::hex << c.word;
    EXPECT_EQ(fm.FuseEditFM.Lists[2].ItemIndex, c.list2) << std::hex << c.word;
  }
}

TEST(FuseEditor, AWordMatchingNoOptionKeepsTheSelection) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  SetFuseList(fm, 3, 1, {{"On", "3F7F"}, {"Off", "3FFF"}});  // controls bit 7 only
  SetFuseList(fm, 2, 1, {{"A", "3FFF"}, {"B", "3FFE"}});      // bit 0 only
  fm.FuseEditFM.Lists[2].ItemIndex = 1;
  fm.Image.FuseValue[1] = 0x3F7F;
  fm.UpdateFuses16();
  EXPECT_EQ(fm.FuseEditFM.Lists[3].ItemIndex, 0);
  EXPECT_EQ(fm.FuseEditFM.Lists[2].ItemIndex, 0);  // bit 0 is set: "A"
}

TEST(FuseEditor, AnOptionNeedingABitTheErasedChipLacksIsBuiltAsChosen) {
  // A PIC18 clock divider: the erased chip reads 000 in bits 2..0, other settings need 1s there.
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.Chip.CoreType = 0;
  fm.Chip.ChooseFamily();
  fm.Chip.FuseCount = 7;
  fm.Chip.FuseBlank = {0, 0x0500, 0x1F1F, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  SetFuseList(fm, 1, 1, {{"Div1", "FFF8"}, {"Div2", "FFF9"}, {"Div5", "FFFC"}});
  SetFuseList(fm, 2, 1, {{"Off", "FEFF"}, {"On", "FFFF"}});  // bit 8, erased 1
  fm.FuseEditFM.Lists[1].ItemIndex = 2;
  fm.FuseEditFM.Lists[2].ItemIndex = 0;
  fm.CreateFuseValueFromFuseEdits();
  EXPECT_EQ(fm.Image.FuseValue[1], 0x0404);  // bits 2..0 = 100, bit 8 cleared; the other bits stay blank
  EXPECT_EQ(fm.Image.FuseValue[2], 0x1F1F);
  fm.UpdateFuses16();  // and the lists find the same options again
  EXPECT_EQ(fm.FuseEditFM.Lists[1].ItemIndex, 2);
  EXPECT_EQ(fm.FuseEditFM.Lists[2].ItemIndex, 0);
  fm.FuseEditFM.Lists[1].ItemIndex = 0;
  fm.FuseEditFM.Lists[2].ItemIndex = 1;
  fm.CreateFuseValueFromFuseEdits();
  EXPECT_EQ(fm.Image.FuseValue[1], 0x0500);  // the erased options give the blank word itself
}

TEST(FuseEditor, ALoadedWordKeepsTheBitsItsListsControlAndNoOthers) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  // 14-bit with bandgap bits: bits 9 to 11 are unimplemented and stay masked, the bandgap bits
  // and those of the lists stay as loaded.
  Select14Bit(fm, true);
  rig.dir.Write("a.hex", HexRecord("02400E00F83F") + "\r\n:00000001FF\r\n");
  ASSERT_TRUE(fm.LoadTheHexFile(rig.dir.File("a.hex")));
  EXPECT_EQ(fm.FileFuseValue[1], 0x31F8);
  // 16-bit, erased word 0x0500: bits 0 to 2 and 8 belong to lists, the others stay masked.
  fm.Chip.CoreType = 0;
  fm.Chip.ChooseFamily();
  fm.Chip.FuseCount = 7;
  fm.Chip.FuseBlank = {0, 0x0500, 0x1F1F, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  SetFuseList(fm, 1, 1, {{"Div1", "FFF8"}, {"Div2", "FFF9"}, {"Div5", "FFFC"}});
  SetFuseList(fm, 2, 1, {{"Off", "FEFF"}, {"On", "FFFF"}});
  EXPECT_EQ(FuseWordBits(fm.Chip, fm.Fuses)[1], 0x0507);
  rig.dir.Write("b.hex", ":020000040030CA\r\n" + HexRecord("02000000FCFF") + "\r\n:00000001FF\r\n");
  ASSERT_TRUE(fm.LoadTheHexFile(rig.dir.File("b.hex")));
  EXPECT_EQ(fm.FileFuseValue[1], 0x0504);
  EXPECT_EQ(fm.FileFuseValue[2], 0x1F1F);
}

TEST(FuseEditor, AmpersandOptionsSetBothWordsOnlyFromAWord1List) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.Chip.FuseCount = 2;
  fm.Chip.FuseBlank[2] = 0x3FFF;
  fm.Image.FuseValue[2] = 0x3FFF;
  SetFuseList(fm, 3, 1, {{"Off", "3FFF&3FFF"}, {"On", "3FEF&3FFC"}});
  fm.FuseEditFM.Lists[3].ItemIndex = 1;
  fm.CreateFuseValueFromFuseEdits();
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FEF);
  EXPECT_EQ(fm.Image.FuseValue[2], 0x3FFC);
  fm.Fuses[3].fuseWord = 2;  // a "&" option on a word-2 list changes nothing
  fm.CreateFuseValueFromFuseEdits();
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FFF);
  EXPECT_EQ(fm.Image.FuseValue[2], 0x3FFF);
  fm.Fuses[3].fuseWord = 1;
  fm.Image.FuseValue[1] = 0x3FEF;
  fm.Image.FuseValue[2] = 0x3FFC;
  fm.FuseEditFM.Lists[3].ItemIndex = 0;
  fm.UpdateFuses16();
  EXPECT_EQ(fm.FuseEditFM.Lists[3].ItemIndex, 1);
}

TEST(FuseNames, ListsAndOptionsAreFoundWithoutCaseAndSpaces) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.Fuses[1].label = "WDT";
  fm.Fuses[2].label = "Osc Mode";
  EXPECT_EQ(FindFuseList(fm.Fuses, "wdt"), 1);
  EXPECT_EQ(FindFuseList(fm.Fuses, " oscmode"), 2);
  EXPECT_EQ(FindFuseList(fm.Fuses, "OSC  MODE"), 2);
  EXPECT_EQ(FindFuseList(fm.Fuses, "Osc-Mode"), 0);
  EXPECT_EQ(FindFuseList(fm.Fuses, "WDTE"), 0);
  struct {
    int tag;
    const char* value;
    int option;
  } cases[] = {{1, "disabled", 1}, {1, "OFF", 1}, {1, "on", 0}, {1, "En abled", 0}, {1, "maybe", -1},
               {2, "hs", 2},       {2, "OFF", -1}, {2, "", -1}};
  for (auto c : cases) EXPECT_EQ(FindFuseOption(fm.Fuses[c.tag], c.value), c.option) << c.value;
  // A list with options named ON and OFF takes them as they are.
  SetFuseList(fm, 3, 1, {{"OFF", "3FFF"}, {"Enabled", "3FEF"}, {"ON", "3FDF"}});
  EXPECT_EQ(FindFuseOption(fm.Fuses[3], "on"), 2);
}

// Options set by name give the word the fuse editor builds when the same options are chosen in
// it over the loaded word; a word no setting touches keeps its value.
TEST(FuseNames, SettingsBuildTheFuseEditorsWord) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.Chip.FuseCount = 2;
  fm.Chip.FuseBlank[2] = 0x3FFF;
  SetFuseList(fm, 3, 2, {{"Low", "3FFF"}, {"High", "3FFE"}});  // on word 2
  struct Case {
    int word1;
    std::vector<FuseSettingChoice> settings;
  } cases[] = {
      {0x3FFF, {{1, 1}}},          // WDT off over an erased word
      {0x3FF9, {{1, 0}}},          // WDT on, HS kept
      {0x3FFD, {{2, 3}, {1, 1}}},  // two lists of one word
      {0x3FFE, {{2, 0}}},
  };
  for (const Case& c : cases) {
    std::array<int, 8> words = fm.Image.FuseValue;
    words[1] = c.word1;
    words[2] = 0x3FFE;  // the word-2 list shows High
    std::vector<int> unmatched;
    SetFuseOptions(fm.Chip, fm.Fuses, c.settings, words, &unmatched);
    EXPECT_TRUE(unmatched.empty());
    EXPECT_EQ(words[2], 0x3FFE);
    // The fuse editor: the lists show the loaded words, the same options are chosen, OK.
    fm.Image.FuseValue[1] = c.word1;
    fm.Image.FuseValue[2] = 0x3FFE;
    fm.UpdateFuses1214();
    for (const FuseSettingChoice& s : c.settings) fm.FuseEditFM.Lists[s.tag].ItemIndex = s.option;
    fm.CreateFuseValueFromFuseEdits();
    EXPECT_EQ(words[1], fm.Image.FuseValue[1]) << std::hex << c.word1;
  }
  // A word whose bits match no option of a list: that list is built with its first option, and
  // named.
  SetFuseList(fm, 4, 1, {{"A", "3FFF"}, {"B", "3F9F"}});  // bits 5 and 6 together
  std::array<int, 8> words = fm.Image.FuseValue;
  words[1] = 0x3FBF;
  std::vector<int> unmatched;
  SetFuseOptions(fm.Chip, fm.Fuses, {{1, 1}}, words, &unmatched);
  EXPECT_EQ(unmatched, std::vector<int>{4});
  EXPECT_EQ(words[1], 0x3FFB);
}

TEST(FuseEditor, FuseButtonEditsOkAndRestoresOnCancel) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.Options.AutoUpdate = false;
  Select14Bit(fm);
  fm.SetIdText("12");
  rig.prompts.OnDialog("FuseEditFM", [&](TForm& form) {
    auto& editor = static_cast<TFuseEditFM&>(form);
    EXPECT_EQ(editor.IDedit.Text, "12FF");  // padded on the right while it is open
    editor.IDedit.Text = "AB";
    editor.Lists[1].ItemIndex = 1;
    return mrOk;
  });
  fm.FuseButtClick();
  EXPECT_EQ(fm.IdText(), "FFAB");  // padded on the left when it closes
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FFB);

  rig.prompts.OnDialog("FuseEditFM", [&](TForm& form) {
    auto& editor = static_cast<TFuseEditFM&>(form);
    editor.IDedit.Text = "0000";
    editor.Lists[1].ItemIndex = 0;
    editor.Lists[2].ItemIndex = 3;
    return mrCancel;
  });
  fm.FuseButtClick();
  EXPECT_EQ(fm.IdText(), "FFAB");
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FFB);
  EXPECT_EQ(fm.FuseEditFM.Lists[1].ItemIndex, 1);  // the lists show the kept words again
  EXPECT_EQ(fm.FuseEditFM.Lists[2].ItemIndex, 0);
}

TEST(FuseEditor, FuseButtonNeedsData) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.FuseButtClick();
  EXPECT_EQ(rig.prompts.LastText(), "Please select a processor");
  Select14Bit(fm);
  // With a chip selected but both memories empty there is still nothing to edit, and the message
  // differs from the one for a missing chip.
  fm.Image.RomData.clear();
  fm.Image.EepromData.clear();
  fm.FuseButtClick();
  EXPECT_EQ(rig.prompts.LastText(), "No fuse data");
  EXPECT_TRUE(rig.prompts.dialogsShown.empty());
}

TEST(FuseEditor, IdKeysAndDefaults) {
  TFuseEditFM editor;
  EXPECT_EQ(editor.IDeditKeyPress('a'), 'A');
  EXPECT_EQ(editor.IDeditKeyPress('7'), '7');
  EXPECT_EQ(editor.IDeditKeyPress('g'), 0);
  EXPECT_EQ(editor.IDeditKeyPress('-'), 0);
  EXPECT_EQ(editor.IDeditKeyPress(8), 8);
  editor.IDedit.MaxLength = 8;
  editor.Lists[5].Items = {"x", "y"};
  editor.Lists[5].ItemIndex = 1;
  editor.DefButtClick();
  // The ID is filled with F up to MaxLength, which therefore has to be set before the button is
  // used.
  EXPECT_EQ(editor.IDedit.Text, "FFFFFFFF");
  EXPECT_EQ(editor.Lists[5].ItemIndex, 0);
  EXPECT_EQ(DecToASCII(10), 'A');
  EXPECT_EQ(DecToASCII(15), 'F');
  // Values above 15 are held at "F".
  EXPECT_EQ(DecToASCII(99), 'F');
  // The second argument is the number of digits.
  EXPECT_EQ(DecToBinary(2, 2), "10");
}

TEST(Oscal, TheInstructionIsCheckedAndMendedOnRequest) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  // The calibration instruction sits in the last word of the 0x400-word ROM. Its upper byte should
  // be 34, the 14-bit RETLW, and here it is 3F.
  fm.Image.RomData[0x3FF] = 0x3FFF;
  rig.prompts.Answer(mrNo);
  // No keeps the word as it is and still lets the caller go on; only Cancel, at the end of this
  // test, gives false.
  EXPECT_TRUE(fm.SetOscalFmValues(true));
  EXPECT_EQ(rig.prompts.LastText(),
            "The OSCAL value should be in the form of a RETLW instruction [ 34xx ]\r\rCurrently [ 3Fxx ]\r\rDo you "
            "want this changed?");
  EXPECT_EQ(rig.prompts.shown.back().buttons, static_cast<TMsgDlgButtons>(mbYesNoCancel));
  EXPECT_EQ(fm.OscCalFm.RetlwLab.Caption, "3F");
  EXPECT_EQ(fm.OscCalFm.OscEdit.Text, "FF");
  rig.prompts.Answer(mrYes);
  EXPECT_TRUE(fm.CheckOscalValue());
  // Yes replaces the upper byte alone; the calibration value FF in the lower byte is kept.
  EXPECT_EQ(fm.Image.RomData[0x3FF], 0x34FF);
  fm.Image.RomData[0x3FF] = 0x3FFF;
  rig.prompts.Answer(mrCancel);
  fm.OscalButtClick();  // the port is closed: refused before any question
  EXPECT_EQ(rig.prompts.LastText(), "COM port innactive, cannot execute selected function.");
  rig.prompts.Answer(mrCancel);
  EXPECT_FALSE(fm.SetOscalFmValues(true));
}

TEST(Oscal, ATwelveBitCoreAsksForAMovlw) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm);
  fm.Chip.CoreType = 12;
  fm.Chip.ChooseFamily();
  fm.Image.RomData[0x3FF] = 0x3470;
  rig.prompts.Answer(mrYes);
  EXPECT_TRUE(fm.CheckOscalValue());
  EXPECT_EQ(rig.prompts.LastText(),
            "The OSCAL value should be in the form of a MOVLW instruction [ 0Cxx ]\r\rCurrently [ 34xx ]\r\rDo you "
            "want this changed?");
  EXPECT_EQ(fm.Image.RomData[0x3FF], 0x0C70);
}

TEST(Oscal, TwelveBitMovlwAndBandgapBits) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  Select14Bit(fm, true);
  fm.Image.FuseValue[1] = 0x2FFF;
  fm.Image.RomData[0x3FF] = 0x3448;
  EXPECT_TRUE(fm.SetOscalFmValues(true));
  EXPECT_TRUE(rig.prompts.shown.empty());
  EXPECT_EQ(fm.OscCalFm.BGedit.Text, "10");
  EXPECT_TRUE(fm.OscCalFm.BGedit.Visible);
  fm.OscCalFm.BGedit.Text = "01";
  fm.OscCalFm.OscEdit.Text = "5A";
  EXPECT_TRUE(fm.SetCalibrationValues());
  EXPECT_EQ(fm.Image.FuseValue[1], 0x1FFF);
  EXPECT_EQ(fm.Image.RomData[0x3FF], 0x345A);

  fm.Chip.CoreType = 4;
  fm.Chip.ChooseFamily();
  fm.Chip.BandGapChip = false;
  fm.Image.RomData[0x3FF] = 0x0C70;
  EXPECT_TRUE(fm.SetOscalFmValues(true));
  EXPECT_TRUE(rig.prompts.shown.empty());
  EXPECT_EQ(fm.OscCalFm.RetlwLab.Caption, "0C");
  EXPECT_EQ(fm.OscCalFm.OscEdit.Text, "70");
  EXPECT_FALSE(fm.OscCalFm.BGedit.Visible);
}

TEST(Oscal, DialogOkChecksItsEdits) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  TOscCalFm& dlg = fm.OscCalFm;
  dlg.OscEdit.Text = "4";
  dlg.FormActivate();
  dlg.OKbuttClick();
  EXPECT_EQ(rig.prompts.LastText(), "Invalid OSCAL value");
  EXPECT_EQ(dlg.ModalResult, mrNone);
  dlg.OscEdit.Text = "48";
  // The OSCAL value is now complete, so the check moves on to the bandgap field, which needs two
  // digits.
  dlg.BGedit.Text = "1";
  dlg.OKbuttClick();
  EXPECT_EQ(rig.prompts.LastText(), "Invalid BandGap value");
  EXPECT_EQ(dlg.ModalResult, mrNone);
  dlg.BGedit.Text = "11";
  // Activating the form again takes the present texts as the starting point that OK compares with;
  // without it the edits above would count as changes and OK would ask.
  dlg.FormActivate();
  dlg.OKbuttClick();  // unchanged: closes without asking
  EXPECT_EQ(dlg.ModalResult, mrOk);
  // Still just the two error messages.
  EXPECT_EQ(rig.prompts.shown.size(), 2u);
  dlg.OscEdit.Text = "50";
  rig.prompts.Answer(mrNo);
  dlg.OKbuttClick();
  EXPECT_EQ(rig.prompts.LastText(), "You are about to insert the calibration data into the HEX file.\r\rContinue?");
  // Answering No does not return to the dialog but ends it as a Cancel would.
  EXPECT_EQ(dlg.ModalResult, mrCancel);
  EXPECT_EQ(dlg.OscEditKeyPress('e'), 'E');
  EXPECT_EQ(dlg.OscEditKeyPress('x'), 0);
  EXPECT_EQ(dlg.BGeditKeyPress('2'), 0);
  EXPECT_EQ(dlg.BGeditKeyPress('1'), '1');
}

TEST(Oscal, CalibrationOptionsMoveTheCheckMark) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.ErrorMessage1Click();
  EXPECT_EQ(fm.CalInsertStyle, 0);
  EXPECT_TRUE(fm.ErrorMessage1.Checked);
  fm.InsertFileIntoOriginal1Click();
  EXPECT_EQ(fm.CalInsertStyle, 2);
  EXPECT_TRUE(fm.InsertFileIntoOriginal1.Checked);
  // The options act as a group: choosing one clears the mark of the one chosen before.
  EXPECT_FALSE(fm.ErrorMessage1.Checked);
  EXPECT_FALSE(fm.InsertOriginalIntoFile1.Checked);
}

TEST(ValueViewer, RowsAndCaptionsByCommand) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.FuseValue1Click();
  EXPECT_EQ(rig.prompts.LastText(), "No data available");
  Select14Bit(fm);
  fm.Chip.FuseCount = 7;
  fm.Image.FuseValue[3] = 0x1234;
  // The calibration view borrows the fuse words: its second row shows FuseValue[3]. It stops after
  // two rows even though FuseCount is 7.
  fm.ReadCalibrationWords1Click();
  EXPECT_EQ(fm.FuseValFm.Caption, "CAL Value(s)");
  EXPECT_EQ(fm.FuseValFm.CaptionLabels[0].Caption, "CAL 1");
  EXPECT_EQ(fm.FuseValFm.FuseLabels[1].Caption, "1234");
  EXPECT_FALSE(fm.FuseValFm.FuseLabels[2].Visible);
  fm.FuseValue1Click();
  EXPECT_EQ(fm.FuseValFm.Caption, "Fuse Value(s)");
  // Labels count from 0 and fuse words from 1, so label 1 is "Fuse 2".
  EXPECT_EQ(fm.FuseValFm.CaptionLabels[1].Caption, "Fuse 2");
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(fm.FuseValFm.FuseLabels[i].Visible);
  fm.Chip.FuseCount = 1;
  // The same form is used again, so rows left visible by the seven-word view have to be hidden.
  fm.FuseValue1Click();
  EXPECT_TRUE(fm.FuseValFm.FuseLabels[0].Visible);
  EXPECT_FALSE(fm.FuseValFm.FuseLabels[1].Visible);
  // One calibration view and two fuse views; the first click, without data, opened none.
  EXPECT_EQ(rig.prompts.dialogsShown.size(), 3u);
}

}  // namespace
