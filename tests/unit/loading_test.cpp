// Opening, merging, reloading and clearing the image, and the recent files.
#include <gtest/gtest.h>
#include <unistd.h>

#include "chips.h"
#include "fixture.h"
#include "image/hex.h"

namespace {

const std::string kEnd = ":00000001FF\r\n";

// A 16F84A file: the given words from address 0 (one record), an EEPROM byte 0, ID, fuse.
std::string File14(const std::vector<int>& words, int eeprom0, const std::string& id, int fuse) {
  std::string body = MyIntToHex(2 * static_cast<int>(words.size()), 2) + "000000";
  for (int w : words) body += MyIntToHex(w, 2) + MyIntToHex(w >> 8, 2);
  std::string text = HexRecord(body) + "\r\n";
  text += HexRecord("02420000" + MyIntToHex(eeprom0, 2) + "00") + "\r\n";
  std::string idBody = "08400000";
  for (char c : id) idBody += std::string("0") + c + "00";
  text += HexRecord(idBody) + "\r\n";
  text += HexRecord("02400E00" + MyIntToHex(fuse, 2) + MyIntToHex(fuse >> 8, 2)) + "\r\n";
  return text + kEnd;
}

struct LoadRig {
  CoreRig rig;
  TProjFm& fm;
  std::string a, b, c, d, bad;
  LoadRig() : fm(rig.Create()) {
    SelectTestChip(fm, Chip16F84A());
    rig.dir.Write("a.hex", File14({0x3001, 0x3FFF, 0x3003}, 0x11, "1234", 0x3FF1));
    rig.dir.Write("b.hex", File14({0x3A00, 0x3A01, 0x3A02, 0x3A03}, 0x22, "ABCD", 0x3FF2));
    rig.dir.Write("c.hex", File14({0x3C00}, 0x33, "CCCC", 0x3FF3));
    rig.dir.Write("d.hex", File14({0x3D00}, 0x44, "DDDD", 0x3FF4));
    rig.dir.Write("bad.hex", "not a HEX file\r\n");
    a = rig.dir.File("a.hex");
    b = rig.dir.File("b.hex");
    c = rig.dir.File("c.hex");
    d = rig.dir.File("d.hex");
    bad = rig.dir.File("bad.hex");
  }
  void Open(const std::string& file) {
    rig.prompts.ChooseOpen(file);
    fm.LoadButtClick();
  }
  void Merge(const std::string& file) {
    rig.prompts.ChooseOpen(file);
    fm.Merge1Click();
  }
};

TEST(Loading, OpenFillsTheImageFromTheFile) {
  LoadRig r;
  TProjFm& fm = r.fm;
  fm.LastDir = r.rig.dir.Path();
  r.Open(r.a);
  ASSERT_EQ(r.rig.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(r.rig.prompts.fileDialogs[0].Title, "Open HEX File");
  EXPECT_EQ(r.rig.prompts.fileDialogs[0].Filter, "Hex Files|*.hex|Object Files|*.obj|All Files|*.*");
  EXPECT_EQ(fm.Image.RomData.size(), 0x401u);
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);
  EXPECT_EQ(fm.Image.RomData[2], 0x3003);
  EXPECT_EQ(fm.Image.RomData[3], 0x3FFF);
  EXPECT_EQ(fm.Image.EepromData[0], 0x11);
  EXPECT_EQ(fm.IdText(), "1234");
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FF1);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  EXPECT_EQ(fm.RecentFiles[0], r.a);
  EXPECT_EQ(fm.LastDir, r.rig.dir.Path());
  EXPECT_EQ(fm.Caption.substr(fm.Caption.size() - 8), " <a.hex>");
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_EQ(fm.EditCodeFm.ROMGrid.RowCount, 0x401);
  EXPECT_EQ(fm.EditCodeFm.EEPROMGrid.RowCount, 0x41);
  EXPECT_FALSE(fm.Image.DataChanged);
  EXPECT_EQ(fm.CodeLines.size(), 139u);
  EXPECT_TRUE(r.rig.prompts.shown.empty());
}

TEST(Loading, MergeRuleJoinedRecentEntryAndItsReload) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  r.rig.prompts.Answer(mrYes);  // merge, although the files disagree
  r.Merge(r.b);
  EXPECT_EQ(r.rig.prompts.fileDialogs.back().Title, "Merge HEX File");
  r.rig.prompts.Clear();
  // The first file wins where both have data; a blank word takes the merged file's word.
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);
  EXPECT_EQ(fm.Image.RomData[1], 0x3A01);
  EXPECT_EQ(fm.Image.RomData[2], 0x3003);
  EXPECT_EQ(fm.Image.RomData[3], 0x3A03);
  EXPECT_EQ(fm.Image.EepromData[0], 0x11);
  EXPECT_EQ(fm.IdText(), "1234");  // ID and fuses stay those of the opened file
  EXPECT_EQ(fm.Image.FuseValue[1], 0x3FF1);
  EXPECT_EQ(fm.Image.LoadedFiles, (std::vector<std::string>{r.a, r.b}));
  EXPECT_EQ(fm.RecentFiles[0], r.a + "+" + r.b);
  EXPECT_EQ(fm.RecentFiles[1], "?");
  EXPECT_EQ(fm.RecentFile1.Caption, " a.hex b.hex");
  EXPECT_NE(fm.Caption.find(" <a.hex> <b.hex>"), std::string::npos);

  // Choosing the joined entry later opens a.hex and merges b.hex again.
  const auto rom = fm.Image.RomData;
  fm.Clear1Click();
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  fm.RecentFile1Click(0);
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.LoadedFiles, (std::vector<std::string>{r.a, r.b}));
  EXPECT_EQ(fm.RecentFiles[0], r.a + "+" + r.b);
  EXPECT_TRUE(r.rig.prompts.shown.empty());
}

// Before it merges a file that gives the loaded file's addresses other data, the Merge command
// names the ranges; No keeps the image as it was.
TEST(Loading, AMergeThatDisagreesAsksFirst) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  const auto rom = fm.Image.RomData;
  r.rig.prompts.Answer(mrNo);
  r.Merge(r.b);
  ASSERT_EQ(r.rig.prompts.shown.size(), 1u);
  const PromptRecord& asked = r.rig.prompts.shown[0];
  EXPECT_EQ(asked.type, mtConfirmation);
  EXPECT_EQ(asked.buttons, mbYesNo);
  EXPECT_EQ(asked.text.substr(0, 74), "b.hex and the loaded files define the same addresses with different data:\r");
  EXPECT_NE(asked.text.find("\r0x0000-0x0005: a.hex and b.hex\r"), std::string::npos) << asked.text;
  EXPECT_NE(asked.text.find("\r0x4200: a.hex and b.hex\r"), std::string::npos) << asked.text;
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});

  // A file that agrees wherever both give data is merged without a question.
  r.rig.dir.Write("agrees.hex", File14({0x3001}, 0x11, "1234", 0x3FF1));
  r.rig.prompts.Clear();
  r.Merge(r.rig.dir.File("agrees.hex"));
  EXPECT_TRUE(r.rig.prompts.shown.empty()) << r.rig.prompts.LastText();
  EXPECT_EQ(fm.Image.LoadedFiles.size(), 2u);
}

TEST(Loading, AFailedMergeKeepsTheImage) {
  LoadRig r;
  TProjFm& fm = r.fm;
  // An image read from a chip, never saved.
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData[5] = 0x1234;
  fm.Image.DataChanged = true;
  fm.SetCaption();
  const std::string caption = fm.Caption;
  r.Merge(r.bad);
  EXPECT_EQ(r.rig.prompts.LastText().substr(0, 26), "Error in HEX file - line 0");
  EXPECT_EQ(fm.Image.RomData.size(), 0x401u);
  EXPECT_EQ(fm.Image.RomData[5], 0x1234);
  EXPECT_TRUE(fm.Image.DataChanged);
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  EXPECT_EQ(fm.Caption, caption);

  // Into an opened file: the file list and caption stay too.
  fm.Image.DataChanged = false;
  r.Open(r.a);
  const auto rom = fm.Image.RomData;
  const std::string openedCaption = fm.Caption;
  r.Merge(r.rig.dir.File("gone.hex"));  // a missing file fails without a message
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  EXPECT_EQ(fm.Caption, openedCaption);
  EXPECT_EQ(fm.EditCodeFm.ROMGrid.RowCount, 0x401);
}

TEST(Loading, AFailedOpenOrReloadEmptiesTheImage) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  r.Open(r.bad);
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.EepromData.empty());
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  EXPECT_EQ(fm.EditCodeFm.ROMGrid.RowCount, 1);
  EXPECT_EQ(fm.EditCodeFm.EEPROMGrid.RowCount, 1);
  EXPECT_EQ(fm.RecentFiles[0], r.a);  // a file that failed does not enter the list

  // A reload of several files whose second one has gone bad: nothing half-loaded remains.
  fm.Image.LoadedFiles = {r.a, r.bad};
  EXPECT_FALSE(fm.LoadMultipleHexFiles());
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());

  // A recent entry whose file has moved: named in a message; the image and the list stay.
  r.rig.prompts.Clear();
  fm.RecentFiles = {r.rig.dir.File("gone.hex"), "?", "?", "?"};
  fm.SetRecentFileNames();
  r.Open(r.a);
  const std::vector<int> rom = fm.Image.RomData;
  const auto recent = fm.RecentFiles;
  fm.RecentFile1Click(1);
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.RecentFiles, recent);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  EXPECT_EQ(r.rig.prompts.Texts(), std::vector<std::string>{"HEX file not found\r\r" + r.rig.dir.File("gone.hex")});

  // A reload (Refresh, or Program with auto-update) whose file has gone: the same.
  r.rig.prompts.Clear();
  r.rig.dir.Write("moving.hex", r.rig.dir.Read(r.a.substr(r.rig.dir.Path().size())));
  r.Open(r.rig.dir.File("moving.hex"));
  const std::vector<int> loaded = fm.Image.RomData;
  ASSERT_EQ(::unlink(r.rig.dir.File("moving.hex").c_str()), 0);
  EXPECT_FALSE(fm.LoadMultipleHexFiles());
  EXPECT_EQ(fm.Image.RomData, loaded);
  EXPECT_EQ(r.rig.prompts.Texts(), std::vector<std::string>{"HEX file not found\r\r" + r.rig.dir.File("moving.hex")});
}

TEST(Loading, RecentFileChoicesAndOpeningEntryZero) {
  LoadRig r;
  TProjFm& fm = r.fm;
  fm.RecentFiles = {r.a, r.b, r.c, r.d};
  fm.SetRecentFileNames();
  fm.RecentFile1Click(3);
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{r.d, r.a, r.b, r.c}));
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.d});
  EXPECT_EQ(fm.Image.RomData[0], 0x3D00);
  EXPECT_EQ(fm.RecentFile1.Caption, " d.hex");
  EXPECT_EQ(fm.RecentFile4.Caption, " c.hex");

  // Opening the file that already is entry 0 leaves the list as it is.
  r.Open(r.d);
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{r.d, r.a, r.b, r.c}));
  // A new file pushes the oldest out; one further down stays where it is.
  r.Open(r.b);
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{r.b, r.d, r.a, r.b}));

  // An item with an empty caption does nothing.
  fm.RecentFiles = {r.a, "?", "?", "?"};
  fm.SetRecentFileNames();
  fm.RecentFile1Click(2);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.b});
}

TEST(Loading, MergingIntoAChipReadAddsOnlyIntoBlankWords) {
  LoadRig r;
  TProjFm& fm = r.fm;
  fm.RecentFiles = {r.c, "?", "?", "?"};
  fm.Image.RomData.assign(0x400, 0x3FFF);  // as a chip read leaves it: exactly the chip's words
  fm.Image.EepromData.assign(0x40, 255);
  fm.Image.RomData[0] = 0x0123;
  fm.SetIdText("5555");
  r.Merge(r.b);
  EXPECT_EQ(fm.Image.RomData[0], 0x0123);
  EXPECT_EQ(fm.Image.RomData[1], 0x3A01);
  EXPECT_EQ(fm.Image.RomData.size(), 0x400u);
  EXPECT_EQ(fm.IdText(), "5555");
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.b});
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{r.b, r.c, "?", "?"}));
}

TEST(Loading, CancelledDialogsChangeNothing) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  fm.SetStatus("something");
  const auto rom = fm.Image.RomData;
  r.rig.prompts.ChooseOpen(std::nullopt);
  fm.LoadButtClick();
  r.rig.prompts.ChooseOpen(std::nullopt);
  fm.Merge1Click();
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  EXPECT_EQ(fm.StatusLabel.Caption, "something");

  // Merge into an empty image opens; cancelled, the image stays empty.
  fm.Clear1Click();
  r.rig.prompts.ChooseOpen(std::nullopt);
  fm.Merge1Click();
  EXPECT_EQ(r.rig.prompts.fileDialogs.back().Title, "Open HEX File");
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.EepromData.empty());
}

TEST(Loading, CommandsWithoutAChipAndTheSaveQuestion) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  fm.ChipSelect.ItemIndex = -1;
  fm.LoadButtClick();
  fm.Merge1Click();
  fm.RecentFile1Click(0);
  fm.Refresh1Click();
  EXPECT_EQ(r.rig.prompts.Texts(), std::vector<std::string>(3, "Please select a processor"));
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);

  // Open and Clear ask about unsaved data; Cancel keeps everything.
  fm.ChipSelect.ItemIndex = 0;
  fm.Image.DataChanged = true;
  r.rig.prompts.Clear();
  r.rig.prompts.Answer(mrCancel);
  fm.Clear1Click();
  r.rig.prompts.Answer(mrCancel);
  fm.LoadButtClick();
  EXPECT_EQ(r.rig.prompts.Texts(), std::vector<std::string>(2, "Data file has changed. Do you wish to save it?"));
  EXPECT_TRUE(r.rig.prompts.fileDialogs.empty());
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);
  r.rig.prompts.Answer(mrNo);
  fm.Clear1Click();
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  EXPECT_EQ(fm.Caption.find('<'), std::string::npos);
}

TEST(Loading, RefreshAndEepromOverrideReloadTheFiles) {
  LoadRig r;
  TProjFm& fm = r.fm;
  fm.EepLineModeClick();  // no loaded files: only the tick changes
  EXPECT_TRUE(fm.EepLineMode.Checked);
  EXPECT_TRUE(fm.Image.RomData.empty());
  fm.EepLineModeClick();

  r.Open(r.a);
  fm.Image.RomData[0] = 0;  // an edit, thrown away by the reload
  fm.Refresh1Click();
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);

  // With the override a record at 0x4200 holds its byte 0 at index 0 still; the file's
  // single-word record gives the same byte either way.
  fm.EepLineModeClick();
  EXPECT_TRUE(fm.EepLineMode.Checked);
  EXPECT_EQ(fm.Image.EepromData[0], 0x11);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});

  const bool autoUpdate = fm.AutoUpdateFiles1.Checked;
  fm.AutoUpdateFiles1Click();
  EXPECT_NE(fm.AutoUpdateFiles1.Checked, autoUpdate);
}

TEST(Loading, TheIdTextIsPaddedToItsLength) {
  LoadRig r;
  r.fm.SetIdText("12");
  r.fm.UpdateIDedit();
  EXPECT_EQ(r.fm.IdText(), "FF12");
  r.fm.UpdateIDedit();
  EXPECT_EQ(r.fm.IdText(), "FF12");
}

TEST(Loading, ARelativeNameIsMadeFullSoThatAReloadFindsIt) {
  LoadRig r;
  TProjFm& fm = r.fm;
  ASSERT_EQ(::chdir(r.rig.dir.Path().c_str()), 0);
  fm.SetFileNamesListFromFile("a.hex");
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  ASSERT_TRUE(fm.LoadMultipleHexFiles());
  ASSERT_EQ(::chdir("/"), 0);
  fm.Image.RomData[0] = 0;
  ASSERT_TRUE(fm.LoadMultipleHexFiles());
  EXPECT_EQ(fm.Image.RomData[0], 0x3001);
}

}  // namespace

namespace {

// Start-up restores the chip and then loads the files it last used, or the command line's.
TEST(StartUpLoad, TheLastFilesLoadForTheRestoredChip) {
  CoreRig rig;
  TempDir files;
  files.Write("a.hex", File14({0x3001}, 0x11, "1234", 0x3FF1));
  files.Write("b.hex", File14({0x3FFF, 0x3B01}, 0x22, "ABCD", 0x3FF2));
  files.Write("c.hex", File14({0x3C00}, 0x33, "CCCC", 0x3FF3));
  const std::string a = files.File("a.hex"), b = files.File("b.hex"), c = files.File("c.hex");
  const std::string proDat = ProDatChipLines("16F84A") + "F\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n" + a +
                             "+" + b + "\r\n?\r\n?\r\n?\r\n";
  {
    rig.dir.Write("pro.dat", proDat);
    TProjFm& fm = rig.Launch();
    ASSERT_EQ(fm.SelectedChipName(), "16F84A");
    EXPECT_EQ(fm.Image.LoadedFiles, (std::vector<std::string>{a, b}));
    EXPECT_EQ(fm.Image.RomData[0], 0x3001);
    EXPECT_EQ(fm.Image.RomData[1], 0x3B01);
    EXPECT_EQ(fm.IdText(), "1234");
    EXPECT_NE(fm.Caption.find("<a.hex> <b.hex>"), std::string::npos);
    EXPECT_EQ(fm.CodeLines.size(), 139u);
    EXPECT_EQ(fm.RecentFile1.Caption, " a.hex b.hex");
  }
  {
    CoreRig second;
    second.dir.Write("pro.dat", proDat);
    TProjFm& fm = second.Launch({c, "pic16f84a"});
    ASSERT_EQ(fm.SelectedChipName(), "16F84A");
    EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{c});
    EXPECT_EQ(fm.Image.RomData[0], 0x3C00);
    EXPECT_EQ(fm.RecentFiles[0], a + "+" + b);
  }
}

}  // namespace

namespace {

// Files that are not whole, each with what the question says is wrong with it.
struct Incomplete {
  const char* name;
  std::string text;
  const char* why;
};
std::vector<Incomplete> IncompleteFiles() {
  const std::string whole = File14({0x3001, 0x3002}, 0x11, "1234", 0x3FF1);
  return {{"cut.hex", whole.substr(0, whole.find(":02420000")), "it has no end record"},
          {"empty.hex", "", "the file is empty"},
          {"text.hex", "hello world\r\n", "line 1 is not a HEX record"},
          {"digits.hex", ":10000000ZZ\r\n", "line 1 is not a HEX record"}};
}

}  // namespace

// A file that is not whole: Open asks before anything changes; No leaves the image, the file
// list and the caption as they were, Yes loads what the file holds.
TEST(Loading, OpenAsksBeforeItLoadsAFileThatIsNotWhole) {
  for (const Incomplete& f : IncompleteFiles()) {
    SCOPED_TRACE(f.name);
    LoadRig r;
    TProjFm& fm = r.fm;
    r.rig.dir.Write(f.name, f.text);
    const std::string path = r.rig.dir.File(f.name);
    r.Open(r.a);
    const auto rom = fm.Image.RomData;
    const std::string caption = fm.Caption;
    r.rig.prompts.Clear();
    r.rig.prompts.Answer(mrNo);
    r.Open(path);
    ASSERT_EQ(r.rig.prompts.shown.size(), 1u);
    EXPECT_EQ(r.rig.prompts.shown[0].text,
              std::string(f.name) + " is not a complete HEX file (" + f.why + "). Load it anyway?");
    EXPECT_EQ(r.rig.prompts.shown[0].type, mtConfirmation);
    EXPECT_EQ(r.rig.prompts.shown[0].buttons, mbYesNo);
    EXPECT_EQ(fm.Image.RomData, rom);
    EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
    EXPECT_EQ(fm.Caption, caption);
    EXPECT_EQ(fm.RecentFiles[0], r.a);

    // Merge asks the same, and No keeps the image too.
    r.rig.prompts.Clear();
    r.rig.prompts.Answer(mrNo);
    r.Merge(path);
    EXPECT_EQ(r.rig.prompts.Texts().size(), 1u);
    EXPECT_EQ(fm.Image.RomData, rom);
    EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});

    r.rig.prompts.Clear();
    r.rig.prompts.Answer(mrYes);
    r.Open(path);
    EXPECT_EQ(r.rig.prompts.Texts().size(), 1u) << r.rig.prompts.LastText();
    EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{path});
    ASSERT_GT(fm.Image.RomData.size(), 1u);
    EXPECT_EQ(fm.Image.RomData[1], std::string(f.name) == "cut.hex" ? 0x3002 : 0x3FFF);
  }
}

// A reload (Refresh, or the auto-update before programming) of a file that has been cut
// short since: asked once; No keeps the image it replaced.
TEST(Loading, AReloadOfAFileCutShortSinceAsksAndNoKeepsTheImage) {
  LoadRig r;
  TProjFm& fm = r.fm;
  r.Open(r.a);
  const auto rom = fm.Image.RomData;
  const std::string whole = r.rig.dir.Read("a.hex");
  r.rig.dir.Write("a.hex", whole.substr(0, whole.size() - kEnd.size()));
  r.rig.prompts.Clear();
  r.rig.prompts.Answer(mrNo);
  fm.Refresh1Click();
  EXPECT_EQ(r.rig.prompts.Texts(),
            std::vector<std::string>{"a.hex is not a complete HEX file (it has no end record). Load it anyway?"});
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{r.a});
  // Whole again (blank lines and a comment after the end record): no question.
  r.rig.dir.Write("a.hex", "\r\n" + whole + "\r\n;built by CCS\r\n");
  r.rig.prompts.Clear();
  fm.Refresh1Click();
  EXPECT_TRUE(r.rig.prompts.shown.empty()) << r.rig.prompts.LastText();
  EXPECT_EQ(fm.Image.RomData, rom);
}
