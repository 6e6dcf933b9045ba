#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "base/textfile.h"
#include "shell/settings.h"

namespace {

// The braces select vector's iterator-range constructor, since the two pointers cannot convert to
// std::string; each C string becomes one line.
std::vector<std::string> Lines(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

TEST(SettingsParse, OneLineFileGivesThePortAndKeepsEveryDefault) {
  Settings s;
  ParseSettings(Lines({"3"}), s);
  Settings defaults;
  EXPECT_EQ(s.Port, 3);
  EXPECT_EQ(s.ChipCount, -1);
  EXPECT_EQ(s.ChipIndex, -1);
  EXPECT_EQ(s.Model, 1);
  EXPECT_EQ(s.AutoUpdate, defaults.AutoUpdate);
  EXPECT_EQ(s.Positive, defaults.Positive);
  EXPECT_EQ(s.Recent, defaults.Recent);
  EXPECT_EQ(s.MplabPath, "none");
}

TEST(SettingsParse, IntegerLinesAndTheirFallbacks) {
  struct Case {
    std::string line0, line5, line8;
    int port, model, style;
  } cases[] = {
      {"12", "3", "7", 12, 3, 1},  // port 12 is kept (the activation refuses it); style above 2 gives 1
      {"x", "abc", "0", -1, 1, 0},  // not integers: port -1, model 1
      {" 4", "-2", "2", 4, -2, 2},
      {"", "", "", -1, 1, 1},
      {"1", "1", "-1", 1, 1, 1},  // a negative style gives 1 too
  };
  for (const auto& c : cases) {
    // A new Settings for each row, so no value from the row before can pass for a fallback.
    Settings s;
    ParseSettings({c.line0, "-1", "-1", "", "T", c.line5, "T", "F", c.line8}, s);
    EXPECT_EQ(s.Port, c.port) << c.line0;
    EXPECT_EQ(s.Model, c.model) << c.line5;
    EXPECT_EQ(s.CalInsertStyle, c.style) << c.line8;
  }
}

TEST(SettingsParse, SwitchesAreTrueOnlyForExactlyT) {
  for (const char* text : {"t", "True", "T ", "", "F"}) {
    Settings s;
    // The text under test goes to the six switch positions 4, 6, 7, 9, 10 and 11; the lines
    // between them hold the name, model and style.
    ParseSettings({"1", "0", "-1", "", text, "1", text, text, "1", text, text, text}, s);
    // AutoUpdate is true by default, so false here shows that an unrecognised text clears the
    // switch instead of leaving it alone.
    EXPECT_FALSE(s.AutoUpdate) << text;
    EXPECT_FALSE(s.Positive) << text;
    EXPECT_FALSE(s.IgnoreBlank) << text;
    EXPECT_FALSE(s.EepOverride) << text;
    EXPECT_FALSE(s.Icsp) << text;
    EXPECT_FALSE(s.MplabAuto) << text;
  }
  Settings s;
  ParseSettings({"1", "0", "-1", "", "T", "1", "T", "T", "1", "T", "T", "T"}, s);
  EXPECT_TRUE(s.AutoUpdate && s.Positive && s.IgnoreBlank && s.EepOverride && s.Icsp && s.MplabAuto);
}

TEST(SettingsParse, RecentFilesNeedAllSeventeenLines) {
  std::vector<std::string> lines = {"2", "5", "1", "16F84A", "F", "3", "F", "T", "2", "T", "F", "F", "/opt/ide",
                                    "/a.hex", "/b.hex", "?"};
  Settings s;
  ParseSettings(lines, s);  // 16 lines
  EXPECT_EQ(s.Recent, (std::array<std::string, 4>{"?", "?", "?", "?"}));
  EXPECT_EQ(s.MplabPath, "/opt/ide");
  EXPECT_EQ(s.ChipName, "16F84A");
  lines.push_back("/c.hex+/d.hex");
  ParseSettings(lines, s);
  EXPECT_EQ(s.Recent, (std::array<std::string, 4>{"/a.hex", "/b.hex", "?", "/c.hex+/d.hex"}));
}

TEST(SettingsFormat, WritesSeventeenLinesInOrder) {
  Settings s;
  s.Port = 2;
  s.ChipCount = 40;
  s.ChipIndex = 7;
  s.ChipName = "16F628A";
  s.Model = 3;
  s.Positive = false;
  s.IgnoreBlank = true;
  s.CalInsertStyle = 0;
  s.Recent = {"/x/a.hex", "?", "?", "?"};
  // AutoUpdate and MplabPath were not set above, so their "T" and "none" are the defaults.
  EXPECT_EQ(FormatSettings(s), (std::vector<std::string>{"2", "40", "7", "16F628A", "T", "3", "F", "T", "0", "F", "F",
                                                          "F", "none", "/x/a.hex", "?", "?", "?"}));
}

// The window's settings are named lines after the 17 fixed ones, written only while they are
// not their defaults: a file written before them reads the same and is written back the same,
// and a program that knows only the fixed lines reads a new file as it always did.
TEST(SettingsNamed, AFileOfTheFixedLinesReadsAndWritesAsBefore) {
  const std::vector<std::string> old = {"2", "40", "7", "16F628A", "T", "3", "F", "T", "0", "F", "F",
                                        "F", "none", "/x/a.hex", "?", "?", "?"};
  Settings s;
  ParseSettings(old, s);
  EXPECT_EQ(s.Language, "");
  EXPECT_EQ(s.WindowWidth, 0);
  EXPECT_FALSE(s.WindowMaximized);
  EXPECT_FALSE(s.TracePane);
  EXPECT_TRUE(s.OtherNamed.empty());
  EXPECT_EQ(FormatSettings(s), old);

  s.Language = "en";
  s.WindowWidth = 1200;
  s.WindowHeight = 900;
  s.WindowMaximized = true;
  s.TracePane = true;
  s.TraceBytes = true;
  s.OtherNamed = {"ReadTwice=T"};  // a newer program's line
  std::vector<std::string> lines = FormatSettings(s);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), old);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 17, lines.end()),
            (std::vector<std::string>{"Language=en", "WindowSize=1200x900", "WindowMaximized=T", "TracePane=T",
                                      "TraceBytes=T", "ReadTwice=T"}));
  Settings back;
  ParseSettings(lines, back);
  EXPECT_EQ(FormatSettings(back), lines);
  EXPECT_EQ(back.Recent[0], "/x/a.hex");
}

TEST(SettingsNamed, OddLinesAreDroppedOrKept) {
  struct Case {
    const char* line;
    int width, height;
  } cases[] = {{"WindowSize=800x600", 800, 600}, {"WindowSize=800", 0, 0},     {"WindowSize=x600", 0, 0},
               {"WindowSize=-8x600", 0, 0},      {"WindowSize=800x0", 0, 0},   {"WindowSize=9999999x600", 0, 0},
               {"WindowSize=80x60x4", 0, 0},     {"WindowSize= 800x600", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Settings s;
    std::vector<std::string> lines(17, "?");
    lines.push_back(c.line);
    ParseSettings(lines, s);
    EXPECT_EQ(s.WindowWidth, c.width);
    EXPECT_EQ(s.WindowHeight, c.height);
  }
  // Named lines before line 17 are fixed lines; lines without a name are dropped.
  Settings s;
  ParseSettings({"1", "-1", "-1", "", "T", "1", "T", "F", "1", "F", "F", "F", "Language=en", "?", "?", "?", "?",
                 "no name here", "=en", "Language=zh_CN", "Later=1", "Later=1"},
                s);
  EXPECT_EQ(s.MplabPath, "Language=en");
  EXPECT_EQ(s.Language, "zh_CN");
  EXPECT_EQ(s.OtherNamed, std::vector<std::string>{"Later=1"});
}

// The window's settings reach the window and come back at close; its language is read before
// the window is shown, and again with the rest at start-up.
TEST(SettingsNamed, TheWindowsSettingsSurviveARestart) {
  CoreRig rig;
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nT\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n?\r\n?\r\n?\r\n?\r\n"
                           "Language=en\r\nWindowSize=900x500\r\nTracePane=T\r\nNewer=1\r\n");
  TProjFm& fm = rig.Create();
  fm.SetLanguages({{"zh_CN", "中文"}, {"en", "English"}});
  fm.ReadWindowSettings();
  EXPECT_EQ(fm.Language, "en");
  EXPECT_EQ(fm.CurrentLanguage(), "en");
  EXPECT_FALSE(fm.LanguageAuto1.Checked);
  EXPECT_TRUE(fm.LanguageItems[1].Checked);
  EXPECT_EQ(fm.WindowWidth, 900);
  EXPECT_TRUE(fm.TracePane1.Checked);
  rig.StartUp();
  EXPECT_EQ(fm.Language, "en");
  int changed = 0;
  fm.OnLanguageChanged = [&] { ++changed; };
  fm.RunCommand("LanguageClick", 1);  // 中文
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(fm.CurrentLanguage(), "zh_CN");
  EXPECT_TRUE(fm.LanguageItems[0].Checked);
  EXPECT_FALSE(fm.LanguageItems[1].Checked);
  fm.RunCommand("TracePane1Click");
  fm.WindowMaximized = true;
  fm.Close();
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(rig.dir.File("pro.dat"), lines));
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 17, lines.end()),
            (std::vector<std::string>{"Language=zh_CN", "WindowSize=900x500", "WindowMaximized=T", "Newer=1"}));
}

// Named settings follow the 17 fixed lines: each read only there, written only while it is not
// its default, and a name this program does not know kept as it came.
TEST(SettingsNamed, FollowTheFixedLinesAndKeepUnknownNames) {
  const std::vector<std::string> fixed = FormatSettings(Settings{});
  ASSERT_EQ(fixed.size(), 17u);  // the default settings write the fixed layout alone
  struct Case {
    std::vector<std::string> extra;
    bool readCheck;
    std::vector<std::string> kept;
  } cases[] = {
      {{}, false, {}},
      {{"ReadCheck=T"}, true, {}},
      {{"ReadCheck=t"}, false, {}},  // "T" exactly, as every switch
      {{"Palette=dark", "ReadCheck=T", "no equals sign", "=x"}, true, {"Palette=dark"}},
      {{"ReadCheck=T", "ReadCheck=F"}, false, {}},  // the last one given
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = fixed;
    lines.insert(lines.end(), c.extra.begin(), c.extra.end());
    Settings s;
    ParseSettings(lines, s);
    EXPECT_EQ(s.ReadCheck, c.readCheck) << lines.size();
    EXPECT_EQ(s.OtherNamed, c.kept) << lines.size();
    EXPECT_EQ(s.Recent, Settings{}.Recent);
    std::vector<std::string> written = fixed;
    if (c.readCheck) written.push_back("ReadCheck=T");
    written.insert(written.end(), c.kept.begin(), c.kept.end());
    EXPECT_EQ(FormatSettings(s), written);
  }
  // Before line 17 a named line is a fixed value like any other: line 16 is a recent file.
  std::vector<std::string> sixteen(fixed.begin(), fixed.begin() + 16);
  sixteen.push_back("ReadCheck=T");
  Settings s;
  ParseSettings(sixteen, s);
  EXPECT_FALSE(s.ReadCheck);
  EXPECT_EQ(s.Recent[3], "ReadCheck=T");
}

// The settings file through the program: read at start-up, written at close.
TEST(SettingsFile, FirstStartWithoutFileThenCloseWritesAllLinesWithCrLf) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(fm.ProgrammerModel, 1);
  EXPECT_TRUE(fm.RT21.Checked);
  EXPECT_EQ(fm.ChipSelect.ItemIndex, -1);
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  EXPECT_EQ(fm.Caption, "Tarn RT-21 v140904 ");
  fm.Close();
  ASSERT_TRUE(fm.Closed);
  // The second line is the number of entries in the chip list, so it is computed; with no chip
  // selected the index is -1 and the name line stays empty.
  const std::string expected = std::string("1\r\n") + std::to_string(fm.ChipSelect.Items.size()) +
                               "\r\n-1\r\n\r\nT\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n?\r\n?\r\n?\r\n?\r\n";
  EXPECT_EQ(rig.dir.Read("pro.dat"), expected);
}

TEST(SettingsFile, ReadAppliesMenuMarksAndModel) {
  CoreRig rig;
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n2\r\nF\r\nT\n0\r9\r\nT\r\nF\r\nnone\r\n");
  TProjFm& fm = rig.Launch();
  EXPECT_FALSE(fm.AutoUpdateFiles1.Checked);
  EXPECT_EQ(fm.ProgrammerModel, 2);
  EXPECT_TRUE(fm.RT22.Checked);
  EXPECT_FALSE(fm.Positive1.Checked);
  EXPECT_TRUE(fm.Negative1.Checked);
  EXPECT_EQ(fm.ResetLevel, 0);
  EXPECT_TRUE(fm.IgnoreBlankCheck1.Checked);
  EXPECT_EQ(fm.CalInsertStyle, 0);
  EXPECT_TRUE(fm.ErrorMessage1.Checked);
  EXPECT_FALSE(fm.InsertOriginalIntoFile1.Checked);
  EXPECT_EQ(fm.ProgrammerModel, 2);
  // The lone CR and lone LF above end lines too: line 8 is "0" and line 9 "9" (unchecked).
  EXPECT_FALSE(fm.EepLineMode.Checked);
  EXPECT_TRUE(fm.ICSPMode1.Checked);
}

TEST(SettingsFile, TheReadCheckSwitchIsKeptWithTheLinesOfANewerProgram) {
  CoreRig rig;
  const std::string fixed = "1\r\n-1\r\n-1\r\n\r\nT\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n?\r\n?\r\n?\r\n?\r\n";
  rig.dir.Write("pro.dat", fixed + "Palette=dark\r\n");
  TProjFm& fm = rig.Launch();
  EXPECT_FALSE(fm.ReadCheck1.Checked);
  fm.RunCommand("ReadCheck1Click");
  EXPECT_TRUE(fm.ReadCheck1.Checked);
  fm.Close();
  const std::string written = rig.dir.Read("pro.dat");
  EXPECT_NE(written.find("\r\n?\r\n?\r\n?\r\n?\r\nReadCheck=T\r\nPalette=dark\r\n"), std::string::npos) << written;

  CoreRig again;
  again.dir.Write("pro.dat", written);
  EXPECT_TRUE(again.Launch().ReadCheck1.Checked);
}

TEST(SettingsFile, UnreadableFileGivesTheFallbackValuesSilently) {
  CoreRig rig;
  // A file that exists but fails to read, even for root.
  ASSERT_EQ(::symlink("/proc/self/mem", rig.dir.File("pro.dat").c_str()), 0);
  TProjFm& fm = rig.Create();
  fm.Positive1.Checked = false;
  fm.Negative1.Checked = true;
  rig.StartUp();
  EXPECT_EQ(fm.ProgrammerModel, 1);
  EXPECT_TRUE(fm.Positive1.Checked);
  EXPECT_FALSE(fm.Negative1.Checked);
  // Nothing about the file; only the port, which has no device here, is reported.
  ASSERT_EQ(rig.prompts.Texts().size(), 1u);
  EXPECT_EQ(rig.prompts.Texts()[0].rfind("There appears to be a problem accessing the COM Port\r\r", 0), 0u);
}

TEST(SettingsFile, ACloseThatCannotWriteNamesTheFileAndStillCloses) {
  CoreRig rig;
  // Launch runs before the folder exists, so only the write at close meets it.
  TProjFm& fm = rig.Launch();
  ::mkdir(rig.dir.File("pro.dat").c_str(), 0755);  // a folder stands where the file must go
  // Drops the start-up messages, so the single one counted below comes from Close.
  rig.prompts.Clear();
  fm.Close();
  EXPECT_TRUE(fm.Closed);
  ASSERT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_EQ(rig.prompts.shown[0].type, mtError);
  EXPECT_NE(rig.prompts.shown[0].text.find(rig.dir.File("pro.dat")), std::string::npos);
}

TEST(SettingsFile, WrittenIntoTheProgramFolderWhateverTheCurrentDirectory) {
  CoreRig rig;
  TempDir elsewhere;
  TProjFm& fm = rig.Launch();
  // The directory changes after start-up, so a relative path used at close would put the file in
  // the other folder.
  ASSERT_EQ(::chdir(elsewhere.Path().c_str()), 0);
  fm.Close();
  EXPECT_TRUE(FileExists(rig.dir.File("pro.dat")));
  EXPECT_FALSE(FileExists(elsewhere.File("pro.dat")));
}

}  // namespace
