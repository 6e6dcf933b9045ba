// korvanta-cli run unattended: a wrong chip or a file for another core is never taken on --yes,
// the record is opened before the port and holds a begin line for every chip touched, a record
// that cannot be written fails the run, a hang-up or a reader gone cancels cleanly (over a
// pseudo-terminal against korvanta-board), the serial number is checked before the port, and
// several ports give one JSON shape.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "boardprocess.h"
#include "clirun.h"
#include "envvar.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "engine/outcome.h"
#include "slowtests.h"
#include "tempdir.h"
#include "tools.h"

namespace {

using nlohmann::json;

// A 12F675 file whose calibration word is not the chip's.
constexpr const char* k12F675File = ":020000000528D1\r\n:0207FE00803445\r\n:02400E00F4318B\r\n:00000001FF\r\n";
// A 16F84A file with the fuses left erased: the program asks whether to edit them.
constexpr const char* kBlankFuses = ":0400000001280228A9\r\n:00000001FF\r\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// --yes answers the routine questions only: a 12F629 in the socket for a 12F675 is refused,
// both chips named, and the chip is left as it was; --force-chip programs it.
TEST(CliWrongChip, YesNeverTakesAnotherChipForceChipDoes) {
  TempDir dir;
  dir.Write("fw.hex", k12F675File);
  const std::string port = "sim:chip=12F629,state=" + dir.File("chip.state");
  CliResult r = RunCli({"program", "-q", "--chip", "12F675", "--port", port, "--yes", "--json", "--record",
                        dir.File("rec.jsonl"), dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitFailed) << Describe(r);
  EXPECT_TRUE(Contains(r.err, "korvanta-cli: the socket holds a chip with ID 0F80 (12F629), not a 12F675: give "
                              "--force-chip to go on with it\n"))
      << r.err;
  bool asked = false;
  for (const json& e : JsonLines(r.out)) {
    if (e["event"] != "message" || e.value("question", "") != "chip-id") continue;
    asked = true;
    EXPECT_EQ(e["answer"], "No");
    EXPECT_EQ(e["by"], "refused");
  }
  EXPECT_TRUE(asked) << r.out;
  const std::vector<json> records = RecordResults(dir.Read("rec.jsonl"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["status"], kExitFailed);
  EXPECT_EQ(records[0]["outcome"]["text"], "the socket holds a chip with ID 0F80 (12F629), not a 12F675");
  CliResult blank = RunCli({"blank", "-q", "--chip", "12F629", "--port", port});
  EXPECT_EQ(blank.status, kExitOk) << Describe(blank);

  CliResult forced = RunCli({"program", "-q", "--chip", "12F675", "--port", port, "--yes", "--force-chip", "--json",
                             dir.File("fw.hex")});
  EXPECT_EQ(forced.status, kExitOk) << Describe(forced);
  bool forcedAnswer = false;
  for (const json& e : JsonLines(forced.out))
    forcedAnswer = forcedAnswer || (e.value("question", "") == "chip-id" && e["by"] == "--force-chip");
  EXPECT_TRUE(forcedAnswer) << forced.out;
  CliResult after = RunCli({"blank", "-q", "--chip", "12F629", "--port", port});
  EXPECT_EQ(after.status, kExitChipResult) << Describe(after);
}

// A PIC18 file for a 16F84A: its words are cut only with --force-core, never on --yes.
TEST(CliWrongChip, AFileForAnotherCoreNeedsForceCore) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p18f452", false, dir.File("p18.hex"), &error)) << error;
  CliResult hex = RunCli({"hex", "--chip", "16F84A", "--yes", dir.File("p18.hex")});
  EXPECT_EQ(hex.status, kExitHexFile) << Describe(hex);
  EXPECT_TRUE(Contains(hex.err, "-> No (only --force-core answers this question)\n")) << hex.err;
  EXPECT_TRUE(Contains(hex.err, "give --force-core to load it with the words cut")) << hex.err;
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", "none", "--yes", dir.File("p18.hex")});
  EXPECT_EQ(program.status, kExitHexFile) << Describe(program);
  EXPECT_FALSE(Contains(program.err, "cannot open the port")) << program.err;
  CliResult forced = RunCli({"hex", "-q", "--chip", "16F84A", "--force-core", "--allow-outside", dir.File("p18.hex")});
  EXPECT_EQ(forced.status, kExitOk) << Describe(forced);
}

// The record and --json's output are checked before the port is opened (a port that does not
// exist shows it: that error never comes); a record that takes no line fails with status 10.
TEST(CliRecord, ARecordThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  struct Case {
    const char* what;
    std::string record, port;
    int status;
    const char* err;
  } cases[] = {
      {"a missing folder", dir.File("none/r.jsonl"), "none", kExitUsage,
       "korvanta-cli: --record {dir}none/r.jsonl: its folder does not exist\n"},
      {"a folder", dir.Path(), "none", kExitUsage, "korvanta-cli: --record {dir}: Is a directory\n"},
      {"a full disk", "/dev/full", "sim", kExitRecord,
       "korvanta-cli: --record /dev/full: the record could not be written (No space left on device); the chip is not "
       "programmed without it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliResult r = RunCli({"program", "-q", "--chip", "16F84A", "--port", c.port, "--record", c.record, dir.File("fw.hex")});
    EXPECT_EQ(r.status, c.status) << Describe(r);
    std::string err = c.err;
    if (const size_t at = err.find("{dir}"); at != std::string::npos) err.replace(at, 5, dir.Path());
    EXPECT_EQ(r.err, err);
  }
  CliRunOptions full;
  full.outputFile = "/dev/full";
  CliResult json = RunCli({"program", "-q", "--chip", "16F84A", "--port", "none", "--json", dir.File("fw.hex")}, full);
  EXPECT_EQ(json.status, kExitUsage) << Describe(json);
  EXPECT_EQ(json.err, "korvanta-cli: --json: standard output cannot be written (No space left on device)\n");
}

// A record whose reader goes away after the begin line: the chip's result is printed, then
// the run fails with status 10.
SLOW_TEST(CliRecord, AResultLineThatCannotBeWrittenEndsWithStatus10) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  const std::string fifo = dir.File("record.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  BoardProcess cli({"program", "--chip", "16F84A", "--port", "sim:timing=real", "--record", fifo, dir.File("fw.hex")},
                   dir.File("cli.out"), CliPath());
  std::string line;
  for (int i = 0; i < 500 && line.find('\n') == std::string::npos; ++i) {
    pollfd p{reader, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n > 0) line.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(reader);
  ASSERT_TRUE(Contains(line, "\"record\":\"begin\"")) << line;
  EXPECT_EQ(cli.Wait(), kExitRecord) << cli.Output();
  const std::string out = cli.Output();
  const size_t result = out.find("korvanta-cli: programmed the 16F84A: checksum");
  const size_t failure = out.find("the record could not be written (Broken pipe); the chip's result above is not in it");
  EXPECT_NE(result, std::string::npos) << out;
  EXPECT_NE(failure, std::string::npos) << out;
  EXPECT_LT(result, failure) << out;
}

// The record's status and outcome are those the command ends with: a question nobody answered
// is status 9 "unanswered" (and its JSON message has no answer), not a refusal.
TEST(CliRecord, TheRecordHasTheCommandsStatus) {
  TempDir dir;
  dir.Write("fw.hex", kBlankFuses);
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", "sim", "--json", "--record", dir.File("rec.jsonl"),
                        dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitUnanswered) << Describe(r);
  const std::vector<json> records = RecordResults(dir.Read("rec.jsonl"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["status"], kExitUnanswered);
  EXPECT_EQ(records[0]["outcome"]["result"], "unanswered");
  const std::vector<json> events = JsonLines(r.out);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["outcome"], records[0]["outcome"]);
  bool question = false;
  for (const json& e : events) {
    if (e.value("question", "") != "default-fuses") continue;
    question = true;
    EXPECT_TRUE(e["answer"].is_null()) << e.dump();
    EXPECT_TRUE(e["by"].is_null()) << e.dump();
  }
  EXPECT_TRUE(question) << r.out;
}

// A run on korvanta-board (a pty, real timing) that loses its terminal (SIGHUP) or the reader
// of its events (a write to standard output fails) cancels as Ctrl-C does: the board reset,
// the record's result line whole with status 8, the serial number given back. A run killed
// outright (SIGKILL) after its first ROM block leaves its begin line.
class CliLostRun : public ::testing::TestWithParam<const char*> {};

SLOW_TEST_P(CliLostRun, CancelsCleanlyOrLeavesItsBeginLine) {
  const std::string how = GetParam();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("fw.hex"), &error)) << error;
  const std::string link = dir.File("com1");
  BoardProcess board({link, "chip=16F84A", "timing=real"}, dir.File("board.out"));
  ASSERT_TRUE(WaitForLink(link, 5000)) << board.Output();
  CliRunOptions options;
  const char* at = "Programming ROM... 10%";
  if (how == "hangup") {
    options.interruptAt = at;
    options.interruptSignal = SIGHUP;
  } else if (how == "reader-gone") {
    options.closeOutputAt = at;
  } else {
    options.interruptAt = at;
    options.interruptSignal = SIGKILL;
  }
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", link, "--json", "--serial", "0x1000", "--serial-at",
                        "eeprom:0x20:2", "--serial-file", dir.File("serial.txt"), "--record", dir.File("rec.jsonl"),
                        dir.File("fw.hex")},
                       options);
  if (how == "killed") {
    EXPECT_EQ(r.status, -1) << Describe(r);
    const std::vector<json> results = RecordResults(dir.Read("rec.jsonl"), 1);
    EXPECT_TRUE(results.empty()) << dir.Read("rec.jsonl");
    const json begin = json::parse(dir.Read("rec.jsonl"));
    EXPECT_EQ(begin["chip"], "16F84A");
    EXPECT_EQ(begin["port"], link);
    EXPECT_EQ(begin["serial"]["text"], "0x1000");
    EXPECT_EQ(begin["files"][0]["sha256"].get<std::string>().size(), 64u);
    return;
  }
  EXPECT_EQ(r.status, kExitCancelled) << Describe(r);
  const size_t cancel = r.err.find("korvanta-cli: cancelling (interrupt again to leave at once)\n");
  ASSERT_NE(cancel, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Resetting Korvanta...\n", cancel), std::string::npos) << r.err;
  const std::vector<json> results = RecordResults(dir.Read("rec.jsonl"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["status"], kExitCancelled);
  EXPECT_EQ(results[0]["outcome"]["result"], "cancelled");
  const std::string serial = dir.Read("serial.txt");
  EXPECT_FALSE(Contains(serial, "taken")) << serial;
  EXPECT_EQ(serial, "0x1000\n");
}

INSTANTIATE_TEST_SUITE_P(OverAPty, CliLostRun, ::testing::Values("hangup", "reader-gone", "killed"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Everything about the serial number that the options and files decide is checked before the
// port is opened (the port "none" would fail with status 5).
TEST(CliSerialCheck, TheNumberAndItsFileAreCheckedBeforeThePort) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("fw.hex"), &error)) << error;
  dir.Write("bad.txt", "0x10\nlent 0x11\n");
  dir.Write("full.txt", "0xFFFF\ntaken 0xFFFF 1\n");
  struct Case {
    std::vector<std::string> serial;
    std::string err;
  } cases[] = {
      {{"--serial", "0xFFFFFFFF:1", "--serial-at", "eeprom:0x20:2"},
       "korvanta-cli: serial 0xFFFFFFFF does not fit in eeprom:0x20:2 (at most 0xFFFF)\n"},
      {{"--serial", "0x10000", "--serial-at", "id", "--serial-overwrite"}, "korvanta-cli: serial 0x10000 does not fit in id (at most 0xFFFF)\n"},
      {{"--serial-file", dir.File("new.txt"), "--serial-at", "eeprom:0x20:2"},
       "korvanta-cli: --serial-file " + dir.File("new.txt") + ": a new serial file starts at --serial START\n"},
      {{"--serial-file", dir.File("bad.txt"), "--serial-at", "eeprom:0x20:2"},
       "korvanta-cli: --serial-file " + dir.File("bad.txt") + ": line 2 (lent 0x11) is not a serial number line\n"},
      {{"--serial-file", dir.File("full.txt"), "--serial-at", "eeprom:0x20:2"},
       "korvanta-cli: serial 0x10000 does not fit in eeprom:0x20:2 (at most 0xFFFF)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"program", "-q", "--chip", "16F84A", "--port", "none"};
    args.insert(args.end(), c.serial.begin(), c.serial.end());
    args.push_back(dir.File("fw.hex"));
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, kExitUsage) << Describe(r);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(dir.Read("full.txt"), "0xFFFF\ntaken 0xFFFF 1\n");  // looked at, not changed
}

// In a folder everyone may write to, a symbolic link planted as the record or the serial file
// is refused and its target left alone; new files get modes 0644 and 0600.
TEST(CliOwnFiles, NoLinkIsFollowedInASharedFolderAndNewFilesGetTheirModes) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
  const std::string target = dir.File("victim");
  ASSERT_EQ(::symlink(target.c_str(), dir.File("rec.jsonl").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), dir.File("serial.txt").c_str()), 0);
  const std::string why = ": a symbolic link in a folder that everyone may write to is not followed\n";
  CliResult record = RunCli({"program", "-q", "--chip", "16F84A", "--port", "none", "--record", dir.File("rec.jsonl"),
                             dir.File("fw.hex")});
  EXPECT_EQ(record.status, kExitUsage) << Describe(record);
  EXPECT_EQ(record.err, "korvanta-cli: --record " + dir.File("rec.jsonl") + why);
  CliResult serial = RunCli({"program", "-q", "--chip", "16F84A", "--port", "none", "--serial", "1", "--serial-at",
                             "eeprom:0x20", "--serial-file", dir.File("serial.txt"), dir.File("fw.hex")});
  EXPECT_EQ(serial.status, kExitUsage) << Describe(serial);
  EXPECT_EQ(serial.err, "korvanta-cli: --serial-file " + dir.File("serial.txt") + why);
  EXPECT_FALSE(FileExists(target));

  const mode_t mask = ::umask(022);
  CliResult fresh = RunCli({"program", "-q", "--chip", "16F84A", "--port", "sim", "--serial", "1", "--serial-at",
                            "eeprom:0x20", "--serial-file", dir.File("new-serial.txt"), "--record",
                            dir.File("new.jsonl"), dir.File("fw.hex")});
  ::umask(mask);
  EXPECT_EQ(fresh.status, kExitOk) << Describe(fresh);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("new.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(dir.File("new-serial.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Several ports: each has one start and one result event (a port that cannot be opened too),
// and one summary event ends the output with every port's status, for program and for auto.
TEST(CliPortsJson, EachPortHasItsStartAndResultAndOneSummaryEnds) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  const std::string missing = dir.File("no-such-tty");
  for (const char* command : {"program", "auto"}) {
    SCOPED_TRACE(command);
    // (korvanta-cli runs the simulated boards on the virtual clock, and names them so.)
    const std::vector<std::string> ports = {OnTheVirtualClock("sim:chip=16F84A,swap=50"),
                                            OnTheVirtualClock("sim:chip=16F84A,swap=60"), missing};
    std::vector<std::string> args = {command, "-q", "--chip", "16F84A", "--port", ports[0], "--port", ports[1],
                                     "--port", ports[2], "--json", dir.File("fw.hex")};
    if (std::string(command) == "auto") args.insert(args.end(), {"--count", "1"});
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, kExitPort) << Describe(r);
    const std::vector<json> events = JsonLines(r.out);
    ASSERT_FALSE(events.empty());
    std::map<std::string, int> starts, results;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
      const json& e = events[i];
      ASSERT_TRUE(e.contains("port") && e["port"].is_string()) << e.dump();
      const std::string port = e["port"];
      EXPECT_NE(e["event"], "summary") << e.dump();
      if (e["event"] == "start") ++starts[port];
      EXPECT_EQ(starts[port], 1) << "an event before the port's start: " << e.dump();
      EXPECT_EQ(results[port], 0) << "an event after the port's result: " << e.dump();
      if (e["event"] == "result") ++results[port];
    }
    const json& summary = events.back();
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["command"], command);
    EXPECT_EQ(summary["status"], kExitPort);
    ASSERT_EQ(summary["ports"].size(), 3u) << summary.dump();
    for (size_t i = 0; i < ports.size(); ++i) {
      EXPECT_EQ(starts[ports[i]], 1) << ports[i];
      EXPECT_EQ(results[ports[i]], 1) << ports[i];
      EXPECT_EQ(summary["ports"][i]["port"], ports[i]);
      EXPECT_EQ(summary["ports"][i]["status"], i < 2 ? kExitOk : kExitPort);
    }
    if (std::string(command) == "auto") {
      EXPECT_EQ(summary["ports"][0]["done"], 1) << summary.dump();
      EXPECT_EQ(summary["done"], 2) << summary.dump();
      EXPECT_EQ(summary["chips"], 2) << summary.dump();
    }
  }
}

// program --watch ignores the blank check from its first run on, and prints every run's line
// in quiet mode too.
TEST(CliWatchFirstRun, FindsTheChipProgrammedAndSaysSoInQuietMode) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  const std::string port = "sim:chip=16F84A,state=" + dir.File("chip.state");
  CliResult first = RunCli({"program", "-q", "--chip", "16F84A", "--port", port, dir.File("fw.hex")});
  ASSERT_EQ(first.status, kExitOk) << Describe(first);
  BoardProcess cli({"program", "-q", "--chip", "16F84A", "--port", OnTheVirtualClock(port), "--watch", dir.File("fw.hex")},
                   dir.File("cli.out"), CliPath());
  ASSERT_TRUE(cli.WaitForOutput("korvanta-cli: run 1: programmed and verified, checksum", 10000)) << cli.Output();
  ::kill(cli.pid, SIGINT);
  EXPECT_EQ(cli.Wait(), kExitOk) << cli.Output();
}

// auto's summary is its outcome: quiet mode prints it, with "1 chip".
TEST(CliAutoSummary, QuietModeKeepsTheSummaryLine) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"auto", "-q", "--chip", "16F84A", "--port", "sim:chip=16F84A,swap=50", "--count", "1",
                        dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_EQ(r.err, "korvanta-cli: auto: 1 chip, 1 done, 0 failed\n");
}

// A terminal that says it is dumb gets the plain progress lines of a pipe: no escapes.
TEST(CliTerminal, ADumbTerminalGetsPlainLines) {
  TempDir dir;
  dir.Write("blank.hex", ":00000001FF\n");
  EnvVar term("TERM", "dumb");
  CliRunOptions options;
  options.terminal = true;
  CliResult r = RunCli({"verify", "--chip", "16F84A", "--port", "sim", dir.File("blank.hex")}, options);
  EXPECT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_TRUE(Contains(r.err, "Verifying ROM...\r\n")) << r.err;
}

}  // namespace

namespace {

// "--" ends the switches: what follows is a file, even one whose name starts with "-".
TEST(CliFileArguments, EverythingAfterTwoDashesIsAFile) {
  TempDir dir;
  dir.Write("-fw.hex", kFirmware);
  CliResult r = RunCli({"hex", "--chip", "16F84A", "--dump", "--", dir.File("-fw.hex")});
  EXPECT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_NE(r.out.find("0000: 2801 2802"), std::string::npos) << r.out;
  CliResult dashed = RunCli({"hex", "--chip", "16F84A", "--", "--dump"});
  EXPECT_EQ(dashed.status, kExitHexFile) << Describe(dashed);
  EXPECT_NE(dashed.err.find("--dump: no such file"), std::string::npos) << dashed.err;
}

}  // namespace
