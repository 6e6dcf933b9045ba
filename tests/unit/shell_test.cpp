#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "chips.h"
#include "fixture.h"
#include "base/boardmodels.h"
#include "base/textfile.h"

namespace {

TEST(Caption, ModelTitleThenLoadedFileNamesCutTo80Characters) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  // The model number is not the digits of the name: 0 is RT-1, 1 is RT-21, 2 is RT-22 and 3 is
  // RT-3.
  fm.SetProgramVersion(2, false);
  EXPECT_EQ(fm.Caption, "Tarn RT-22 v140904 ");
  fm.Image.LoadedFiles = {"/some/folder/test.hex"};
  fm.SetCaption();
  EXPECT_EQ(fm.Caption, "Tarn RT-22 v140904  <test.hex>");  // two blanks before "<"
  fm.Image.LoadedFiles = {"/a/first-file-with-a-long-name.hex", "/b/second-file-with-a-long-name.hex",
                    "/c/third.hex"};
  fm.SetCaption();
  // Uncut, the text would have 19 + 34 + 35 + 12 = 100 characters, so the cut falls inside the
  // second name and the third is lost.
  EXPECT_EQ(fm.Caption.size(), 80u);
  EXPECT_EQ(fm.Caption,
            std::string("Tarn RT-22 v140904  <first-file-with-a-long-name.hex> <second-file-with-a-long-name.hex> "
                        "<third.hex>")
                .substr(0, 80));
}

TEST(Caption, CutNeverSplitsACharacter) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.SetProgramVersion(1, false);
  fm.Image.LoadedFiles = {"/x/" + std::string(60, 'a') + "\xE6\x96\x87\xE4\xBB\xB6.hex"};  // ends in two CJK letters
  fm.SetCaption();
  // 19 (title) + 2 + 60 = 81 characters would follow; the cut keeps 80 whole characters.
  EXPECT_EQ(fm.Caption, "Tarn RT-21 v140904  <" + std::string(59, 'a'));
}

TEST(BoardModels, SetProgramVersionAppliesMarksPolarityAndNames) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.Positive1.Checked = false;
  fm.Negative1.Checked = true;
  fm.SetProgramVersion(2, false);
  EXPECT_TRUE(fm.ResetPolarity1.Enabled);
  EXPECT_EQ(fm.ResetLevel, 0);
  fm.Positive1.Checked = true;
  fm.Negative1.Checked = false;
  fm.SetProgramVersion(3, false);  // model 3 always runs with level 0, whatever the marks say
  EXPECT_FALSE(fm.ResetPolarity1.Enabled);
  EXPECT_EQ(fm.ResetLevel, 0);
  EXPECT_TRUE(fm.RT31.Checked);
  EXPECT_FALSE(fm.RT22.Checked);
  EXPECT_EQ(fm.FlyForm.Caption, "Tarn RT-3");
  fm.SetProgramVersion(2, false);  // back to 2: the level follows the marks again
  // Positive is still marked, so level 1 can come back only if the pass through model 3 left the
  // marks alone.
  EXPECT_EQ(fm.ResetLevel, 1);
}

// The save must run before the change empties the image and while a chip is selected; in the other
// order it would end at the processor prompt instead of writing kept.hex.
TEST(BoardModels, AModelChangeOffersToSaveWhileTheChipIsStillSelected) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  SelectTestChip(fm, Chip16F84A());
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData[0] = 0x2805;
  fm.Image.DataChanged = true;
  // Clearing here drops the dialogs of launch and chip selection, so shown[0] is the first one
  // raised by the model change.
  rig.prompts.Clear();
  rig.prompts.Answer(mrYes);
  rig.prompts.ChooseSave(rig.dir.File("kept.hex"));
  fm.SetProgramVersion(3, true);
  ASSERT_FALSE(rig.prompts.shown.empty());
  EXPECT_EQ(rig.prompts.shown[0].text, "Data file has changed. Do you wish to save it?");
  const auto texts = rig.prompts.Texts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Please select a processor"), texts.end());
  // The record holds 16 bytes (10) at address 0000 of type 00, and word 0x2805 follows low byte
  // first as 0528.
  EXPECT_EQ(rig.dir.Read("kept.hex").substr(0, 13), ":100000000528");
  EXPECT_EQ(fm.ProgrammerModel, 3);
  EXPECT_TRUE(fm.Image.RomData.empty());
}

TEST(BoardModels, AModelOutsideTheTableIsShownAsModel5) {
  CoreRig rig;
  // The sixth line holds the model number. The form keeps the 7 in ProgrammerModel and falls back
  // to model 5 only for what it displays, so closing does not overwrite the user's setting.
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nT\r\n7\r\n");
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.ProgrammerModel, 7);
  EXPECT_TRUE(fm.RT51.Checked);
  for (TMenuItem* m : {&fm.RT11, &fm.RT21, &fm.RT22, &fm.RT31, &fm.RT41}) EXPECT_FALSE(m->Checked) << m->Name;
  EXPECT_EQ(fm.Caption, "Tarn RT-5 v140904 ");
  EXPECT_EQ(fm.FlyForm.Caption, "Tarn RT-5");
  EXPECT_EQ(fm.AboutText().substr(0, 30), "Tarn RT-5 PICmicro Programmer\r");
  fm.Close();
  EXPECT_EQ(SplitLines(rig.dir.Read("pro.dat"))[5], "7");  // written back unchanged
}

TEST(BoardModels, ChoosingTheCheckedModelDoesNothingEvenWithThePortClosed) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  rig.prompts.Clear();
  // RT21 is model 1, the one already running. The comparison with the current model therefore has
  // to come before the port check, or this click would raise the error too.
  fm.RT21Click();
  EXPECT_TRUE(rig.prompts.shown.empty());
  fm.RT31Click();  // another model needs the port
  ASSERT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_EQ(rig.prompts.shown[0].text, "COM port innactive, cannot execute selected function.");
  EXPECT_EQ(rig.prompts.shown[0].type, mtError);
  EXPECT_EQ(fm.ProgrammerModel, 1);
}

TEST(BoardModels, PolarityItemsToggleTheMarksAndTheLevel) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.SetProgramVersion(1, false);
  fm.Negative1Click();
  EXPECT_TRUE(fm.Negative1.Checked);
  EXPECT_FALSE(fm.Positive1.Checked);
  EXPECT_EQ(fm.ResetLevel, 0);
  fm.Negative1Click();  // the checked item switches back
  EXPECT_FALSE(fm.Negative1.Checked);
  EXPECT_TRUE(fm.Positive1.Checked);
  EXPECT_EQ(fm.ResetLevel, 1);
  // Clicking either item swaps the two marks, whichever was checked, so this click on the checked
  // Positive item selects Negative.
  fm.Positive1Click();
  EXPECT_FALSE(fm.Positive1.Checked);
  EXPECT_TRUE(fm.Negative1.Checked);
  EXPECT_EQ(fm.ResetLevel, 0);
  // Each click then resets the board, which needs the port.
  EXPECT_EQ(rig.prompts.shown.size(), 3u);
}

TEST(About, TextBlocksInOrder) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.SetProgramVersion(0, false);
  const std::string text = fm.AboutText();
  const std::string head = "Tarn RT-1 PICmicro Programmer\r\rv140904 \r\rProtocol: P018\r\r";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // Eight contact lines, each ended by one CR, then one more CR, the credit line and two CRs.
  std::string rest = text.substr(head.size());
  size_t pos = 0;
  for (int i = 0; i < 8; ++i) {
    size_t cr = rest.find('\r', pos);
    ASSERT_NE(cr, std::string::npos);
    EXPECT_GT(cr, pos) << "contact line " << i << " is empty";
    pos = cr + 1;
  }
  // After eight lines pos stands just behind the last line's CR, so the character found here is
  // the extra CR before the credit line.
  EXPECT_EQ(rest[pos], '\r');
  const std::string tail = "\r\rMPLAB\xC2\xAE is a registered trademark of Microchip";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  fm.About1Click();
  ASSERT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_EQ(rig.prompts.shown[0].type, mtInformation);
  EXPECT_EQ(rig.prompts.shown[0].buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_EQ(rig.prompts.shown[0].text, text);
}

TEST(StartUp, RecentFilesLoseLeadingGapsOnly) {
  CoreRig rig;
  TempDir files;
  files.Write("a.hex", ":00000001FF\r\n");
  files.Write("b.hex", ":00000001FF\r\n");
  const std::string a = files.File("a.hex"), b = files.File("b.hex");
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n?\r\n" + a + "\r\n?\r\n" +
                               b + "\r\n");
  TProjFm& fm = rig.Launch();
  // The file lists ?, a, ?, b. The leading gap is dropped, the rest moves up one place and the end
  // is filled with a gap, while the gap between a and b keeps its place.
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{a, "?", b, "?"}));
  EXPECT_EQ(fm.RecentFile1.Caption, " a.hex");
  EXPECT_EQ(fm.RecentFile2.Caption, "");
  EXPECT_EQ(fm.RecentFile3.Caption, " b.hex");
  EXPECT_EQ(fm.Image.LoadedFiles, std::vector<std::string>{a});
}

TEST(StartUp, RecentEntriesWhoseFilesAreGoneBecomeGaps) {
  CoreRig rig;
  TempDir files;
  files.Write("a.hex", ":00000001FF\r\n");
  const std::string a = files.File("a.hex");
  // An entry can join several files with "+", and one missing file makes the whole entry a gap.
  // The list becomes ?, ?, a, ? and then loses its two leading gaps.
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n/gone.hex\r\n" + a +
                               "+/gone2.hex\r\n" + a + "\r\n?\r\n");
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.RecentFiles, (std::array<std::string, 4>{a, "?", "?", "?"}));
}

TEST(StartUp, TheFirstTickRunsStartUpOnceAndStartsTheClock) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  EXPECT_TRUE(fm.StartupPending);
  EXPECT_TRUE(rig.host.TimerRunning("Timer1"));
  // Start-up is due at 100 ms: 99 ms must leave it pending and one more must run it.
  rig.host.Advance(99);
  EXPECT_TRUE(fm.StartupPending);
  rig.host.Advance(1);
  EXPECT_FALSE(fm.StartupPending);
  EXPECT_TRUE(rig.host.TimerRunning("Timer2"));
  rig.host.Advance(1000);
  EXPECT_EQ(fm.TimeLabel.Caption.size(), 8u);  // hh:mm:ss
}

// Buttons and menu items hold their handler as a name that is looked up in Commands(), so the
// compiler cannot catch a misspelt or removed one; this test does.
TEST(Commands, EveryButtonAndMenuItemNamesAnExistingHandler) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  for (const auto& row : TProjFm::ButtonTable()) {
    const TButton& b = fm.*row.button;
    EXPECT_TRUE(fm.Commands().count(b.Handler)) << b.Name << " " << b.Handler;
  }
  std::vector<TMenuItem*> all;
  // The type is std::function, not auto, because the lambda calls itself for submenus.
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* m) {
    all.push_back(m);
    for (TMenuItem* child : m->Items) walk(child);
  };
  for (TMenuItem* top : fm.MainMenu) walk(top);
  int items = 0;
  for (TMenuItem* m : all) {
    if (m->Handler.empty()) {
      EXPECT_TRUE(m->IsSeparator || !m->Items.empty()) << m->Name << " has neither handler nor items";
      continue;
    }
    ++items;
    EXPECT_TRUE(fm.Commands().count(m->Handler)) << m->Name << " " << m->Handler;
  }
  // Without a lower bound the test would also pass if the walk found no menu items at all.
  EXPECT_GT(items, 40);
  EXPECT_FALSE(fm.DevList1.Visible);
  EXPECT_EQ(fm.Open1.ShortCut, "Ctrl+L");
  EXPECT_EQ(fm.Program1.ShortCut, "F9");
}

TEST(Help, ContentsOpensTheHelpFileBesideTheProgram) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  fm.Contents1Click();
  ASSERT_EQ(rig.prompts.helpCalls.size(), 1u);
  EXPECT_EQ(rig.prompts.helpCalls[0], std::make_pair(rig.dir.File("korvanta.hlp"), 0));
  fm.Close();
  EXPECT_EQ(rig.prompts.helpQuits, 1);
}

}  // namespace
