// korvanta-cli and the files it reads: a HEX file that is not whole (a build cut short, an
// empty file, text, bad digits) is refused by every command that reads one, before anything
// is written or the board is touched; what is not a file is never read; the README's makefile
// rule stops on a build cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "boardprocess.h"
#include "clirun.h"
#include "envvar.h"
#include "fiforescue.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "engine/outcome.h"
#include "tempdir.h"

namespace {

struct NotWhole {
  const char* name;
  std::string text;
  const char* why;
};

std::vector<NotWhole> NotWholeFiles() {
  const std::string fw = kFirmware;
  return {{"cut.hex", fw.substr(0, fw.find(":00000001FF")), "it has no end record"},
          {"empty.hex", "", "the file is empty"},
          {"text.hex", "hello world\n", "line 1 is not a HEX record"},
          {"digits.hex", ":10000000ZZ\n", "line 1 is not a HEX record"}};
}

// Each command that reads HEX files refuses each such file with status 4 and the reason; the
// port is never opened ("none" would give status 5) and -o writes nothing.
TEST(CliIncomplete, EveryCommandRefusesAFileThatIsNotWhole) {
  TempDir dir;
  for (const NotWhole& f : NotWholeFiles()) {
    dir.Write(f.name, f.text);
    const std::string path = dir.File(f.name);
    const std::vector<std::vector<std::string>> commands = {
        {"hex", "--chip", "16F84A", path, "-o", dir.File("out.hex")},
        {"verify", "--chip", "16F84A", "--port", "none", path},
        {"program", "--chip", "16F84A", "--port", "none", path},
        {"program", "--chip", "16F84A", "--port", "none", "--watch", path},
        {"auto", "--chip", "16F84A", "--port", "none", path},
    };
    for (const auto& args : commands) {
      SCOPED_TRACE(std::string(f.name) + " " + args[0] + (args.size() > 6 ? " --watch" : ""));
      CliResult r = RunCli(args);
      EXPECT_EQ(r.status, kExitHexFile) << Describe(r);
      EXPECT_NE(r.err.find(path + " is not a complete HEX file (" + f.why +
                           "): give --allow-incomplete to load it anyway"),
                std::string::npos)
          << r.err;
      EXPECT_FALSE(FileExists(dir.File("out.hex")));
    }
  }
}

// --allow-incomplete takes the file as the reader reads it: the part before the cut.
TEST(CliIncomplete, AllowIncompleteLoadsWhatTheFileHolds) {
  TempDir dir;
  const NotWhole cut = NotWholeFiles()[0];
  dir.Write(cut.name, cut.text);
  CliResult hex = RunCli({"hex", "--chip", "16F84A", "--allow-incomplete", dir.File(cut.name), "--dump"});
  EXPECT_EQ(hex.status, kExitOk) << Describe(hex);
  EXPECT_NE(hex.out.find("\n0000: 2801 2802 3FFF"), std::string::npos) << hex.out;
  const std::string port = "sim:chip=16F84A,state=" + dir.File("chip.state");
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", port, "--allow-incomplete", dir.File(cut.name)});
  EXPECT_EQ(program.status, kExitOk) << Describe(program);
  // A file with blank lines and a comment after its end record (as CCS writes) is whole.
  dir.Write("ccs.hex", "\r\n" + std::string(kFirmware) + "\r\n;PIC16F84A\r\n");
  CliResult verify = RunCli({"verify", "--chip", "16F84A", "--port", port, dir.File("ccs.hex")});
  EXPECT_EQ(verify.status, kExitOk) << Describe(verify);
}

// A folder, a FIFO and a device are "not a file", as HEX file and as chip file; a FIFO
// without a writer does not hold the command up.
TEST(CliIncomplete, WhatIsNotAFileIsNeverRead) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FifoRescue rescue(fifo);
  for (const std::string& path : {dir.Path().substr(0, dir.Path().size() - 1), fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    CliResult hex = RunCli({"hex", "--chip", "16F84A", path}, CliRunOptions{.timeoutMs = 20000});
    EXPECT_EQ(hex.status, kExitHexFile) << Describe(hex);
    EXPECT_NE(hex.err.find(path + " is not a file"), std::string::npos) << hex.err;
    CliResult chips = RunCli({"chips", "--file", path}, CliRunOptions{.timeoutMs = 20000});
    EXPECT_EQ(chips.status, kExitChipFile) << Describe(chips);
    EXPECT_NE(chips.err.find(path + " is not a file"), std::string::npos) << chips.err;
  }
  EXPECT_FALSE(rescue.Rescued());
}

// An 18F file whose ID bytes hold more than a digit: the high nibbles would be lost, so they
// are reported as data the image does not hold; 0xFF (the erased value XC8 writes) is not.
TEST(CliIncomplete, AnIdByteOfMoreThanADigitIsReported) {
  TempDir dir;
  dir.Write("erased.hex", ":020000040020DA\n:08000000FFFFFFFFFFFFFFFF00\n:00000001FF\n");
  dir.Write("a5.hex", ":020000040020DA\n:08000000A50102030405060737\n:00000001FF\n");
  CliResult erased = RunCli({"hex", "--chip", "18F452", dir.File("erased.hex")});
  EXPECT_EQ(erased.status, kExitOk) << Describe(erased);
  CliResult a5 = RunCli({"hex", "--chip", "18F452", dir.File("a5.hex")});
  EXPECT_EQ(a5.status, kExitHexFile) << Describe(a5);
  EXPECT_NE(a5.err.find("1 byte of the HEX files lies outside the memory of the 18F452, at address 0x200000"),
            std::string::npos)
      << a5.err;
  CliResult allowed = RunCli({"hex", "--chip", "18F452", "--allow-outside", dir.File("a5.hex"), "--dump"});
  EXPECT_EQ(allowed.status, kExitOk) << Describe(allowed);
}

// The README's makefile rule, copied as it stands, on the simulated board as COM1: a good
// build is programmed and verified; a build cut short stops make with korvanta-cli's status 4
// before the verify.
TEST(CliIncomplete, TheReadmeMakefileRuleStopsOnABuildCutShort) {
  std::string readme;
  ASSERT_TRUE(ReadFileBytes(std::string(KORVANTA_SOURCE_DIR) + "/README.md", readme));
  const size_t start = readme.find("```make\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```", start + 8);
  const std::string rule = readme.substr(start + 8, end - start - 8);
  ASSERT_NE(rule.find("korvanta-cli program"), std::string::npos) << rule;
  TempDir dir;
  dir.Write("Makefile", rule);
  dir.Write("firmware.hex", kFirmware);
  const std::string path = std::string(KORVANTA_BIN_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  EnvVar pathVar("PATH", path.c_str());
  EnvVar com1("KORVANTA_COM1", OnTheVirtualClock("sim:chip=16F84A,state=" + dir.File("chip.state")).c_str());
  CliRunOptions make;
  make.program = "/usr/bin/make";
  CliResult good = RunCli({"-C", dir.Path(), "flash"}, make);
  ASSERT_EQ(good.status, 0) << Describe(good);
  const std::string records = dir.Read("chips.jsonl");

  const std::string fw = kFirmware;
  dir.Write("firmware.hex", fw.substr(0, fw.find(":00000001FF")));
  CliResult cut = RunCli({"-C", dir.Path(), "flash"}, make);
  EXPECT_EQ(cut.status, 2) << Describe(cut);  // make's own status for a failed command
  EXPECT_NE(cut.err.find("firmware.hex is not a complete HEX file (it has no end record)"), std::string::npos)
      << cut.err;
  EXPECT_NE(cut.err.find("Error 4"), std::string::npos) << cut.err;
  EXPECT_EQ(cut.out.find("korvanta-cli verify"), std::string::npos) << cut.out;  // make stopped before it
  EXPECT_EQ(dir.Read("chips.jsonl"), records);
}

}  // namespace
