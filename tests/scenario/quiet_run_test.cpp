// An unattended run ("/Q" from an IDE or a makefile): it tells its caller how it ended through
// the exit status, it programs only the file it was given, and it never waits for a person
// before the run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "clirun.h"
#include "envvar.h"
#include "fiforescue.h"
#include "fixture.h"
#include "protorig.h"
#include "base/textfile.h"
#include "simdevice.h"
#include "slowtests.h"

namespace {

// pro.dat lines for COM1 and board model 1 that name no chip and one recent file.
std::string ProDatWithRecentFile(const std::string& file) {
  return "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n" + file + "\r\n?\r\n?\r\n?\r\n";
}

TEST(CommandLineFile, AMissingFileLoadsNothingInItsPlace) {
  CoreRig rig;
  rig.dir.Write("other.hex", kFirmware);
  rig.dir.Write("pro.dat", ProDatWithRecentFile(rig.dir.File("other.hex")));
  const std::string missing = rig.dir.File("firmware.hex");
  TProjFm& fm = rig.Launch({missing, "16F628A"});
  EXPECT_EQ(rig.prompts.Texts().at(0), "HEX file not found\r\r" + missing);
  EXPECT_TRUE(fm.Image.LoadedFiles.empty());
  EXPECT_TRUE(fm.Image.RomData.empty());
  EXPECT_FALSE(fm.Closed);
}

TEST(QuietRun, AMissingFileEndsTheRunBeforeTheBoardIsTouched) {
  CoreRig rig;
  rig.dir.Write("other.hex", kFirmware);
  rig.dir.Write("pro.dat", ProDatWithRecentFile(rig.dir.File("other.hex")));
  const std::string before = rig.dir.Read("pro.dat");
  rig.ports[1] = "sim:chip=16F628A";
  TProjFm& fm = rig.Launch({rig.dir.File("firmware.hex"), "16F628A", "", "/Q", "1"});
  EXPECT_TRUE(fm.Closed);
  EXPECT_EQ(fm.ExitStatus(), kExitHexFile);
  EXPECT_TRUE(rig.prompts.shown.empty());
  EXPECT_EQ(LastSimSession(), nullptr);  // the port was never opened
  EXPECT_EQ(rig.dir.Read("pro.dat"), before);
}

// The files an unattended run refuses: cut short, empty, text, bad digits, and what is not a
// file. With auto-update on (no pro.dat) and off.
struct BadFile {
  const char* name;
  std::string text;  // "" with fifo: a FIFO
  const char* why;   // in the trace log
  bool fifo = false;
};
std::vector<BadFile> BadFiles() {
  return {{"cut.hex", std::string(kFirmware).substr(0, 21), "cut.hex is not a complete HEX file (it has no end record)"},
          {"empty.hex", "", "is not a complete HEX file (the file is empty)"},
          {"text.hex", "hello world\r\n", "is not a complete HEX file (line 1 is not a HEX record)"},
          {"digits.hex", ":10000000ZZ\r\n", "is not a complete HEX file (line 1 is not a HEX record)"},
          {"fifo.hex", "", "fifo.hex is not a file", true}};
}

TEST(QuietRun, AFileThatIsNotWholeEndsTheRunBeforeTheBoardIsTouched) {
  for (const BadFile& f : BadFiles()) {
    for (bool autoUpdate : {true, false}) {
      SCOPED_TRACE(std::string(f.name) + (autoUpdate ? " auto-update" : ""));
      CoreRig rig;
      const std::string path = rig.dir.File(f.name);
      std::unique_ptr<FifoRescue> rescue;  // should the run wait on the FIFO, it is let go in time
      if (f.fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        rescue = std::make_unique<FifoRescue>(path);
      } else {
        rig.dir.Write(f.name, f.text);
      }
      if (!autoUpdate) rig.dir.Write("pro.dat", ProDatWithRecentFile("?"));
      rig.ports[1] = "sim:chip=16F628A";
      TProjFm& fm = rig.Launch({path, "16F628A", "", "/Q", "1"});
      EXPECT_TRUE(fm.Closed);
      EXPECT_EQ(fm.ExitStatus(), kExitHexFile) << DescribeOutcome(fm.QuietOutcome);
      EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
      EXPECT_EQ(LastSimSession(), nullptr);  // the port was never opened
    }
  }
}

// The chip named on the command line is selected by its name, the chip is programmed and the
// status is 0. A chip the list does not have: refused at once, also when pro.dat names the chip
// of an earlier run (that chip is not the one the caller asked for).
TEST(QuietRun, TheChipIsTakenByItsNameAndAnUnknownChipIsRefused) {
  const struct {
    const char* chip;
    const char* saved;  // the chip pro.dat selects, "" for no pro.dat (a first run)
  } cases[] = {{"PIC16F628A", ""}, {"16F999", ""}, {"16F999", "16F628A"}};
  for (const auto& [chip, saved] : cases) {
    SCOPED_TRACE(std::string(chip) + " " + saved);
    CoreRig rig;
    rig.dir.Write("fw.hex", kFirmware);
    if (*saved) rig.dir.Write("pro.dat", ProDatChipLines(saved));
    rig.ports[1] = "sim:chip=16F628A,chipfile=" + rig.dir.File("chipinfo.cid");
    TProjFm& fm = rig.Launch({rig.dir.File("fw.hex"), chip, "/F", "/Q", "1"});
    ASSERT_TRUE(rig.host.RunUntil([&] { return fm.Closed; }, 4000));
    EXPECT_TRUE(rig.prompts.shown.empty()) << rig.prompts.LastText();
    if (std::string(chip) == "16F999") {
      EXPECT_EQ(fm.ExitStatus(), kExitFailed);
      EXPECT_TRUE(LastSimSession()->board->Chip()->RomBlank());
    } else {
      EXPECT_EQ(fm.ExitStatus(), kExitOk);
      EXPECT_EQ(LastSimSession()->board->Chip()->Rom(1), 0x2802);
    }
  }
}

// Each way a quiet run ends gives its own status.
TEST(QuietRun, TheExitStatusSaysHowTheRunEnded) {
  struct Case {
    const char* options;
    int status;
  } cases[] = {
      {"", kExitOk},
      {",fault=silent-at:ProgramRom", kExitBoard},
      {",fault=wrong-letter:ReadConfig", kExitBoard},
      {",fault=rom-fail:1", kExitChipResult},
      {",fault=silent-after:0", kExitBoard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    CoreRig rig;
    rig.dir.Write("fw.hex", kFirmware);
    rig.ports[1] = std::string("sim:chip=16F628A") + c.options + ",chipfile=" + rig.dir.File("chipinfo.cid");
    TProjFm& fm = rig.Launch({rig.dir.File("fw.hex"), "16F628A", "", "/Q", "1"});
    ASSERT_TRUE(rig.host.RunUntil([&] { return fm.Closed; }, 60000));
    EXPECT_EQ(fm.ExitStatus(), c.status) << DescribeOutcome(fm.QuietOutcome);
  }
  // Without "/Q" the status is 0, whatever happened.
  CoreRig rig;
  rig.ports[1] = "sim:chip=16F628A,fault=silent-after:0";
  TProjFm& fm = rig.Launch();
  ASSERT_TRUE(rig.host.RunUntil([&] { return !fm.Timer1.Enabled(); }, 5000));
  fm.Close();
  EXPECT_EQ(fm.ExitStatus(), kExitOk);
}

// The program itself, as an IDE starts it: a folder of its own with the chip file beside it.
struct Program {
  TempDir dir;
  Program() {
    for (const char* name : {"korvanta", "chipinfo.cid", "korvanta.hlp"}) {
      std::string bytes;
      EXPECT_TRUE(ReadFileBytes(std::string(KORVANTA_BIN_DIR) + "/" + name, bytes)) << name;
      dir.Write(name, bytes);
    }
    EXPECT_EQ(::chmod(dir.File("korvanta").c_str(), 0755), 0);
    dir.Write("firmware.hex", kFirmware);
  }
  CliResult Run(const std::string& board, const std::string& file) {
    EnvVar platform("QT_QPA_PLATFORM", "offscreen");
    EnvVar port("KORVANTA_COM1", ("sim:chip=16F628A,chipfile=" + dir.File("chipinfo.cid") + board).c_str());
    EnvVar log("KORVANTA_LOG", dir.File("trace.log").c_str());
    EnvVar noRuntimeDir("XDG_RUNTIME_DIR", nullptr);  // as in a root session or CI
    CliRunOptions options;
    options.program = dir.File("korvanta");
    options.timeoutMs = 20000;
    return RunCli({dir.File(file), "16F628A", "/F", "/Q", "1"}, options);
  }
  std::string Trace() { return dir.Read("trace.log"); }
};

SLOW_TEST(QuietProgram, AGoodBoardGivesStatusZero) {
  Program p;
  CliResult r = p.Run("", "firmware.hex");
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;  // no noise on a normal start
  EXPECT_NE(p.Trace().find("quiet run: completed, exit status 0"), std::string::npos) << p.Trace();
}

// A board that answers wrongly: the run closes at once (its error exit shows no box in quiet
// mode).
SLOW_TEST(QuietProgram, AFailingBoardEndsWithinSecondsWithTheBoardStatus) {
  Program p;
  CliResult r = p.Run(",fault=wrong-letter:ProgramRom", "firmware.hex");
  EXPECT_EQ(r.status, kExitBoard) << r.err;
  EXPECT_NE(p.Trace().find("quiet run: board error, exit status 6"), std::string::npos) << p.Trace();
}

TEST(QuietProgram, AMissingFileGivesTheHexFileStatusAndNoByteReachesTheBoard) {
  Program p;
  CliResult r = p.Run("", "missing.hex");
  EXPECT_EQ(r.status, kExitHexFile) << r.err;
  const std::string trace = p.Trace();
  EXPECT_NE(trace.find("HEX file not found"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(" tx "), std::string::npos) << trace;
  EXPECT_EQ(trace.find(" open"), std::string::npos) << trace;
}

// The program as an IDE or a makefile starts it, on a build cut short and the others: status
// 4, the reason in the trace log, nothing sent to the board.
TEST(QuietProgram, AFileThatIsNotWholeGivesTheHexFileStatus) {
  Program p;
  for (const BadFile& f : BadFiles()) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<FifoRescue> rescue;
    if (f.fifo) {
      ASSERT_EQ(::mkfifo(p.dir.File(f.name).c_str(), 0600), 0);
      rescue = std::make_unique<FifoRescue>(p.dir.File(f.name));
    } else {
      p.dir.Write(f.name, f.text);
    }
    ::unlink(p.dir.File("trace.log").c_str());
    CliResult r = p.Run("", f.name);
    EXPECT_EQ(r.status, kExitHexFile) << r.err;
    const std::string trace = p.Trace();
    EXPECT_NE(trace.find(f.why), std::string::npos) << trace;
    EXPECT_EQ(trace.find(" tx "), std::string::npos) << trace;
    EXPECT_EQ(trace.find(" open"), std::string::npos) << trace;
  }
}

}  // namespace
