// Where the program finds its shipped files and keeps the user's: beside the executable
// (a build folder, an unpacked copy), or installed (bin/ and share/korvanta/) with the
// user's files in the XDG configuration folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "envvar.h"
#include "fixture.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "tempdir.h"

namespace {

int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// An installed program: bin/ holds only the executable, share/korvanta/ the shipped files.
struct Installed {
  TempDir root;
  std::string bin = root.File("usr/bin/");
  std::string share = root.File("usr/share/korvanta/");
  std::string config = root.File("home/.config/korvanta/");
  EnvVar home{"HOME", root.File("home").c_str()};
  EnvVar xdg{"XDG_CONFIG_HOME", nullptr};
  Installed() {
    for (const char* dir : {"usr", "usr/bin", "usr/share", "usr/share/korvanta", "home"})
      ::mkdir(root.File(dir).c_str(), 0755);
    std::string bytes;
    for (const char* name : {"chipinfo.cid", "korvanta.hlp"}) {
      ReadFileBytes(SourcePath(std::string("resources/") + name), bytes);
      root.Write(std::string("usr/share/korvanta/") + name, bytes);
    }
  }
};

TEST(ProgramFiles, BesideTheExecutableEverythingStaysThere) {
  TempDir dir;  // a build folder: the shipped files beside the program, the folder writable
  dir.Write("chipinfo.cid", "");
  EXPECT_FALSE(InstalledLayout(dir.Path()));
  EXPECT_EQ(UserFilesDir(dir.Path()), dir.Path());
  EXPECT_EQ(ChipFileToRead(dir.Path()), dir.File("chipinfo.cid"));
  EXPECT_EQ(ChipFileToWrite(dir.Path()), dir.File("chipinfo.cid"));
  EXPECT_EQ(HelpFileToRead(dir.Path()), dir.File("korvanta.hlp"));
  EXPECT_EQ(SettingsFileToRead(dir.Path()), dir.File("pro.dat"));
  EXPECT_EQ(SettingsFileToWrite(dir.Path()), dir.File("pro.dat"));
  EXPECT_EQ(PortsFileToRead(dir.Path()), dir.File("ports.dat"));
}

TEST(ProgramFiles, InstalledTheShippedFilesAreInShareAndTheUsersInTheConfigFolder) {
  Installed in;
  EXPECT_TRUE(InstalledLayout(in.bin));
  EXPECT_EQ(UserFilesDir(in.bin), in.config);  // even where bin/ is writable (root)
  EXPECT_EQ(ChipFileToRead(in.bin), in.share + "chipinfo.cid");
  EXPECT_EQ(HelpFileToRead(in.bin), in.share + "korvanta.hlp");
  EXPECT_FALSE(FileExists(SettingsFileToRead(in.bin)));
  EXPECT_FALSE(FileExists(in.config));  // reading makes nothing

  // Writing makes the folder, private to the user, and from then on the user's copy is read.
  EXPECT_EQ(SettingsFileToWrite(in.bin), in.config + "pro.dat");
  EXPECT_EQ(ModeOf(in.root.File("home/.config")), 0700);
  EXPECT_EQ(ModeOf(in.config), 0700);
  ASSERT_EQ(ChipFileToWrite(in.bin), in.config + "chipinfo.cid");
  ASSERT_TRUE(WriteTextLinesSafely(in.config + "chipinfo.cid", std::vector<std::string>{"CHIPNAME=16F84A"}));
  EXPECT_EQ(ChipFileToRead(in.bin), in.config + "chipinfo.cid");
  ASSERT_TRUE(WriteTextLinesSafely(in.config + "ports.dat", std::vector<std::string>{"COM1=/dev/korvanta-rt"}));
  EXPECT_EQ(PortsFileToRead(in.bin), in.config + "ports.dat");

  // $XDG_CONFIG_HOME when it is an absolute path; a relative one is ignored.
  {
    EnvVar xdg("XDG_CONFIG_HOME", in.root.File("xdg").c_str());
    EXPECT_EQ(UserFilesDir(in.bin), in.root.File("xdg/korvanta/"));
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(UserFilesDir(in.bin), in.config);
  }
}

// The whole program installed: it starts from the shipped chip file and help, the chip
// list editor's save makes the user's copy and leaves the shipped file alone, and the
// settings go to the user's folder, never into bin/.
TEST(ProgramFiles, AnInstalledProgramWritesOnlyIntoTheUsersFolder) {
  Installed in;
  std::string shipped;
  ReadFileBytes(in.share + "chipinfo.cid", shipped);
  {
    TestHost host;
    ScriptedPrompts prompts;
    TProjFm fm(host, prompts, in.bin);
    fm.Serial1.SetPortOpener([](int) { return std::unique_ptr<PortDevice>(); });  // no board
    host.Advance(100);  // the start-up
    ASSERT_FALSE(fm.ChipSelect.Items.empty()) << (prompts.shown.empty() ? "" : prompts.LastText());
    const size_t offered = fm.ChipSelect.Items.size();
    fm.Contents1Click();
    ASSERT_EQ(prompts.helpCalls.size(), 1u);
    EXPECT_EQ(prompts.helpCalls[0].first, in.share + "korvanta.hlp");

    prompts.OnDialog("EditFm", [](TForm& form) {
      auto& ed = static_cast<TEditFm&>(form);
      ed.ChipGridSelectCell(1, 1);
      ed.ChipGridDblClick();  // the first chip switched on or off
      return mrCancel;
    });
    prompts.Answer(mrYes);  // "Save changes?"
    fm.Edit1Click();
    EXPECT_NE(fm.ChipSelect.Items.size(), offered);
    fm.Close();
    ASSERT_TRUE(fm.Closed);
  }
  std::string now;
  ReadFileBytes(in.share + "chipinfo.cid", now);
  EXPECT_EQ(now, shipped);
  EXPECT_TRUE(FileExists(in.config + "chipinfo.cid"));
  EXPECT_TRUE(FileExists(in.config + "pro.dat"));
  EXPECT_FALSE(FileExists(in.bin + "pro.dat"));
  EXPECT_FALSE(FileExists(in.bin + "chipinfo.cid"));

  // The next start reads the user's chip list.
  TestHost host;
  ScriptedPrompts prompts;
  TProjFm fm(host, prompts, in.bin);
  EXPECT_EQ(fm.ChipFileName(), in.config + "chipinfo.cid");
  EXPECT_EQ(::chdir("/"), 0);  // the program made its folder current
}

}  // namespace
