// Boards that fail where a run would otherwise look fine or never end: an erase that does not
// take, and automatic programming on a board that goes silent. On the command line (over the
// in-process board and a pseudo-terminal against korvanta-board) and in the window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "boardline.h"
#include "clirun.h"
#include "base/textfile.h"
#include "engine/wire.h"
#include "slowtests.h"

namespace {

using nlohmann::json;

// The port of a board with these options (korvanta-board's are separate arguments): the
// in-process board, or korvanta-board on a pseudo-terminal (kept running in `board`).
std::string BoardPort(bool pty, const std::vector<std::string>& options, TempDir& dir,
                      std::unique_ptr<BoardProcess>& board) {
  if (!pty) {
    std::string port = "sim:";
    for (size_t i = 0; i < options.size(); ++i) port += (i ? "," : "") + options[i];
    return port;
  }
  std::vector<std::string> args = {dir.File("com1"), "timing=instant"};
  args.insert(args.end(), options.begin(), options.end());
  board = std::make_unique<BoardProcess>(args, dir.File("board.out"));
  EXPECT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board->Output();
  return dir.File("com1");
}

// The in-process board, and korvanta-board over a pty (in real time: slow).
class CliFaultsOn : public ::testing::TestWithParam<bool> {};
const auto kOnAPty = slowtests::Named<bool>(
    "CliFaultsOn", [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "OverAPty" : "InProcess"); },
    [](bool pty) { return pty; });

// An OTP chip taken for a flash chip: the board answers the erase "Y" and erases nothing. The
// erase fails with the blank report and status 7, where it said "Chip has been erased".
TEST_P(CliFaultsOn, AnEraseThatDoesNotTakeFails) {
  const bool pty = GetParam();
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  std::unique_ptr<BoardProcess> board;
  const std::string port = BoardPort(pty, {"chip=16F84A", "flash=n", "state=" + dir.File("chip.state")}, dir, board);
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", port, dir.File("fw.hex")});
  ASSERT_EQ(program.status, kExitOk) << Describe(program);
  CliResult erase = RunCli({"erase", "--chip", "16F84A", "--port", port});
  EXPECT_EQ(erase.status, kExitChipResult) << Describe(erase);
  EXPECT_NE(erase.err.find("Blank Results: \n\nROM = Not Erased\nEEPROM = Erased\nID = Erased\nFuse = Not Erased\n"),
            std::string::npos)
      << erase.err;
  EXPECT_EQ(erase.err.find("Chip has been erased"), std::string::npos) << erase.err;
  EXPECT_NE(erase.err.find("korvanta-cli: the erase did not take: the chip is not blank\n"), std::string::npos)
      << erase.err;
}

INSTANTIATE_TEST_SUITE_P(Boards, CliFaultsOn, ::testing::Bool(), kOnAPty);

// auto on a board that goes silent (its transmitter stops a few bytes after each reset, in the
// first chip's run): the board is reset and the chip tried again; the second failure in a row
// ends the run with status 6 and its summary, within seconds. So do failures between the
// chips' runs (here the board answers the wait for a chip wrongly, every time).
struct AutoFailure {
  const char* name;
  bool pty;
  const char* fault;
};
const AutoFailure kAutoFailures[] = {
    {"ASilentBoardInProcess", false, "fault=silent-after:7"},
    {"ASilentBoardOverAPty", true, "fault=silent-after:7"},
    {"AWrongAnswerBetweenChips", false, "fault=silent-at:WaitChipInsert"},
};
class CliAutoFaults : public ::testing::TestWithParam<AutoFailure> {};

TEST_P(CliAutoFaults, AutomaticProgrammingEndsWhenTheBoardFailsTwiceInARow) {
  const AutoFailure& c = GetParam();
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  std::unique_ptr<BoardProcess> board;
  const std::string port = BoardPort(c.pty, {"chip=16F84A", "swap=50", c.fault}, dir, board);
  CliRunOptions options;
  options.timeoutMs = 30000;
  const auto start = std::chrono::steady_clock::now();
  CliResult r = RunCli({"auto", "--chip", "16F84A", "--port", port, "--count", "3", "--keep-going", "--json",
                        "--record", dir.File("rec.jsonl"), dir.File("fw.hex")},
                       options);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(r.status, kExitBoard) << Describe(r);
  EXPECT_LT(seconds.count(), 15);
  EXPECT_NE(r.err.find("failed twice in a row; automatic programming ends"), std::string::npos) << r.err;
  json summary;
  for (const json& e : JsonLines(r.out))
    if (e["event"] == "summary") summary = e;
  ASSERT_FALSE(summary.is_null()) << r.out;
  EXPECT_EQ(summary["done"], 0);
  // Every chip whose run began has its result line, with what the board did.
  std::vector<std::string> lines;
  ReadTextLines(dir.File("rec.jsonl"), lines);
  int results = 0;
  for (const std::string& line : lines) {
    const json record = json::parse(line);
    if (record["record"] != "result") continue;
    ++results;
    EXPECT_EQ(record["status"], kExitBoard) << line;
  }
  EXPECT_EQ(summary["failed"], results);
}

INSTANTIATE_TEST_SUITE_P(Boards, CliAutoFaults, ::testing::ValuesIn(kAutoFailures),
                         slowtests::Named<AutoFailure>(
                             "CliAutoFaults", [](const auto& info) { return std::string(info.param.name); },
                             [](const AutoFailure& c) { return c.pty; }));

// The window: automatic programming on a board that goes silent stops with the board's
// message; the board is reset and nothing more is programmed.
TEST(AutoProgramFailure, TheWindowStopsTheModeWithTheMessage) {
  VirtualLine line("model=1,chip=16F84A,fault=silent-after:7", {}, "");
  ASSERT_TRUE(line.Started());
  TProjFm& fm = line.Fm();
  SelectByName(fm, "16F84A");
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData[0] = 0x2801;
  fm.Image.FuseValue[1] = 0x3FF1;
  fm.AutoProgramClick();
  ASSERT_TRUE(fm.AutoProgram.Checked);
  ASSERT_TRUE(line.RunUntil([&] { return !line.Prompts().shown.empty(); }, 20000));
  ASSERT_TRUE(line.RunUntilIdle(5000));
  line.RunUntil([] { return false; }, 5000);  // and nothing starts again on its own
  EXPECT_EQ(line.Prompts().Texts(), std::vector<std::string>{"The board is not responding\r\rAbout to apply reset..."});
  EXPECT_FALSE(fm.AutoProgram.Checked);
  EXPECT_EQ(fm.AutoLabel.Caption, "");
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::NoAnswer);
  EXPECT_EQ(Occurrences(line.Sent(), wire::Bytes({0x50, 0x12})), 1);
  EXPECT_TRUE(line.Idle());
}

}  // namespace
