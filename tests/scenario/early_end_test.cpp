// An operation that stops taking a memory reply early (at a difference in a verify or in a
// programming run's read-back, or at Cancel) ends with what it found. The board sends the rest
// of the ROM or EEPROM it was asked for all the same; that rest is never taken for the next
// reply: one box, no data error, no reset, and the line is clean for the next command. On the
// largest chip of each family of the shipped chip file, over the in-process board and over a
// pseudo-terminal against korvanta-board, each in both timings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cstring>

#include "boardline.h"
#include "clirun.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "engine/programmer.h"
#include "engine/wire.h"
#include "slowtests.h"

namespace {

using nlohmann::json;

struct Line {
  LineKind kind;
  bool real;  // real timing (19200 baud and the programming delays), else instant
  const char* name;
};

const Line kLines[] = {
    {LineKind::Virtual, false, "InProcessInstant"},
    {LineKind::Virtual, true, "InProcessReal"},
    {LineKind::Pty, false, "OverAPtyInstant"},
    {LineKind::Pty, true, "OverAPtyReal"},
};

enum class Run { Verify, Program };
enum class Where { RomFirst, RomLast, Eeprom };

struct Case {
  const char* chip;
  Run run;
  Where where;
  const char* name;
};

// 16F57: the largest 12-bit chip (2048 words, no EEPROM); 16F877A: the largest 14-bit chip with
// EEPROM, whose programming run verifies the whole chip; 16F887: a 14-bit run that reads only
// the EEPROM back; 18F4620: the largest 18F (32768 words, 1 KB EEPROM).
const Case kCases[] = {
    {"16F57", Run::Verify, Where::RomFirst, "16F57_VerifyRomFirst"},
    {"16F57", Run::Verify, Where::RomLast, "16F57_VerifyRomLast"},
    {"16F57", Run::Program, Where::RomFirst, "16F57_ProgramRomFirst"},
    {"16F57", Run::Program, Where::RomLast, "16F57_ProgramRomLast"},
    {"16F877A", Run::Verify, Where::RomFirst, "16F877A_VerifyRomFirst"},
    {"16F877A", Run::Verify, Where::RomLast, "16F877A_VerifyRomLast"},
    {"16F877A", Run::Verify, Where::Eeprom, "16F877A_VerifyEeprom"},
    {"16F877A", Run::Program, Where::RomFirst, "16F877A_ProgramRomFirst"},
    {"16F877A", Run::Program, Where::RomLast, "16F877A_ProgramRomLast"},
    {"16F877A", Run::Program, Where::Eeprom, "16F877A_ProgramEeprom"},
    {"16F887", Run::Program, Where::Eeprom, "16F887_ProgramEeprom"},
    {"18F4620", Run::Verify, Where::RomFirst, "18F4620_VerifyRomFirst"},
    {"18F4620", Run::Verify, Where::RomLast, "18F4620_VerifyRomLast"},
    {"18F4620", Run::Verify, Where::Eeprom, "18F4620_VerifyEeprom"},
    {"18F4620", Run::Program, Where::RomFirst, "18F4620_ProgramRomFirst"},
    {"18F4620", Run::Program, Where::RomLast, "18F4620_ProgramRomLast"},
    {"18F4620", Run::Program, Where::Eeprom, "18F4620_ProgramEeprom"},
};

// The facts of the chip a case needs, as the shipped chip file gives them.
struct ChipFacts {
  int romSize, eepromSize, blankWord;
  bool readsRomBack;  // its programming run reads the ROM back (16-bit cores, core type 10)
};

ChipFacts FactsOf(const std::string& chip) {
  if (chip == "16F57") return {2048, 0, 0x0FFF, false};
  if (chip == "16F877A") return {8192, 256, 0x3FFF, true};
  if (chip == "16F887") return {8192, 256, 0x3FFF, false};
  return {32768, 1024, 0xFFFF, true};  // 18F4620
}

constexpr int kGood = 0x0123;  // the image's word where it differs from the chip
constexpr int kGoodByte = 0x12;

// The board's options for a case (a new, blank chip in the socket).
std::string BoardOptions(const Line& line, const Case& c) {
  const ChipFacts f = FactsOf(c.chip);
  std::string options = std::string("model=1,chip=") + c.chip + (line.real ? ",timing=real" : ",timing=instant");
  if (c.run == Run::Program) {
    const int word = c.where == Where::RomLast ? f.romSize - 1 : 0;
    if (c.where == Where::Eeprom)
      options += ",fault=eeprom-fail:0";
    else
      options += std::string(f.readsRomBack ? ",fault=rom-unnoticed:" : ",fault=rom-fail:") + std::to_string(word);
  }
  return options;
}

// The image of a case: blank, but for the word or byte that differs; a programming run's image
// has word 0 and fuses of its own (so that it asks nothing before it starts).
void MakeImage(TProjFm& fm, const Case& c) {
  const ChipFacts f = FactsOf(c.chip);
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData.assign(static_cast<size_t>(f.romSize), f.blankWord);
  fm.Image.EepromData.assign(static_cast<size_t>(f.eepromSize), 0xFF);
  if (c.where == Where::RomFirst || c.run == Run::Program) fm.Image.RomData[0] = kGood;
  if (c.where == Where::RomLast) fm.Image.RomData.back() = kGood;
  if (c.where == Where::Eeprom) fm.Image.EepromData[0] = kGoodByte;
  fm.Image.FuseValue[1] = fm.Chip.FuseBlank[1] & ~0x0100;
  fm.Image.DataChanged = false;
}

// The one box the case ends with, and its outcome.
std::string ExpectedBox(const Case& c) {
  const ChipFacts f = FactsOf(c.chip);
  const int address = c.where == Where::RomLast ? f.romSize - 1 : 0;
  const std::string at = HexDigits(static_cast<unsigned>(address), 4);
  if (c.where == Where::Eeprom) return "EEPROM error at 0x0000\r\rGood 0x12\rBad 0xFF";
  const std::string good = HexDigits(kGood, 4), bad = HexDigits(static_cast<unsigned>(f.blankWord), 4);
  if (c.run == Run::Program && !f.readsRomBack)  // the board's own report of the word
    return "ROM programming error at address 0x" + at + "\r\rGood  0x" + good + "\rBad 0x" + bad;
  return "ROM error at 0x" + at + "\r\rGood 0x" + good + "\rBad 0x" + bad;
}

Result ExpectedResult(const Case& c) {
  return c.run == Run::Program && c.where != Where::Eeprom && !FactsOf(c.chip).readsRomBack ? Result::NotWritten
                                                                                              : Result::Difference;
}

class EarlyEnd : public ::testing::TestWithParam<std::tuple<Line, Case>> {};

TEST_P(EarlyEnd, TheRunEndsWithWhatItFoundAndTheLineIsClean) {
  const auto [lineKind, c] = GetParam();
  auto line = MakeLine(lineKind.kind, BoardOptions(lineKind, c));
  ASSERT_TRUE(line->Started());
  TProjFm& fm = line->Fm();
  SelectByName(fm, c.chip);
  MakeImage(fm, c);
  std::vector<std::string> statuses;
  fm.OnStatusChanged = [&] { statuses.push_back(fm.StatusLabel.Caption); };
  line->Prompts().Clear();
  if (c.run == Run::Verify)
    fm.VerfButtClick();
  else
    fm.ProgButtClick();
  ASSERT_TRUE(line->RunUntilIdle(240000)) << fm.StatusLabel.Caption;

  EXPECT_EQ(line->Prompts().Texts(), std::vector<std::string>{ExpectedBox(c)});
  EXPECT_EQ(fm.Protocol.LastOutcome.result, ExpectedResult(c)) << DescribeOutcome(fm.Protocol.LastOutcome);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  for (const std::string& status : statuses) {
    EXPECT_NE(status, "Resetting Korvanta...");  // the board was never reset
    EXPECT_NE(status, "Error...");
  }
  EXPECT_EQ(line->Probes(), 0);

  // Nothing of the reply is left on the line: the next command gets its own answer.
  line->Prompts().Clear();
  fm.Version1Click();
  ASSERT_TRUE(line->RunUntilIdle(5000));
  EXPECT_EQ(line->Prompts().Texts(), std::vector<std::string>{"Korvanta: P018   Firmware: P018\r\rSystem is matched."});
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Line, Case>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Every case on every line but one: programming all 32768 words of the 18F4620 over a line in
// real time takes two and a half minutes (the in-process board runs it in virtual time, and the
// 16F877A's whole ROM runs over the pseudo-terminal in real time).
std::vector<std::tuple<Line, Case>> AllButTheLongest() {
  std::vector<std::tuple<Line, Case>> all;
  for (const Line& line : kLines)
    for (const Case& c : kCases)
      if (!(line.kind == LineKind::Pty && line.real && std::string(c.name) == "18F4620_ProgramRomLast"))
        all.emplace_back(line, c);
  return all;
}

// Over a pseudo-terminal, korvanta-board answers in real time: those cases are slow.
const auto kEarlyEndNames = slowtests::Named<std::tuple<Line, Case>>(
    "EarlyEnd", CaseName, [](const std::tuple<Line, Case>& p) { return std::get<0>(p).kind == LineKind::Pty; });

INSTANTIATE_TEST_SUITE_P(LargestChips, EarlyEnd, ::testing::ValuesIn(AllButTheLongest()), kEarlyEndNames);

// Cancel while the ROM of the largest 18F comes in, in a read and in a verify: the run ends
// cancelled, with no box, the board reset and greeting again, and the line clean.
class CancelledTransfer : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(CancelledTransfer, EndsCancelledWithoutADataError) {
  const auto [real, verify] = GetParam();
  VirtualLine line(std::string("model=1,chip=18F4620") + (real ? ",timing=real" : ""), {}, "");
  ASSERT_TRUE(line.Started());
  TProjFm& fm = line.Fm();
  SelectByName(fm, "18F4620");
  Case blank{"18F4620", Run::Verify, Where::RomLast, ""};
  MakeImage(fm, blank);
  line.Prompts().Clear();
  if (verify)
    fm.VerfButtClick();
  else
    fm.ReadButtClick();
  ASSERT_TRUE(line.RunUntil([&] { return fm.Engine->TransferCount() >= 1000; }, 60000));
  fm.CanButtClick();
  ASSERT_TRUE(line.RunUntilIdle(10000));
  EXPECT_TRUE(line.Prompts().shown.empty()) << line.Prompts().LastText();
  EXPECT_EQ(fm.Protocol.LastOutcome.result, Result::Cancelled);
  EXPECT_EQ(fm.StatusLabel.Caption, "RT-21 board connected");
  fm.Version1Click();
  ASSERT_TRUE(line.RunUntilIdle(5000));
  EXPECT_EQ(line.Prompts().Texts(), std::vector<std::string>{"Korvanta: P018   Firmware: P018\r\rSystem is matched."});
}

INSTANTIATE_TEST_SUITE_P(ReadAndVerify, CancelledTransfer, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Real" : "Instant") +
                                  (std::get<1>(info.param) ? "Verify" : "Read");
                         });

// The command line: a verify that finds a difference exits 7, a programming run's record says
// "difference", and Cancel (an interrupt) exits 8; never a board error. On the largest 18F over
// the in-process board and a pseudo-terminal, and on the 16F628A with real timing.
struct CliCase {
  const char* name;
  bool pty;
  const char* chip;
  const char* options;  // the board's
};

// Each run on its own board, so that the three run side by side.
enum class CliRun { Verify, VerifyInterrupted, Program, Read };
class CliEarlyEnd : public ::testing::TestWithParam<std::tuple<CliCase, CliRun>> {};

// An Intel HEX record.
std::string Record(int type, unsigned address, const std::string& data) {
  std::string bytes = {static_cast<char>(data.size()), static_cast<char>(address >> 8), static_cast<char>(address & 0xFF),
                       static_cast<char>(type)};
  bytes += data;
  unsigned sum = 0;
  std::string line = ":";
  for (unsigned char b : bytes) {
    sum += b;
    line += HexDigits(b, 2);
  }
  return line + HexDigits((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
}

TEST_P(CliEarlyEnd, DifferencesExitSevenAndCancelEight) {
  const auto [c, run] = GetParam();
  const bool pic18 = std::string(c.chip).rfind("18F", 0) == 0;
  TempDir dir;
  std::unique_ptr<BoardProcess> board;
  std::string port = std::string("sim:chip=") + c.chip + "," + c.options + ",state=" + dir.File("chip.state");
  if (c.pty) {
    std::vector<std::string> args = {dir.File("com1"), std::string("chip=") + c.chip, "state=" + dir.File("chip.state")};
    for (size_t at = 0, comma; at <= std::strlen(c.options); at = comma + 1) {
      comma = std::string(c.options).find(',', at);
      if (comma == std::string::npos) comma = std::strlen(c.options);
      args.push_back(std::string(c.options).substr(at, comma - at));
    }
    board = std::make_unique<BoardProcess>(args, dir.File("board.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com1"), 5000)) << board->Output();
    port = dir.File("com1");
  }
  // Word 0 of the file's own against the blank chip.
  const std::string word0 = Record(0, 0, "\x23\x01");
  const std::string end = Record(1, 0, "");
  switch (run) {
    case CliRun::Verify: {
      dir.Write("fw.hex", word0 + end);
      CliResult verify = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("fw.hex")});
      EXPECT_EQ(verify.status, kExitChipResult) << Describe(verify);
      EXPECT_NE(verify.err.find("ROM error at 0x0000\n\nGood 0x0123\n"), std::string::npos) << verify.err;
      EXPECT_EQ(verify.err.find("Received data error"), std::string::npos) << verify.err;
      break;
    }
    case CliRun::VerifyInterrupted: {
      // An interrupt while the board still sends the ROM the verify no longer takes: the
      // difference stands (7), the board is reset rather than waited for. On the real timing the
      // rest of the reply is shown coming in first.
      dir.Write("fw.hex", word0 + end);
      CliRunOptions interrupt;
      interrupt.interruptAt = "Waiting for the rest of the ROM...";
      interrupt.realClock = true;
      CliResult verify = RunCli({"verify", "--chip", c.chip, "--port", port, dir.File("fw.hex")}, interrupt);
      EXPECT_EQ(verify.status, kExitChipResult) << Describe(verify);
      EXPECT_NE(verify.err.find("ROM error at 0x0000\n\nGood 0x0123\n"), std::string::npos) << verify.err;
      EXPECT_EQ(verify.err.find("Received data error"), std::string::npos) << verify.err;
      if (std::strstr(c.options, "timing=real") != nullptr) {
        EXPECT_NE(verify.err.find("Waiting for the rest of the ROM..."), std::string::npos) << verify.err;
        EXPECT_NE(verify.err.find("the result is in"), std::string::npos) << verify.err;
      }
      break;
    }
    case CliRun::Program: {
      // EEPROM byte 0 does not take (the board's fault): the programming run's read-back finds it.
      const std::string eeprom = pic18 ? Record(4, 0, std::string("\x00\xF0", 2)) + Record(0, 0, "\x12")
                                       : Record(0, 0x4200, std::string("\x12\x00", 2));
      dir.Write("ee.hex", word0 + eeprom + end);
      CliResult program = RunCli({"program", "--chip", c.chip, "--port", port, "--default-fuses-ok", "--record",
                                  dir.File("rec.jsonl"), dir.File("ee.hex")});
      EXPECT_EQ(program.status, kExitChipResult) << Describe(program);
      EXPECT_NE(program.err.find("EEPROM error at 0x0000\n\nGood 0x12\nBad 0xFF\n"), std::string::npos) << program.err;
      EXPECT_EQ(program.err.find("Received data error"), std::string::npos) << program.err;
      std::vector<std::string> records;
      ASSERT_TRUE(ReadTextLines(dir.File("rec.jsonl"), records));
      ASSERT_EQ(records.size(), 2u);  // the chip's begin line and its result
      const json result = json::parse(records[1]);
      EXPECT_EQ(result["record"], "result") << records[1];
      EXPECT_EQ(result["outcome"]["result"], "difference") << records[1];
      EXPECT_EQ(result["status"], kExitChipResult);
      break;
    }
    case CliRun::Read: {
      // An interrupt while the ROM comes in: cancelled. (On the real clock: a person's
      // interrupt comes while the read runs.)
      CliRunOptions interrupt;
      interrupt.interruptAt = "Reading ROM...";
      interrupt.realClock = true;
      CliResult read = RunCli({"read", "--chip", c.chip, "--port", port, "-o", dir.File("r.hex")}, interrupt);
      EXPECT_EQ(read.status, kExitCancelled) << Describe(read);
      EXPECT_EQ(read.err.find("Received data error"), std::string::npos) << read.err;
      break;
    }
  }
}

const CliCase kCliCases[] = {
    {"Largest18FInProcess", false, "18F4620", "timing=instant,fault=eeprom-fail:0"},
    {"Largest18FOverAPtyInstant", true, "18F4620", "timing=instant,fault=eeprom-fail:0"},
    {"Largest18FOverAPtyReal", true, "18F4620", "timing=real,fault=eeprom-fail:0"},
    {"16F628AInProcessReal", false, "16F628A", "timing=real,fault=eeprom-fail:0"},
};

// Over a pty, and the interrupts on the real clock: slow.
const auto kCliEarlyEndNames = slowtests::Named<std::tuple<CliCase, CliRun>>(
    "CliEarlyEnd",
    [](const ::testing::TestParamInfo<std::tuple<CliCase, CliRun>>& info) {
      const CliRun run = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) +
             (run == CliRun::Verify              ? "_Verify"
              : run == CliRun::VerifyInterrupted ? "_VerifyInterruptedWhileTheRestComes"
              : run == CliRun::Program           ? "_Program"
                                                 : "_ReadCancelled");
    },
    [](const std::tuple<CliCase, CliRun>& p) {
      return std::get<0>(p).pty || std::get<1>(p) == CliRun::Read || std::get<1>(p) == CliRun::VerifyInterrupted;
    });

INSTANTIATE_TEST_SUITE_P(Boards, CliEarlyEnd,
                         ::testing::Combine(::testing::ValuesIn(kCliCases),
                                            ::testing::Values(CliRun::Verify, CliRun::VerifyInterrupted, CliRun::Program, CliRun::Read)),
                         kCliEarlyEndNames);

}  // namespace
