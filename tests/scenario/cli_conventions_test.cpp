// korvanta-cli follows the conventions of programmer command lines: -v and -vv, "-" for
// standard input and output, "--" ending the options, and --dry-run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "clirun.h"
#include "engine/outcome.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "tempdir.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliConventions, VerboseShowsTheStatusTextsAndVeryVerboseTheBytes) {
  for (const char* level : {"", "-v", "-vv", "--verbose"}) {
    SCOPED_TRACE(level);
    std::vector<std::string> args = {"blank", "--chip", "16F84A", "--port", "sim"};
    if (*level != '\0') args.push_back(level);
    CliResult r = RunCli(args);
    ASSERT_EQ(r.status, kExitOk) << Describe(r);
    const bool verbose = *level != '\0';
    const bool bytes = std::string(level) == "-vv";
    EXPECT_EQ(Contains(r.err, " status \"Erase Check...\"\n"), verbose) << r.err;
    EXPECT_EQ(Contains(r.err, " tx 0F 3F\n"), bytes) << r.err;
    EXPECT_EQ(Contains(r.err, " rx "), bytes) << r.err;
    // The box once, in its lines; the status line once, as the trace has it.
    EXPECT_TRUE(Contains(r.err, "Blank Results: \n\nROM = Erased\n")) << r.err;
    EXPECT_FALSE(Contains(r.err, "box information")) << r.err;
    EXPECT_EQ(Contains(r.err, "\nErase Check...\n"), !verbose) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  CliResult both = RunCli({"blank", "--chip", "16F84A", "--port", "sim", "-q", "-v"});
  EXPECT_EQ(both.status, kExitUsage) << Describe(both);
  EXPECT_TRUE(Contains(both.err, "--quiet and --verbose cannot both be given")) << both.err;
}

// cat fw.hex | korvanta-cli hex --chip 16F84A - -o - writes what hex fw.hex -o out.hex
// writes, and nothing else on standard output.
TEST(CliConventions, StandardInputAndOutput) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  CliResult file = RunCli({"hex", "--chip", "16F84A", dir.File("fw.hex"), "-o", dir.File("out.hex")});
  ASSERT_EQ(file.status, kExitOk) << Describe(file);
  CliRunOptions piped;
  piped.input = kFirmware;
  CliResult streams = RunCli({"hex", "--chip", "16F84A", "-", "-o", "-"}, piped);
  ASSERT_EQ(streams.status, kExitOk) << Describe(streams);
  EXPECT_EQ(streams.out, dir.Read("out.hex"));
  EXPECT_TRUE(Contains(streams.err, "the image of standard input: checksum")) << streams.err;
  // Standard input merged after a file, and a file that is no HEX file named as standard input.
  CliResult merged = RunCli({"hex", "--chip", "16F84A", dir.File("fw.hex"), "-", "--dump"}, piped);
  EXPECT_EQ(merged.status, kExitOk) << Describe(merged);
  CliRunOptions junk;
  junk.input = "not a HEX file\n";
  CliResult bad = RunCli({"hex", "--chip", "16F84A", "-"}, junk);
  EXPECT_EQ(bad.status, kExitHexFile) << Describe(bad);
  EXPECT_TRUE(Contains(bad.err, "korvanta-cli: standard input: not loaded")) << bad.err;
  // A run from standard input names it "-" in its events and its record.
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", "sim", "-", "--json", "--record", dir.File("r.jsonl")}, piped);
  ASSERT_EQ(program.status, kExitOk) << Describe(program);
  EXPECT_EQ(JsonLines(program.out).front()["files"], nlohmann::json::array({"-"}));
  EXPECT_EQ(RecordResults(dir.Read("r.jsonl")).at(0)["files"][0]["name"], "-");
  struct Usage {
    std::vector<std::string> args;
    const char* err;
  };
  const Usage usage[] = {
      {{"hex", "--chip", "16F84A", "-", "-"}, "- (standard input) is given twice"},
      {{"hex", "--chip", "16F84A", "-", "-o", "-", "--dump"}, "-o - and --dump both write to standard output"},
      {{"read", "--chip", "16F84A", "--port", "sim", "-o", "-", "--json"}, "-o - and --json both write to standard output"},
      {{"program", "--chip", "16F84A", "--port", "sim", "--watch", "-"}, "--watch reads the files again"},
      {{"program", "--chip", "16F84A", "--port", "sim", "--record", "-", "-"}, "--record - : only the HEX files"},
      {{"read", "--chip", "16F84A", "--port", "sim", "--log", "-", "-o", "-"}, "--log - : only the HEX files"},
  };
  for (const Usage& u : usage) {
    CliResult r = RunCli(u.args);
    EXPECT_EQ(r.status, kExitUsage) << Describe(r);
    EXPECT_TRUE(Contains(r.err, u.err)) << r.err;
  }
}

// A chip read to standard output is the file a read to a file writes.
TEST(CliConventions, ReadToStandardOutput) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  const std::string port = "sim:state=" + dir.File("chip.state");
  ASSERT_EQ(RunCli({"program", "--chip", "16F84A", "--port", port, dir.File("fw.hex")}).status, kExitOk);
  CliResult toFile = RunCli({"read", "--chip", "16F84A", "--port", port, "-o", dir.File("read.hex")});
  ASSERT_EQ(toFile.status, kExitOk) << Describe(toFile);
  CliResult toOutput = RunCli({"read", "--chip", "16F84A", "--port", port, "-o", "-"});
  ASSERT_EQ(toOutput.status, kExitOk) << Describe(toOutput);
  EXPECT_EQ(toOutput.out, dir.Read("read.hex"));
}

TEST(CliConventions, DoubleDashEndsTheOptions) {
  TempDir dir;
  dir.Write("-o.hex", kFirmware);
  // The file "-o.hex" of the folder, named after "--": not the switch -o.
  CliResult r = RunCli({"hex", "--chip", "16F84A", "--", dir.File("-o.hex")});
  EXPECT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_TRUE(Contains(r.err, "the image of " + dir.File("-o.hex"))) << r.err;
}

// --dry-run: everything before the first byte to the board, and what would be programmed.
TEST(CliConventions, DryRunSendsNothing) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  dir.Write("serial.txt", "41\n");
  // A board that answers nothing: a run that touched it would fail.
  const std::string silent = "sim:fault=silent-after:0";
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", silent, "--dry-run", "--serial", "1",
                              "--serial-at", "eeprom:0", "--serial-file", dir.File("serial.txt"), "--record",
                              dir.File("record.jsonl"), dir.File("fw.hex")});
  ASSERT_EQ(program.status, kExitOk) << Describe(program);
  EXPECT_EQ(program.out,
            "dry run: would program the 16F84A with fw.hex\n"
            "  ROM       32 of 1024 words\n"
            "  EEPROM    2 of 64 bytes\n"
            "  ID        FFFF\n"
            "  fuses     3FF1\n"
            "  serial    41 at eeprom:0 (given back)\n"
            "  checksum 0BF6  sha256 " +
                std::string(program.out.substr(program.out.rfind(' ') + 1)));
  EXPECT_FALSE(Contains(program.err, "Resetting")) << program.err;
  // The number is given back and no record is written.
  EXPECT_EQ(dir.Read("serial.txt"), "41\n");
  EXPECT_FALSE(FileExists(dir.File("record.jsonl")));
  // A serial file that is not there yet is not made: the run would start it at --serial START,
  // and a dry run's file would hold the series' next number for a later START.
  CliResult fresh = RunCli({"program", "--chip", "16F84A", "--port", silent, "--dry-run", "--serial", "7", "--serial-at",
                            "eeprom:0x20", "--serial-file", dir.File("new.txt"), dir.File("fw.hex")});
  ASSERT_EQ(fresh.status, kExitOk) << Describe(fresh);
  EXPECT_TRUE(Contains(fresh.out, "  serial    7 at eeprom:0x20 (given back)\n")) << fresh.out;
  EXPECT_FALSE(FileExists(dir.File("new.txt")));
  CliResult nowhere = RunCli({"program", "--chip", "16F84A", "--port", silent, "--dry-run", "--serial", "7", "--serial-at",
                              "eeprom:0x20", "--serial-file", dir.File("none/new.txt"), dir.File("fw.hex")});
  EXPECT_EQ(nowhere.status, kExitUsage) << Describe(nowhere);
  // Its figures are those of the image the run would program: a real run's.
  CliResult real = RunCli({"program", "--chip", "16F84A", "--port", "sim", "--serial", "1", "--serial-at", "eeprom:0",
                           "--serial-file", dir.File("serial.txt"), dir.File("fw.hex"), "--json"});
  ASSERT_EQ(real.status, kExitOk) << Describe(real);
  const nlohmann::json result = JsonLines(real.out).back();
  EXPECT_TRUE(Contains(program.out, "  checksum " + result["checksum"].get<std::string>() + "  sha256 " +
                                        result["sha256"].get<std::string>() + "\n"))
      << program.out << result;
  // The checks of the run's start fail it as they would fail the run.
  dir.Write("other.hex", ":0200000005288D\r\n:00000001FF\r\n");
  CliResult overlap = RunCli({"auto", "--chip", "16F84A", "--port", silent, "--dry-run", dir.File("fw.hex"), dir.File("other.hex")});
  EXPECT_EQ(overlap.status, kExitHexFile) << Describe(overlap);
  CliResult verify = RunCli({"verify", "--chip", "16F84A", "--port", silent, "--dry-run", dir.File("fw.hex")});
  EXPECT_EQ(verify.status, kExitOk) << Describe(verify);
  EXPECT_TRUE(Contains(verify.out, "dry run: would verify the 16F84A against fw.hex\n  checksum 0BF6")) << verify.out;
  CliResult found = RunCli({"program", "--chip", "auto", "--dry-run", dir.File("fw.hex")});
  EXPECT_EQ(found.status, kExitUsage) << Describe(found);
}

}  // namespace
