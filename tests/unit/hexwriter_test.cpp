// Saving the image as a HEX file, and the question whether to save a changed image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chips.h"
#include "fixture.h"
#include "base/textfile.h"
#include "image/hex.h"
#include "tempdir.h"

namespace {

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// A rig with the chip selected and the image blank.
struct SaveRig {
  CoreRig rig;
  TProjFm& fm;
  explicit SaveRig(const TestChip& chip) : fm(rig.Create()) {
    SelectTestChip(fm, chip);
    fm.ResetCodeMemory(true, true);
  }
  // Runs Save into the named file of the rig's folder.
  void Save(const std::string& name) {
    rig.prompts.ChooseSave(rig.dir.File(name));
    fm.SaveButtClick();
  }
};

TEST(HexWriter, Small14BitSaveIsByteExact) {
  SaveRig s(Chip16F84A());
  s.fm.Image.RomData[0] = 0x3041;
  s.fm.Image.RomData[1] = 0x0086;
  s.fm.Image.RomData[2] = 0x2800;
  s.fm.Image.EepromData[0] = 0x01;
  s.fm.Image.EepromData[1] = 0x02;
  s.fm.Image.EepromData[2] = 0xFE;
  s.fm.SetIdText("12AF");
  s.fm.Image.FuseValue[1] = 0x3FF2;
  s.Save("small14.hex");
  EXPECT_EQ(s.rig.dir.Read("small14.hex"), Crlf({
                                               ":10000000413086000028FF3FFF3FFF3FFF3FFF3F9B",
                                               ":10001000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FF0",
                                               ":10002000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FE0",
                                               ":10003000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3FD0",
                                               ":1042000001000200FE00FF00FF00FF00FF00FF00B2",
                                               ":08400000010002000A000F009C",
                                               ":02400E00F23F7F",
                                               ":00000001FF",
                                           }));
  EXPECT_EQ(s.fm.RomCount, 32);
  EXPECT_EQ(s.fm.EepromCount, 4);
}

TEST(HexWriter, Small16BitSaveIsByteExactWithAllSevenFuseWords) {
  SaveRig s(Chip18F452());
  s.fm.Image.RomData[0] = 0xEF10;
  s.fm.Image.RomData[1] = 0xF000;
  for (int k = 0; k < 20; ++k) s.fm.Image.EepromData[k] = k + 1;
  s.fm.SetIdText("12");
  const int fuses[8] = {0, 0x2200, 0x0E0E, 0x0100, 0x0081, 0xC00E, 0xE00F, 0x400F};
  for (int n = 1; n <= 7; ++n) s.fm.Image.FuseValue[n] = fuses[n];
  s.Save("small16.hex");
  EXPECT_EQ(s.rig.dir.Read("small16.hex"), Crlf({
                                               ":020000040000FA",
                                               ":1000000010EF00F0FFFFFFFFFFFFFFFFFFFFFFFF0D",
                                               ":10001000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0",
                                               ":10002000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE0",
                                               ":10003000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFD0",
                                               ":020000040020DA",
                                               ":080000000F0F0F0F0F0F01029B",
                                               ":020000040030CA",
                                               ":0E00000000220E0E000181000EC00FE00F4026",
                                               ":0200000400F00A",
                                               ":100000000102030405060708090A0B0C0D0E0F1068",
                                               ":1000100011121314FFFFFFFFFFFFFFFFFFFFFFFFA2",
                                               ":00000001FF",
                                           }));
  EXPECT_EQ(s.fm.IdText(), "FFFFFF12");  // the padded ID is written back
  // What was written reads back as it was.
  s.fm.Image.LoadedFiles = {s.rig.dir.File("small16.hex")};
  ASSERT_TRUE(s.fm.LoadMultipleHexFiles());
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(s.fm.Image.FuseValue[n], fuses[n]) << n;
  EXPECT_EQ(s.fm.IdText(), "FFFFFF12");
  EXPECT_EQ(s.fm.Image.EepromData[19], 20);
}

TEST(HexWriter, RecordsThatDependOnTheChip) {
  {  // a 16-bit image whose EEPROM is all blank has no EEPROM records
    SaveRig s(Chip18F452());
    s.Save("blank16.hex");
    EXPECT_EQ(s.rig.dir.Read("blank16.hex").find(":0200000400F00A"), std::string::npos);
  }
  {  // two fuse words
    SaveRig s(Chip16F88());
    s.fm.Image.FuseValue[2] = 0x3FFC;
    s.Save("two.hex");
    const std::string text = s.rig.dir.Read("two.hex");
    EXPECT_NE(text.find(":02400E00FF3F72\r\n:02401000FC3F73\r\n:00000001FF\r\n"), std::string::npos) << text;
  }
  {  // a chip with a calibration word saves every word, blank or not; no ID for this 12-bit core
    SaveRig s(Chip12C508A());
    s.Save("cal.hex");
    const std::string text = s.rig.dir.Read("cal.hex");
    EXPECT_NE(text.find(":1003F000FF0FFF0FFF0FFF0FFF0FFF0FFF0FFF0F"), std::string::npos);
    EXPECT_EQ(text.find(":08040000"), std::string::npos);
    EXPECT_NE(text.find(":021FFE00FF0FD3\r\n:00000001FF\r\n"), std::string::npos);
  }
  {  // core type 12: the ID after the program memory, where the reader takes it
    SaveRig s(Chip12F508());
    s.fm.SetIdText("0C3D");
    s.Save("core12.hex");
    EXPECT_NE(s.rig.dir.Read("core12.hex").find(HexRecord("0804000000000C0003000D00") + "\r\n"), std::string::npos);
  }
}

TEST(HexWriter, TheSaveCommand) {
  SaveRig s(Chip16F84A());
  TProjFm& fm = s.fm;
  fm.Image.DataChanged = true;
  fm.LastDir = s.rig.dir.Path();
  s.Save("out.hex");
  ASSERT_EQ(s.rig.prompts.fileDialogs.size(), 1u);
  const TFileDialog& d = s.rig.prompts.fileDialogs[0];
  EXPECT_EQ(d.Title, "Save HEX File");
  EXPECT_EQ(d.Filter, "Hex Files|*.hex|Object Files|*.obj|All Files|*.*");
  EXPECT_TRUE(d.OverwritePrompt);
  EXPECT_TRUE(d.HideReadOnly);
  EXPECT_EQ(d.DefaultExt, "hex");
  const std::string out = s.rig.dir.File("out.hex");
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{out});
  EXPECT_EQ(fm.RecentFiles[0], out);
  EXPECT_EQ(fm.RecentFile1.Caption, " out.hex");
  EXPECT_EQ(fm.LastDir, s.rig.dir.Path());
  EXPECT_NE(fm.Caption.find("<out.hex>"), std::string::npos);
  EXPECT_FALSE(fm.Image.DataChanged);
  EXPECT_EQ(fm.StatusLabel.Caption, "Program Ready");
  EXPECT_TRUE(s.rig.prompts.shown.empty());
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd) + "/", s.rig.dir.Path());  // the program's own folder again

  // A file that cannot be written: the message, and nothing else changes.
  fm.Image.DataChanged = true;
  s.rig.prompts.ChooseSave(s.rig.dir.File("no such folder/out.hex"));
  fm.SaveButtClick();
  EXPECT_EQ(s.rig.prompts.Texts(), std::vector<std::string>{"A problem occurred while trying to save the HEX file"});
  EXPECT_EQ(s.rig.prompts.shown[0].type, mtError);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{out});
  EXPECT_EQ(fm.RecentFiles[1], "?");
  EXPECT_TRUE(fm.Image.DataChanged);
  EXPECT_EQ(fm.StatusLabel.Caption, "Program Ready");

  // Cancelling the dialog changes nothing but the status line.
  s.rig.prompts.Clear();
  s.rig.prompts.ChooseSave(std::nullopt);
  fm.SaveButtClick();
  EXPECT_TRUE(s.rig.prompts.shown.empty());
  EXPECT_TRUE(fm.Image.DataChanged);
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{out});

  // An ID text shorter than 4 digits cannot go into an INHX8M file.
  fm.SetIdText("12");
  s.Save("short.hex");
  EXPECT_EQ(s.rig.prompts.LastText(), "A problem occurred while trying to save the HEX file");
  EXPECT_FALSE(FileExists(s.rig.dir.File("short.hex")));
}

// A name typed without an extension is saved with ".hex", as the Open dialog's filter then
// shows it; a name with any dot in it is taken as it stands.
TEST(HexWriter, SaveAddsHexToANameWithoutAnExtension) {
  SaveRig s(Chip16F84A());
  s.fm.Image.RomData[0] = 0x3041;
  ASSERT_EQ(::mkdir(s.rig.dir.File("v1.2").c_str(), 0755), 0);
  const struct {
    const char* chosen;
    const char* written;
  } cases[] = {{"fw", "fw.hex"}, {"fw.obj", "fw.obj"}, {"fw.", "fw."}, {"v1.2/fw", "v1.2/fw.hex"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    s.Save(c.chosen);
    EXPECT_TRUE(FileExists(s.rig.dir.File(c.written)));
    EXPECT_EQ(s.fm.Image.LoadedFiles, std::vector<std::string>{s.rig.dir.File(c.written)});
    EXPECT_EQ(s.fm.RecentFiles[0], s.rig.dir.File(c.written));
    EXPECT_EQ(s.rig.prompts.fileDialogs.back().DefaultExt, "hex");  // the dialog's overwrite check sees it too
  }
  EXPECT_FALSE(FileExists(s.rig.dir.File("fw")));
}

// The first Open dialog opens in the folder the program was started from (not the program's
// own); once a file was saved or loaded, in that file's folder; a folder since removed gives
// the start folder again.
TEST(HexWriter, OpenAndSaveStartInTheLastFilesFolderElseTheStartFolder) {
  TempDir start;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(start.Path().c_str()), 0);
  SaveRig s(Chip16F84A());
  ASSERT_EQ(::chdir(cwd), 0);
  TProjFm& fm = s.fm;
  fm.Image.RomData[0] = 0x3041;
  fm.LoadButtClick();  // cancelled
  ASSERT_EQ(s.rig.prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(s.rig.prompts.fileDialogs[0].InitialDir, start.Path());
  EXPECT_NE(start.Path(), fm.AppDir);

  ASSERT_EQ(::mkdir(s.rig.dir.File("out").c_str(), 0755), 0);
  s.Save("out/fw");
  EXPECT_EQ(s.rig.prompts.fileDialogs[1].InitialDir, start.Path());
  fm.LoadButtClick();
  EXPECT_EQ(s.rig.prompts.fileDialogs[2].InitialDir, s.rig.dir.File("out/"));
  fm.Image.LoadedFiles.clear();  // the most recent entry tells the folder then
  fm.LoadButtClick();
  EXPECT_EQ(s.rig.prompts.fileDialogs[3].InitialDir, s.rig.dir.File("out/"));
  fm.Image.DataChanged = false;
  ::unlink(s.rig.dir.File("out/fw.hex").c_str());
  ASSERT_EQ(::rmdir(s.rig.dir.File("out").c_str()), 0);
  s.rig.prompts.ChooseSave(std::nullopt);
  fm.SaveButtClick();
  EXPECT_EQ(s.rig.prompts.fileDialogs.back().InitialDir, start.Path());
}

TEST(HexWriter, NothingToSaveAndNoChip) {
  SaveRig s(Chip16F84A());
  s.fm.ResetCodeMemory(false, true);
  s.fm.SaveButtClick();
  s.fm.ChipSelect.ItemIndex = -1;
  s.fm.SaveButtClick();
  EXPECT_EQ(s.rig.prompts.Texts(), (std::vector<std::string>{"Nothing to save", "Please select a processor"}));
  EXPECT_TRUE(s.rig.prompts.fileDialogs.empty());
}

TEST(HexWriter, TheSaveQuestion) {
  const std::string question = "Data file has changed. Do you wish to save it?";
  SaveRig s(Chip16F84A());
  TProjFm& fm = s.fm;
  EXPECT_TRUE(fm.FileSaveQuery(true));  // nothing changed: no question
  EXPECT_TRUE(s.rig.prompts.shown.empty());

  fm.Image.DataChanged = true;
  s.rig.prompts.Answer(mrCancel);
  EXPECT_FALSE(fm.FileSaveQuery(true));
  s.rig.prompts.Answer(mrNo);
  EXPECT_TRUE(fm.FileSaveQuery(true));
  ASSERT_EQ(s.rig.prompts.shown.size(), 2u);
  EXPECT_EQ(s.rig.prompts.shown[0].text, question);
  EXPECT_EQ(s.rig.prompts.shown[0].type, mtConfirmation);
  EXPECT_EQ(s.rig.prompts.shown[0].buttons, mbYesNoCancel);

  // Yes saves; a save cancelled in its dialog still lets the caller go on.
  s.rig.prompts.Answer(mrYes);
  s.rig.prompts.ChooseSave(std::nullopt);
  EXPECT_TRUE(fm.FileSaveQuery(true));
  EXPECT_TRUE(fm.Image.DataChanged);
  // A save that fails to write keeps the caller from throwing the data away.
  s.rig.prompts.Answer(mrYes);
  s.rig.prompts.ChooseSave(s.rig.dir.File("missing/x.hex"));
  EXPECT_FALSE(fm.FileSaveQuery(true));
  s.rig.prompts.Answer(mrYes);
  s.rig.prompts.ChooseSave(s.rig.dir.File("x.hex"));
  EXPECT_TRUE(fm.FileSaveQuery(true));
  EXPECT_FALSE(fm.Image.DataChanged);

  // Without Cancel: Yes and No only, and the caller always goes on.
  s.rig.prompts.Clear();
  fm.Image.DataChanged = true;
  s.rig.prompts.Answer(mrNo);
  EXPECT_TRUE(fm.FileSaveQuery(false));
  EXPECT_EQ(s.rig.prompts.shown[0].buttons, mbYesNo);
  s.rig.prompts.Answer(mrYes);
  s.rig.prompts.ChooseSave(s.rig.dir.File("missing/x.hex"));
  EXPECT_TRUE(fm.FileSaveQuery(false));
}

}  // namespace
