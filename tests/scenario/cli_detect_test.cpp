// korvanta-cli finds the chip in the socket by its chip ID: --chip auto on the board commands,
// and id without --chip. On the in-process board, and over a pseudo-terminal against
// korvanta-board in both timings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "boardprocess.h"
#include "engine/outcome.h"
#include "clirun.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "tempdir.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The shipped chip file with the 12F508 (a 12-bit chip, core type 12) given a chip ID, so that
// each family has a chip to be found.
std::string ChipFileWith12BitId(TempDir& dir) {
  std::string text;
  EXPECT_TRUE(ReadFileBytes(SourcePath("resources/chipinfo.cid"), text));
  const size_t entry = text.find("CHIPNAME=12F508\r\n");
  const size_t id = text.find("CHIPID=FFFF", entry);
  EXPECT_NE(entry, std::string::npos);
  EXPECT_NE(id, std::string::npos);
  text.replace(id, 11, "CHIPID=0F20");
  dir.Write("chipinfo.cid", text);
  return dir.File("chipinfo.cid");
}

struct FoundCase {
  const char* name;
  const char* chip;  // in the simulated socket, and the chip to be found
  const char* id;    // the id command's line
};

const FoundCase kFound[] = {
    {"TwelveBit", "12F508", "chip ID 0F20, revision 1: 12F508"},
    {"FourteenBit", "16F84A", "chip ID 0560, revision 1: 16F84A"},
    {"Eighteen", "18F452", "chip ID 0420, revision 1: 18F452"},
};

class CliFindsTheChip : public ::testing::TestWithParam<FoundCase> {};

TEST_P(CliFindsTheChip, InTheSocket) {
  const FoundCase& c = GetParam();
  TempDir dir;
  const std::string file = ChipFileWith12BitId(dir);
  const std::string port = std::string("sim:chipfile=") + file + ",chip=" + c.chip + ",state=" + dir.File("chip.state");
  CliResult id = RunCli({"id", "--file", file, "--port", port});
  ASSERT_EQ(id.status, kExitOk) << Describe(id);
  EXPECT_EQ(id.out, std::string(c.id) + "\n");
  // A whole operation on the chip found: it is selected, and its own handshake takes it.
  dir.Write("fw.hex", kFirmware);
  CliResult blank = RunCli({"blank", "--chip", "auto", "--file", file, "--port", port, "--json"});
  ASSERT_EQ(blank.status, kExitOk) << Describe(blank);
  EXPECT_TRUE(Contains(blank.err, std::string("korvanta-cli: the socket holds a ") + c.chip + " (chip ID")) << blank.err;
  EXPECT_TRUE(Contains(blank.out, std::string("Checking for ") + c.chip + "...")) << blank.out;
  CliResult auto_id = RunCli({"id", "--chip", "auto", "--file", file, "--port", port});
  ASSERT_EQ(auto_id.status, kExitOk) << Describe(auto_id);
  EXPECT_EQ(auto_id.out, std::string(c.chip) + ": " + std::string(c.id).substr(0, std::string(c.id).find(':')) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Families, CliFindsTheChip, ::testing::ValuesIn(kFound),
                         [](const ::testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  const char* port;
  const char* err;  // the refusal
  const char* id;   // id without --chip: its line (status 0); nullptr: not run, or it fails
  const char* idErr = nullptr;  // id without --chip fails (status 1) with this line
};

const RefusedCase kRefused[] = {
    {"AnIdTheChipFileDoesNotHold", "sim:chip=16F84A,chipid=1220,rev=3",
     "korvanta-cli: no chip of the chip file has the chip ID 1220, revision 3 (a chip without an ID, CHIPID FFFF in "
     "the chip file, cannot be found by it): give --chip NAME\n",
     "chip ID 1220, revision 3: no chip of the chip file\n"},
    {"AChipWithoutAnId", "sim:chip=16F84",
     "korvanta-cli: no chip of the chip file has the chip ID 3FE0, revision 31 (a chip without an ID", nullptr},
    {"AnEmptySocket", "sim:socket=empty",
     "korvanta-cli: no chip answered in the socket (chip ID 0000, revision 0): is a chip in it, the right way round?\n",
     nullptr, "korvanta-cli: no chip answered in the socket (chip ID 0000, revision 0): is a chip in it, the right way round?\n"},
    // A 14-bit and a 16-bit chip of the chip file share this ID.
    {"SeveralChips", "sim:chip=18F1320",
     "korvanta-cli: the chip ID 07C0, revision 1 is that of the 16F628 or 18F1320: give --chip with one of them\n",
     "chip ID 07C0, revision 1: 16F628 or 18F1320\n"},
};

class CliChipNotFound : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CliChipNotFound, FailsNamingTheId) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"program", "--chip", "auto", "--port", c.port, dir.File("fw.hex"), "--json"});
  EXPECT_EQ(r.status, kExitFailed) << Describe(r);
  EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
  // Nothing was programmed: no operation started after the ID reads.
  EXPECT_FALSE(Contains(r.out, "Checking for")) << r.out;
  if (c.id != nullptr) {
    CliResult id = RunCli({"id", "--port", c.port});
    EXPECT_EQ(id.status, kExitOk) << Describe(id);
    EXPECT_EQ(id.out, c.id);
  }
  if (c.idErr != nullptr) {
    CliResult id = RunCli({"id", "--port", c.port, "--json"});
    EXPECT_EQ(id.status, kExitFailed) << Describe(id);
    EXPECT_TRUE(Contains(id.err, c.idErr)) << id.err;
    EXPECT_TRUE(Contains(id.out, "\"command\":\"id\",\"status\":1")) << id.out;
    // The chip named on an empty socket: no --force-chip is offered for it.
    CliResult named = RunCli({"id", "--chip", "16F628A", "--port", c.port});
    EXPECT_EQ(named.status, kExitFailed) << Describe(named);
    EXPECT_TRUE(Contains(named.err, "korvanta-cli: no chip answered in the socket (chip ID 0000), not a 16F628A: is a chip "
                                    "in it, the right way round?\n"))
        << named.err;
    EXPECT_FALSE(Contains(named.err, "give --force-chip")) << named.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, CliChipNotFound, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(CliChipSearch, UsageAndTheWrongChipNamed) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  CliResult hex = RunCli({"hex", "--chip", "auto", dir.File("fw.hex")});
  EXPECT_EQ(hex.status, kExitUsage) << Describe(hex);
  EXPECT_TRUE(Contains(hex.err, "--chip auto finds the chip in the board's socket: hex needs --chip NAME")) << hex.err;
  // A file that is not there is named before the board is touched.
  CliResult missing = RunCli({"verify", "--chip", "auto", "--port", "sim:fault=silent-after:0", dir.File("no.hex")});
  EXPECT_EQ(missing.status, kExitHexFile) << Describe(missing);
  // So is a record that cannot be opened (on a board that answers nothing).
  CliResult record = RunCli({"program", "--chip", "auto", "--port", "sim:fault=silent-after:0", "--record",
                             dir.File("none/r.jsonl"), dir.File("fw.hex")});
  EXPECT_EQ(record.status, kExitUsage) << Describe(record);
  EXPECT_FALSE(Contains(record.err, "Resetting")) << record.err;
  // The chip named is not the chip there: the id command says which chip that is.
  CliResult wrong = RunCli({"id", "--chip", "16F628A", "--port", "sim:chip=18F452"});
  EXPECT_EQ(wrong.status, kExitFailed) << Describe(wrong);
  EXPECT_TRUE(Contains(wrong.err, "The programmer does not recognise the [16F628A] processor\n\nContinue anyway?\n\n"
                                  "The socket holds a chip with ID 0420 (18F452).\n"))
      << wrong.err;
  EXPECT_TRUE(Contains(wrong.err, "korvanta-cli: the socket holds a chip with ID 0420 (18F452), not a 16F628A")) << wrong.err;
  EXPECT_EQ(wrong.out, "chip ID 0420, revision 1: 18F452\n");
}

// Over a pseudo-terminal against korvanta-board, in each timing: the ID reads of each family,
// an operation on the chip found (a 12-bit chip, the largest 18F), and an ID the chip file
// does not hold.
class CliFindsTheChipOnAPty : public ::testing::TestWithParam<const char*> {};
const auto kTimings = slowtests::Named<const char*>(
    "CliFindsTheChipOnAPty", [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); },
    // Each a whole programming run of the largest 18F over a pty: seconds even in instant timing.
    [](const char*) { return true; });

TEST_P(CliFindsTheChipOnAPty, AndWorksOnIt) {
  const bool real = std::string(GetParam()) == "real";
  TempDir dir;
  const std::string file = ChipFileWith12BitId(dir);
  struct Board {
    std::vector<std::string> options;
    const char* id;     // the id command's line
    const char* found;  // the chip blank --chip auto finds; nullptr: refused
  };
  const Board boards[] = {
      {{"chip=18F4620"}, "chip ID 0C00, revision 1: 18F4620\n", "18F4620 (chip ID 0C00, revision 1)"},
      {{"chipfile=" + file, "chip=12F508"}, "chip ID 0F20, revision 1: 12F508\n", "12F508 (chip ID 0F20, revision 1)"},
      {{"chip=16F887", "chipid=1220"}, "chip ID 1220, revision 1: no chip of the chip file\n", nullptr},
  };
  for (const Board& b : boards) {
    SCOPED_TRACE(b.options.back());
    std::vector<std::string> args = {dir.File("com1"), std::string("timing=") + GetParam(), "state=" + dir.File(b.options.back())};
    args.insert(args.end(), b.options.begin(), b.options.end());
    BoardProcess board(args, dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board.Output();
    CliResult id = RunCli({"id", "--file", file, "--port", dir.File("com1")});
    ASSERT_EQ(id.status, kExitOk) << Describe(id) << board.Output();
    EXPECT_EQ(id.out, b.id);
    CliResult blank = RunCli({"blank", "--chip", "auto", "--file", file, "--port", dir.File("com1")});
    if (b.found == nullptr) {
      EXPECT_EQ(blank.status, kExitFailed) << Describe(blank);
      EXPECT_TRUE(Contains(blank.err, "korvanta-cli: no chip of the chip file has the chip ID 1220, revision 1")) << blank.err;
      EXPECT_FALSE(Contains(blank.err, "Checking for")) << blank.err;
    } else {
      ASSERT_EQ(blank.status, kExitOk) << Describe(blank) << board.Output();
      EXPECT_TRUE(Contains(blank.err, std::string("korvanta-cli: the socket holds a ") + b.found)) << blank.err;
    }
    board.Stop();
    ::unlink(dir.File("com1").c_str());
  }
  {
    // An empty socket: the ID reads give 0, which is no chip's.
    BoardProcess board({dir.File("com1"), std::string("timing=") + GetParam(), "socket=empty"}, dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board.Output();
    CliResult id = RunCli({"id", "--port", dir.File("com1")});
    EXPECT_EQ(id.status, kExitFailed) << Describe(id) << board.Output();
    EXPECT_TRUE(Contains(id.err, "korvanta-cli: no chip answered in the socket (chip ID 0000, revision 0)")) << id.err;
    EXPECT_EQ(id.out, "");
    board.Stop();
    ::unlink(dir.File("com1").c_str());
  }
  // A whole programming run of the largest 18F chip takes minutes in real time: instant only.
  if (real) return;
  dir.Write("fw.hex", ":020000040000FA\r\n:0400000001EF00F01C\r\n:00000001FF\r\n");
  BoardProcess board({dir.File("com1"), "timing=instant", "chip=18F4620"}, dir.File("board.out"));
  ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board.Output();
  CliResult program = RunCli({"program", "--chip", "auto", "--port", dir.File("com1"), "--default-fuses-ok", dir.File("fw.hex")});
  ASSERT_EQ(program.status, kExitOk) << Describe(program) << board.Output();
  EXPECT_TRUE(Contains(program.err, "korvanta-cli: the socket holds a 18F4620")) << program.err;
  EXPECT_TRUE(Contains(program.err, "Programming complete.")) << program.err;
}

INSTANTIATE_TEST_SUITE_P(Timings, CliFindsTheChipOnAPty, ::testing::Values("instant", "real"), kTimings);

}  // namespace
