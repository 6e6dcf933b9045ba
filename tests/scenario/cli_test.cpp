// korvanta-cli end to end: the built program against the simulated board, whose chip
// persists between runs in a state file, and on chip and HEX files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "clirun.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "tempdir.h"
#include "tools.h"

namespace {

// Exit codes as korvanta-cli --help documents them.
constexpr int kOk = 0, kFailed = 1, kUsage = 2, kChipFile = 3, kHexFile = 4, kPort = 5, kBoard = 6,
              kChipResult = 7, kCancelled = 8, kUnanswered = 9;

// Sets ROM words of the chip in the state file (its "ROM addr w..." lines of 16 words).
void SetStateRomWords(const std::string& stateFile, int address, const std::vector<std::string>& words) {
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(stateFile, lines));
  bool found = false;
  for (std::string& line : lines) {
    std::istringstream in(line);
    std::string key, addr;
    in >> key >> addr;
    if (key != "ROM" || std::stoi(addr, nullptr, 16) != address / 16 * 16) continue;
    std::vector<std::string> values;
    for (std::string v; in >> v;) values.push_back(v);
    for (size_t i = 0; i < words.size(); ++i) values.at(static_cast<size_t>(address % 16) + i) = words[i];
    line = key + " " + addr;
    for (const auto& v : values) line += " " + v;
    found = true;
  }
  ASSERT_TRUE(found) << "no ROM line for " << address << " in " << stateFile;
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  ASSERT_TRUE(WriteFileSafely(stateFile, text));
}

class CliBoard : public ::testing::Test {
protected:
  std::string Port(const std::string& chip = "16F84A", const std::string& more = "") const {
    return "sim:chip=" + chip + ",state=" + dir.File("chip.state") + more;
  }
  CliResult Run(const std::string& command, const std::vector<std::string>& extra, const std::string& port = "") {
    std::vector<std::string> args = {command, "--chip", "16F84A", "--port", port.empty() ? Port() : port};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
  }
  TempDir dir;
};

// On the virtual clock a run has the exchange of the real clock, line for line in the trace
// log (the bytes, the status texts, the outcome), and its times show the design's waits: the
// 1 s reset pulse before the greeting.
SLOW_TEST_F(CliBoard, TheVirtualClockKeepsTheExchangeAndItsWaits) {
  auto trace = [&](bool realClock) {
    const std::string log = dir.File(realClock ? "real.log" : "virtual.log");
    CliRunOptions options;
    options.realClock = realClock;
    CliResult r = RunCli({"read", "--chip", "16F84A", "--port", Port("16F84A", ",timing=real"), "--log", log}, options);
    EXPECT_EQ(r.status, kOk) << Describe(r);
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(log, lines));
    return lines;
  };
  const std::vector<std::string> real = trace(true), onTheClock = trace(false);
  auto text = [](std::vector<std::string> lines) {  // without the times and the port's name
    for (std::string& line : lines) {
      line = line.substr(13);
      if (line.rfind("port ", 0) == 0) line = line.substr(line.rfind(' '));
    }
    return lines;
  };
  EXPECT_EQ(text(onTheClock), text(real));
  auto ms = [](const std::string& line) {  // "HH:MM:SS.mmm ..."
    return ((std::stoi(line.substr(0, 2)) * 60 + std::stoi(line.substr(3, 2))) * 60 + std::stoi(line.substr(6, 2))) * 1000 +
           std::stoi(line.substr(9, 3));
  };
  int64_t pulse = -1, greeting = -1;
  for (const std::string& line : onTheClock) {
    if (pulse < 0 && line.find("status \"Resetting Korvanta...\"") != std::string::npos) pulse = ms(line);
    if (pulse >= 0 && greeting < 0 && line.find(" rx 42 01") != std::string::npos) greeting = ms(line);
  }
  ASSERT_GE(pulse, 0);
  ASSERT_GE(greeting, 0);
  EXPECT_GE(greeting - pulse, 1000);
  EXPECT_LT(greeting - pulse, 1100);
}

// Read the chip to a file, verify it against that file, change one word in the chip and
// verify again.
TEST_F(CliBoard, ReadVerifyAndTheDifference) {
  const std::string proDat = std::string(KORVANTA_BIN_DIR) + "/pro.dat";
  std::string proBefore;
  const bool proExisted = ReadFileBytes(proDat, proBefore);

  CliResult first = Run("blank", {});  // a new chip; the state file now holds it
  ASSERT_EQ(first.status, kOk) << Describe(first);
  SetStateRomWords(dir.File("chip.state"), 0, {"3041", "0086", "2800"});

  const std::string hex = dir.File("chip.hex");
  CliResult read = Run("read", {"-o", hex});
  ASSERT_EQ(read.status, kOk) << Describe(read);
  std::string saved;
  ASSERT_TRUE(ReadFileBytes(hex, saved));
  const std::string record = ":10000000413086000028FF3F";  // words 3041 0086 2800 3FFF..., low byte first
  EXPECT_EQ(saved.substr(0, record.size()), record) << saved.substr(0, 60);
  // A name without an extension is saved with ".hex", as the program's Save gives it, and the
  // note names that file: a save, not a failure.
  CliResult bare = Run("read", {"-o", dir.File("bare")});
  ASSERT_EQ(bare.status, kOk) << Describe(bare);
  EXPECT_NE(bare.err.find("saved the 16F84A read from the chip to " + dir.File("bare.hex") + "\n"), std::string::npos)
      << bare.err;
  std::string bareSaved;
  EXPECT_TRUE(ReadFileBytes(dir.File("bare.hex"), bareSaved));
  EXPECT_EQ(bareSaved, saved);
  CliResult hexBare = RunCli({"hex", "--chip", "16F84A", hex, "-o", dir.File("copy")});
  EXPECT_EQ(hexBare.status, kOk) << Describe(hexBare);
  EXPECT_NE(hexBare.err.find("wrote " + dir.File("copy.hex") + "\n"), std::string::npos) << hexBare.err;

  CliResult same = Run("verify", {hex, "--log", dir.File("trace.log")});
  EXPECT_EQ(same.status, kOk) << Describe(same);
  EXPECT_NE(same.err.find("\nData verified\n"), std::string::npos) << same.err;
  std::string log;
  ASSERT_TRUE(ReadFileBytes(dir.File("trace.log"), log));
  EXPECT_NE(log.find("box information [OK] \"Data verified\" -> OK"), std::string::npos) << log;

  CliResult quiet = Run("verify", {hex, "--quiet"});
  EXPECT_EQ(quiet.status, kOk) << Describe(quiet);
  EXPECT_EQ(quiet.err, "");

  SetStateRomWords(dir.File("chip.state"), 8, {"1234"});
  CliResult differs = Run("verify", {hex});
  EXPECT_EQ(differs.status, kChipResult) << Describe(differs);
  EXPECT_NE(differs.err.find("\nROM error at 0x0008\n\nGood 0x3FFF\nBad 0x1234\n"), std::string::npos) << differs.err;
  CliResult quietDiffers = Run("verify", {hex, "-q"});
  EXPECT_EQ(quietDiffers.status, kChipResult);
  EXPECT_EQ(quietDiffers.err, "ROM error at 0x0008\n\nGood 0x3FFF\nBad 0x1234\nkorvanta-cli: the chip differs from " + hex +
                              ": ROM 0x0008: file 0x3FFF, chip 0x1234\n");

  std::string proAfter;
  EXPECT_EQ(ReadFileBytes(proDat, proAfter), proExisted) << "korvanta-cli must not write pro.dat";
  EXPECT_EQ(proAfter, proBefore);
}

// Blank-check an erased chip and a programmed one, erase it, and blank-check it again.
TEST_F(CliBoard, BlankAndErase) {
  const std::string report = "Blank Results: \n\nROM = Erased\nEEPROM = Erased\nID = Erased\nFuse = Erased\n";
  CliResult blank = Run("blank", {});
  EXPECT_EQ(blank.status, kOk) << Describe(blank);
  EXPECT_NE(blank.err.find(report), std::string::npos) << blank.err;

  SetStateRomWords(dir.File("chip.state"), 0x3FF, {"0000"});
  CliResult programmed = Run("blank", {});
  EXPECT_EQ(programmed.status, kChipResult) << Describe(programmed);
  EXPECT_NE(programmed.err.find("ROM = Not Erased\n"), std::string::npos) << programmed.err;

  CliResult erase = Run("erase", {});
  EXPECT_EQ(erase.status, kOk) << Describe(erase);
  EXPECT_NE(erase.err.find("\nChip has been erased\n"), std::string::npos) << erase.err;
  CliResult again = Run("blank", {});
  EXPECT_EQ(again.status, kOk) << Describe(again);
  EXPECT_NE(again.err.find(report), std::string::npos) << again.err;

  // An OTP chip offers no erase: nothing reaches the board.
  CliResult otp = RunCli({"erase", "--chip", "12C508A", "--port", "sim:chip=12C508A"});
  EXPECT_EQ(otp.status, kFailed) << Describe(otp);
  EXPECT_EQ(otp.err, "korvanta-cli: the 12C508A is not a flash chip: it cannot be erased\n");
}

// The ways a board run can fail, each with its code and the message that says so. Each case
// is a test of its own, so that the runs (several wait for the board's time-out) go in
// parallel. "{dir}" in the arguments and the message stands for the test's folder.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
};

const FailureCase kFailureCases[] = {
    {"NoSuchDevice", {"blank", "--chip", "16F84A", "--port", "{dir}no-such-tty"}, kPort,
     "There appears to be a problem accessing the COM Port\n\n{dir}no-such-tty: No such file or directory\n"
     "korvanta-cli: cannot open the port {dir}no-such-tty: No such file or directory\n"},
    {"ASilentBoard", {"blank", "--chip", "16F84A", "--port", "sim:fault=silent-after:0"}, kBoard,
     "Reset failed. Please check...\n\nCommunications port, currently [ sim:fault=silent-after:0,clock=virtual ]\n"
     "Serial / USB switch\n"},
    {"ABoardThatStops", {"read", "--chip", "16F84A", "--port", "sim:fault=silent-at:ReadRom"}, kBoard,
     "The board is not responding\n\nAbout to apply reset...\n"},
    {"AWrongReply", {"verify", "--chip", "16F84A", "--port", "sim:fault=wrong-letter:ReadConfig", "{dir}chip.hex"},
     kBoard, "Received data error.\n\nAbout to apply reset...\n"},
    {"AnotherBoardModel", {"blank", "--chip", "16F84A", "--model", "3", "--port", "sim"}, kBoard,
     "korvanta-cli: the board on sim:clock=virtual is an RT-21, not an RT-3: give --model 1\n"},
    {"AQuestionWithoutATerminal", {"program", "--chip", "16F84A", "--port", "sim", "{dir}blankfuse.hex"}, kUnanswered,
     "before programming?\nkorvanta-cli: this question needs an answer, and there is no terminal to ask on: give --yes "
     "or --no\n"},
    {"TheQuestionAnsweredNo",
     {"program", "--chip", "12F675", "--port", "sim:chip=12F675", "--calibration", "ask", "--no", "{dir}cal.hex"}, kFailed,
     "Continue programming with new data?\n-> No (--no)\n"},
    {"TheQuestionAnsweredYes",
     {"program", "--chip", "12F675", "--port", "sim:chip=12F675", "--calibration", "ask", "--yes", "{dir}cal.hex"}, kOk,
     "Continue programming with new data?\n-> Yes (--yes)\n"},
    // Another chip in the socket is never taken on --yes: only --force-chip takes it, and
    // nothing but the way out is sent after the chip check.
    {"AnotherChipWithYes", {"blank", "--chip", "16F628A", "--port", "sim", "--yes", "--log", "{dir}trace.log"}, kFailed,
     "Continue anyway?\n\nThe socket holds a chip with ID 0560 (16F84A).\n-> No (only --force-chip answers this "
     "question)\nkorvanta-cli: the socket holds a chip with ID 0560 (16F84A), not a 16F628A: give --force-chip to go on "
     "with it\n"},
    {"AnotherChipForced", {"blank", "--chip", "16F628A", "--port", "sim", "--force-chip"}, kOk,
     "-> Yes (--force-chip)\nErase Check...\n"},
    {"TheCalibrationNotWrittenBack", {"erase", "--chip", "12F675", "--port", "sim:chip=12F675,fault=cal-fail"},
     kChipResult, "Error writing new Calibration and BandGap\nReady\nkorvanta-cli: the chip is erased, but its calibration"},
    {"AMissingHexFile", {"verify", "--chip", "16F84A", "--port", "sim", "{dir}missing.hex"}, kHexFile,
     "korvanta-cli: {dir}missing.hex: no such file\n"},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CliBoardFailure : public ::testing::TestWithParam<FailureCase> {
protected:
  std::string InDir(std::string text) const {
    const std::string mark = "{dir}";
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), dir.Path());
    return text;
  }
  TempDir dir;
};

TEST_P(CliBoardFailure, HasItsCodeAndMessage) {
  const FailureCase& c = GetParam();
  dir.Write("chip.hex", ":00000001FF\n");
  dir.Write("blankfuse.hex", ":0400000001280228A9\r\n:00000001FF\r\n");
  // A 12F675 file whose calibration word and bandgap bits are not the chip's.
  dir.Write("cal.hex", ":020000000528D1\r\n:0207FE00803445\r\n:02400E00F4318B\r\n:00000001FF\r\n");
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(InDir(a));
  CliResult r = RunCli(args);
  EXPECT_EQ(r.status, c.status) << Describe(r);
  EXPECT_NE(r.err.find(InDir(c.err)), std::string::npos) << r.err;
  if (std::string(c.name) == "AnotherChipWithYes") {
    // After the chip check the program only leaves the command mode (01): nothing of the
    // operation goes to the board.
    const std::string trace = dir.Read("trace.log");
    const size_t check = trace.find("Continue anyway?");
    ASSERT_NE(check, std::string::npos) << trace;
    std::istringstream after(trace.substr(check));
    std::vector<std::string> sent;
    for (std::string line; std::getline(after, line);)
      if (line.find(" tx ") != std::string::npos) sent.push_back(line.substr(line.find(" tx ") + 4));
    EXPECT_EQ(sent, std::vector<std::string>({"01"})) << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, CliBoardFailure, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// --icsp sends the ICSP power sequence in the programming variables (code 4 becomes 3); a
// new chip that carries its factory calibration counts as blank.
TEST_F(CliBoard, IcspAndACalibratedChip) {
  for (bool icsp : {false, true}) {
    SCOPED_TRACE(icsp ? "ICSP" : "socket");
    const std::string log = dir.File(icsp ? "icsp.log" : "socket.log");
    std::vector<std::string> args = {"blank", "--chip", "12F675", "--port", "sim:chip=12F675", "--log", log};
    if (icsp) args.push_back("--icsp");
    CliResult r = RunCli(args);
    EXPECT_EQ(r.status, kOk) << Describe(r);
    EXPECT_NE(r.err.find("ROM = Erased (except calibration ROM)\n"), std::string::npos) << r.err;
    std::string trace;
    ASSERT_TRUE(ReadFileBytes(log, trace));
    // 50 03, ROM and EEPROM size, core, flags, delay, then the power sequence.
    EXPECT_NE(trace.find(std::string("tx 50 03 04 00 00 80 07 03 06 ") + (icsp ? "03" : "04")), std::string::npos)
        << trace;
  }
}

// Ctrl-C presses Cancel: the read stops at its next data, the board is reset, nothing is saved.
SLOW_TEST_F(CliBoard, AnInterruptCancelsTheRead) {
  CliRunOptions options;
  options.interruptAt = "Reading ROM... 20%";
  options.realClock = true;  // a person's interrupt comes while the read goes on
  CliResult r = RunCli({"read", "--chip", "16F84A", "--port", Port("16F84A", ",timing=real"), "-o", dir.File("out.hex")},
                       options);
  EXPECT_EQ(r.status, kCancelled) << Describe(r);
  const size_t cancel = r.err.find("korvanta-cli: cancelling (interrupt again to leave at once)\n");
  ASSERT_NE(cancel, std::string::npos) << r.err;
  // The board is reset; its hello may come after data that was on its way and be dropped
  // with it, so the program may end idle without "board connected".
  EXPECT_NE(r.err.find("Resetting Korvanta...\n", cancel), std::string::npos) << r.err;
  const std::string last = "korvanta-cli: cancelled\n";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << r.err;
  EXPECT_FALSE(FileExists(dir.File("out.hex")));
}

// The progress display: plain lines through a pipe, one line redrawn in place on a terminal.
SLOW_TEST_F(CliBoard, ProgressFitsAPipeAndATerminal) {
  const std::vector<std::string> args = {"verify", "--chip", "16F84A", "--port", Port("16F84A", ",timing=real"),
                                         dir.File("blank.hex")};
  dir.Write("blank.hex", ":00000001FF\n");
  CliResult piped = RunCli(args);
  ASSERT_EQ(piped.status, kOk) << Describe(piped);
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);
  EXPECT_EQ(piped.err.find('\x1b'), std::string::npos);
  EXPECT_NE(piped.err.find("Resetting Korvanta...\nRT-21 board connected\nChecking for 16F84A...\nVerifying ROM...\n"),
            std::string::npos)
      << piped.err;
  int tenths = 0;
  for (int p = 10; p <= 90; p += 10)
    if (piped.err.find("Verifying ROM... " + std::to_string(p) + "%\n") != std::string::npos) ++tenths;
  EXPECT_GE(tenths, 5) << piped.err;
  EXPECT_EQ(piped.err.find("Verifying ROM... 5%"), std::string::npos) << "no more than a line a tenth";

  CliRunOptions terminal;
  terminal.terminal = true;
  terminal.realClock = true;  // the bar is redrawn at most 25 times a second of real time
  CliResult tty = RunCli(args, terminal);
  ASSERT_EQ(tty.status, kOk) << Describe(tty);
  // Every redraw returns to the start of the line and clears what is left of it; no drawn
  // line reaches the last column of the 80-column terminal.
  EXPECT_NE(tty.err.find("\rVerifying ROM... ["), std::string::npos) << tty.err;
  size_t at = 0;
  while ((at = tty.err.find('\r', at)) != std::string::npos) {
    const size_t end = tty.err.find_first_of("\r\n\x1b", at + 1);
    EXPECT_LT((end == std::string::npos ? tty.err.size() : end) - at - 1, 80u) << tty.err.substr(at, 100);
    ++at;
  }
  EXPECT_NE(tty.err.find("\x1b[KData verified\r\n"), std::string::npos) << tty.err;
  EXPECT_EQ(tty.err.substr(tty.err.size() - 4), "\r\x1b[K") << "the progress line is cleared at the end";
}

// A question on the terminal: asked there, and answered.
TEST_F(CliBoard, AQuestionIsAskedOnTheTerminal) {
  CliRunOptions options;
  options.terminal = true;
  options.input = "y\n";
  TempDir files;
  files.Write("blankfuse.hex", ":0400000001280228A9\r\n:00000001FF\r\n");
  CliResult r = RunCli({"program", "--chip", "16F84A", "--port", "sim", files.File("blankfuse.hex")}, options);
  EXPECT_EQ(r.status, kOk) << Describe(r);
  EXPECT_NE(r.err.find("The FUSES are set to the default erased values.\r\n\r\nDo you wish to edit the fuses before "
                       "programming? [y]es/[n]o/[c]ancel: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Programming complete."), std::string::npos) << r.err;
}

// A device the user may not open: korvanta-cli and the trace log say why, and name the group
// that serial devices belong to.
TEST(CliPort, ADeviceTheUserMayNotOpenNamesTheDialoutGroup) {
  TempDir program;  // a copy of the program that an ordinary user can run
  ASSERT_EQ(::chmod(program.Path().c_str(), 0755), 0);
  for (const char* name : {"korvanta-cli", "chipinfo.cid", "trace.log"}) {
    std::string bytes;
    if (std::string(name) != "trace.log") {
      ASSERT_TRUE(ReadFileBytes(std::string(KORVANTA_BIN_DIR) + "/" + name, bytes));
    }
    program.Write(name, bytes);
    ASSERT_EQ(::chmod(program.File(name).c_str(), 0777), 0);
  }
  TempDir devices;  // a folder of mode 0700 holding a device of mode 0000
  devices.Write("ttyUSB0", "");
  ASSERT_EQ(::chmod(devices.File("ttyUSB0").c_str(), 0), 0);
  CliRunOptions options;
  options.program = program.File("korvanta-cli");
  if (::geteuid() == 0) options.uid = options.gid = 65534;  // root may open anything: run as nobody
  const std::string device = devices.File("ttyUSB0");
  CliResult r = RunCli({"blank", "--chip", "16F84A", "--port", device, "--log", program.File("trace.log")}, options);
  EXPECT_EQ(r.status, kPort) << Describe(r);
  const std::string why =
      ": Permission denied (your user may not open this device: serial devices belong to the group dialout; run "
      "\"sudo adduser $USER dialout\" and log in again)\n";
  EXPECT_NE(r.err.find("korvanta-cli: cannot open the port " + device + why), std::string::npos) << r.err;
  EXPECT_NE(program.Read("trace.log").find(device + why), std::string::npos) << program.Read("trace.log");
}

// The chip file and HEX file messages are the window's, with their 0-based lines.
TEST(CliFiles, ChipAndHexFileErrors) {
  TempDir dir;
  const std::string entry =
      "CHIPNAME=16F84A\nINCLUDE=Y\nSOCKETIMAGE=18PIN\nERASEMODE=1\nFLASHCHIP=Y\nPOWERSEQUENCE=VCCVPP1\n"
      "PROGRAMDELAY=10\nPROGRAMTRIES=1\nOVERPROGRAM=0\nCORETYPE=BIT14_A\nROMSIZE=0400\nEEPROMSIZE=0040\n"
      "FUSEBLANK=3FFF\nCPWARN=N\nCALWORD=N\nBANDGAP=N\nICSPONLY=N\nCHIPID=0560\n";
  dir.Write("good.cid", entry);
  dir.Write("bad.cid", entry.substr(0, entry.find("ROMSIZE")) + "romsize = 0410\n");
  dir.Write("first.cid", "\n" + entry);
  dir.Write("excluded.cid", entry.substr(0, 16) + "INCLUDE=N" + entry.substr(25));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"chips", "--file", dir.File("bad.cid")}, kChipFile,
       "Chip configuration file contains syntax errors.\n\n16F84A  Line 10  ROMSIZE=0410\n"},
      {{"chips", "--file", dir.File("first.cid")}, kChipFile, "Chip configuration file contains syntax errors.\n\n  Line 0  \n"},
      {{"chips", "--file", dir.File("excluded.cid")}, kChipFile, "Chip configuration file contains no chip information\n"},
      {{"chips", "--file", dir.File("none.cid")}, kChipFile, "Chip configuration file is missing or contains no data\n"},
      {{"hex", "--file", dir.File("bad.cid"), "--chip", "16F84A", dir.File("a.hex")}, kChipFile,
       "Chip configuration file contains syntax errors."},
      {{"chips", "--file", dir.File("good.cid")}, kOk, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << Describe(r);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
  }
  EXPECT_EQ(RunCli({"chips", "--file", dir.File("good.cid")}).out, "16F84A\n");

  dir.Write("a.hex", ":020000000000FE\n:10000000g1308600002800FF3FFF3FFF3FFF3FFF00\n:00000001FF\n");
  CliResult hex = RunCli({"hex", "--chip", "16F84A", dir.File("a.hex"), "-o", dir.File("out.hex")});
  EXPECT_EQ(hex.status, kHexFile) << Describe(hex);
  const std::string refused =
      "Error in HEX file - line 1 (a character that is not a hexadecimal digit)\n\n"
      ":10000000g1308600002800FF3FFF3FFF3FFF3FFF00\n";
  EXPECT_EQ(hex.err.substr(0, refused.size()), refused) << hex.err;
  EXPECT_FALSE(FileExists(dir.File("out.hex")));
}

// gpasm's files through hex: what korvanta-cli writes holds the same data over the chip's
// memories, and the code view shows it.
TEST(CliFiles, HexRoundTripOfAssembledFiles) {
  const MemoryRange id14{0x4000, 0x4008, {0x0F, 0x00}};
  struct Case {
    const char* fixture;
    const char* chip;
    bool inhx8m;
    std::vector<MemoryRange> ranges;
  };
  const std::vector<Case> cases = {
      {"p16f54", "16F54", true, {{0, 0x400, {0xFF, 0x0F}}, {0x400, 0x408, {0x0F, 0x00}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p12c508a", "12C508A", true, {{0, 0x400, {0xFF, 0x0F}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p12f508", "12F508", true, {{0, 0x400, {0xFF, 0x0F}}, {0x400, 0x408, {0x0F, 0x00}}, {0x1FFE, 0x2000, {0xFF, 0x0F}}}},
      {"p16f84a", "16F84A", true,
       {{0, 0x800, {0xFF, 0x3F}}, id14, {0x400E, 0x4010, {0xFF, 0x3F}}, {0x4200, 0x4280, {0xFF, 0x00}}}},
      {"p16f88", "16F88", true,
       {{0, 0x2000, {0xFF, 0x3F}}, id14, {0x400E, 0x4012, {0xFF, 0x3F}}, {0x4200, 0x4400, {0xFF, 0x00}}}},
      {"p18f452", "18F452", false,
       {{0, 0x8000, {0xFF}},
        {0x200000, 0x200008, {0x0F}},
        {0x300000, 0x30000E, {0x00, 0x27, 0x0F, 0x0F, 0x00, 0x01, 0x85, 0x00, 0x0F, 0xC0, 0x0F, 0xE0, 0x0F, 0x40}},
        {0xF00000, 0xF00100, {0xFF}}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string assembled = dir.File(std::string(c.fixture) + ".hex");
    const std::string written = dir.File(std::string(c.fixture) + "-cli.hex");
    std::string error;
    ASSERT_TRUE(AssembleFixture(c.fixture, c.inhx8m, assembled, &error)) << error;
    CliResult r = RunCli({"hex", "--chip", c.chip, assembled, "-o", written, "--dump"});
    ASSERT_EQ(r.status, kOk) << Describe(r);
    EXPECT_EQ(r.out.substr(0, 9), "ROM DATA\n");
    std::string report;
    EXPECT_TRUE(SameData(assembled, written, c.ranges, &report)) << report;
  }

  // A second file fills only what the first left blank.
  const std::string a = dir.File("a.hex"), b = dir.File("b.hex");
  dir.Write("a.hex", ":040000004130860005\n:00000001FF\n");
  dir.Write("b.hex", ":06000000FF3F341200284E\n:00000001FF\n");
  CliResult merged = RunCli({"hex", "--chip", "16F84A", a, b, "--dump", "--allow-overlap"});
  ASSERT_EQ(merged.status, kOk) << Describe(merged);
  EXPECT_NE(merged.out.find("\n0000: 3041 0086 2800 3FFF"), std::string::npos) << merged.out;

  // EEPROM Override: EEPROM records read at half their address, so the second overwrites
  // the last four bytes of the first.
  dir.Write("eeprom.hex", ":10420000010002000300040005000600070008008A\n"
                          ":1042100011001200130014001500160017001800FA\n:00000001FF\n");
  for (bool override : {false, true}) {
    std::vector<std::string> args = {"hex", "--chip", "16F84A", dir.File("eeprom.hex"), "--dump"};
    if (override) args.push_back("--eeprom-override");
    CliResult r = RunCli(args);
    ASSERT_EQ(r.status, kOk) << Describe(r);
    const std::string line = override ? "\nEEPROM DATA\n0000:   01   02   03   04   11   12   13   14 "
                                      : "\nEEPROM DATA\n0000:   01   02   03   04   05   06   07   08 ";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
}

// A file with data outside the chip's memory: the program's message and a failed hex command,
// unless --allow-outside lets it go on with the rest of the file, as the window does.
TEST(CliFiles, DataOutsideTheChipFailsHexUnlessAllowed) {
  struct Case {
    const char* fixture;
    const char* chip;
    bool inhx8m;
    std::string box;   // the program's message, as lines
    std::string error;
    std::string dump;  // the first code line once allowed
  };
  const std::vector<Case> cases = {
      {"p16f648a", "16F628A", true,
       "p16f648a.hex holds data outside the memory of the selected device.\n\n"
       "8 bytes were not loaded, the first at address 0x1E00.\n",
       "korvanta-cli: 8 bytes of the HEX files lie outside the memory of the 16F628A, the first at address 0x1E00 "
       "in p16f648a.hex: give --allow-outside to go on without them\n",
       "\n0000: 2804 3FFF"},
      {"p18f4620-outside", "18F4620", false,
       "p18f4620-outside.hex holds data outside the memory of the selected device.\n\n"
       "10 bytes were not loaded, the first at address 0x010000.\n",
       "korvanta-cli: 10 bytes of the HEX files lie outside the memory of the 18F4620, the first at address "
       "0x010000 in p18f4620-outside.hex: give --allow-outside to go on without them\n",
       "\n0000: EF10 F000 FFFF"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string assembled = dir.File(std::string(c.fixture) + ".hex");
    const std::string written = dir.File("out.hex");
    std::string error;
    ASSERT_TRUE(AssembleFixture(c.fixture, c.inhx8m, assembled, &error)) << error;
    CliResult refused = RunCli({"hex", "--chip", c.chip, assembled, "-o", written});
    EXPECT_EQ(refused.status, kHexFile) << Describe(refused);
    EXPECT_EQ(refused.err, c.box + c.error);
    EXPECT_FALSE(FileExists(written));
    CliResult quiet = RunCli({"hex", "-q", "--chip", c.chip, assembled});
    EXPECT_EQ(quiet.status, kHexFile) << Describe(quiet);
    EXPECT_EQ(quiet.err, c.error);
    CliResult allowed = RunCli({"hex", "--chip", c.chip, "--allow-outside", assembled, "-o", written, "--dump"});
    EXPECT_EQ(allowed.status, kOk) << Describe(allowed);
    EXPECT_EQ(allowed.err.substr(0, c.box.size()), c.box);
    EXPECT_NE(allowed.out.find(c.dump), std::string::npos) << allowed.out;
    EXPECT_TRUE(FileExists(written));
    ::unlink(written.c_str());
  }
  CliResult help = RunCli({"hex", "--help"});
  EXPECT_NE(help.out.find("  --allow-outside "), std::string::npos) << help.out;
}

// The help of every command, and the usage errors.
TEST(CliUsage, HelpAndUsageErrors) {
  for (const char* command : {"chips", "hex", "read", "verify", "blank", "erase", "program", "auto", "id", "calibration",
                              "debug-vector"}) {
    SCOPED_TRACE(command);
    CliResult r = RunCli({command, "--help"});
    EXPECT_EQ(r.status, kOk);
    const std::string usage = std::string("Usage: korvanta-cli ") + command + " ";
    EXPECT_EQ(r.out.substr(0, usage.size()), usage) << r.out;
  }
  CliResult general = RunCli({"--help"});
  EXPECT_EQ(general.status, kOk);
  EXPECT_NE(general.out.find("  9  a question needed an answer"), std::string::npos) << general.out;

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, "korvanta-cli: no command given\n"},
      {{"flash"}, "korvanta-cli: unknown command flash\n"},
      {{"program", "--chip", "16F84A"}, "korvanta-cli: program needs a HEX file\n"},
      {{"program", "--chip", "16F84A", "--calibration", "maybe", "x.hex"}, "korvanta-cli: --calibration maybe: give keep"},
      {{"auto", "--chip", "16F84A", "--count", "0", "x.hex"}, "korvanta-cli: --count 0: give a number of chips"},
      {{"read", "--chip", "16F84A", "--chip", "16F628A"}, "korvanta-cli: --chip is given twice\n"},
      {{"read", "--chip", "16F84A", "--record", "r.jsonl"}, "korvanta-cli: read does not take --record\n"},
      {{"debug-vector", "--chip", "18F452", "--write", "G1"}, "korvanta-cli: --write G1: give the byte address"},
      {{"read", "--port", "sim"}, "korvanta-cli: read needs --chip NAME (or --chip auto)\n"},
      {{"verify", "--chip", "16F84A"}, "korvanta-cli: verify needs a HEX file\n"},
      {{"blank", "--chip", "16F84A", "x.hex"}, "korvanta-cli: blank takes no file (x.hex)\n"},
      {{"chips", "--port", "sim"}, "korvanta-cli: chips does not take --port\n"},
      {{"verify", "--chip", "16F84A", "--allow-outside", "x.hex"},
       "korvanta-cli: verify does not take --allow-outside\n"},
      {{"read", "--chip", "16F84A", "--model", "7"}, "korvanta-cli: --model 7: give 0 to 5"},
      {{"read", "--chip", "16F84A", "--yes", "--no"}, "korvanta-cli: --yes and --no cannot both be given\n"},
      {{"read", "--chip", "16F84A", "--speed", "2"}, "korvanta-cli: unknown switch --speed\n"},
      // An empty value never takes the next argument in its place (that file stays a file).
      {{"program", "--chip", "16F84A", "--record=", "fw.hex", "x.hex"}, "korvanta-cli: --record needs a value\n"},
      {{"read", "--model=", "--chip", "16F84A"}, "korvanta-cli: --model needs a value\n"},
      {{"read", "--chip", "16X99", "--port", "sim"}, "korvanta-cli: the chip list has no chip 16X99 for the RT-21"},
      // A port is a number 1 to 9, a device or sim, and each board is run once.
      {{"blank", "--chip", "16F84A", "--port", "10"}, "korvanta-cli: --port 10: give a port number 1 to 9, a device, a network address or sim\n"},
      {{"blank", "--chip", "16F84A", "--port", "0"}, "korvanta-cli: --port 0: give a port number 1 to 9"},
      {{"blank", "--chip", "16F84A", "--port", "/dev/null,/dev/null"},
       "korvanta-cli: --port /dev/null is given twice (each board is run once)\n"},
      {{"blank", "--chip", "16F84A", "--port", "/dev/null", "--port", "/dev/../dev/null"},
       "korvanta-cli: --port /dev/null and /dev/../dev/null open the same device (each board is run once)\n"},
      {{"read", "--chip", "16F84A", "--force-core"}, "korvanta-cli: read does not take --force-core\n"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCli(c.args);
    EXPECT_EQ(r.status, kUsage) << Describe(r);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
  }
}

}  // namespace
