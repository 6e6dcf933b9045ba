// Boards on the network: whole operations of the program over rfc2217:// and tcp:// ports, in
// real time, against korvanta-board --listen and through ser2net (the device server that
// Linux labs use), the board's reset over RFC 2217's DTR, raw TCP's missing reset line, a
// server that goes away in the middle of a run, and one that is not there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "boardprocess.h"
#include "clirun.h"
#include "fixture.h"
#include "netboard.h"
#include "engine/wire.h"
#include "protorig.h"
#include "base/loophost.h"
#include "base/textfile.h"
#include "serial/netdevice.h"
#include "slowtests.h"

namespace {

constexpr int kExitPort = 5, kExitBoard = 6, kExitCancelled = 8;

std::string NoResetLine(const std::string& address) {
  return address + " has no reset line; the board must greet when the server opens its port";
}

// The program in real time on its port 1, which opens a network address.
class NetProgram {
public:
  explicit NetProgram(const std::string& address) : address(address) {
    std::string chipFile;
    ReadFileBytes(SourcePath("resources/chipinfo.cid"), chipFile);
    dir.Write("chipinfo.cid", chipFile);
    dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\n");
    fm = std::make_unique<TProjFm>(host, prompts, dir.Path(), std::vector<std::string>{});
    fm->Serial1.SetPortOpener([this](int) { return TapDevice(CreatePortDeviceFor(this->address, host), wire); });
    host.RunFor(150);  // the first tick of Timer1: the start-up, which opens the port and resets the board
  }
  ~NetProgram() {
    fm.reset();
    if (::chdir("/") != 0) {
    }
  }
  bool Idle() { return fm->Protocol.ProtocolState == psIdle && !fm->Timer1.Enabled(); }
  bool RunUntilIdle(int ms) {
    return host.RunUntil([&] { return Idle(); }, ms);
  }
  // Idle after the board's greeting.
  bool Greeted(int ms = 5000) {
    return host.RunUntil([&] { return Idle() && fm->StatusLabel.Caption == "RT-21 board connected"; }, ms);
  }

  std::string address;
  TempDir dir;
  LoopHost host;
  ScriptedPrompts prompts;
  WireLog wire;
  std::unique_ptr<TProjFm> fm;
};

// A full image for the selected chip, fuse word 1 away from its erased value (so the program
// asks nothing before it starts).
void FillImage(TProjFm& fm, int seed = 0) {
  fm.ResetCodeMemory(false, true);
  for (int i = 0; i < fm.Chip.RomSize; ++i) fm.Image.RomData.push_back((i * 7 + 3 + seed) & fm.Chip.BlankWord);
  for (int i = 0; i < fm.Chip.EepromSize; ++i) fm.Image.EepromData.push_back((i * 13 + 5) & 0xFF);
  fm.SetIdText("12AB");
  fm.Image.FuseValue[1] = fm.Chip.FuseBlank[1] & ~0x0100;
  fm.Image.DataChanged = false;
}

// Programs the image and reads it back: every word and byte crosses the network both ways
// (0xFF and 0x0D among them, which telnet would take for its own if they were not escaped).
void ProgramAndReadBack(NetProgram& p, const std::string& chip) {
  TProjFm& fm = *p.fm;
  SelectByName(fm, chip);
  FillImage(fm);
  fm.Image.RomData[1] = 0x00FF;
  fm.Image.EepromData[2] = 0x0D;
  fm.Image.EepromData[3] = 0xFF;
  const std::vector<int> rom = fm.Image.RomData, eeprom = fm.Image.EepromData;
  p.prompts.Clear();
  fm.ProgButtClick();
  ASSERT_TRUE(p.RunUntilIdle(20000));
  ASSERT_EQ(p.prompts.Texts(), std::vector<std::string>{"Programming complete."});
  fm.ResetCodeMemory(false, true);
  fm.Image.DataChanged = false;
  fm.ReadButtClick();
  ASSERT_TRUE(p.RunUntilIdle(20000));
  EXPECT_EQ(p.prompts.Texts(), std::vector<std::string>{"Programming complete."});  // the read says nothing
  EXPECT_EQ(fm.Image.RomData, rom);
  EXPECT_EQ(fm.Image.EepromData, eeprom);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

class NetworkPort : public ::testing::TestWithParam<std::string> {};

// Programming and reading back over either kind; then the Reset command: RFC 2217 carries DTR,
// so the board is reset and greets again; raw TCP has no reset line, which is said once.
SLOW_TEST_P(NetworkPort, ProgramsReadsAndResetsAsTheKindAllows) {
  TempDir dir;
  NetBoard board(GetParam(), {"chip=16F84A", "timing=instant"}, dir.File("board.out"));
  ASSERT_TRUE(board.Started()) << board.process.Output();
  NetProgram p(board.Address());
  ASSERT_TRUE(p.Greeted()) << p.fm->StatusLabel.Caption << "\n" << board.process.Output();
  ASSERT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
  ProgramAndReadBack(p, "16F84A");
  if (HasFatalFailure()) return;

  p.prompts.Clear();
  p.wire.Clear();
  p.fm->Reset1Click();
  if (GetParam() == "rfc2217") {
    EXPECT_EQ(p.fm->StatusLabel.Caption, "Resetting Korvanta...");
    EXPECT_TRUE(p.Greeted());
    EXPECT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
    EXPECT_EQ(WireText(p.wire.entries), "< 42 01\n");
  } else {
    // No pulse: back to idle at once, saying why, once.
    EXPECT_TRUE(p.Idle());
    EXPECT_EQ(p.fm->StatusLabel.Caption, "Ready");
    EXPECT_EQ(p.prompts.Texts(), std::vector<std::string>{NoResetLine(board.Address())});
    EXPECT_EQ(p.prompts.shown[0].type, mtInformation);
    p.fm->Reset1Click();
    EXPECT_EQ(p.prompts.shown.size(), 1u);
    p.host.RunFor(300);
    EXPECT_TRUE(p.wire.entries.empty());
  }
  // The board works on.
  p.prompts.Clear();
  p.fm->Image.DataChanged = false;
  p.fm->ReadButtClick();
  ASSERT_TRUE(p.RunUntilIdle(10000));
  EXPECT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
  EXPECT_EQ(p.fm->StatusLabel.Caption, "Ready");
}

INSTANTIATE_TEST_SUITE_P(Both, NetworkPort, ::testing::Values("rfc2217", "tcp"));

// Cancel in the middle of a read with real timing: the board is reset over DTR, greets again,
// and the next read gives the whole chip.
SLOW_TEST(NetworkPortReset, CancelMidReadEndsWithAWorkingReset) {
  TempDir dir;
  NetBoard board("rfc2217", {"chip=16F84A", "timing=real"}, dir.File("board.out"));
  ASSERT_TRUE(board.Started()) << board.process.Output();
  NetProgram p(board.Address());
  ASSERT_TRUE(p.Greeted());
  TProjFm& fm = *p.fm;
  SelectByName(fm, "16F84A");
  fm.ReadButtClick();
  ASSERT_TRUE(p.host.RunUntil([&] { return fm.ProgressBar1.Position > 20; }, 5000)) << fm.StatusLabel.Caption;
  fm.CanButtClick();
  ASSERT_TRUE(p.host.RunUntil([&] { return fm.StatusLabel.Caption == "Resetting Korvanta..."; }, 3000))
      << fm.StatusLabel.Caption;
  EXPECT_TRUE(p.Greeted()) << fm.StatusLabel.Caption;
  EXPECT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
  fm.ReadButtClick();
  ASSERT_TRUE(p.RunUntilIdle(10000));
  EXPECT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
  EXPECT_EQ(fm.Image.RomData.size(), 1024u);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
}

// The server goes away in the middle of a programming run: the run ends at once naming the
// address, and the port is closed. The next command connects again (here first to nothing:
// refused, said with the reason) and resets the board; the command after it runs.
SLOW_TEST(NetworkPortLoss, AServerStoppedMidRunEndsItAndTheNextCommandConnectsAgain) {
  TempDir dir;
  auto board = std::make_unique<NetBoard>("rfc2217", std::vector<std::string>{"chip=16F84A", "timing=real"},
                                          dir.File("board.out"));
  ASSERT_TRUE(board->Started()) << board->process.Output();
  const std::string address = board->Address();
  const int port = board->Port();
  NetProgram p(address);
  ASSERT_TRUE(p.Greeted());
  TProjFm& fm = *p.fm;
  SelectByName(fm, "16F84A");
  FillImage(fm);
  fm.ProgButtClick();
  ASSERT_TRUE(p.host.RunUntil([&] { return fm.StatusLabel.Caption.rfind("Programming ROM", 0) == 0; }, 10000))
      << fm.StatusLabel.Caption;
  board->process.Stop();
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(p.host.RunUntil([&] { return !p.prompts.shown.empty(); }, 3000));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count();
  EXPECT_LT(ms, 1400);  // within the reply time-out: the loss is seen, not waited out
  const std::string lost = "the connection to 127.0.0.1:" + std::to_string(port) + " was lost";
  EXPECT_EQ(p.prompts.Texts(), std::vector<std::string>{lost});
  EXPECT_EQ(p.prompts.shown[0].type, mtError);
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::NoAnswer);
  EXPECT_TRUE(p.Idle());
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_FALSE(fm.Serial1.Active());
  EXPECT_EQ(fm.SerialOff1.Caption, "Turn Serial &On");
  p.host.RunFor(300);
  EXPECT_EQ(p.prompts.shown.size(), 1u);  // said once

  // Nothing listens: the next command says so.
  p.prompts.Clear();
  fm.ReadButtClick();
  ASSERT_EQ(p.prompts.Texts().size(), 1u);
  EXPECT_EQ(p.prompts.Texts()[0], "There appears to be a problem accessing the COM Port\r\r" + address +
                                      ": Connection refused (no server listens on 127.0.0.1:" + std::to_string(port) + ")");
  EXPECT_TRUE(p.Idle());

  // The server is back: the next command connects again and resets the board...
  board = std::make_unique<NetBoard>("rfc2217", std::vector<std::string>{"chip=16F84A", "timing=instant"},
                                     dir.File("board2.out"), port);
  ASSERT_TRUE(board->Started()) << board->process.Output();
  p.prompts.Clear();
  fm.ReadButtClick();
  EXPECT_TRUE(fm.Serial1.Active());
  EXPECT_EQ(fm.StatusLabel.Caption, "Resetting Korvanta...");
  EXPECT_TRUE(p.Greeted());
  EXPECT_EQ(fm.SerialOff1.Caption, "Turn Serial &Off");
  // ... and the one after it runs.
  fm.ReadButtClick();
  ASSERT_TRUE(p.RunUntilIdle(10000));
  EXPECT_TRUE(p.prompts.shown.empty()) << p.prompts.LastText();
  EXPECT_EQ(fm.Image.RomData.size(), 1024u);
}

// ---- korvanta-cli -----------------------------------------------------------------------

// Nothing listens, or the server is no RFC 2217 server: status 5 with the reason, quickly.
SLOW_TEST(CliNetwork, APortThatCannotBeOpenedIsStatus5WithTheReason) {
  TempDir dir;
  NetBoard raw("tcp", {"chip=16F84A"}, dir.File("board.out"));
  ASSERT_TRUE(raw.Started()) << raw.process.Output();
  const int nobody = FreeTcpPort();
  struct Case {
    std::string port, reason;
    int withinMs;
  } cases[] = {
      {"rfc2217://127.0.0.1:" + std::to_string(nobody),
       "Connection refused (no server listens on 127.0.0.1:" + std::to_string(nobody) + ")", 3000},
      {"tcp://127.0.0.1:" + std::to_string(nobody),
       "Connection refused (no server listens on 127.0.0.1:" + std::to_string(nobody) + ")", 3000},
      {"rfc2217://127.0.0.1:" + std::to_string(raw.Port()),
       "the server at 127.0.0.1:" + std::to_string(raw.Port()) +
           " does not answer the telnet negotiation of RFC 2217; a raw TCP port is tcp://127.0.0.1:" +
           std::to_string(raw.Port()),
       3000 + kNetNegotiationTimeoutMs},
      {"rfc2217://127.0.0.1", "no port (the form is rfc2217://HOST:PORT)", 3000},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    CliResult r = RunCli({"read", "--chip", "16F84A", "--port", c.port});
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, kExitPort) << Describe(r);
    EXPECT_LT(ms, c.withinMs) << c.port;
    EXPECT_NE(r.err.find("korvanta-cli: cannot open the port " + c.port + ": " + c.reason + "\n"), std::string::npos)
        << r.err;
  }
}

// The server stopped in the middle of a programming run: status 6 within the reply time-out,
// the record's result line written.
SLOW_TEST(CliNetwork, AServerStoppedMidProgrammingIsStatus6WithItsRecord) {
  TempDir dir;
  dir.Write("fw.hex", kFirmware);
  NetBoard board("rfc2217", {"chip=16F877A", "timing=real"}, dir.File("board.out"));
  ASSERT_TRUE(board.Started()) << board.process.Output();
  std::chrono::steady_clock::time_point stopped;
  std::thread stopper([&] {
    // Well into the run: the blank check and programming take seconds with real timing.
    if (board.process.WaitForOutput("connected", 5000)) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    stopped = std::chrono::steady_clock::now();
    board.process.Stop();
  });
  CliResult r = RunCli({"program", "--chip", "16F877A", "--port", board.Address(), "--record", dir.File("chips.jsonl"),
                        dir.File("fw.hex")});
  const auto ended = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(r.status, kExitBoard) << Describe(r);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - stopped).count(), 1400) << Describe(r);
  EXPECT_NE(r.err.find("the connection to 127.0.0.1:" + std::to_string(board.Port()) + " was lost\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("korvanta-cli: the connection to the board on " + board.Address() + " was lost\n"),
            std::string::npos)
      << r.err;
  const std::vector<nlohmann::json> results = RecordResults(dir.Read("chips.jsonl"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]["status"], kExitBoard);
  EXPECT_EQ(results[0]["outcome"]["result"], "no answer");
}

// ---- ser2net ----------------------------------------------------------------------------

#define REQUIRE_SER2NET()                                                                        \
  if (Ser2netPath().empty()) GTEST_SKIP() << "ser2net is not installed (apt-get install ser2net)"

// ser2net serving korvanta-board's pseudo-terminal, as it serves a board's serial adapter.
struct PtyBehindSer2net {
  PtyBehindSer2net(const std::string& kind, const std::vector<std::string>& options)
      : board([&] {
          std::vector<std::string> args{dir.File("pty")};
          args.insert(args.end(), options.begin(), options.end());
          return args;
        }(),
              dir.File("board.out")),
        ser2net(dir.Path(), kind, (WaitForLink(dir.File("pty"), 5000), "serialdev," + dir.File("pty") + ",19200n81,local")) {}
  TempDir dir;
  BoardProcess board;
  Ser2net ser2net;
};

// ser2net in RFC 2217 mode in front of korvanta-board --listen rfc2217: the DTR that the
// program sets reaches the board through both, as through ser2net to a board's adapter.
struct RelayBehindSer2net {
  explicit RelayBehindSer2net(const std::vector<std::string>& options)
      : board("rfc2217", options, dir.File("board.out")),
        ser2net(dir.Path(), "rfc2217", "telnet(rfc2217),tcp,127.0.0.1," + std::to_string(board.Port())) {}
  TempDir dir;
  NetBoard board;
  Ser2net ser2net;
};

class Ser2netPty : public ::testing::TestWithParam<std::string> {};

// Read, verify and programming through ser2net in either mode.
SLOW_TEST_P(Ser2netPty, ReadVerifyAndProgramming) {
  REQUIRE_SER2NET();
  PtyBehindSer2net s(GetParam(), {"chip=16F84A"});
  ASSERT_TRUE(s.ser2net.Started()) << s.dir.Read("ser2net.out");
  const std::string port = s.ser2net.Address();
  s.dir.Write("fw.hex", kFirmware);
  CliResult program = RunCli({"program", "--chip", "16F84A", "--port", port, s.dir.File("fw.hex")});
  ASSERT_EQ(program.status, 0) << Describe(program);
  EXPECT_NE(program.err.find("Programming complete."), std::string::npos) << program.err;
  CliResult verify = RunCli({"verify", "--chip", "16F84A", "--port", port, s.dir.File("fw.hex")});
  EXPECT_EQ(verify.status, 0) << Describe(verify);
  CliResult read = RunCli({"read", "--chip", "16F84A", "--port", port, "-o", s.dir.File("back.hex")});
  ASSERT_EQ(read.status, 0) << Describe(read);
  EXPECT_EQ(s.dir.Read("back.hex").rfind(":1000000001280228", 0), 0u) << s.dir.Read("back.hex");
  EXPECT_EQ(program.err.find("has no reset line"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, Ser2netPty, ::testing::Values("rfc2217", "tcp"));

// Twenty full programming runs of a 16F877A in a row through ser2net in RFC 2217 mode, each
// ending "Programming complete.", and the chip holding the last image.
SLOW_TEST(Ser2net, TwentyProgrammingRunsOfA16F877AInARow) {
  REQUIRE_SER2NET();
  PtyBehindSer2net s("rfc2217", {"chip=16F877A", "timing=instant"});
  ASSERT_TRUE(s.ser2net.Started()) << s.dir.Read("ser2net.out");
  NetProgram p(s.ser2net.Address());
  ASSERT_TRUE(p.Greeted()) << p.fm->StatusLabel.Caption;
  TProjFm& fm = *p.fm;
  SelectByName(fm, "16F877A");
  fm.Options.IgnoreBlank = true;  // from the second run on the chip is erased first
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    FillImage(fm, run);
    p.prompts.Clear();
    fm.ProgButtClick();
    ASSERT_TRUE(p.RunUntilIdle(30000));
    ASSERT_EQ(p.prompts.Texts(), std::vector<std::string>{"Programming complete."});
  }
  const std::vector<int> rom = fm.Image.RomData;
  fm.ReadButtClick();
  ASSERT_TRUE(p.RunUntilIdle(30000));
  EXPECT_EQ(fm.Image.RomData, rom);
  for (const auto& [direction, bytes] : p.wire.entries) EXPECT_FALSE(direction == '>' && bytes == "?");  // no probe: never a reply waited out
}

// Ctrl-C in the middle of a read through ser2net: the reset reaches the board, which greets again.
SLOW_TEST(Ser2net, CancelMidReadEndsWithAWorkingReset) {
  REQUIRE_SER2NET();
  RelayBehindSer2net s({"chip=16F84A", "timing=real"});
  ASSERT_TRUE(s.ser2net.Started()) << s.dir.Read("ser2net.out");
  CliRunOptions options;
  options.interruptAt = "Reading ROM... 20%";
  CliResult r = RunCli({"read", "--chip", "16F84A", "--port", s.ser2net.Address(), "-o", s.dir.File("out.hex")}, options);
  EXPECT_EQ(r.status, kExitCancelled) << Describe(r);
  const size_t cancel = r.err.find("korvanta-cli: cancelling");
  ASSERT_NE(cancel, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Resetting Korvanta...\nRT-21 board connected\n", cancel), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Reset failed"), std::string::npos) << r.err;
}

// Automatic programming of three chips, the simulated operator swapping them, through ser2net:
// the resets between and after them reach the board.
SLOW_TEST(Ser2net, AutoWithChipSwaps) {
  REQUIRE_SER2NET();
  RelayBehindSer2net s({"chip=16F84A", "swap=50"});
  ASSERT_TRUE(s.ser2net.Started()) << s.dir.Read("ser2net.out");
  s.dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"auto", "-q", "--chip", "16F84A", "--port", s.ser2net.Address(), "--count", "3", s.dir.File("fw.hex")});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.err.find("auto: 3 chips, 3 done, 0 failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Reset failed"), std::string::npos) << r.err;
}

// Raw TCP through ser2net: automatic programming works, and the reset at its end, which raw
// TCP cannot carry, is said once instead of failing.
SLOW_TEST(Ser2net, RawAutoSaysOnceThatThereIsNoResetLine) {
  REQUIRE_SER2NET();
  PtyBehindSer2net s("tcp", {"chip=16F84A", "swap=50"});
  ASSERT_TRUE(s.ser2net.Started()) << s.dir.Read("ser2net.out");
  s.dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"auto", "--chip", "16F84A", "--port", s.ser2net.Address(), "--count", "2", s.dir.File("fw.hex")});
  EXPECT_EQ(r.status, 0) << Describe(r);
  EXPECT_NE(r.err.find("auto: 2 chips, 2 done, 0 failed"), std::string::npos) << r.err;
  EXPECT_EQ(Occurrences(r.err, NoResetLine(s.ser2net.Address())), 1) << r.err;
  EXPECT_EQ(r.err.find("Reset failed"), std::string::npos) << r.err;
}

// Two boards at once, each through its own ser2net in RFC 2217 mode.
SLOW_TEST(Ser2net, TwoBoardsAtOnce) {
  REQUIRE_SER2NET();
  RelayBehindSer2net first({"chip=16F84A"}), second({"chip=16F84A"});
  ASSERT_TRUE(first.ser2net.Started() && second.ser2net.Started());
  first.dir.Write("fw.hex", kFirmware);
  CliResult r = RunCli({"program", "-q", "--chip", "16F84A", "--port",
                        first.ser2net.Address() + "," + second.ser2net.Address(), "--json", first.dir.File("fw.hex")});
  EXPECT_EQ(r.status, 0) << Describe(r);
  int completed = 0;
  for (const nlohmann::json& event : JsonLines(r.out))
    if (event["event"] == "result" && event["outcome"]["result"] == "completed") ++completed;
  EXPECT_EQ(completed, 2) << r.out;
}

}  // namespace
