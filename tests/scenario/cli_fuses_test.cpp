// korvanta-cli and fuses by name: the fuses command decodes gpasm files option by option, --fuse
// settings are programmed and read back as the fuse editor builds them, an unknown name or
// value is refused with the valid ones, and verify --all names every difference (in-process and
// over a pseudo-terminal against korvanta-board, in both timings).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cstdio>
#include <map>
#include <memory>

#include "boardprocess.h"
#include "clirun.h"
#include "engine/outcome.h"
#include "base/textfile.h"
#include "slowtests.h"
#include "sourcetree.h"
#include "tempdir.h"
#include "tools.h"

namespace {

using nlohmann::json;

// Assembles the source with gpasm into dir/name.hex.
std::string Assemble(const TempDir& dir, const std::string& name, const std::string& source, bool inhx8m) {
  dir.Write(name + ".asm", source);
  std::string out;
  const int status = RunTool({"gpasm", "-q", "-a", inhx8m ? "inhx8m" : "inhx32", "-o", dir.File(name + ".hex"),
                              dir.File(name + ".asm")},
                             &out);
  EXPECT_EQ(status, 0) << out;
  return dir.File(name + ".hex");
}

// One setting of a configuration line and the option the chip's list names it by.
struct ConfigSetting {
  const char* setting;  // as gpasm takes it: "_WDT_OFF", "WDT = OFF"
  const char* list;
  const char* option;
};

struct DecodeCase {
  const char* chip;
  bool inhx8m;
  const char* header;  // the processor lines
  bool config18;       // CONFIG lines (else one __CONFIG line of the settings ANDed)
  std::vector<ConfigSetting> settings;
};

const DecodeCase kDecodeCases[] = {
    {"16F628A", true, "        list p=16F628A\n        #include <p16f628a.inc>\n", false,
     {{"_HS_OSC", "Oscillator", "HS"},
      {"_WDT_OFF", "WDT", "Disabled"},
      {"_PWRTE_ON", "PWRTE", "Enabled"},
      {"_MCLRE_OFF", "MCLR Pin", "Disabled"},
      {"_BOREN_ON", "Brown-out Reset", "Enabled"},
      {"_LVP_OFF", "Low Voltage Prog", "Disabled"},
      {"_CPD_ON", "Data EE Protect", "Enabled"},
      {"_CP_OFF", "Code Protect", "Disabled"}}},
    {"18F4620", false, "        processor 18F4620\n        #include <p18f4620.inc>\n", true,
     {{"OSC = HS", "Oscillator", "HS"},
      {"FCMEN = ON", "Fail-Safe Clock Mon", "Enabled"},
      {"IESO = OFF", "Int/Ext Switchover", "Disabled"},
      {"PWRT = ON", "PWRTE", "Enabled"},
      {"BOREN = OFF", "Brown-out Reset", "Disabled"},
      {"BORV = 1", "Brown-out Voltage", "1"},
      {"WDT = OFF", "WDT", "Disabled"},
      {"WDTPS = 128", "WDT Postscaler", "1:128"},
      {"CCP2MX = PORTBE", "CCP2 Mux", "PORTBE"},
      {"PBADEN = OFF", "PORTB A/D", "Disabled"},
      {"LPT1OSC = ON", "Low Power Timer1", "Enabled"},
      {"MCLRE = OFF", "MCLR Pin", "Disabled"},
      {"STVREN = OFF", "Stack Overflow Reset", "Disabled"},
      {"LVP = OFF", "Low Voltage Prog", "Disabled"},
      {"XINST = OFF", "Extended Instr Set", "Disabled"},
      {"DEBUG = OFF", "Debugger", "Disabled"},
      {"CP0 = ON", "Code Protect Blk 0", "Enabled"},
      {"CP1 = OFF", "Code Protect Blk 1", "Disabled"},
      {"CPD = ON", "Data EE Protect", "Enabled"},
      {"WRT1 = ON", "Write Protect Blk 1", "Enabled"},
      {"WRTC = OFF", "Write Protect Config", "Disabled"},
      {"EBTR2 = ON", "Table Read Prot Blk 2", "Enabled"}}},
};

std::string SourceOf(const DecodeCase& c) {
  std::string source = c.header;
  if (c.config18) {
    for (const ConfigSetting& s : c.settings) source += std::string("        config ") + s.setting + "\n";
  } else {
    source += "        __CONFIG ";
    for (size_t i = 0; i < c.settings.size(); ++i) source += std::string(i > 0 ? " & " : "") + c.settings[i].setting;
    source += "\n";
  }
  return source + "        org 0\n        nop\n        end\n";
}

// The option each list shows in a fuses command's result.
std::map<std::string, std::string> ShownOptions(const json& result) {
  std::map<std::string, std::string> shown;
  for (const json& word : result["config"])
    for (const json& field : word["fields"]) shown[field["list"]] = field["option"].is_string() ? field["option"] : "(none)";
  return shown;
}

class CliFusesDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CliFusesDecode, NamesEveryOptionOfTheConfigLines) {
  const DecodeCase& c = GetParam();
  TempDir dir;
  const std::string hex = Assemble(dir, "fw", SourceOf(c), c.inhx8m);
  CliResult r = RunCli({"fuses", "--chip", c.chip, "--json", hex});
  ASSERT_EQ(r.status, kExitOk) << Describe(r);
  const std::map<std::string, std::string> shown = ShownOptions(ResultEvent(r));
  for (const ConfigSetting& s : c.settings) {
    ASSERT_TRUE(shown.count(s.list)) << s.list;
    EXPECT_EQ(shown.at(s.list), s.option) << s.setting;
  }
  // The lines as a person reads them: the word in hexadecimal, then its lists.
  CliResult text = RunCli({"fuses", "--chip", c.chip, hex});
  ASSERT_EQ(text.status, kExitOk) << Describe(text);
  EXPECT_NE(text.out.find(std::string("\n  ") + c.settings[1].list), std::string::npos) << text.out;
  EXPECT_EQ(text.out.rfind(c.inhx8m ? "CONFIG 2007  " : "CONFIG 300000  ", 0), 0u) << text.out;
}

INSTANTIATE_TEST_SUITE_P(Chips, CliFusesDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string("PIC") + info.param.chip; });

// --fuse over a file's words: programmed, read back from the chip, and equal to what the hex
// command writes and the fuses command shows for the file with the same settings.
TEST(CliFuses, SettingsAreProgrammedAndReadBack) {
  TempDir dir;
  const DecodeCase& c = kDecodeCases[1];
  const std::string hex = Assemble(dir, "fw", SourceOf(c), false);
  const std::vector<std::string> settings = {"--fuse", "WDT=ON", "--fuse", "oscillator = xt", "--fuse", "Code Protect Blk 0=off"};
  const std::string port = "sim:chip=18F4620,state=" + dir.File("chip.state");
  std::vector<std::string> program = {"program", "--chip", "18F4620", "--port", port, "-q", "--ignore-blank", hex};
  program.insert(program.end(), settings.begin(), settings.end());
  CliResult p = RunCli(program);
  ASSERT_EQ(p.status, kExitOk) << Describe(p);

  CliResult chip = RunCli({"fuses", "--chip", "18F4620", "--port", port, "--json"});
  ASSERT_EQ(chip.status, kExitOk) << Describe(chip);
  std::vector<std::string> fileArgs = {"fuses", "--chip", "18F4620", "--json", hex};
  fileArgs.insert(fileArgs.end(), settings.begin(), settings.end());
  CliResult file = RunCli(fileArgs);
  ASSERT_EQ(file.status, kExitOk) << Describe(file);
  EXPECT_EQ(ResultEvent(chip)["fuses"], ResultEvent(file)["fuses"]) << chip.out << file.out;
  std::map<std::string, std::string> shown = ShownOptions(ResultEvent(chip));
  EXPECT_EQ(shown["WDT"], "Enabled");
  EXPECT_EQ(shown["Oscillator"], "XT");
  EXPECT_EQ(shown["Code Protect Blk 0"], "Disabled");
  EXPECT_EQ(shown["Fail-Safe Clock Mon"], "Enabled");  // as the file has it
  EXPECT_EQ(shown["WDT Postscaler"], "1:128");

  std::vector<std::string> write = {"hex", "--chip", "18F4620", hex, "-o", dir.File("out.hex"), "--json"};
  write.insert(write.end(), settings.begin(), settings.end());
  CliResult w = RunCli(write);
  ASSERT_EQ(w.status, kExitOk) << Describe(w);
  CliResult written = RunCli({"fuses", "--chip", "18F4620", "--json", dir.File("out.hex")});
  EXPECT_EQ(ResultEvent(written)["fuses"], ResultEvent(chip)["fuses"]);

  // The file without the settings differs from the chip in its first fuse word: named by option.
  CliResult v = RunCli({"verify", "--chip", "18F4620", "--port", port, hex});
  EXPECT_EQ(v.status, kExitChipResult) << Describe(v);
  EXPECT_NE(v.err.find("the chip differs from " + hex + ": CONFIG 300000: Oscillator file HS, chip XT\n"), std::string::npos)
      << v.err;
  std::vector<std::string> verify = {"verify", "--chip", "18F4620", "--port", port, "-q", hex};
  verify.insert(verify.end(), settings.begin(), settings.end());
  CliResult same = RunCli(verify);
  EXPECT_EQ(same.status, kExitOk) << Describe(same);
}

// The files loaded again before the chip (--reload) get the settings again.
TEST(CliFuses, SettingsHoldOverAReload) {
  TempDir dir;
  const std::string hex = Assemble(dir, "fw", SourceOf(kDecodeCases[0]), true);
  const std::string port = "sim:chip=16F628A,state=" + dir.File("chip.state");
  CliResult p = RunCli({"program", "--chip", "16F628A", "--port", port, "-q", "--reload", "--fuse", "WDT=ON", hex});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  CliResult chip = RunCli({"fuses", "--chip", "16F628A", "--port", port, "--json"});
  ASSERT_EQ(chip.status, kExitOk) << Describe(chip);
  EXPECT_EQ(ShownOptions(ResultEvent(chip))["WDT"], "Enabled") << chip.out;
  EXPECT_EQ(ShownOptions(ResultEvent(chip))["Oscillator"], "HS") << chip.out;
}

// A dry run shows the words the settings build, with the files loaded again too.
TEST(CliFuses, ADryRunHasTheSettings) {
  TempDir dir;
  const std::string hex = Assemble(dir, "fw", SourceOf(kDecodeCases[0]), true);
  CliResult shown = RunCli({"fuses", "--chip", "16F628A", "--json", "--fuse", "WDT=ON", hex});
  ASSERT_EQ(shown.status, kExitOk) << Describe(shown);
  for (const char* command : {"program", "auto", "verify"}) {
    for (bool reload : {false, true}) {
      if (reload && std::string(command) == "verify") continue;
      std::vector<std::string> args = {command, "--chip", "16F628A", "--dry-run", "--json", "--fuse", "WDT=ON", hex};
      if (reload) args.push_back("--reload");
      CliResult r = RunCli(args);
      ASSERT_EQ(r.status, kExitOk) << Describe(r);
      EXPECT_EQ(ResultEvent(r)["fuses"], ResultEvent(shown)["fuses"]) << command << (reload ? " --reload" : "");
    }
  }
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> fuses;
  const char* err;
};

class CliFuseRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CliFuseRefused, IsAUsageErrorNamingTheValidOnes) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  dir.Write("fw.hex", ":0400000001280228A9\r\n:00000001FF\r\n");
  std::vector<std::string> args = {"hex", "--chip", "16F628A", dir.File("fw.hex"), "-o", dir.File("out.hex")};
  for (const std::string& f : c.fuses) args.insert(args.end(), {"--fuse", f});
  CliResult r = RunCli(args);
  EXPECT_EQ(r.status, kExitUsage) << Describe(r);
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(dir.File("out.hex")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFuseRefused,
    ::testing::Values(
        RefusalCase{"UnknownList", {"WDTE=OFF"},
                    "--fuse WDTE=OFF: the 16F628A has no fuse list \"WDTE\"; its lists: Oscillator, WDT, PWRTE, MCLR Pin, "
                    "Brown-out Reset, Low Voltage Prog, Data EE Protect, Code Protect\n"},
        RefusalCase{"UnknownOption", {"Oscillator=HSPLL"},
                    "\"Oscillator\" has no option \"HSPLL\"; its options: EXTRCCLK, LP, XT, HS, ECIO, INTOSCIO, INTOSCCLK, "
                    "EXTRCIO\n"},
        RefusalCase{"NoValue", {"WDT"}, "--fuse WDT: give NAME=VALUE"},
        RefusalCase{"ListTwice", {"WDT=ON", "wdt=off"}, "--fuse WDT is given twice"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

TEST(CliFuses, ListNamesTheChipsListsAndOptions) {
  CliResult r = RunCli({"program", "--chip", "16F628A", "--fuse", "list"});
  ASSERT_EQ(r.status, kExitOk) << Describe(r);
  EXPECT_NE(r.out.find("CONFIG 2007\n  Oscillator              EXTRCCLK, LP, XT, HS,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  WDT                     Enabled, Disabled\n"), std::string::npos) << r.out;
  CliResult none = RunCli({"fuses", "--chip", "16F84A", "--fuse", "WDT=OFF"});
  EXPECT_EQ(none.status, kExitOk) << Describe(none);  // the erased word with the setting
  EXPECT_NE(none.out.find("\n  WDT                     Disabled\n"), std::string::npos) << none.out;
}

// verify --all on the largest chip of the 14-bit family with three separate differences: a ROM
// word near the end, an EEPROM byte and the first fuse word. In-process, and over a
// pseudo-terminal against korvanta-board with instant and with real replies.
enum class VerifyBoard { InProcess, PtyInstant, PtyReal };

class CliVerifyAll : public ::testing::TestWithParam<VerifyBoard> {};

const char* const kFirmware887 =
    "        list p=16F887\n        #include <p16f887.inc>\n"
    "        __CONFIG _CONFIG1, _HS_OSC & _WDT_OFF & _PWRTE_ON & _LVP_OFF\n"
    "        org 0\n        goto 0x10\n        org 0x10\n        movlw 1\n        goto 0x10\n"
    "        org 0x1F00\n        retlw 0x%X\n"
    "        org 0x2100\n        de 1, 2, 3, 4, 0x%X\n        end\n";

std::string Firmware887(int romValue, int eepromValue, bool wdt) {
  char text[1024];
  std::snprintf(text, sizeof text, kFirmware887, romValue, eepromValue);
  std::string source = text;
  if (wdt) source.replace(source.find("_WDT_OFF"), 8, "_WDT_ON");
  return source;
}

TEST_P(CliVerifyAll, NamesEveryDifference) {
  const VerifyBoard kind = GetParam();
  TempDir dir;
  const std::string a = Assemble(dir, "a", Firmware887(0x11, 5, false), true);
  const std::string b = Assemble(dir, "b", Firmware887(0x22, 6, true), true);
  const std::string state = dir.File("chip.state");
  CliResult p = RunCli({"program", "--chip", "16F887", "--port", "sim:chip=16F887,state=" + state, "-q", "--ignore-blank", a});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  std::unique_ptr<BoardProcess> board;
  std::string port = "sim:chip=16F887,state=" + state;
  if (kind != VerifyBoard::InProcess) {
    board = std::make_unique<BoardProcess>(std::vector<std::string>{dir.File("com1"), "chip=16F887",
                                                                    kind == VerifyBoard::PtyReal ? "timing=real" : "timing=instant",
                                                                    "state=" + state},
                                           dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board->Output();
    port = dir.File("com1");
  }
  CliResult r = RunCli({"verify", "--all", "--chip", "16F887", "--port", port, "--json", "--log", dir.File("trace.log"), b});
  EXPECT_EQ(r.status, kExitChipResult) << Describe(r);
  // One pass over the whole chip: the EEPROM is read after the ROM's difference, the board is
  // neither reset nor waited for, and the chain leaves command mode as a verify does.
  const std::string trace = dir.Read("trace.log");
  const size_t verifying = trace.find("status \"Verifying ROM...\"");
  ASSERT_NE(verifying, std::string::npos) << trace;
  EXPECT_NE(trace.find("status \"Verifying EEPROM...\"", verifying), std::string::npos);
  EXPECT_EQ(trace.find("Resetting", verifying), std::string::npos);
  EXPECT_EQ(trace.find("Waiting for the rest", verifying), std::string::npos);
  EXPECT_NE(trace.find("tx 01\n", verifying), std::string::npos);
  EXPECT_NE(r.err.find("korvanta-cli: the chip differs from " + b +
                       " in 3 places:\n"
                       "korvanta-cli:   ROM 0x1F00: file 0x3422, chip 0x3411\n"
                       "korvanta-cli:   EEPROM 0x0004: file 0x06, chip 0x05\n"
                       "korvanta-cli:   CONFIG 2007: WDT file Enabled, chip Disabled\n"),
            std::string::npos)
      << r.err;
  const json result = ResultEvent(r);
  ASSERT_EQ(result["differences"].size(), 3u) << r.out;
  EXPECT_EQ(result["differences"][0]["start"], "0x1F00");
  EXPECT_EQ(result["differences"][2]["fields"][0]["list"], "WDT");
  EXPECT_EQ(result.value("status", -1), kExitChipResult) << r.out;

  // Without --all the first difference ends the verify; the board is fit for the next command.
  CliResult first = RunCli({"verify", "--chip", "16F887", "--port", port, b});
  EXPECT_EQ(first.status, kExitChipResult) << Describe(first);
  EXPECT_NE(first.err.find("the chip differs from " + b + ": ROM 0x1F00: file 0x3422, chip 0x3411\n"), std::string::npos)
      << first.err;
  CliResult same = RunCli({"verify", "--all", "--chip", "16F887", "--port", port, "-q", "--json", a});
  EXPECT_EQ(same.status, kExitOk) << Describe(same);
  EXPECT_EQ(ResultEvent(same)["differences"], json::array()) << same.out;  // present, and empty
}

// The help's examples of --fuse and verify --all, run one after the other as they stand there on
// the example firmware (blink2.hex: a ROM word, an EEPROM byte and the watchdog changed), print
// what the help shows.
TEST(CliHelpExamples, FusesAndVerifyAllRunAsShown) {
  TempDir dir;
  std::string blink;
  ASSERT_TRUE(ReadFileBytes(SourcePath("examples/blink.asm"), blink));
  std::string blink2 = blink;
  blink2.replace(blink2.find("movlw   0x01"), 12, "movlw   0x03");
  blink2.replace(blink2.find("_WDT_OFF"), 8, "_WDT_ON");
  blink2.replace(blink2.find("de      1, 2"), 12, "de      1, 3");
  const std::string a = Assemble(dir, "blink", blink, true);
  const std::string b = Assemble(dir, "blink2", blink2, true);
  const std::string help = RunCli({"--help"}).out;
  const std::string port = "sim:chip=16F84A,state=" + dir.File("chip.state");
  const std::string program = "$ korvanta-cli program -q --chip 16F84A --port sim:chip=16F84A,state=chip.state --fuse ";
  const size_t at = help.find(program);
  ASSERT_NE(at, std::string::npos) << help;
  const std::string setting = help.substr(at + program.size(), help.find(' ', at + program.size()) - at - program.size());
  CliResult p = RunCli({"program", "-q", "--chip", "16F84A", "--port", port, "--fuse", setting, a});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  CliResult v = RunCli({"verify", "--all", "-q", "--chip", "16F84A", "--port", port, b});
  EXPECT_EQ(v.status, kExitChipResult) << Describe(v);
  std::string shown = v.err;
  for (size_t n = shown.find(b); n != std::string::npos; n = shown.find(b)) shown.replace(n, b.size(), "/tmp/fw/blink2.hex");
  std::string indented;
  for (size_t start = 0; start < shown.size();) {
    const size_t end = shown.find('\n', start);
    indented += "  " + shown.substr(start, end - start + 1);
    start = end + 1;
  }
  EXPECT_NE(help.find(indented), std::string::npos) << indented << "\n---\n" << help;
}

// On an 18F the program addresses count bytes: a difference is named at the address the code
// view and the assembler give it, with the word the verify's message names.
TEST(CliVerifyAll18F, NamesTheProgramAddress) {
  TempDir dir;
  const std::string source = "        list p=18F452\n        #include <p18f452.inc>\n        org 0\n        goto 0x100\n"
                             "        org 0x100\n        movlw 7\n        movlw 8\n        movlw 9\n        end\n";
  const std::string a = Assemble(dir, "a", source, false);
  std::string changed = source;
  changed.replace(changed.find("movlw 7"), 7, "movlw 1");
  changed.replace(changed.find("movlw 8"), 7, "movlw 2");
  const std::string b = Assemble(dir, "b", changed, false);
  const std::string port = "sim:chip=18F452,state=" + dir.File("chip.state");
  CliResult p = RunCli({"program", "--chip", "18F452", "--port", port, "-q", "--default-fuses-ok", a});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  CliResult all = RunCli({"verify", "--all", "--chip", "18F452", "--port", port, "--json", b});
  EXPECT_EQ(all.status, kExitChipResult) << Describe(all);
  EXPECT_NE(all.err.find("ROM error at 0x0080\n"), std::string::npos) << all.err;  // the program's message: words
  EXPECT_NE(all.err.find("korvanta-cli:   ROM 0x0100-0x0102 (2 words, words 0x0080-0x0081): first file 0x0E01, chip 0x0E07\n"),
            std::string::npos)
      << all.err;
  const json result = ResultEvent(all);
  ASSERT_EQ(result["differences"].size(), 1u) << all.out;
  EXPECT_EQ(result["differences"][0]["start"], "0x0100");
  EXPECT_EQ(result["differences"][0]["end"], "0x0102");
  EXPECT_EQ(result["differences"][0]["count"], 2);
  CliResult first = RunCli({"verify", "--chip", "18F452", "--port", port, b});
  EXPECT_NE(first.err.find("the chip differs from " + b + ": ROM 0x0100 (word 0x0080): file 0x0E01, chip 0x0E07\n"),
            std::string::npos)
      << first.err;
}

// A calibrated chip's own calibration word and bandgap bits are no difference where the file
// leaves them erased, with --all as without it.
TEST(CliVerifyAllCalibration, LeavesTheChipsOwnCalibrationAlone) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(AssembleFixture("p12f675-nocal", true, dir.File("fw.hex"), &error)) << error;
  const std::string port = "sim:chip=12F675,state=" + dir.File("chip.state");
  CliResult p = RunCli({"program", "--chip", "12F675", "--port", port, "-q", "--ignore-blank", dir.File("fw.hex")});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  CliResult v = RunCli({"verify", "--all", "--chip", "12F675", "--port", port, dir.File("fw.hex")});
  EXPECT_EQ(v.status, kExitOk) << Describe(v);
  EXPECT_NE(v.err.find("Data verified"), std::string::npos) << v.err;
}

INSTANTIATE_TEST_SUITE_P(Boards, CliVerifyAll,
                         ::testing::Values(VerifyBoard::InProcess, VerifyBoard::PtyInstant, VerifyBoard::PtyReal),
                         slowtests::Named<VerifyBoard>(
                             "CliVerifyAll",
                             [](const ::testing::TestParamInfo<VerifyBoard>& info) {
                               return std::string(info.param == VerifyBoard::InProcess    ? "InProcess"
                                                  : info.param == VerifyBoard::PtyInstant ? "PtyInstant"
                                                                                          : "PtyReal");
                             },
                             [](VerifyBoard kind) { return kind != VerifyBoard::InProcess; }));

}  // namespace

namespace {

// verify --all over a pseudo-terminal that is cancelled or fails part way through its read:
// the status of each, and after a Cancel the board fit for the next verify (a fault stays with
// the board).
struct VerifyAllFailure {
  const char* name;
  const char* fault;  // korvanta-board's fault option ("" none)
  bool realTiming;
  const char* interruptAt;  // "" none
  int status;
  const char* err;
};

class CliVerifyAllFails : public ::testing::TestWithParam<VerifyAllFailure> {};

SLOW_TEST_P(CliVerifyAllFails, EndsWithItsStatus) {
  const VerifyAllFailure& c = GetParam();
  TempDir dir;
  const std::string a = Assemble(dir, "a", Firmware887(0x11, 5, false), true);
  const std::string state = dir.File("chip.state");
  CliResult p = RunCli({"program", "--chip", "16F887", "--port", "sim:chip=16F887,state=" + state, "-q", "--ignore-blank", a});
  ASSERT_EQ(p.status, kExitOk) << Describe(p);
  std::vector<std::string> args = {dir.File("com1"), "chip=16F887", c.realTiming ? "timing=real" : "timing=instant",
                                   "state=" + state};
  if (*c.fault) args.push_back(std::string("fault=") + c.fault);
  BoardProcess board(args, dir.File("board.out"));
  ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board.Output();
  CliRunOptions options;
  options.interruptAt = c.interruptAt;
  CliResult r = RunCli({"verify", "--all", "--chip", "16F887", "--port", dir.File("com1"), a}, options);
  EXPECT_EQ(r.status, c.status) << Describe(r);
  EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Data verified"), std::string::npos) << r.err;
  if (*c.fault) return;
  CliResult again = RunCli({"verify", "--all", "--chip", "16F887", "--port", dir.File("com1"), "-q", a});
  EXPECT_EQ(again.status, kExitOk) << Describe(again);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliVerifyAllFails,
    ::testing::Values(VerifyAllFailure{"Cancelled", "", true, "Verifying ROM... 20%", kExitCancelled, "cancelled"},
                      VerifyAllFailure{"StrayByte", "stray-byte:ReadRom", false, "", kExitBoard, "Received data error."},
                      VerifyAllFailure{"Silent", "silent-at:ReadEeprom", false, "", kExitBoard, "did not answer"}),
    [](const ::testing::TestParamInfo<VerifyAllFailure>& info) { return std::string(info.param.name); });

}  // namespace
