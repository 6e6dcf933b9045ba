// korvanta-cli read --check over a real pseudo-terminal against korvanta-board (slow: it answers
// in real time): a reply changed once on its way (the protocol carries no checksum) is caught by
// the second read, named by its address, and nothing is saved; a plain read takes the changed
// byte without a word.
#include <gtest/gtest.h>

#include "boardprocess.h"
#include "clirun.h"
#include "base/textfile.h"
#include "engine/outcome.h"
#include "slowtests.h"
#include "tempdir.h"

namespace {

struct ReadCheckCase {
  const char* name;
  const char* chip;
  const char* fault;  // corrupt:CMD:byte index
  bool realTiming;
  const char* named;  // the line korvanta-cli ends with
};

const ReadCheckCase kReadCheckCases[] = {
    {"EepromOfA16F628A", "16F628A", "corrupt:ReadEeprom:5", false, "(EEPROM 0x0005: first 0xFE, second 0xFF)"},
    {"EepromOfA16F628AInRealTime", "16F628A", "corrupt:ReadEeprom:5", true, "(EEPROM 0x0005: first 0xFE, second 0xFF)"},
    {"RomOfA16F57", "16F57", "corrupt:ReadRom:4094", false, "(ROM 0x07FF: first 0x0EFF, second 0x0FFF)"},
    {"RomOfA16F57InRealTime", "16F57", "corrupt:ReadRom:4094", true, "(ROM 0x07FF: first 0x0EFF, second 0x0FFF)"},
    {"FuseOfA16F887", "16F887", "corrupt:ReadConfig:11", false, "(Fuse 2007: first 0x3FFE, second 0x3FFF)"},
    {"FuseOfA16F887InRealTime", "16F887", "corrupt:ReadConfig:11", true, "(Fuse 2007: first 0x3FFE, second 0x3FFF)"},
    {"RomOfA18F4620", "18F4620", "corrupt:ReadRom:65534", false, "(ROM 0x7FFF: first 0xFEFF, second 0xFFFF)"},
};

void PrintTo(const ReadCheckCase& c, std::ostream* out) { *out << c.name; }

class CliReadCheck : public ::testing::TestWithParam<ReadCheckCase> {
protected:
  // A board on a pseudo-terminal with the fault; its link is the port.
  std::unique_ptr<BoardProcess> StartBoard(const std::string& link, const ReadCheckCase& c) {
    auto board = std::make_unique<BoardProcess>(
        std::vector<std::string>{link, std::string("chip=") + c.chip, c.realTiming ? "timing=real" : "timing=instant",
                                 std::string("fault=") + c.fault},
        link + ".out");
    EXPECT_TRUE(WaitForLink(link, 5000)) << board->Output();
    return board;
  }
  TempDir dir;
};

SLOW_TEST_P(CliReadCheck, CatchesAReplyCorruptedOnceAndSavesNothing) {
  const ReadCheckCase& c = GetParam();
  // (in real time only the checked read: a pass of the largest chips takes seconds)
  if (!c.realTiming) {
    SCOPED_TRACE("a plain read takes the changed byte");
    auto board = StartBoard(dir.File("plain"), c);
    CliResult plain = RunCli({"read", "--chip", c.chip, "--port", dir.File("plain"), "-q", "-o", dir.File("plain.hex")});
    EXPECT_EQ(plain.status, kExitOk) << Describe(plain);
    EXPECT_TRUE(FileExists(dir.File("plain.hex")));
  }
  auto board = StartBoard(dir.File("com1"), c);
  dir.Write("out.hex", "kept\n");  // an earlier file of that name stays as it was
  CliResult r = RunCli({"read", "--check", "--chip", c.chip, "--port", dir.File("com1"), "-o", dir.File("out.hex")});
  EXPECT_EQ(r.status, kExitChipResult) << Describe(r);
  EXPECT_NE(r.err.find("Reading ROM again..."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\nThe two reads of the chip differ\n"), std::string::npos) << r.err;
  const std::string last = std::string("korvanta-cli: the two reads of the chip differ ") + c.named + "; nothing saved\n";
  ASSERT_GE(r.err.size(), last.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << r.err;
  EXPECT_EQ(dir.Read("out.hex"), "kept\n");

  // The board is left as it should be: the next checked read (the fault has struck) is whole.
  if (c.realTiming) return;
  CliResult again = RunCli({"read", "--check", "--chip", c.chip, "--port", dir.File("com1"), "-q", "-o", dir.File("out.hex")});
  EXPECT_EQ(again.status, kExitOk) << Describe(again);
  EXPECT_NE(dir.Read("out.hex"), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(ReadCheck, CliReadCheck, ::testing::ValuesIn(kReadCheckCases),
                         [](const ::testing::TestParamInfo<ReadCheckCase>& info) { return std::string(info.param.name); });

}  // namespace
