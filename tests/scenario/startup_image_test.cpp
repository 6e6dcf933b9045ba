// Start-up, settings and the image: nothing the user set or did is lost without a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fixture.h"
#include "protorig.h"
#include "simdevice.h"

namespace {

// A chip file that fails its check at start-up: the window closes, and pro.dat stays byte for
// byte as it was (its port, switches and recent files were never applied to the window).
TEST(StartUp, AFaultyChipFileLeavesProDatAsItWas) {
  CoreRig rig(false);
  rig.dir.Write("chipinfo.cid", "CHIPNAME=16F84A\nINCLUDE=Y\nNOT A KEYWORD\n");
  const std::string settings = "3\r\n58\r\n12\r\n16F84A\r\nF\r\n3\r\nF\r\nT\r\n2\r\nT\r\nF\r\nF\r\nnone\r\n?\r\n?\r\n?\r\n?\r\n";
  rig.dir.Write("pro.dat", settings);
  TProjFm& fm = rig.Launch();
  EXPECT_TRUE(fm.Closed);
  EXPECT_EQ(rig.dir.Read("pro.dat"), settings);
}

// A hand-edited relative entry is made a full name once, so later reloads find it whatever
// folder is current then.
TEST(StartUp, ARelativeRecentEntryIsMadeFullOnce) {
  CoreRig rig;
  rig.dir.Write("fw.hex", kFirmware);
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\nfw.hex\r\n?\r\n?\r\n?\r\n");
  ASSERT_EQ(::chdir(rig.dir.Path().c_str()), 0);
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.RecentFiles[0], rig.dir.File("fw.hex"));
  ASSERT_EQ(::chdir("/"), 0);
  SelectByName(fm, "16F628A");
  fm.SetFileNamesListFromFile(fm.RecentFiles[0]);
  EXPECT_TRUE(fm.LoadMultipleHexFiles());
  ASSERT_GT(fm.Image.RomData.size(), 1u);
  EXPECT_EQ(fm.Image.RomData[1], 0x2802);
}

// A file whose name holds "+" stays one file in the recent list and in pro.dat; entries of
// earlier settings files still read as they did.
TEST(RecentFiles, ANameWithAPlusStaysOneFile) {
  CoreRig rig;
  rig.dir.Write("a+b.hex", kFirmware);
  rig.dir.Write("c.hex", kFirmware);
  TProjFm& fm = rig.Launch();
  SelectByName(fm, "16F628A");
  rig.prompts.ChooseOpen(rig.dir.File("a+b.hex"));
  fm.LoadButtClick();
  rig.prompts.ChooseOpen(rig.dir.File("c.hex"));
  fm.Merge1Click();
  EXPECT_EQ(fm.RecentFile1.Caption, " a+b.hex c.hex");
  fm.SetFileNamesListFromFile(fm.RecentFiles[0]);
  EXPECT_EQ(fm.Image.LoadedFiles, (std::vector<std::string>{rig.dir.File("a+b.hex"), rig.dir.File("c.hex")}));
  EXPECT_TRUE(fm.CheckFileNames(fm.RecentFiles[0]));
  // Through pro.dat and a new start.
  fm.Close();
  CoreRig again;
  again.dir.Write("pro.dat", rig.dir.Read("pro.dat"));
  TProjFm& next = again.Launch();
  EXPECT_EQ(next.RecentFiles[0], fm.RecentFiles[0]);
  // An entry written by an earlier version: every "+" joins two names.
  next.SetFileNamesListFromFile("/x/a.hex+/x/b.hex");
  EXPECT_EQ(next.Image.LoadedFiles, (std::vector<std::string>{"/x/a.hex", "/x/b.hex"}));
}

// With auto-update ticked, a quiet run whose file has gone since start-up ends with the HEX
// file status; the board gets nothing to program.
TEST(QuietRun, AReloadThatCannotFindItsFileEndsWithTheHexFileStatus) {
  CoreRig rig;
  rig.dir.Write("fw.hex", kFirmware);
  rig.ports[1] = "sim:chip=16F628A,chipfile=" + rig.dir.File("chipinfo.cid");
  TProjFm& fm = rig.Launch({rig.dir.File("fw.hex"), "16F628A", "", "/Q", "1"});
  ASSERT_TRUE(fm.AutoUpdateFiles1.Checked);
  ASSERT_EQ(::unlink(rig.dir.File("fw.hex").c_str()), 0);
  ASSERT_TRUE(rig.host.RunUntil([&] { return fm.Closed; }, 5000));
  EXPECT_EQ(fm.ExitStatus(), kExitHexFile);
  EXPECT_TRUE(rig.prompts.shown.empty());
  EXPECT_TRUE(LastSimSession()->board->Chip()->RomBlank());
}

// While the board works, a locked command reached by any path (the command table as the
// skin's double click and shortcuts use it, the handler of the fly window) does nothing.
TEST(Lock, EveryPathToALockedCommandIsRefused) {
  ProtoRig rig("chip=16F84A");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ReadButtClick();
  ASSERT_TRUE(rig.Host().RunUntil([&] { return fm.Protocol.ProtocolState == psReadRom; }, 10000));
  for (const char* command : {"CodeImageDblClick", "EditHEXCode1Click", "LoadButtClick", "FuseButtClick",
                              "Clear1Click", "Edit1Click", "ChipSelectChange", "SaveButtClick"})
    EXPECT_TRUE(fm.RunCommand(command)) << command;
  EXPECT_TRUE(rig.Prompts().dialogsShown.empty());
  EXPECT_TRUE(fm.CommandAllowed("CanButtClick"));
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(fm.Image.RomData.size(), 0x400u);  // the read was not disturbed
  EXPECT_TRUE(fm.CommandAllowed("EditHEXCode1Click"));
}

// A word changed in the code editor marks the image changed: every command that would throw
// it away asks first (Cancel keeps it); an editor closed with OK and nothing changed asks
// nothing.
TEST(CodeEditor, EditsAreOfferedForSavingBeforeTheyAreThrownAway) {
  CoreRig rig;
  rig.dir.Write("fw.hex", kFirmware);
  TProjFm& fm = rig.Launch();
  SelectByName(fm, "16F628A");
  rig.prompts.ChooseOpen(rig.dir.File("fw.hex"));
  fm.LoadButtClick();
  fm.Options.AutoUpdate = false;

  rig.prompts.OnDialog("EditCodeFm", [](TForm&) { return mrOk; });  // nothing changed
  fm.EditHEXCode1Click();
  EXPECT_FALSE(fm.Image.DataChanged);

  rig.prompts.OnDialog("EditCodeFm", [&](TForm&) {
    fm.EditCodeFm.ROMGrid.SetCell(1, 3, "1234");
    return mrOk;
  });
  fm.EditHEXCode1Click();
  ASSERT_EQ(fm.Image.RomData[2], 0x1234);
  EXPECT_TRUE(fm.Image.DataChanged);

  const std::string question = "Data file has changed. Do you wish to save it?";
  for (const char* command : {"Refresh1Click", "EepLineModeClick", "RecentFile1Click", "Exit1Click"}) {
    SCOPED_TRACE(command);
    rig.prompts.Clear();
    rig.prompts.Answer(mrCancel);
    fm.RunCommand(command, 0);
    EXPECT_EQ(rig.prompts.Texts(), std::vector<std::string>{question});
    EXPECT_EQ(fm.Image.RomData[2], 0x1234);
    EXPECT_FALSE(fm.Closed);
  }
  EXPECT_FALSE(fm.EepLineMode.Checked);  // Cancel left the switch as it was
}

}  // namespace
