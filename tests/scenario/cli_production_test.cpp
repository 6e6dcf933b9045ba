// Production runs from the command line: serial numbers into each chip, several boards at once
// (korvanta-board on ptys), programming again when the firmware is rebuilt, and merged files
// that disagree.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "boardprocess.h"
#include "clirun.h"
#include "engine/outcome.h"
#include "sourcetree.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "tempdir.h"
#include "tools.h"

namespace {

using nlohmann::json;

// The two EEPROM bytes at 0x20 in a chip's dump, as "10 00".
std::string EepromAt20(const std::string& dump, const std::string& prefix) {
  std::istringstream in(dump);
  bool eeprom = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    line = line.substr(prefix.size());
    if (line.find("EEPROM DATA") != std::string::npos) eeprom = true;
    if (eeprom && line.rfind("0020:", 0) == 0) {
      std::istringstream words(line.substr(5));
      std::string a, b;
      words >> a >> b;
      return a + " " + b;
    }
  }
  return "";
}

// Five good chips get 0x1000..0x1004 in their EEPROM, one after another; a chip that fails its
// verify in the middle uses no number; the file holds the next one.
TEST(CliSerial, EachChipGetsTheNextNumberAndAFailedChipNone) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("fw.hex"), &error)) << error;
  std::vector<std::string> goodChips;
  for (int chip = 1; chip <= 6; ++chip) {
    const bool faulty = chip == 3;
    const std::string port = "sim:chip=16F84A,state=" + dir.File("c" + std::to_string(chip) + ".state") +
                             (faulty ? ",fault=eeprom-fail:0" : "");
    CliResult r = RunCli({"program", "-q", "--chip", "16F84A", "--port", port, "--serial", "0x1000", "--serial-at",
                          "eeprom:0x20:2:be", "--serial-file", dir.File("serial.txt"), "--record",
                          dir.File("chips.jsonl"), dir.File("fw.hex")});
    ASSERT_EQ(r.status, faulty ? kExitChipResult : kExitOk) << Describe(r);
    if (!faulty) goodChips.push_back(port);
  }
  EXPECT_EQ(dir.Read("serial.txt"), "0x1005\n");
  const std::vector<json> records = RecordResults(dir.Read("chips.jsonl"));
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2]["status"], kExitChipResult);
  EXPECT_EQ(records[2]["serial"]["text"], "0x1002");  // tried, and given back
  EXPECT_EQ(records[3]["serial"]["text"], "0x1002");
  EXPECT_EQ(records[5]["serial"]["text"], "0x1004");
  EXPECT_EQ(records[5]["serial"]["at"], "eeprom:0x20:2:be");

  // Read back, the five chips at once.
  std::string ports;
  for (const std::string& p : goodChips) ports += (ports.empty() ? "" : ",") + p;
  CliResult read = RunCli({"read", "-q", "--chip", "16F84A", "--port", ports, "--dump"});
  ASSERT_EQ(read.status, kExitOk) << Describe(read);
  const char* expected[] = {"10 00", "10 01", "10 02", "10 03", "10 04"};
  for (size_t i = 0; i < goodChips.size(); ++i)
    EXPECT_EQ(EepromAt20(read.out, "[" + OnTheVirtualClock(goodChips[i]) + "] "), expected[i]) << read.out.substr(0, 400);
}

// A place that holds the file's own data is refused, naming the words, unless allowed.
TEST(CliSerial, APlaceThatHoldsTheImagesDataIsRefused) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("fw.hex"), &error)) << error;
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", "sim:chip=16F84A", "--serial", "7", "--serial-at",
                        "eeprom:0:2", dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitUsage) << Describe(r);
  EXPECT_NE(r.err.find("would overwrite the image's own data: EEPROM 0x0000 = 0x01, EEPROM 0x0001 = 0x02"),
            std::string::npos)
      << r.err;
  r = RunCli({"program", "-q", "--chip", "16F84A", "--port", "sim:chip=16F84A", "--serial", "7", "--serial-at",
              "eeprom:0:2", "--serial-overwrite", "--json", dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_EQ(JsonLines(r.out).back()["serial"]["number"], 7);
}

// Three boards on ptys, one of them faulty, programmed by one command: two good records, one
// failure, no number twice, and a status that is not 0.
SLOW_TEST(CliPorts, ThreeBoardsAtOnceOneFaulty) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("fw.hex"), &error)) << error;
  std::vector<std::unique_ptr<BoardProcess>> boards;
  std::string ports;
  for (int i = 1; i <= 3; ++i) {
    const std::string link = dir.File("com" + std::to_string(i));
    std::vector<std::string> args = {link, "chip=16F84A", "timing=instant"};
    if (i == 2) args.push_back("fault=eeprom-fail:0");
    boards.push_back(std::make_unique<BoardProcess>(args, dir.File("board" + std::to_string(i) + ".out")));
    ASSERT_TRUE(WaitForLink(link, 5000)) << boards.back()->Output();
    ports += (ports.empty() ? "" : ",") + link;
  }
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", ports, "--serial", "0x2000", "--serial-at",
                        "eeprom:0x20:2", "--record", dir.File("chips.jsonl"), dir.File("fw.hex")});
  EXPECT_EQ(r.status, kExitChipResult) << Describe(r);
  const std::string faulty = dir.File("com2");
  EXPECT_NE(r.err.find("[" + faulty + "] EEPROM error at 0x0000"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[" + faulty + "] status 7: the chip does not hold what it should"), std::string::npos);
  EXPECT_NE(r.err.find("3 ports: 2 succeeded, 1 did not"), std::string::npos) << r.err;
  const std::vector<json> records = RecordResults(dir.Read("chips.jsonl"));
  ASSERT_EQ(records.size(), 3u);
  std::set<std::string> numbers;
  int good = 0;
  for (const json& rec : records) {
    if (rec["status"] == 0) {
      ++good;
      EXPECT_NE(rec["port"], faulty);
      EXPECT_TRUE(numbers.insert(rec["serial"]["text"].get<std::string>()).second) << rec.dump();
    } else {
      EXPECT_EQ(rec["port"], faulty);
      EXPECT_EQ(rec["status"], kExitChipResult);
    }
  }
  EXPECT_EQ(good, 2);
  for (const std::string& n : numbers) EXPECT_TRUE(n == "0x2000" || n == "0x2001" || n == "0x2002") << n;
}

// program --watch programs again when the file is replaced, reports a file cut short without
// programming it, and ends on Ctrl-C with the last run's status.
TEST(CliWatch, ProgramsAgainWhenTheFileIsReplaced) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p16f84a", true, dir.File("first.hex"), &error)) << error;
  const std::string fw = dir.File("fw.hex");
  dir.Write("fw.hex", dir.Read("first.hex"));
  const std::string port = "sim:chip=16F84A,state=" + dir.File("chip.state");
  BoardProcess cli({"program", "--chip", "16F84A", "--port", OnTheVirtualClock(port), "--watch", fw}, dir.File("cli.out"),
                   CliPath());
  ASSERT_TRUE(cli.WaitForOutput("(Ctrl-C ends)", 10000)) << cli.Output();
  // A build writes a new file and renames it over the old one.
  const std::string second = ":0400000005280628A1\r\n:02400E00F13F80\r\n:00000001FF\r\n";
  dir.Write("new.hex", second);
  ASSERT_EQ(::rename(dir.File("new.hex").c_str(), fw.c_str()), 0);
  ASSERT_TRUE(cli.WaitForOutput("run 2: programmed and verified", 10000)) << cli.Output();
  // One cut short: reported, not programmed.
  size_t seen = cli.Output().size();
  dir.Write("cut.hex", second.substr(0, 30));
  ASSERT_EQ(::rename(dir.File("cut.hex").c_str(), fw.c_str()), 0);
  ASSERT_TRUE(cli.WaitForOutput("the last good image is kept", 10000, seen)) << cli.Output();
  EXPECT_NE(cli.Output().find(fw + ": not loaded: line 2 is not a whole HEX record"), std::string::npos);
  ::kill(cli.pid, SIGINT);
  EXPECT_EQ(cli.Wait(), kExitOk) << cli.Output();
  EXPECT_EQ(cli.Output().find("run 3"), std::string::npos) << cli.Output();
  // The chip holds the second file.
  dir.Write("second.hex", second);
  CliResult verify = RunCli({"verify", "--chip", "16F84A", "--port", port, dir.File("second.hex")});
  EXPECT_EQ(verify.status, kExitOk) << Describe(verify);
}

// A bootloader and an application that both define the reset vector: the report names both
// files and the first address, before anything is written or programmed.
TEST(CliMerge, OverlappingFilesAreNamedBeforeAnythingIsWritten) {
  TempDir dir;
  dir.Write("boot.hex", ":080000000A2800000000000CBA\r\n:00000001FF\r\n");
  dir.Write("app.hex", ":040000008A011A282F\r\n:04004000FF30860007\r\n:00000001FF\r\n");
  for (const char* command : {"hex", "program"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, "--chip", "16F84A", dir.File("boot.hex"), dir.File("app.hex")};
    if (std::string(command) == "hex") {
      args.insert(args.end(), {"-o", dir.File("out.hex")});
    } else {
      args.insert(args.end(), {"--port", "none"});  // it never gets as far as the port
    }
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, kExitHexFile) << Describe(r);
    EXPECT_NE(r.err.find("  0x0000-0x0003: boot.hex and app.hex"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("give --allow-overlap"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("out.hex")));
  }
  CliResult allowed = RunCli({"hex", "--chip", "16F84A", "--allow-overlap", dir.File("boot.hex"), dir.File("app.hex"),
                              "--dump"});
  EXPECT_EQ(allowed.status, kExitOk) << Describe(allowed);
  EXPECT_NE(allowed.out.find("\n0000: 280A 0000 0000 0C00"), std::string::npos) << allowed.out;  // boot.hex kept
}

}  // namespace
