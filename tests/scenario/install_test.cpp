// The install rules, as a package uses them: `cmake --install` into a folder of its own,
// then the installed programs run from there and find their files in ../share/korvanta/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "clirun.h"
#include "envvar.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "tempdir.h"

namespace {

// Each test makes its own installation, so nothing one test writes is seen by the other. `root`
// must stay declared first, because the initialisers of `prefix` and `home` call it. The
// constructor only stores the result of `cmake --install`; a test has to check `install.status`
// before it relies on any file.
struct Installation {
  TempDir root;
  std::string prefix = root.File("usr/");
  std::string home = root.File("home/");
  CliResult install;
  Installation() {
    CliRunOptions options;
    options.program = KORVANTA_CMAKE_COMMAND;
    install = RunCli({"--install", KORVANTA_BUILD_DIR, "--prefix", prefix}, options);
    ::mkdir(home.c_str(), 0755);
  }
  std::string Bin(const std::string& name) const { return prefix + "bin/" + name; }
  std::string Share(const std::string& name) const { return prefix + "share/" + name; }
};

// Lists everything below `dir` at any depth, subfolders included, as paths relative to it;
// `-mindepth 1` leaves out `dir` itself. The doubled backslash hands `\n` to find, which turns it
// into the line end. find promises no order, so the names are sorted before tests compare them
// with a fixed list.
std::vector<std::string> FilesIn(const std::string& dir) {
  CliRunOptions options;
  options.program = "/usr/bin/find";
  CliResult r = RunCli({dir, "-mindepth", "1", "-printf", "%P\\n"}, options);
  std::vector<std::string> names = SplitLines(r.out);
  std::sort(names.begin(), names.end());
  return names;
}

// `-c` writes the text to standard output and leaves the installed `.gz` file in place.
std::string Gunzip(const std::string& file) {
  CliRunOptions options;
  options.program = "/bin/gzip";
  return RunCli({"-dc", file}, options).out;
}

TEST(Install, PutsEveryFileWhereTheInstalledProgramAndTheDesktopLookForIt) {
  Installation in;
  ASSERT_EQ(in.install.status, 0) << in.install.err;
  // bin/ holds the three programs and nothing the program would write.
  EXPECT_EQ(FilesIn(in.prefix + "bin"), (std::vector<std::string>{"korvanta", "korvanta-board", "korvanta-cli"}));
  EXPECT_EQ(FilesIn(in.Share("korvanta")), (std::vector<std::string>{"chipinfo.cid", "korvanta.hlp"}));

  std::vector<std::string> desktop;
  ASSERT_TRUE(ReadTextLines(in.Share("applications/korvanta.desktop"), desktop));
  for (const char* line : {"Type=Application", "Exec=korvanta %f", "Icon=korvanta", "Categories=Development;Electronics;"})
    EXPECT_NE(std::find(desktop.begin(), desktop.end(), line), desktop.end()) << line;
  EXPECT_TRUE(FileExists(in.Share("icons/hicolor/scalable/apps/korvanta.svg")));
#if KORVANTA_WITH_DOCS
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    std::string png;
    EXPECT_TRUE(ReadFileBytes(in.Share(std::string("icons/hicolor/") + size + "/apps/korvanta.png"), png)) << size;
    EXPECT_EQ(png.substr(0, 4), "\x89PNG") << size;
  }
  EXPECT_EQ(FilesIn(in.Share("man/man1")),
            (std::vector<std::string>{"korvanta-board.1.gz", "korvanta-cli.1.gz", "korvanta.1.gz"}));

  // korvanta-cli's page: every command its help lists, and the exit statuses.
  const std::string page = Gunzip(in.Share("man/man1/korvanta-cli.1.gz"));
  EXPECT_NE(page.find(".SH \"EXIT STATUS\""), std::string::npos) << page;
  EXPECT_NE(page.find("question needed an answer"), std::string::npos);
  // The examples of the help as they are, lines kept.
  EXPECT_NE(page.find(".SH EXAMPLES\n.nf\n$ korvanta\\-cli id \\-\\-port sim:chip=18F452\nchip ID 0420, revision 1: 18F452\n"),
            std::string::npos)
      << page;
  CliResult help = RunCli({"--help"});
  std::istringstream lines(help.out);
  bool inCommands = false;
  int commands = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line == "Commands:") {
      inCommands = true;
    } else if (inCommands && line.empty()) {
      break;
    } else if (inCommands) {
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_NE(page.find(".SS \"" + name + ":\""), std::string::npos) << name;
      EXPECT_NE(page.find(".B korvanta-cli\n\\fI\\," + name + " "), std::string::npos) << name;  // in the synopsis
      // Its entry of the list: a tag of its own, then its summary (hyphens escaped).
      std::istringstream words(line);
      std::string word, entry = ".TP\n";
      words >> word;
      entry += word + "\n";
      words >> word;
      entry += word + " ";
      std::string escaped;
      for (char c : entry) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
      ++commands;
    }
  }
  EXPECT_GE(commands, 6);
  // A synopsis of two lines in the help is one whole line on the page.
  const std::string synopsis = page.substr(page.find(".SH SYNOPSIS"), page.find(".SH DESCRIPTION") - page.find(".SH SYNOPSIS"));
  EXPECT_NE(synopsis.find("--record FILE"), std::string::npos) << synopsis;
  EXPECT_NE(page.find(".TP\n10\nthe record"), std::string::npos);
  EXPECT_NE(page.find("could not be written; the chip's own result is printed"), std::string::npos);
  EXPECT_NE(Gunzip(in.Share("man/man1/korvanta.1.gz")).find("/Q"), std::string::npos);
  EXPECT_NE(Gunzip(in.Share("man/man1/korvanta-board.1.gz")).find("timing=instant|real"), std::string::npos);
#endif
}

// The installed bash completion, run by bash itself as it completes a line (COMP_WORDS set,
// the function called): commands, each command's switches as the parser has them, chip names
// from the chip file (--file on the line), "auto" where a board finds the chip.
TEST(Install, TheBashCompletionCompletesCommandsSwitchesAndChips) {
  Installation in;
  ASSERT_EQ(in.install.status, 0) << in.install.err;
  const std::string script = in.Share("bash-completion/completions/korvanta-cli");
  ASSERT_TRUE(FileExists(script));
  EXPECT_TRUE(FileExists(in.Share("zsh/vendor-completions/_korvanta-cli")));
  in.root.Write("two.cid",
                "CHIPNAME=16F84A\nINCLUDE=Y\nSOCKETIMAGE=18PIN\nERASEMODE=1\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
                "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_A\nROMSIZE=0400\nEEPROMSIZE=0040\n"
                "FUSEBLANK=3FFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=0560\n\n"
                "CHIPNAME=16F84B\nINCLUDE=Y\nSOCKETIMAGE=18PIN\nERASEMODE=1\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
                "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_A\nROMSIZE=0400\nEEPROMSIZE=0040\n"
                "FUSEBLANK=3FFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=0560\n");
  struct Case {
    std::vector<std::string> words;  // after the program's name; the last is the word completed
    std::string completions;
  };
  const std::string cid = in.root.File("two.cid");
  const std::vector<Case> cases = {
      {{"pro"}, "program"},
      {{"help", "deb"}, "debug-vector"},
      {{"program", "--dry"}, "--dry-run"},
      {{"verify", "--verb"}, "--verbose"},
      {{"hex", "--dry"}, ""},  // hex takes no --dry-run
      {{"read", "--file", cid, "--chip", ""}, "auto 16F84A 16F84B"},
      {{"read", "--file", cid, "--chip", "=", "16F84B"}, "16F84B"},
      {{"hex", "--file", cid, "--chip", ""}, "16F84A 16F84B"},  // no board: no auto
      {{"chips", "--file", cid, "--show", "16F84"}, "16F84A 16F84B"},
      {{"read", "--chip", "16F62"}, "16F627 16F628 16F627A 16F628A"},  // the shipped chip file
      {{"blank", "--model", "RT-2"}, "RT-21 RT-22"},
      {{"program", "--calibration", "k"}, "keep"},
      // After "--" every word is a file: no switches, and --chip takes no chip name there.
      {{"verify", "--", "--a"}, ""},
      {{"read", "--file", cid, "--", "--chip", "16F84"}, ""},
  };
  for (const Case& c : cases) {
    std::string words = "'" + in.Bin("korvanta-cli") + "'";
    for (const std::string& w : c.words) words += " '" + w + "'";
    const std::string line = "source '" + script + "'; COMP_WORDS=(" + words + "); COMP_CWORD=" +
                             std::to_string(c.words.size()) + "; _korvanta_cli; echo \"${COMPREPLY[*]}\"";
    CliRunOptions bash;
    bash.program = "/bin/bash";
    CliResult r = RunCli({"--norc", "-c", line}, bash);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.completions + "\n") << words << "\n" << r.err;
  }
}

// The installed programs find the shipped chip file, and the window program keeps its
// settings in the user's configuration folder, not in bin/.
SLOW_TEST(Install, TheInstalledProgramsRunAndWriteOnlyIntoTheUsersFolder) {
  Installation in;
  ASSERT_EQ(in.install.status, 0) << in.install.err;
  EnvVar home("HOME", in.home.c_str());
  EnvVar config("XDG_CONFIG_HOME", nullptr);
  CliRunOptions options;
  options.program = in.Bin("korvanta-cli");
  CliResult chips = RunCli({"chips"}, options);
  EXPECT_EQ(chips.status, 0) << chips.err;
  EXPECT_NE(chips.out.find("16F628A\n"), std::string::npos) << chips.out;

  in.root.Write("firmware.hex", kFirmware);
  EnvVar platform("QT_QPA_PLATFORM", "offscreen");
  EnvVar port("KORVANTA_COM1", "sim:chip=16F628A");
  options.program = in.Bin("korvanta");
  options.timeoutMs = 20000;
  CliResult run = RunCli({in.root.File("firmware.hex"), "16F628A", "/F", "/Q", "1"}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists(in.home + ".config/korvanta/pro.dat"));
  EXPECT_EQ(FilesIn(in.prefix + "bin").size(), 3u);
  EXPECT_EQ(FilesIn(in.Share("korvanta")).size(), 2u);
}

}  // namespace
