#include <gtest/gtest.h>
#include <sys/stat.h>

#include "chipfixture.h"
#include "fixture.h"
#include "base/textfile.h"
#include "shell/insertedtext.h"

namespace {

using KeyFilter = std::function<char(char)>;

void SelectChip(TProjFm& fm, uint16_t blankWord, int romSize, int eepromSize) {
  fm.ChipSelect.Items = {"CHIP"};
  fm.ChipSelect.ItemIndex = 0;
  fm.Chip = ChipInfo{};
  fm.Chip.CoreType = blankWord == 0x0FFF ? 4 : 5;
  fm.Chip.ChooseFamily();
  fm.Chip.RomSize = romSize;
  fm.Chip.EepromSize = eepromSize;
  fm.Image.RomData.assign(romSize + 1, blankWord);
  fm.Image.EepromData.assign(eepromSize + 1, 255);
}

// Types keys into a cell as the grid would: each key goes through the key filter first.
void Type(TEditCodeFm& ed, TStringGrid& grid, bool rom, int row, const std::string& keys) {
  // The cell must be selected first, since the key handlers get only the key. Row 0 is the
  // heading, so row n holds address n - 1.
  rom ? ed.ROMGridSelectCell(1, row) : ed.EEPROMGridSelectCell(1, row);
  for (char k : keys) {
    char passed = rom ? ed.ROMGridKeyPress(k) : ed.EEPROMGridKeyPress(k);
    // 0 is a refused key. Enter and Escape are carried out by the handler itself, so neither may
    // be added to the cell's text.
    if (passed == 0 || passed == 13 || passed == 27) continue;
    std::string cell = grid.Cell(1, row);
    if (passed == 8) {
      if (!cell.empty()) cell.pop_back();
    } else {
      cell += passed;
    }
    // Stored after each key, not once at the end: the filter has to see the current length to
    // refuse a digit too many.
    grid.SetCell(1, row, cell);
  }
}

TEST(CodeEditor, EnterValidatesRomAndEepromCells) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.Options.AutoUpdate = false;
  SelectChip(fm, 0x3FFF, 0x20, 0x10);
  fm.Image.RomData[0] = 0x0041;
  rig.prompts.OnDialog("EditCodeFm", [&](TForm& form) {
    auto& ed = static_cast<TEditCodeFm&>(form);
    EXPECT_EQ(ed.ROMGrid.Cell(0, 1), "0000 [A]");
    EXPECT_EQ(ed.ROMGrid.Cell(1, 2), "3FFF");
    Type(ed, ed.ROMGrid, true, 2, "\b\b\b\b3FFF\r");
    EXPECT_EQ(ed.ROMGrid.Cell(1, 2), "3FFF");
    Type(ed, ed.ROMGrid, true, 2, "\b\b\b\bFFFF\r");  // above the core's word: the old value comes back
    EXPECT_EQ(ed.ROMGrid.Cell(1, 2), "3FFF");
    Type(ed, ed.ROMGrid, true, 3, "\b\b\b\b\r");  // emptied: the blank word
    EXPECT_EQ(ed.ROMGrid.Cell(1, 3), "3FFF");
    Type(ed, ed.ROMGrid, true, 4, "12345Gz");  // a fifth digit and letters beyond F are refused
    EXPECT_EQ(ed.ROMGrid.Cell(1, 4), "3FFF");
    Type(ed, ed.ROMGrid, true, 4, "\b\b12345");
    EXPECT_EQ(ed.ROMGrid.Cell(1, 4), "3F12");
    Type(ed, ed.EEPROMGrid, false, 1, "\b\b\r");
    EXPECT_EQ(ed.EEPROMGrid.Cell(1, 1), "FF");
    Type(ed, ed.EEPROMGrid, false, 2, "\b\b7A9\r");
    EXPECT_EQ(ed.EEPROMGrid.Cell(1, 2), "7A");
    // Cells left without Enter: OK checks them as Enter would, and stays open at the first bad one.
    Type(ed, ed.ROMGrid, true, 5, "\b\b\b\bFFFF");
    Type(ed, ed.ROMGrid, true, 6, "\b\b\b\b");
    Type(ed, ed.EEPROMGrid, false, 3, "\b\b1");
    ed.ROMGridSelectCell(1, 1);
    ed.SpeedButton1Click();
    EXPECT_EQ(ed.ModalResult, mrNone);
    EXPECT_EQ(rig.prompts.LastText(), "Invalid ROM value at address 0x0004\r\rThe largest value is 3FFF");
    EXPECT_EQ(ed.ROMGrid.Row, 5);
    EXPECT_EQ(ed.ROMGrid.Cell(1, 5), "FFFF");
    ed.ROMGridKeyPress(27);  // Escape brings back what the cell held when the editor opened
    EXPECT_EQ(ed.ROMGrid.Cell(1, 5), "3FFF");
    ed.SpeedButton1Click();
    EXPECT_EQ(ed.ModalResult, mrOk);
    EXPECT_EQ(ed.ROMGrid.Cell(1, 6), "3FFF");  // emptied: the blank word, as with Enter
    EXPECT_EQ(ed.EEPROMGrid.Cell(1, 3), "01");
    return mrOk;
  });
  fm.EditHEXCode1Click();
  EXPECT_EQ(fm.Image.RomData[3], 0x3F12);
  EXPECT_EQ(fm.Image.RomData[4], 0x3FFF);
  EXPECT_EQ(fm.Image.RomData[5], 0x3FFF);
  EXPECT_EQ(fm.Image.EepromData[1], 0x7A);
  EXPECT_EQ(fm.Image.EepromData[2], 0x01);

  // A run that ends with OK by another way than the OK button stores nothing unchecked.
  rig.prompts.OnDialog("EditCodeFm", [&](TForm& form) {
    auto& ed = static_cast<TEditCodeFm&>(form);
    Type(ed, ed.ROMGrid, true, 1, "\b\b\b\b1");
    Type(ed, ed.EEPROMGrid, false, 1, "\b\b");
    ed.EEPROMGrid.SetCell(1, 1, "1FF");
    return mrOk;
  });
  fm.EditHEXCode1Click();
  EXPECT_EQ(rig.prompts.LastText(), "Invalid EEPROM value at address 0x0000\r\rThe largest value is FF");
  EXPECT_EQ(rig.prompts.shown.back().type, mtError);
  EXPECT_EQ(fm.Image.RomData[0], 0x0041);
  EXPECT_EQ(fm.Image.EepromData[0], 255);
}

TEST(CodeEditor, TwelveBitCellsHoldThreeDigitsAndCancelChangesNothing) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.Options.AutoUpdate = false;
  SelectChip(fm, 0x0FFF, 0x20, 0);
  rig.prompts.OnDialog("EditCodeFm", [&](TForm& form) {
    auto& ed = static_cast<TEditCodeFm&>(form);
    EXPECT_EQ(ed.ROMGrid.Cell(1, 1), "FFF");
    Type(ed, ed.ROMGrid, true, 1, "\b\b\bA5\r");
    EXPECT_EQ(ed.ROMGrid.Cell(1, 1), "0A5");
    EXPECT_EQ(ed.ROMGrid.Cell(0, 1), "0000 [.]");
    return mrCancel;
  });
  fm.EditHEXCode1Click();
  EXPECT_EQ(fm.Image.RomData[0], 0x0FFF);
  fm.Image.RomData.clear();
  fm.Image.EepromData.clear();
  fm.EditHEXCode1Click();
  EXPECT_EQ(rig.prompts.LastText(), "Nothing to edit");
}

// Pasted or dropped text: taken when every character passes the key filter where it lands and
// the result fits; refused whole otherwise.
TEST(InsertedText, EachCharacterGoesThroughTheFilter) {
  TEditCodeFm ed;
  ed.FormCreate();
  ed.ROMGrid.SetRowCount(3);
  ed.ROMGrid.SetCell(1, 2, "3F");
  ed.ROMGridSelectCell(1, 2);
  auto rom = [&](char key) { return ed.ROMGridKeyPress(key); };
  // The ROM filter judges the length by the cell itself, so the text built up so far has to be put
  // there between characters.
  const std::function<void(const std::string&)> show = [&](const std::string& text) { ed.ROMGrid.SetCell(1, 2, text); };
  TOscCalFm osc;
  auto oscal = [&](char key) { return osc.OscEditKeyPress(key); };
  // The selection runs from "from" up to but not including "to"; equal values are a bare caret. A
  // maxLength of 0 sets no limit, leaving the length to the filter. "taken" is the inserted part
  // alone, not the resulting text: nullopt means refused, while an empty string is an accepted
  // deletion.
  struct Case {
    std::string before;
    size_t from, to;
    std::string inserted;
    size_t maxLength;
    bool romFilter;
    std::optional<std::string> taken;
  };
  const std::vector<Case> cases = {
      {"3F", 2, 2, "12", 0, true, "12"},
      {"3F", 2, 2, "123", 0, true, std::nullopt},  // a fifth digit, as typed
      {"3F", 0, 2, "a5b", 0, true, "A5B"},        // the selection is replaced; letters in upper case
      {"3F", 2, 2, "ZZ-9", 0, true, std::nullopt},
      {"3F", 2, 2, "1\n", 0, true, std::nullopt},
      {"3F", 2, 2, "1\xC3\xA9", 0, true, std::nullopt},
      {"F", 1, 1, "e", 2, false, "E"},
      {"FF", 0, 0, "1", 2, false, std::nullopt},  // longer than the field
      {"FF", 0, 2, "", 2, false, ""},             // the selection deleted, as by Backspace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " + " + c.inserted);
    ed.ROMGrid.SetCell(1, 2, c.before);
    // The OSCAL filter gets no show function; its length is limited by maxLength instead.
    const auto taken = FilterInsertedText(c.before, c.from, c.to, c.inserted, c.maxLength,
                                          c.romFilter ? KeyFilter(rom) : KeyFilter(oscal), c.romFilter ? show : nullptr);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(ed.ROMGrid.Cell(1, 2), c.before);  // the field is left showing its text
  }
}

TEST(ChipListEditor, TogglesRewritesOnlyIncludeLinesAndReloads) {
  CoreRig rig(false);
  ChipLines first = ChipEntry("16F84A", {}, {"LIST1 FUSE1 \"WDT\" \"On\"=3FFF \"Off\"=3FFB"});
  first[1] = "include = y";  // written with blanks and in lower case
  const ChipLines lines = ChipFile({first, ChipEntry("PIC16F628A", {{"INCLUDE", "N"}})});
  // Has to be written before Launch, which fills the chip list from it. Only the entry with a "y"
  // gets into the list.
  rig.dir.Write("chipinfo.cid", ChipFileText(lines));
  TProjFm& fm = rig.Launch();
  ASSERT_EQ(fm.ChipSelect.Items, std::vector<std::string>{"16F84A"});
  fm.ChipSelect.ItemIndex = 0;
  rig.prompts.OnDialog("EditFm", [&](TForm& form) {
    auto& ed = static_cast<TEditFm&>(form);
    EXPECT_EQ(ed.ChipGrid.RowCount, 3);
    EXPECT_EQ(ed.ChipGrid.Cell(0, 1), "16F84A");
    EXPECT_EQ(ed.ChipGrid.Cell(1, 1), "Y");
    // Names are cut to eight characters, here and in the chip list.
    EXPECT_EQ(ed.ChipGrid.Cell(0, 2), "PIC16F62");
    EXPECT_EQ(ed.ChipGrid.Cell(1, 2), "N");
    ed.ChipGridDblClick();  // no cell selected: nothing
    EXPECT_FALSE(ed.ListChanged);
    ed.ChipGridSelectCell(1, 1);
    ed.ChipGridDblClick();
    EXPECT_EQ(ed.ChipGrid.Cell(1, 1), "N");
    ed.ChipGridDblClick();  // needs a new selection first
    EXPECT_EQ(ed.ChipGrid.Cell(1, 1), "N");
    ed.ChipGridSelectCell(0, 2);
    ed.ChipGridDblClick();
    // Cancel does not drop the toggles: the question whether to save comes after the dialog has
    // closed, and the queued Yes answers it.
    return mrCancel;
  });
  rig.prompts.Clear();
  rig.prompts.Answer(mrYes);
  fm.Edit1Click();
  ChipLines expected = lines;
  expected[1] = "INCLUDE=N";
  // Each entry takes 20 lines with INCLUDE at index 1, so the second entry's line is 1 + 20 = 21.
  // Everything else must stay byte for byte as it was.
  expected[21] = "INCLUDE=Y";
  EXPECT_EQ(rig.dir.Read("chipinfo.cid"), ChipFileText(expected));
  EXPECT_EQ(fm.ChipSelect.Items, std::vector<std::string>{"PIC16F62"});
  // The reload rebuilds the list, and the chip selected before is no longer in it, so nothing is
  // selected and the socket picture goes back to the general one.
  EXPECT_EQ(fm.ChipSelect.ItemIndex, -1);
  EXPECT_EQ(fm.SocketImage.Picture, "sockets");
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

TEST(ChipListEditor, NoLeavesTheFileAndAMissingFileEndsTheProgram) {
  CoreRig rig(false);
  const std::string file = "CHIPNAME=16F84A\nINCLUDE=Y\n";
  rig.dir.Write("chipinfo.cid", file);
  TProjFm& fm = rig.Create();
  rig.prompts.OnDialog("EditFm", [&](TForm& form) {
    auto& ed = static_cast<TEditFm&>(form);
    ed.ChipGridSelectCell(1, 1);
    ed.ChipGridDblClick();
    return mrCancel;
  });
  rig.prompts.Answer(mrNo);
  fm.Edit1Click();
  EXPECT_EQ(rig.prompts.shown[0].text, "Chip list has changed.\r\rSave changes?");
  EXPECT_EQ(rig.dir.Read("chipinfo.cid"), file);
  EXPECT_FALSE(fm.Closed);
  ::unlink(rig.dir.File("chipinfo.cid").c_str());
  // The file is now gone, so the same command reports it and closes the program instead of opening
  // the editor.
  fm.Edit1Click();
  EXPECT_EQ(rig.prompts.LastText(), "chipinfo.cid file is missing");
  EXPECT_TRUE(fm.Closed);
}

TEST(DebugVector, AddressBecomesTheGotoBytesAndText) {
  struct {
    const char* edit;
    uint8_t b1, b2;
    const char* text;
  } cases[] = {
      {"1234", 0x09, 0x1A, "0x EF F0 09 1A"}, {"", 0x00, 0x00, "0x EF F0 00 00"},
      {"0001", 0x00, 0x00, "0x EF F0 00 00"}, {"FFFF", 0x7F, 0xFF, "0x EF F0 7F FF"},
      {"12", 0x00, 0x09, "0x EF F0 00 09"},
  };
  for (auto c : cases) {
    TDebugFm dlg;
    dlg.DbEdit.Text = c.edit;
    dlg.FormClose();
    EXPECT_EQ(dlg.DebugVectorBytes[0], 0xF0) << c.edit;
    EXPECT_EQ(dlg.DebugVectorBytes[1], c.b1) << c.edit;
    EXPECT_EQ(dlg.DebugVectorBytes[2], c.b2) << c.edit;
    EXPECT_EQ(dlg.DebugVectorText, c.text) << c.edit;
    EXPECT_EQ(dlg.DbEdit.Text.size(), 4u);
  }
  TDebugFm dlg;
  EXPECT_EQ(dlg.DbEditKeyPress('g'), 0);
  EXPECT_EQ(dlg.DbEditKeyPress('c'), 'C');
}

TEST(Mplab, StartNeedsAProgramThatExists) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  fm.Start1Click();
  EXPECT_EQ(rig.prompts.LastText(), "The path for this file is invalid");
  rig.dir.Write("ide", "#!/bin/sh\n");
  rig.prompts.ChooseOpen(rig.dir.File("ide"));
  fm.Path1Click();
  EXPECT_EQ(fm.MplabPath, rig.dir.File("ide"));
  EXPECT_TRUE(fm.Path1.Checked);
  fm.Start1Click();
  EXPECT_EQ(rig.prompts.startedPrograms, std::vector<std::string>{rig.dir.File("ide")});
  // While the started program is in use the small form replaces the main one; closing it brings
  // the main form back.
  EXPECT_TRUE(fm.FlyForm.Visible);
  EXPECT_FALSE(fm.Visible);
  fm.FlyForm.FormClose();
  EXPECT_TRUE(fm.Visible);
  rig.prompts.ChooseOpen(rig.dir.File("missing"));
  fm.Path1Click();
  // A chosen file that does not exist leaves the earlier path in force.
  EXPECT_EQ(fm.MplabPath, rig.dir.File("ide"));
}

}  // namespace
