#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "chipfixture.h"
#include "fixture.h"

namespace {

// A rig whose program folder holds the given chip file (and nothing else).
struct ChipRig : CoreRig {
  // The base is built first, so its folder exists when the body writes the chip file into it. The
  // file is then ready for both Load and Launch.
  explicit ChipRig(const ChipLines& lines) : CoreRig(false) { dir.Write("chipinfo.cid", ChipFileText(lines)); }
  // Creates the window on board `model` and loads the chip list, as start-up does.
  TProjFm& Load(int model = 1) {
    TProjFm& f = Create();
    // Set before the load, because the board model decides which entries stay in the list.
    f.ProgrammerModel = model;
    loaded = f.CheckAndLoadChipData();
    return f;
  }
  // Selects the named chip in the selector, as the user does after start-up.
  void Select(const std::string& name) {
    // With equal names the search stops at the first one, so a later duplicate can't be selected
    // this way.
    auto& items = fm->ChipSelect.Items;
    auto it = std::find(items.begin(), items.end(), name);
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the earlier
    // selection.
    ASSERT_NE(it, items.end()) << name;
    // Puts the form in its state after start-up, so that the handler acts as for a user. The ICSP
    // message, for example, is expected here but not during a launch.
    fm->StartupPending = false;
    fm->ChipSelect.ItemIndex = static_cast<int>(it - items.begin());
    fm->ChipSelectChange();
  }
  // Result of the latest Load. It stays false in tests that start the form with Launch instead.
  bool loaded = false;
};

// Compares whole texts, at any position among the prompts, so other messages before or after don't
// matter. Both iterators come from one local copy.
bool Shown(const ScriptedPrompts& prompts, const std::string& text) {
  auto texts = prompts.Texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// LIST1 and LIST2 share fuse word 1 while LIST3 works on word 2, so entries using these lines also
// give a FUSEBLANK of two words. The last option holds two values joined by an ampersand.
const ChipLines kLists = {R"(LIST1 FUSE1 "Oscillator" "RC"=3FFF "HS"=3FFE "XT"=3FFD "LP"=3FFC)",
                          R"(LIST2 FUSE1 "WDT" "Enabled"=3FFF "Disabled"=3FFB)",
                          R"(LIST3 FUSE2 "Fail-Safe Clock" "Enabled"=3FFF "Both"=3FFF&3FFE)"};

TEST(ChipLoad, FailuresShowTheirErrorBoxAndLeaveTheSelectorEmpty) {
  // A header line written in lower case with blanks: the message shows it normalised.
  ChipLines bad = ChipFile({ChipEntry("16F84A"), ChipEntry("16F628A")});
  // Element 29 lies in the second entry, which is why the expected message names 16F628A. The same
  // number 29 appears in the message as the line.
  bad[29] = "rom size = 0410";
  struct Case {
    const char* what;
    // Without a value no file is written at all, while an empty string writes an empty file. Both
    // must lead to the same message.
    std::optional<std::string> file;
    std::string message;
  } cases[] = {
      {"no file", std::nullopt, "Chip configuration file is missing or contains no data"},
      {"empty file", "", "Chip configuration file is missing or contains no data"},
      {"syntax error", ChipFileText(bad),
       "Chip configuration file contains syntax errors.\r\r16F628A  Line 29  ROMSIZE=0410"},
      {"every entry INCLUDE=N",
       ChipFileText(ChipFile({ChipEntry("16F84A", {{"INCLUDE", "N"}}), ChipEntry("16F628A", {{"INCLUDE", "N"}})})),
       "Chip configuration file contains no chip information"},
  };
  for (const auto& c : cases) {
    CoreRig rig(false);
    if (c.file) rig.dir.Write("chipinfo.cid", *c.file);
    TProjFm& fm = rig.Create();
    // The selector and the ROM image start with content, so the checks below prove that a failed
    // load clears them rather than finding them empty already.
    fm.ChipSelect.Items = {"OLD"};  // a reload never keeps what was there
    fm.ChipSelect.ItemIndex = 0;
    fm.Image.RomData = {1, 2, 3};
    EXPECT_FALSE(fm.CheckAndLoadChipData()) << c.what;
    // Exactly one box per failure. This has to be an ASSERT because the next lines read element 0.
    ASSERT_EQ(rig.prompts.shown.size(), 1u) << c.what;
    EXPECT_EQ(rig.prompts.shown[0].text, c.message) << c.what;
    EXPECT_EQ(rig.prompts.shown[0].type, mtError) << c.what;
    // mbOK is a single button and is converted to the set type, so the whole set is compared and
    // an additional button would fail the test.
    EXPECT_EQ(rig.prompts.shown[0].buttons, static_cast<TMsgDlgButtons>(mbOK)) << c.what;
    EXPECT_TRUE(fm.ChipSelect.Items.empty()) << c.what;
    EXPECT_EQ(fm.ChipSelect.ItemIndex, -1) << c.what;
    EXPECT_TRUE(fm.Image.RomData.empty()) << c.what;
  }
}

// The same failure as above, but through the complete start-up: the message is searched among all
// prompts, and the form must end up closed.
TEST(ChipLoad, StartUpWithABadChipFileClosesTheWindow) {
  CoreRig rig(false);
  TProjFm& fm = rig.Launch();
  EXPECT_TRUE(Shown(rig.prompts, "Chip configuration file is missing or contains no data"));
  EXPECT_TRUE(fm.Closed);
}

TEST(ChipLoad, TheBoardModelDecidesWhichEntriesStay) {
  // The entries differ in what can remove them: a part that isn't flash, a flash part with a 16C
  // name, and one with INCLUDE=N that is missing on every board. 16F88 comes last, behind removed
  // entries, with a ROM size and a list of its own.
  const ChipLines file = ChipFile({
      ChipEntry("12C508A", {{"FLASHCHIP", "N"}}, {R"(LIST1 FUSE1 "WDT" "On"=0FFF)"}),
      ChipEntry("16C84", {{"FLASHCHIP", "Y"}}),
      ChipEntry("16F84A", {{"FUSEBLANK", "3FFF3FFF"}}, kLists),
      ChipEntry("16F628A", {{"INCLUDE", "N"}}),
      ChipEntry("16F88", {{"ROMSIZE", "1000"}}, {R"(LIST1 FUSE1 "WDT" "On"=3FFF)"}),
  });
  struct Case {
    int model;
    std::vector<std::string> chips;
  } cases[] = {
      {0, {"16F84A", "16F88"}},  // RT-1: no OTP parts, nothing named 16C
      {1, {"12C508A", "16C84", "16F84A", "16F88"}},
      {3, {"12C508A", "16C84", "16F84A", "16F88"}},
      {5, {"16F84A", "16F88"}},  // RT-5: 16C84 goes although it is flash
      {7, {"16F84A", "16F88"}},  // a model outside the table counts as RT-5, as its menu mark says
  };
  for (const auto& c : cases) {
    ChipRig rig(file);
    TProjFm& fm = rig.Load(c.model);
    EXPECT_TRUE(rig.loaded) << c.model << ": " << rig.prompts.LastText();
    EXPECT_EQ(fm.ChipSelect.Items, c.chips) << c.model;
    EXPECT_EQ(fm.ChipSelect.ItemIndex, -1);
    // Each remaining entry keeps its own lines: the last one still reads as 16F88.
    rig.Select("16F88");
    // Sizes in the file are hexadecimal, so the text 1000 becomes 0x1000, which is 4096 words.
    EXPECT_EQ(fm.Chip.RomSize, 0x1000) << c.model;
    EXPECT_EQ(fm.FuseEditFM.Labels[1].Caption, "WDT") << c.model;
    // 16F84A has three lists and 16F88 has one. A visible second list would mean that lines of the
    // wrong entry were used.
    EXPECT_FALSE(fm.FuseEditFM.Lists[2].Visible) << c.model;
  }
}

// On board 3 the chosen 16F84A has index 1. Board 5 drops 16C84, which moves 16F84A to index 0, so
// the old index would point past the end. The selection is cleared although the chip itself is
// still listed.
TEST(ChipLoad, ReloadAfterAModelChangeDropsTheSelection) {
  ChipRig rig(ChipFile({ChipEntry("16C84"), ChipEntry("16F84A")}));
  TProjFm& fm = rig.Load(3);
  rig.Select("16F84A");
  fm.SetProgramVersion(5, true);
  EXPECT_EQ(fm.ChipSelect.Items, std::vector<std::string>{"16F84A"});
  EXPECT_EQ(fm.ChipSelect.ItemIndex, -1);
  EXPECT_EQ(fm.SocketImage.Picture, "sockets");
}

TEST(ChipSelector, NamesAreCutTo8CharactersAndFoundWithOrWithoutPic) {
  ChipRig rig(ChipFile({ChipEntry("18F4550ABCDEF"), ChipEntry("16F84A"), ChipEntry("16F84AXYZ"),
                        ChipEntry("16F84AXYW")}));
  TProjFm& fm = rig.Load();
  // Cutting can make two names equal: 16F84AXYZ and 16F84AXYW both become 16F84AXY, and both stay
  // in the list in file order.
  EXPECT_EQ(fm.ChipSelect.Items, (std::vector<std::string>{"18F4550A", "16F84A", "16F84AXY", "16F84AXY"}));
  EXPECT_EQ(fm.FindChipCBText("16F84A"), 1);
  EXPECT_EQ(fm.FindChipCBText("PIC16F84A"), 1);
  EXPECT_EQ(fm.FindChipCBText("pic16f84a"), -1);  // the caller converts to upper case
  EXPECT_EQ(fm.FindChipCBText("16F84AXY"), 2);    // equal items: the first
  // The search text isn't cut to 8 characters, so the full name from the file finds nothing
  // although its entry is listed as 18F4550A.
  EXPECT_EQ(fm.FindChipCBText("18F4550ABCDEF"), -1);
  EXPECT_EQ(fm.FindChipCBText(""), -1);
}

// The cases show that the ID rule compares the whole shown name: 16F54ABC and 16F5 don't count as
// 16F54. The debug vector goes by the beginning 18F, so a name starting with PIC doesn't get it.
TEST(ChipSelection, IdAfterRomAndTheDebugVectorMenuGoByTheShownName) {
  struct Case {
    std::string name;  // as in the file
    std::string shown;
    bool idAfterRom, debugVector;
  } cases[] = {
      {"16F54", "16F54", true, false},        {"16F57", "16F57", true, false},
      {"16F54ABCDE", "16F54ABC", false, false}, {"16F5", "16F5", false, false},
      {"18F4550ABCD", "18F4550A", false, true}, {"18F452", "18F452", false, true},
      {"PIC18F452", "PIC18F45", false, false},
  };
  ChipLines file;
  // Adds one entry per case to a single file, so that all names are tried on the same form, one
  // selection after another.
  for (const auto& c : cases) file = Concat(file, ChipFile({ChipEntry(c.name)}));
  ChipRig rig(file);
  TProjFm& fm = rig.Load();
  for (const auto& c : cases) {
    // Selection uses the cut name, because that is the text the selector holds. For 16F54ABCDE it
    // is 16F54ABC.
    rig.Select(c.shown);
    EXPECT_EQ(fm.SelectedChipName(), c.shown);
    EXPECT_EQ(fm.Chip.IdAfterRom, c.idAfterRom) << c.name;
    EXPECT_EQ(fm.ReadDebug.Enabled, c.debugVector) << c.name;
    EXPECT_EQ(fm.WriteDebug.Enabled, c.debugVector) << c.name;
  }
}

// Each row changes the core type and three header values of one entry, and checks what the form
// works out from them. A new rig per row keeps results of an earlier row from hiding a missing
// update.
TEST(ChipSelection, DerivedValuesPerCore) {
  struct Case {
    const char* core;
    const char* calWord;
    const char* bandGap;
    const char* power;
    // The blank word follows the core type, not simply the digits in its name: BIT14_H expects
    // 0FFF like the 12-bit cores, while the other BIT14 rows expect 3FFF.
    uint16_t blankWord;
    int idLength;
    // The oscillator calibration commands need CALWORD=Y, but that isn't enough: BIT16_C and
    // BIT12_B have it and still keep the commands disabled. The ID field is hidden for BIT12_A
    // alone among these rows.
    bool idShown, oscal;
    // A sum of bits: 1 goes with CALWORD=Y, 2 with BANDGAP=Y and 8 with a FAST power sequence,
    // while 4 appears in the BIT16_A row. BIT14_C, for example, has the first three and expects 1
    // + 2 + 8 = 11.
    int flags;
  } cases[] = {
      {"BIT16_C", "Y", "N", "VCCVPP1", 0xFFFF, 8, true, false, 1},
      {"BIT16_A", "N", "N", "VCCFASTVPP2", 0xFFFF, 8, true, false, 4 | 8},
      {"BIT16_B", "N", "N", "VCC", 0xFFFF, 8, true, false, 0},
      {"BIT14_G", "Y", "N", "VPP1VCC", 0x3FFF, 4, true, true, 1},
      {"BIT12_A", "Y", "N", "VCCVPP1", 0x0FFF, 4, false, true, 1},
      {"BIT14_A", "N", "N", "VCCVPP1", 0x3FFF, 4, true, false, 0},
      {"BIT14_C", "Y", "Y", "VPP2FASTVCC", 0x3FFF, 4, true, true, 1 | 2 | 8},
      {"BIT14_F", "N", "Y", "VCCVPP2", 0x3FFF, 4, true, false, 2},
      {"BIT12_B", "Y", "N", "VCCVPP1", 0x0FFF, 4, true, false, 1},
      {"BIT14_H", "Y", "N", "VCCVPP1", 0x0FFF, 4, true, true, 1},
  };
  for (const auto& c : cases) {
    ChipRig rig(ChipFile({ChipEntry("16F84A"), ChipEntry("TEST", {{"CORETYPE", c.core},
                                                                   {"CALWORD", c.calWord},
                                                                   {"BANDGAP", c.bandGap},
                                                                   {"POWERSEQUENCE", c.power}})}));
    TProjFm& fm = rig.Load();
    rig.Select("TEST");
    EXPECT_EQ(fm.Chip.BlankWord, c.blankWord) << c.core;
    EXPECT_EQ(fm.Chip.IdLength, c.idLength) << c.core;
    // The edit field takes its limit from the chip's ID length, 8 for the BIT16 cores and 4 for
    // the others.
    EXPECT_EQ(fm.FuseEditFM.IDedit.MaxLength, c.idLength) << c.core;
    EXPECT_EQ(fm.FuseEditFM.IDedit.Visible, c.idShown) << c.core;
    EXPECT_EQ(fm.FuseEditFM.IDLabel.Visible, c.idShown) << c.core;
    EXPECT_EQ(fm.OscalButt.Enabled, c.oscal) << c.core;
    EXPECT_EQ(fm.OSCAL1.Enabled, c.oscal) << c.core;
    EXPECT_EQ(fm.Chip.ProgramFlags, c.flags) << c.core;
  }
}

TEST(ChipSelection, FillsChipInfoAndTheChipCommands) {
  ChipRig rig(ChipFile({ChipEntry("16F88", {{"SOCKETIMAGE", "18PIN"},
                                            {"ERASEMODE", "4"},
                                            {"POWERSEQUENCE", "VPP1VCC"},
                                            {"PROGRAMDELAY", "4"},
                                            {"PROGRAMTRIES", "2"},
                                            {"OVERPROGRAM", "3"},
                                            {"CORETYPE", "BIT14_F"},
                                            {"ROMSIZE", "1000"},
                                            {"EEPROMSIZE", "000100"},
                                            {"FUSEBLANK", "3FFF3FFC"},
                                            {"CPWARN", "Y"},
                                            {"CHIPID", "0760"}},
                                 kLists)}));
  TProjFm& fm = rig.Load();
  // Before a chip is selected these commands must be disabled, so that the check after the
  // selection shows a real change.
  for (TButton* b : {&fm.SaveButt, &fm.ReadButt, &fm.VerfButt, &fm.FuseButt}) EXPECT_FALSE(b->Enabled) << b->Name;
  rig.Select("16F88");
  const ChipInfo& c = fm.Chip;
  // Words in the file turn into numbers: 18PIN gives socket type 2, VPP1VCC gives power sequence 3
  // without the fast flag, and BIT14_F gives core type 10.
  EXPECT_EQ(c.SocketType, 2);
  EXPECT_EQ(c.EraseMode, 4);
  EXPECT_TRUE(c.FlashChip);
  EXPECT_EQ(c.PowerSequence, 3);
  EXPECT_FALSE(c.FastPower);
  EXPECT_EQ(c.ProgramDelay, 4);
  EXPECT_EQ(c.ProgramTries, 2);
  EXPECT_EQ(c.OverProgram, 3);
  EXPECT_EQ(c.CoreType, 10);
  EXPECT_EQ(c.RomSize, 0x1000);
  EXPECT_EQ(c.EepromSize, 0x100);
  // The number of fuse words comes from the length of FUSEBLANK: 3FFF3FFC has eight digits, four
  // per word, so two words.
  EXPECT_EQ(c.FuseCount, 2);
  // Fuse words are numbered from 1, as in the FUSE1 and FUSE2 of the list lines. A word the chip
  // doesn't have reads FFFF.
  EXPECT_EQ(c.FuseBlank[1], 0x3FFF);
  EXPECT_EQ(c.FuseBlank[2], 0x3FFC);
  EXPECT_EQ(c.FuseBlank[7], 0xFFFF);
  EXPECT_TRUE(c.CPWarn);
  EXPECT_EQ(c.ChipId, 0x760);
  for (TButton* b : {&fm.SaveButt, &fm.ReadButt, &fm.VerfButt, &fm.FuseButt}) EXPECT_TRUE(b->Enabled) << b->Name;
  for (TMenuItem* m : {&fm.Save1, &fm.Read1, &fm.Verify1, &fm.FlyWindow1}) EXPECT_TRUE(m->Enabled) << m->Name;
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_EQ(fm.SocketImage.Picture, "pin18");
}

TEST(ChipSelection, ListLinesFillTheFuseEditor) {
  ChipRig rig(ChipFile({ChipEntry("16F88", {{"FUSEBLANK", "3FFF3FFF"}}, kLists), ChipEntry("16F84A"),
                        ChipEntry("16F628A", {}, {R"(LIST1 FUSE1 "WDT" "Enabled"=3FFF "Disabled"=3FFB)"})}));
  TProjFm& fm = rig.Load();
  rig.Select("16F88");
  TFuseEditFM& fe = fm.FuseEditFM;
  // A list item holds the option name, 40 blanks and the value as one text. A pair such as
  // 3FFF&3FFE stays together in one item.
  const std::string pad(40, ' ');
  EXPECT_EQ(fe.Labels[1].Caption, "Oscillator");
  EXPECT_EQ(fe.Labels[3].Caption, "Fail-Safe Clock");
  EXPECT_EQ(fe.Lists[1].Items, (std::vector<std::string>{"RC" + pad + "3FFF", "HS" + pad + "3FFE",
                                                          "XT" + pad + "3FFD", "LP" + pad + "3FFC"}));
  EXPECT_EQ(fe.Lists[3].Items, (std::vector<std::string>{"Enabled" + pad + "3FFF", "Both" + pad + "3FFF&3FFE"}));
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(fe.Lists[n].Visible) << n;
    EXPECT_TRUE(fe.Labels[n].Visible) << n;
    EXPECT_EQ(fe.Lists[n].ItemIndex, 0) << n;
  }
  // Records which fuse word a list works on: LIST1 names FUSE1 and LIST3 names FUSE2. Lists
  // without a line in the file hold -1.
  EXPECT_EQ(fm.Chip.FuseListWord[1], 1);
  EXPECT_EQ(fm.Chip.FuseListWord[3], 2);
  for (int n = 4; n <= kFuseLists; ++n) {
    EXPECT_FALSE(fe.Lists[n].Visible) << n;
    EXPECT_EQ(fm.Chip.FuseListWord[n], -1) << n;
  }

  // Reselecting puts every list back to its first option.
  fe.Lists[1].ItemIndex = 3;
  // Lists 1 and 3 now stand on their last options, so a reselection that left them alone would
  // fail the loop below.
  fe.Lists[3].ItemIndex = 1;
  rig.Select("16F88");
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(fe.Lists[n].ItemIndex, 0) << n;

  // A chip without LIST lines leaves every list hidden and every caption empty.
  rig.Select("16F84A");
  // The chip before had three lists filled, so this also proves that nothing of it stays behind.
  for (int n = 1; n <= kFuseLists; ++n) {
    EXPECT_FALSE(fe.Lists[n].Visible) << n;
    EXPECT_TRUE(fe.Lists[n].Items.empty()) << n;
    EXPECT_EQ(fe.Labels[n].Caption, "") << n;
    EXPECT_EQ(fm.Chip.FuseListWord[n], -1) << n;
  }

  // A chip with one list shows that one only.
  rig.Select("16F628A");
  EXPECT_TRUE(fe.Lists[1].Visible);
  EXPECT_EQ(fe.Lists[1].Items.size(), 2u);
  EXPECT_FALSE(fe.Lists[2].Visible);
  EXPECT_FALSE(fe.Lists[3].Visible);
}

// The saved chip is taken when the stored count, index and name all fit the loaded list. Any one
// mismatch leaves the form open with no selection and the empty socket picture.
TEST(ChipSelection, StartUpSelectsTheSavedChip) {
  const ChipLines file = ChipFile({ChipEntry("12F675", {{"SOCKETIMAGE", "8PIN"}}), ChipEntry("16F84A"),
                                   ChipEntry("16F628A", {{"ROMSIZE", "0800"}})});
  struct Case {
    const char* what;
    // The second line is the number of chips, the third the index from 0 and the fourth the name.
    // With three chips, index 3 is the first one beyond the list.
    std::string proDat;
    int index;
  } cases[] = {
      {"count, index and name agree", "1\r\n3\r\n2\r\n16F628A\r\n", 2},
      {"another chip count", "1\r\n4\r\n2\r\n16F628A\r\n", -1},
      {"another name at the index", "1\r\n3\r\n1\r\n16F628A\r\n", -1},
      {"index beyond the list", "1\r\n3\r\n3\r\n16F628A\r\n", -1},
  };
  for (const auto& c : cases) {
    ChipRig rig(file);
    // Has to be written before Launch, which reads it during start-up.
    rig.dir.Write("pro.dat", c.proDat);
    TProjFm& fm = rig.Launch();
    EXPECT_FALSE(fm.Closed) << c.what;
    EXPECT_EQ(fm.ChipSelect.Items.size(), 3u) << c.what;
    EXPECT_EQ(fm.ChipSelect.ItemIndex, c.index) << c.what;
    if (c.index == 2) {
      // 16F628A has its own ROM size in this file, so the value shows that the selection also
      // loaded the chip's data and didn't just set the index.
      EXPECT_EQ(fm.Chip.RomSize, 0x800) << c.what;
      EXPECT_EQ(fm.SocketImage.Picture, "pin18") << c.what;
    } else {
      EXPECT_EQ(fm.SocketImage.Picture, "sockets") << c.what;
    }
  }
}

TEST(ChipSelection, StartUpTakesTheChipFromTheCommandLine) {
  ChipRig rig(ChipFile({ChipEntry("16F84A"), ChipEntry("16F628A")}));
  // The saved settings name chip 0 and the command line names chip 1, so the result shows that the
  // command line wins.
  rig.dir.Write("pro.dat", "1\r\n2\r\n0\r\n16F84A\r\n");
  // A hex file with nothing but its end record, enough for a valid file argument.
  rig.dir.Write("t.hex", ":00000001FF\r\n");
  // The name is given in lower case with a pic prefix, and is still found as 16F628A.
  TProjFm& fm = rig.Launch({rig.dir.File("t.hex"), "pic16f628a"});
  EXPECT_EQ(fm.ChipSelect.ItemIndex, 1);
  EXPECT_EQ(fm.SelectedChipName(), "16F628A");
}

// 16F84A at index 0 is the ordinary chip to compare with. 16F690 at index 1 has no socket position
// and works in ICSP mode alone.
const ChipLines kIcspFile = ChipFile({ChipEntry("16F84A"), ChipEntry("16F690", {{"SOCKETIMAGE", "0PIN"},
                                                                                 {"ICSPONLY", "Y"}})});
const char* const kIcspText = "This chip requires ICSP Mode to be enabled.";

TEST(ChipSelection, AnIcspOnlyChipSwitchesIcspModeOnWithAMessage) {
  ChipRig rig(kIcspFile);
  TProjFm& fm = rig.Load();
  rig.Select("16F690");
  // One prompt in total, so the load itself showed none and the selection showed one.
  ASSERT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_EQ(rig.prompts.shown[0].text, kIcspText);
  EXPECT_EQ(rig.prompts.shown[0].type, mtInformation);
  EXPECT_EQ(rig.prompts.shown[0].buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_TRUE(fm.ICSPMode1.Checked);
  EXPECT_EQ(fm.ICSPLabel.Caption, "ICSP");
  EXPECT_EQ(fm.SocketImage.Picture, "icsp");

  // Another chip switches the mode off again.
  rig.Select("16F84A");
  EXPECT_FALSE(fm.ICSPMode1.Checked);
  EXPECT_EQ(fm.ICSPLabel.Caption, "");
  EXPECT_EQ(fm.SocketImage.Picture, "pin18");
}

// The selection comes from the saved settings here, because the rig's Select would end the
// start-up state. The mode must be switched on all the same, just without the message.
TEST(ChipSelection, AnIcspOnlyChipIsSilentDuringStartUp) {
  ChipRig rig(kIcspFile);
  rig.dir.Write("pro.dat", "1\r\n2\r\n1\r\n16F690\r\n");
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.ChipSelect.ItemIndex, 1);
  EXPECT_FALSE(Shown(rig.prompts, kIcspText));
  EXPECT_TRUE(fm.ICSPMode1.Checked);
  EXPECT_EQ(fm.ICSPLabel.Caption, "ICSP");
}

TEST(IcspMode, ToggleNeedsAChipAndRedrawsTheSocket) {
  ChipRig rig(kIcspFile);
  TProjFm& fm = rig.Load(1);
  // No chip is selected yet, so the click gives a message and leaves the mode as it was.
  fm.ICSPMode1Click();
  EXPECT_EQ(rig.prompts.LastText(), "Please select a processor");
  EXPECT_FALSE(fm.ICSPMode1.Checked);

  rig.Select("16F84A");
  // Forgets the message about the missing processor, so that the counts below start from zero.
  rig.prompts.Clear();
  // With this option on, switching ICSP mode on gives a warning but still takes effect.
  fm.AutoProgram.Checked = true;
  fm.ICSPMode1Click();
  EXPECT_TRUE(fm.ICSPMode1.Checked);
  EXPECT_EQ(fm.ICSPLabel.Caption, "ICSP");
  EXPECT_EQ(fm.SocketImage.Picture, "icsp");
  EXPECT_EQ(rig.prompts.Texts(), std::vector<std::string>{"Auto Program Mode may not work correctly when ICSP is enabled."});
  fm.ICSPMode1Click();
  EXPECT_FALSE(fm.ICSPMode1.Checked);
  EXPECT_EQ(fm.ICSPLabel.Caption, "");
  EXPECT_EQ(fm.SocketImage.Picture, "pin18");
  // Still the one warning from switching on: switching off adds no message.
  EXPECT_EQ(rig.prompts.shown.size(), 1u);
}

// Works with no chip selected, unlike the ICSP toggle.
TEST(IgnoreBlankCheck, Toggles) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.IgnoreBlankCheck1Click();
  EXPECT_TRUE(fm.IgnoreBlankCheck1.Checked);
  fm.IgnoreBlankCheck1Click();
  EXPECT_FALSE(fm.IgnoreBlankCheck1.Checked);
}

TEST(SocketPicture, ChoiceByPackageBoardAndIcspMode) {
  struct Case {
    int socketType;
    const char* rt21;    // board RT-21
    const char* others;  // the other boards (RT-1 and RT-5 apart in ICSP)
  } cases[] = {
      {1, "pin811", "pin813"}, {2, "pin18", "pin18"},   {3, "pin28n", "pin28n"},
      {4, "pin28w", "pin28w"}, {5, "pin40", "pin40"},   {8, "pin1411", "pin1413"},
      {6, "", ""},             {7, "", ""},             {9, "", ""},  // no picture: the area stays black
  };
  CoreRig rig;
  TProjFm& fm = rig.Create();
  fm.ChipSelect.Items = {"X"};
  fm.ChipSelect.ItemIndex = 0;
  for (const auto& c : cases) {
    for (int model = 0; model <= 5; ++model) {
      fm.ProgrammerModel = model;
      fm.Chip.SocketType = c.socketType;
      fm.Options.Icsp = false;
      const int before = fm.SocketImage.Version;
      fm.DrawTheSocket();
      EXPECT_GT(fm.SocketImage.Version, before);
      EXPECT_TRUE(fm.SocketImage.Black);
      EXPECT_EQ(fm.SocketImage.Picture, model == 1 ? c.rt21 : c.others) << c.socketType << " on " << model;

      // ICSP mode, or a chip without socket position: the ICSP header of the board.
      const char* icsp = model == 0 ? "icsp128" : model == 5 ? "icsp182" : "icsp";
      fm.Options.Icsp = true;
      fm.DrawTheSocket();
      EXPECT_EQ(fm.SocketImage.Picture, icsp) << c.socketType << " on " << model;
      fm.Options.Icsp = false;
      fm.Chip.SocketType = 0;
      fm.DrawTheSocket();
      EXPECT_EQ(fm.SocketImage.Picture, icsp) << "0PIN on " << model;
    }
  }
  fm.ChipSelect.ItemIndex = -1;
  fm.Options.Icsp = true;
  fm.DrawTheSocket();
  EXPECT_EQ(fm.SocketImage.Picture, "sockets");
  fm.PasteThePicture("PIN40");
  EXPECT_EQ(fm.SocketImage.Picture, "pin40");
}

TEST(SocketPicture, StartUpShowsTheEmptySocket) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.SocketImage.Picture, "sockets");
}

// Uses the default rig instead of a file made by the test. Contents differ by board, so the test
// asks just for a successful load and a list that isn't empty.
TEST(ShippedChipFile, PassesTheCheckAndLoadsOnEveryBoard) {
  for (int model = 0; model <= 5; ++model) {
    CoreRig rig;
    TProjFm& fm = rig.Create();
    fm.ProgrammerModel = model;
    EXPECT_TRUE(fm.CheckAndLoadChipData()) << model << ": " << rig.prompts.LastText();
    EXPECT_FALSE(fm.ChipSelect.Items.empty()) << model;
  }
}

}  // namespace
