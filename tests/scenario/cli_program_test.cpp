// korvanta-cli programs chips: the program command on each core (in-process and over a pty
// against korvanta-board), every exit status of a run, automatic programming with records,
// the JSON events parsed as JSON, and the image's checksum against srec_cat's view of the file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <sstream>
#include <tuple>

#include "boardprocess.h"
#include "clirun.h"
#include "sourcetree.h"
#include "tempdir.h"
#include "base/textfile.h"
#include "engine/outcome.h"
#include "slowtests.h"
#include "tools.h"

namespace {

using nlohmann::json;

struct Fixture {
  const char* name;
  const char* chip;
  bool inhx8m;
  bool readsId;  // a read takes the chip's ID (not on 12-bit chips whose ID follows no ROM rule)
  const char* calibration;  // --calibration for a calibrated chip
};

// A gpasm fixture is programmed onto a new chip, verified, and read back with the same figures:
// on the simulated board in-process, and over a real pseudo-terminal against korvanta-board.
class CliProgram : public ::testing::TestWithParam<std::tuple<Fixture, bool>> {};

TEST_P(CliProgram, ProgramsTheChipAndReadsItBackEqual) {
  const auto [f, overPty] = GetParam();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture(f.name, f.inhx8m, dir.File("fw.hex"), &error)) << error;
  std::unique_ptr<BoardProcess> board;
  std::string port = std::string("sim:chip=") + f.chip + ",state=" + dir.File("chip.state");
  if (overPty) {
    board = std::make_unique<BoardProcess>(
        std::vector<std::string>{dir.File("com1"), std::string("chip=") + f.chip, "timing=instant", "state=" + dir.File("chip.state")},
        dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board->Output();
    port = dir.File("com1");
  }
  // A new calibrated chip is blank but for its calibration: the run erases it.
  CliResult program = RunCli({"program", "--chip", f.chip, "--port", port, "--default-fuses-ok", "--ignore-blank",
                              "--calibration", f.calibration, "--json", dir.File("fw.hex")});
  ASSERT_EQ(program.status, kExitOk) << Describe(program);
  const json result = ResultEvent(program);
  ASSERT_EQ(result.value("status", -1), 0) << program.out;
  EXPECT_EQ(result["outcome"]["result"], "completed");

  CliResult verify = RunCli({"verify", "--chip", f.chip, "--port", port, dir.File("fw.hex")});
  EXPECT_EQ(verify.status, kExitOk) << Describe(verify);
  CliResult read = RunCli({"read", "--chip", f.chip, "--port", port, "--json", "-o", dir.File("back.hex")});
  ASSERT_EQ(read.status, kExitOk) << Describe(read);
  // What was read is what was programmed: the same figures.
  if (f.readsId) {
    EXPECT_EQ(ResultEvent(read)["sha256"], result["sha256"]) << read.out;
  }
  EXPECT_EQ(ResultEvent(read)["checksum"], result["checksum"]);
}

// Over a pseudo-terminal, korvanta-board answers in real time: slow.
const auto kCliProgramNames = slowtests::Named<std::tuple<Fixture, bool>>(
    "CliProgram",
    [](const ::testing::TestParamInfo<std::tuple<Fixture, bool>>& info) {
      return std::string(std::get<0>(info.param).chip) + (std::get<1>(info.param) ? "_pty" : "_sim");
    },
    [](const std::tuple<Fixture, bool>& p) { return std::get<1>(p); });

INSTANTIATE_TEST_SUITE_P(EachCore, CliProgram,
                         ::testing::Combine(::testing::Values(Fixture{"p16f84a", "16F84A", true, true, "keep"},
                                                              Fixture{"p18f452", "18F452", false, true, "keep"},
                                                              // the file's calibration word, so that the chip
                                                              // verifies against the file
                                                              Fixture{"p12f508", "12F508", true, false, "file"}),
                                            ::testing::Bool()),
                         kCliProgramNames);

// Every way a programming run ends has its status.
struct StatusCase {
  const char* what;
  std::vector<std::string> args;  // after "program --chip 16F84A"
  int status;
  const char* err;  // part of standard error
};

class CliProgramStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CliProgramStatus, HasItsExitStatus) {
  const StatusCase c = GetParam();
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  dir.Write("eeprom.hex", ":0400000001280228A9\r\n:02400E00F13F80\r\n:024200001200AA\r\n:00000001FF\r\n");
  dir.Write("blankfuse.hex", ":0400000001280228A9\r\n:00000001FF\r\n");
  std::vector<std::string> args = {"program", "--chip", "16F84A"};
  for (std::string a : c.args) {
    for (const char* name : {"fw.hex", "eeprom.hex", "blankfuse.hex", "missing.hex", "none"})
      if (a == name) a = dir.File(name);
    args.push_back(a);
  }
  CliRunOptions options;
  if (c.status == kExitCancelled) {
    // A person's interrupt comes while the run goes on: on the real clock.
    options.interruptAt = "Programming ROM...";
    options.realClock = true;
  }
  CliResult r = RunCli(args, options);
  EXPECT_EQ(r.status, c.status) << Describe(r);
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Programming complete"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliProgramStatus,
    ::testing::Values(
        StatusCase{"refused", {"--port", "sim:chip=16F628A", "--no", "fw.hex"}, kExitFailed, "Continue anyway?"},
        StatusCase{"HEX file", {"--port", "sim", "missing.hex"}, kExitHexFile, "no such file"},
        StatusCase{"port", {"--port", "none", "fw.hex"}, kExitPort, "cannot open the port"},
        StatusCase{"board", {"--port", "sim:fault=wrong-letter:ProgramRom", "fw.hex"}, kExitBoard,
                   "Received data error."},
        StatusCase{"a word that does not take", {"--port", "sim:fault=rom-fail:1", "fw.hex"}, kExitChipResult,
                   "ROM programming error at address 0x0001"},
        StatusCase{"a difference after programming", {"--port", "sim:fault=eeprom-fail:0", "eeprom.hex"},
                   kExitChipResult, "EEPROM error at 0x0000"},
        StatusCase{"cancelled", {"--port", "sim:timing=real", "fw.hex"}, kExitCancelled, "cancelled"},
        StatusCase{"an unanswered question", {"--port", "sim", "blankfuse.hex"}, kExitUnanswered,
                   "this question needs an answer"}),
    slowtests::Named<StatusCase>(
        "CliProgramStatus",
        [](const auto& info) {
          std::string name;
          for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
          return name;
        },
        [](const StatusCase& c) { return c.status == kExitCancelled; }));

// auto --count 3 with the simulated operator swapping chips: three chips, three records.
TEST(CliAuto, ThreeChipsGiveThreeRecords) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"auto", "--chip", "16F84A", "--port", "sim:chip=16F84A,swap=100", "--count", "3", "--record",
                        dir.File("rec.jsonl"), "--json", dir.File("fw.hex")});
  ASSERT_EQ(r.status, kExitOk) << Describe(r);
  const std::vector<json> records = RecordResults(dir.Read("rec.jsonl"));
  ASSERT_EQ(records.size(), 3u);
  for (const json& record : records) {
    EXPECT_EQ(record["chip"], "16F84A");
    EXPECT_EQ(record["outcome"]["result"], "completed");
    EXPECT_EQ(record["chip_id"], "0560");
    EXPECT_EQ(record["fuses"], json::array({"3FF1"}));
    EXPECT_EQ(record["files"][0]["name"], dir.File("fw.hex"));
    EXPECT_EQ(record["files"][0]["sha256"].get<std::string>().size(), 64u);
  }
  int chips = 0;
  json summary;
  for (const json& e : JsonLines(r.out)) {
    chips += e["event"] == "chip";
    if (e["event"] == "summary") summary = e;
  }
  EXPECT_EQ(chips, 3);
  EXPECT_EQ(summary["done"], 3);
  EXPECT_EQ(summary["failed"], 0);
  EXPECT_NE(r.err.find("auto: 3 chips, 3 done, 0 failed"), std::string::npos) << r.err;
}

// A chip that is not blank is asked about; the blank chips that follow it in the same run are
// not (each chip's blank check is its own).
TEST(CliAuto, AfterAProgrammedChipTheBlankOnesAskNothing) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  const std::string port = "sim:chip=16F84A,swap=100,state=" + dir.File("chip.state");
  CliResult first = RunCli({"program", "--chip", "16F84A", "--port", port, dir.File("fw.hex")});
  ASSERT_EQ(first.status, kExitOk) << Describe(first);
  CliResult r = RunCli({"auto", "--chip", "16F84A", "--port", port, "--count", "3", "--yes", dir.File("fw.hex")});
  ASSERT_EQ(r.status, kExitOk) << Describe(r);
  size_t questions = 0;
  for (size_t at = r.err.find("Continue to erase and program this chip?"); at != std::string::npos;
       at = r.err.find("Continue to erase and program this chip?", at + 1))
    ++questions;
  EXPECT_EQ(questions, 1u) << r.err;  // the programmed chip only
  EXPECT_NE(r.err.find("auto: 3 chips, 3 done, 0 failed"), std::string::npos) << r.err;
}

// --json: every line of standard output is a JSON object; the run begins with "start", ends
// with "result", and the stages, progress and messages come between.
TEST(CliJson, EveryEventIsAJsonLine) {
  TempDir dir;
  // EEPROM data too: its stages move the bar's range under its position.
  dir.Write("fw.hex", ":0400000001280228A9\r\n:044200001100220087\r\n:02400E00F13F80\r\n:00000001FF\r\n");
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", "sim:chip=16F84A", "--json", dir.File("fw.hex")});
  ASSERT_EQ(r.status, kExitOk) << Describe(r);
  const auto events = JsonLines(r.out);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front()["event"], "start");
  EXPECT_EQ(events.front()["command"], "program");
  EXPECT_EQ(events.back()["event"], "result");
  EXPECT_EQ(events.back()["status"], 0);
  bool stage = false, progress = false, message = false;
  int64_t last = -1;
  for (const json& e : events) {
    ASSERT_TRUE(e.contains("ms"));
    EXPECT_GE(e["ms"].get<int64_t>(), last);
    last = e["ms"];
    if (e["event"] == "stage" && e["status"] == "Programming ROM...") stage = true;
    if (e["event"] == "progress") {
      progress = true;
      EXPECT_LE(e["position"].get<int>(), e["maximum"].get<int>());
    }
    if (e["event"] == "message" && e["text"] == "Programming complete.") {
      message = true;
      EXPECT_EQ(e["type"], "information");
      EXPECT_EQ(e["answer"], "OK");
    }
  }
  EXPECT_TRUE(stage && progress && message);
  EXPECT_EQ(r.err.find("{\"event\""), std::string::npos);  // the events are on standard output alone
}

// The checksum of each assembled fixture against a sum worked out from srec_cat's binary view
// of the same file: the program words in the chip's width (a calibration word counted as
// erased: it is the chip's, not the file's), then the fuse words the program took from the
// file (as the hex command reports them).
TEST(ImageChecksum, AgreesWithASumOverSrecCatsOutput) {
  struct Case {
    const char* fixture;
    const char* chip;
    bool inhx8m;
    uint32_t romBytes;   // the ROM in HEX byte addresses
    unsigned mask;       // the word width
    bool calWord;        // the last word is the chip's calibration
  } cases[] = {
      {"p16f84a", "16F84A", true, 0x800, 0x3FFF, false},   {"p16f88", "16F88", true, 0x2000, 0x3FFF, false},
      {"p12f508", "12F508", true, 0x400, 0x0FFF, true},    {"p16f54", "16F54", true, 0x400, 0x0FFF, false},
      {"p12c508a", "12C508A", true, 0x400, 0x0FFF, true},  {"p18f452", "18F452", false, 0x8000, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    TempDir dir;
    std::string error;
    ASSERT_TRUE(AssembleFixture(c.fixture, c.inhx8m, dir.File("fw.hex"), &error)) << error;
    auto binary = [&](uint32_t start, uint32_t end, const char* name) {
      const std::string out = dir.File(name);
      const int status = RunTool({"srec_cat", dir.File("fw.hex"), "-intel", "-crop", std::to_string(start),
                                  std::to_string(end), "-fill", "0xFF", std::to_string(start), std::to_string(end),
                                  "-offset", "-" + std::to_string(start), "-o", out, "-binary"});
      EXPECT_EQ(status, 0);
      std::string bytes;
      ReadFileBytes(out, bytes);
      return bytes;
    };
    uint32_t sum = c.calWord ? c.mask : 0;
    const std::string rom = binary(0, c.calWord ? c.romBytes - 2 : c.romBytes, "rom.bin");
    for (size_t i = 0; i + 1 < rom.size(); i += 2)
      sum += (static_cast<uint8_t>(rom[i]) | static_cast<uint8_t>(rom[i + 1]) << 8) & c.mask;
    CliResult r = RunCli({"hex", "--chip", c.chip, "--json", dir.File("fw.hex")});
    ASSERT_EQ(r.status, kExitOk) << Describe(r);
    const json result = ResultEvent(r);
    for (const json& fuse : result["fuses"]) sum += std::stoul(fuse.get<std::string>(), nullptr, 16) & c.mask;
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04X", sum & 0xFFFF);
    EXPECT_EQ(result["checksum"], std::string(expected)) << r.out;
  }
}

}  // namespace
