// A chip with factory calibration (the OSCAL word of a 12F508, the OSCAL word and bandgap bits
// of a 12F675), programmed from a file that leaves them blank, as a build makes it: the run
// keeps the chip's own values and asks nothing with --calibration keep; the chip then verifies
// against that file, and the file, the programmed chip and a read of it give the same figures.
// A read of the chip still holds its calibration, and a verify against it compares every word.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <tuple>

#include "boardline.h"
#include "clirun.h"
#include "base/textfile.h"
#include "simdevice.h"
#include "slowtests.h"
#include "tools.h"

namespace {

using nlohmann::json;

struct Calibrated {
  const char* chip;
  const char* fixture;
  int calibrationAddress;  // the last ROM word
  bool readsId;            // a read takes the ID digits (a 12-bit chip's ID follows no ROM rule)
};

const Calibrated kChips[] = {{"12F508", "p12f508-nocal", 0x1FF, false}, {"12F675", "p12f675-nocal", 0x3FF, true}};

json ResultOf(const CliResult& r) {
  const auto events = JsonLines(r.out);
  return events.empty() ? json::object() : events.back();
}

class CliCalibrated : public ::testing::TestWithParam<std::tuple<Calibrated, bool>> {};

TEST_P(CliCalibrated, ProgramsUnattendedAndVerifiesAgainstTheFile) {
  const auto [c, overPty] = GetParam();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture(c.fixture, true, dir.File("fw.hex"), &error)) << error;
  const std::string state = dir.File("chip.state");
  std::string port = std::string("sim:chip=") + c.chip + ",state=" + state;
  std::unique_ptr<BoardProcess> board;
  if (overPty) {
    board = std::make_unique<BoardProcess>(
        std::vector<std::string>{dir.File("com1"), std::string("chip=") + c.chip, "timing=instant", "state=" + state},
        dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board->Output();
    port = dir.File("com1");
  }
  CliResult hex = RunCli({"hex", "--chip", c.chip, "--json", dir.File("fw.hex")});
  ASSERT_EQ(hex.status, kExitOk) << Describe(hex);

  // No --yes, --no or terminal: the run asks nothing (the OSCAL word's form is the policy's).
  CliResult program = RunCli({"program", "--chip", c.chip, "--port", port, "--calibration", "keep", "--default-fuses-ok",
                              "--json", dir.File("fw.hex")});
  ASSERT_EQ(program.status, kExitOk) << Describe(program);
  EXPECT_EQ(program.err.find("OSCAL"), std::string::npos) << program.err;
  CliResult verify = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("fw.hex")});
  EXPECT_EQ(verify.status, kExitOk) << Describe(verify);
  CliResult read = RunCli({"read", "--chip", c.chip, "--port", port, "--json", "-o", dir.File("back.hex")});
  ASSERT_EQ(read.status, kExitOk) << Describe(read);
  for (const char* figure : {"checksum", "sha256"}) {
    EXPECT_EQ(ResultOf(program)[figure], ResultOf(hex)[figure]) << figure;
    if (c.readsId || figure == std::string("checksum")) EXPECT_EQ(ResultOf(read)[figure], ResultOf(hex)[figure]) << figure;
  }
  CliResult verifyRead = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("back.hex")});
  EXPECT_EQ(verifyRead.status, kExitOk) << Describe(verifyRead);
  if (overPty) return;  // korvanta-board keeps its chip to itself while it runs

  // The read file holds the chip's calibration word: a chip whose word differs fails against it.
  std::string text;
  ASSERT_TRUE(ReadFileBytes(state, text));
  std::string why;
  auto chip = SimChip::Load(text, why);
  ASSERT_TRUE(chip) << why;
  chip->RomWords()[static_cast<size_t>(c.calibrationAddress)] ^= 0x0001;
  ASSERT_TRUE(WriteFileSafely(state, chip->Save()));
  CliResult differs = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("back.hex")});
  EXPECT_EQ(differs.status, kExitChipResult) << Describe(differs);
  EXPECT_NE(differs.err.find("ROM error at 0x0" + std::to_string(c.calibrationAddress / 256) + "FF"), std::string::npos)
      << differs.err;
  // ... and the file that leaves it blank still verifies.
  CliResult file = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("fw.hex")});
  EXPECT_EQ(file.status, kExitOk) << Describe(file);
}

// Over a pseudo-terminal, korvanta-board answers in real time: slow.
const auto kCliCalibratedNames = slowtests::Named<std::tuple<Calibrated, bool>>(
    "CliCalibrated",
    [](const ::testing::TestParamInfo<std::tuple<Calibrated, bool>>& info) {
      return std::string(std::get<1>(info.param) ? "OverAPty_" : "InProcess_") + std::get<0>(info.param).chip;
    },
    [](const std::tuple<Calibrated, bool>& p) { return std::get<1>(p); });

INSTANTIATE_TEST_SUITE_P(Chips, CliCalibrated, ::testing::Combine(::testing::ValuesIn(kChips), ::testing::Bool()),
                         kCliCalibratedNames);

// The same in the window: an unattended run ("/Q") with the program's own calibration option
// (insert the chip's values) asks nothing and ends 0; the Verify command then finds the chip as
// the file has it.
class WindowCalibrated : public ::testing::TestWithParam<Calibrated> {};

TEST_P(WindowCalibrated, AQuietRunAndAVerifyOfTheSameFile) {
  const Calibrated c = GetParam();
  TempDir files;
  std::string error;
  ASSERT_TRUE(AssembleFixture(c.fixture, true, files.File("fw.hex"), &error)) << error;
  const std::string board = std::string("model=1,chip=") + c.chip + ",state=" + files.File("chip.state");
  {
    VirtualLine line(board, {files.File("fw.hex"), c.chip, "", "/Q", "1"}, ProDatSelecting(c.chip));
    ASSERT_TRUE(line.RunUntil([&] { return line.Fm().Closed; }, 60000));
    EXPECT_TRUE(line.Prompts().shown.empty()) << line.Prompts().LastText();
    EXPECT_EQ(line.Fm().ExitStatus(), kExitOk) << DescribeOutcome(line.Fm().QuietOutcome);
  }
  VirtualLine line(board, {files.File("fw.hex")}, ProDatSelecting(c.chip));
  ASSERT_TRUE(line.Started());
  TProjFm& fm = line.Fm();
  ASSERT_EQ(fm.SelectedChipName(), c.chip);
  line.Prompts().Clear();
  fm.VerfButtClick();
  ASSERT_TRUE(line.RunUntilIdle(10000));
  EXPECT_EQ(line.Prompts().Texts(), std::vector<std::string>{"Data verified"});
}

INSTANTIATE_TEST_SUITE_P(Chips, WindowCalibrated, ::testing::ValuesIn(kChips),
                         [](const auto& info) { return std::string(info.param.chip); });

}  // namespace
