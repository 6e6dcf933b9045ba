// The simulated board's firmware and chip: faults on request, the reset line, OTP and
// flash programming, blank check, erase, chip insertion and the debug vector.
#include <gtest/gtest.h>

#include "simrig.h"
#include "tempdir.h"

namespace {

const std::string k16F84A = VariablesBlock(0x400, 0x40, 5, 0);

struct Step {
  std::string send, expect;
};

struct FaultCase {
  const char* name;
  std::string options;
  std::string block;  // the geometry the run starts with
  std::vector<Step> steps;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class SimFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimFaults, ProduceTheReplyTheyName) {
  const FaultCase& c = GetParam();
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3,chipfile=" + dir.File("chips.cid") + (c.options.empty() ? "" : "," + c.options));
  ASSERT_TRUE(rig.Start(c.block));
  for (const Step& step : c.steps) {
    if (step.send == "reset")
      EXPECT_EQ(HexBytes(rig.ResetPulse(false)), HexBytes(step.expect));
    else
      EXPECT_EXCHANGE(rig, step.send, step.expect);
  }
}

std::string Block16(uint16_t first) {
  std::string out;
  for (int i = 0; i < 16; ++i) out += WordHighFirst(static_cast<uint16_t>(first + i));
  return out;
}

const std::string kProbe = Bytes({0x3F});

INSTANTIATE_TEST_SUITE_P(
    All, SimFaults,
    ::testing::Values(
        // hello (2) + "PI" (2) + "V": the sixth byte never comes; a reset brings the board back.
        FaultCase{"SilentAfter", "fault=silent-after:5", k16F84A,
                  {{Bytes({0x05}), ""}, {kProbe, ""}, {"reset", Bytes({'B', 3})}}},
        FaultCase{"SilentAtCommand", "fault=silent-at:ReadConfig", k16F84A,
                  {{Bytes({0x14}), Bytes({3})}, {Bytes({0x0D}), ""}, {kProbe, ""}, {"reset", Bytes({'B', 3})}}},
        // A function the firmware lacks: ignored, and the probe is answered.
        FaultCase{"Unsupported", "fault=unsupported:ReadDebugVector", k16F84A,
                  {{Bytes({0x17}), ""}, {kProbe, "??"}, {Bytes({0x06}), "V"}}},
        FaultCase{"WrongLetter", "fault=wrong-letter:CycleVoltages", k16F84A, {{Bytes({0x06}), "E"}, {Bytes({0x04}), "V"}}},
        FaultCase{"WrongLetterGiven", "fault=wrong-letter:VoltagesOff:V", k16F84A, {{Bytes({0x05}), "V"}}},
        FaultCase{"WrongLetterOfHello", "fault=wrong-letter:Hello:X", k16F84A, {{"reset", Bytes({'X', 3})}}},
        FaultCase{"ExtraByte", "fault=extra-byte:QueryModel", k16F84A, {{Bytes({0x14}), Bytes({3, 0})}}},
        FaultCase{"MissingByte", "fault=missing-byte:ReadConfig", k16F84A,
                  {{Bytes({0x0D}), "C" + Bytes({0x61, 0x05}) + std::string(8, '\xFF') + Bytes({0xFF, 0x3F}) +
                                       std::string(12, '\xFF') + Bytes({0xFF})}}},
        FaultCase{"ModelX", "fault=query-model:X", k16F84A, {{Bytes({0x14}), "X"}, {Bytes({0x50}), "P"}}},
        FaultCase{"OtherModel", "fault=query-model:4", k16F84A, {{Bytes({0x14}), Bytes({4})}}},
        FaultCase{"Protocol", "protocol=P017", k16F84A, {{Bytes({0x15}), "P017"}}},
        FaultCase{"RomWordFails", "fault=rom-fail:5", k16F84A,
                  {{Bytes({0x07, 0x00, 0x20}), "Y"}, {Block16(0x1000), "N" + Bytes({0x00, 0x06, 0x3F, 0xFF})}, {Bytes({0x05}), "v"}}},
        FaultCase{"EepromByteDoesNotTake", "fault=eeprom-fail:2", k16F84A,
                  {{Bytes({0x08, 0x00, 0x04}), "Y"},
                   {Bytes({0x11, 0x22}), "Y"},
                   {Bytes({0x33, 0x44}), "P"},
                   {Bytes({0x0C}), Bytes({0x11, 0x22, 0xFF, 0x44}) + std::string(0x3C, '\xFF')}}},
        FaultCase{"CalibrationFails", "chip=12F675,fault=cal-fail", VariablesBlock(0x400, 0x80, 7, 0x03),
                  {{Bytes({0x0A, 0x34, 0x4C, 0x21, 0xFF}), "C"}}},
        FaultCase{"BandgapFails", "chip=12F675,fault=bandgap-fail", VariablesBlock(0x400, 0x80, 7, 0x03),
                  {{Bytes({0x0A, 0x34, 0x4C, 0x21, 0xFF}), "F"}}},
        FaultCase{"DebugVectorRefused", "chip=18F452,fault=debug-refuse", VariablesBlock(0x4000, 0x100, 1, 0x04),
                  {{Bytes({0x16, 0xF0, 0x09, 0x1A}), "N"}}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(SimBoard, SlowBoardAnswersLate) {
  BoardRig rig("model=3,fault=slow:1500");
  rig.board->SetDtr(true, rig.now);
  rig.board->SetDtr(false, rig.now);
  EXPECT_EQ(rig.Drain(), "");
  rig.AdvanceMs(1500);
  EXPECT_EQ(HexBytes(rig.Drain()), HexBytes(Bytes({'B', 3})));
  EXPECT_EQ(rig.Send(Bytes({0x50})), "");
  rig.AdvanceMs(1499);
  EXPECT_EQ(rig.Drain(), "");
  rig.AdvanceMs(1);
  EXPECT_EQ(rig.Drain(), "P");
}

TEST(SimBoard, ResetPolarity) {
  // Model 1 with positive polarity runs with DTR raised: the closed port holds it in reset,
  // and raising DTR lets it greet.
  BoardRig rig("model=1");
  EXPECT_EQ(rig.Send(Bytes({0x50})), "");
  rig.board->SetDtr(true, rig.now);
  EXPECT_EQ(HexBytes(rig.Drain()), HexBytes(Bytes({'B', 1})));
  EXPECT_EQ(rig.Send(Bytes({0x50})), "P");

  // A pulse of the wrong polarity: raised (no change) for a second, then dropped. No hello,
  // and the board now sits in reset.
  EXPECT_EQ(rig.ResetPulse(false), "");
  EXPECT_TRUE(rig.board->ResetHeld());
  EXPECT_EQ(rig.Send(Bytes({0x50})), "");
  EXPECT_EQ(rig.Send(kProbe), "");

  // The right pulse greets.
  EXPECT_EQ(HexBytes(rig.ResetPulse(true)), HexBytes(Bytes({'B', 1})));
  EXPECT_FALSE(rig.board->InCommandMode());

  // Model 3 runs with DTR dropped: a positive pulse leaves it held, silently.
  BoardRig model3("model=3");
  EXPECT_EQ(model3.ResetPulse(true), "");
  EXPECT_EQ(model3.Send(Bytes({0x50})), "");
  // Model 2 with negative polarity behaves like model 3.
  BoardRig negative("model=2,polarity=negative");
  EXPECT_EQ(HexBytes(negative.ResetPulse(false)), HexBytes(Bytes({'B', 2})));
}

TEST(SimBoard, ResetEndsWhateverRuns) {
  BoardRig rig("model=3");
  ASSERT_TRUE(rig.Start(k16F84A));
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x20}), "Y");
  EXPECT_EQ(HexBytes(rig.ResetPulse(false)), HexBytes(Bytes({'B', 3})));
  // Out of command mode: data bytes and commands mean nothing, the exit too; the probe is
  // answered.
  EXPECT_EQ(rig.Send(Block16(0x1020)), "");
  EXPECT_EQ(rig.Send(kProbe), "??");
  EXPECT_EQ(rig.Send(Bytes({0x05, 0x01})), "");
  EXPECT_TRUE(rig.Chip().RomBlank());
}

TEST(SimBoard, CommandModeEntryExitAndUnknownCommands) {
  BoardRig rig("model=3");
  EXPECT_EQ(rig.Send(Bytes({0x04})), "");  // outside command mode
  EXPECT_EQ(rig.Send(kProbe), "??");
  EXPECT_EQ(rig.Send(Bytes({0x50})), "P");
  EXPECT_EQ(rig.Send(Bytes({0x30})), "");  // unknown: ignored
  EXPECT_EQ(rig.Send(kProbe), "??");
  EXPECT_EQ(rig.Send(Bytes({0x02, 0x3F})), "?");  // a parameter byte is data, even "?"
  EXPECT_EQ(rig.Send(Bytes({0x15})), "P018");
  EXPECT_EQ(rig.Send(Bytes({0x01})), "Q");
  EXPECT_EQ(rig.Send(Bytes({0x15})), "");
}

TEST(SimBoard, UnpoweredChipAndEmptySocketReadAsZeros) {
  BoardRig rig("model=3");
  rig.ResetPulse(false);
  EXPECT_EQ(rig.Send(Bytes({0x50, 0x03}) + k16F84A), "PI");
  EXPECT_EQ(HexBytes(rig.Send(Bytes({0x0D}))), HexBytes("C" + std::string(26, '\0')));

  BoardRig empty("model=3,socket=empty");
  ASSERT_TRUE(empty.Start(k16F84A));
  EXPECT_EXCHANGE(empty, Bytes({0x0F, 0x3F}), "N");
  EXPECT_EXCHANGE(empty, Bytes({0x07, 0x00, 0x20}), "Y");
  EXPECT_EXCHANGE(empty, Block16(0x1000), "N" + Bytes({0x00, 0x01, 0x00, 0x00}));
}

TEST(SimBoard, OtpChipProgramsByAndingAndReportsWordsThatCannotTake) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3,chip=12C508A,chipfile=" + dir.File("chips.cid"));
  const std::string block = VariablesBlock(0x200, 0, 4, 0x01);
  ASSERT_TRUE(rig.Start(block));
  // A new chip: blank but for its factory calibration word.
  EXPECT_EQ(rig.Chip().Rom(0x1FF), 0x0C4C);
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x0F}), "BC");

  std::vector<uint16_t> words(16, 0x0FFF);
  words[0] = 0x0A5;
  auto send = [&]() {
    std::string out;
    for (uint16_t w : words) out += WordHighFirst(w);
    return out;
  };
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x10}), "Y");
  EXPECT_EXCHANGE(rig, send(), "P");
  // Clearing more bits works; setting a cleared bit cannot.
  words[0] = 0x005;
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x10}), "Y");
  EXPECT_EXCHANGE(rig, send(), "P");
  words[0] = 0x0F0;
  EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x10}), "Y");
  EXPECT_EXCHANGE(rig, send(), "N" + Bytes({0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(rig.Chip().Rom(0), 0x000);
  // Fuses AND in as well; the reply to ProgramIdFuses says whether all took.
  EXPECT_EXCHANGE(rig, Bytes({0x09, 0x30, 0x30, 1, 2, 3, 4, 15, 15, 15, 15}) + WordLowFirst(0x0FEA) + std::string(12, '\xFF'), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x09, 0x30, 0x30, 1, 2, 3, 4, 15, 15, 15, 15}) + WordLowFirst(0x0FFF) + std::string(12, '\xFF'), "N");
  EXPECT_EQ(rig.Chip().Fuse(0), 0x0FEA);
  // An OTP chip cannot be erased: the board goes through the motions, nothing changes.
  EXPECT_EXCHANGE(rig, Bytes({0x0E}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x0F}), "N");
}

TEST(SimBoard, FlashEraseTakesTheCalibrationAndTheProgramRestoresIt) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3,chip=12F675,chipfile=" + dir.File("chips.cid"));
  ASSERT_TRUE(rig.Start(VariablesBlock(0x400, 0x80, 7, 0x03)));
  const std::vector<int> blankIds(8, 0xFF);
  auto config = [&](unsigned fuse1, unsigned cal) {
    return "C" + WordLowFirst(0x0FC1) + std::string(8, '\xFF') + WordLowFirst(fuse1) + std::string(12, '\xFF') + WordLowFirst(cal);
  };
  // Factory values: OSCAL 4C (RETLW 0x344C), bandgap bits 10.
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), config(0x21FF, 0x344C));
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x3F}), "BBBC");
  EXPECT_EXCHANGE(rig, Bytes({0x0E}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), config(0x31FF, 0x3FFF));
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x3F}), "BBBY");
  EXPECT_EXCHANGE(rig, Bytes({0x06}), "V");
  EXPECT_EXCHANGE(rig, Bytes({0x0A, 0x34, 0x4C, 0x21, 0xFF}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x0D}), config(0x21FF, 0x344C));

  // A baseline flash chip keeps a backup of its calibration, restored with command 24.
  BoardRig baseline("model=3,chip=12F508,chipfile=" + dir.File("chips.cid"));
  ASSERT_TRUE(baseline.Start(VariablesBlock(0x200, 0, 12, 0x01)));
  EXPECT_EQ(baseline.Chip().Fuse(1), 0x0C4C);
  EXPECT_EXCHANGE(baseline, Bytes({0x0E}), "Y");
  EXPECT_EQ(baseline.Chip().Fuse(1), 0x0FFF);
  EXPECT_EXCHANGE(baseline, Bytes({0x18, 0x0C, 0x4C, 0x0C, 0x4C}), "Y");
  EXPECT_EQ(baseline.Chip().Rom(0x1FF), 0x0C4C);
  EXPECT_EQ(baseline.Chip().Fuse(1), 0x0C4C);
}

TEST(SimBoard, BlankChecksAndTheEraseOfAChipWithoutRom) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3");
  ASSERT_TRUE(rig.Start(k16F84A));
  rig.Chip().RomWords()[0x2FF] = 0x0000;  // the last word of the third block
  EXPECT_EXCHANGE(rig, Bytes({0x0F, 0x3F}), "BBN");
  rig.Chip().EepromBytes()[0x3F] = 0x00;
  EXPECT_EXCHANGE(rig, Bytes({0x10}), "N");

  BoardRig eeprom("model=3,chip=24C16,chipfile=" + dir.File("chips.cid"));
  ASSERT_TRUE(eeprom.Start(VariablesBlock(0, 0x800, 5, 0)));
  eeprom.Chip().EepromBytes()[7] = 0x12;
  EXPECT_EQ(eeprom.Send(Bytes({0x0E})), "");  // each block of the erase takes 50 ms, also here
  for (int block = 0; block < 8; ++block) {
    eeprom.AdvanceMs(50);
    EXPECT_EQ(eeprom.Drain(), "C") << block;
  }
  eeprom.AdvanceMs(50);
  EXPECT_EQ(eeprom.Drain(), "Y");
  EXPECT_EXCHANGE(eeprom, Bytes({0x02, 0x59}), "Y");
  EXPECT_EXCHANGE(eeprom, Bytes({0x10}), "Y");
}

TEST(SimBoard, ChipInsertionAndRemoval) {
  BoardRig rig("model=3");
  rig.ResetPulse(false);
  // With the chip in the socket the wait for removal answers "A" at once and "Y" only
  // once the socket has been empty for a moment.
  EXPECT_EQ(rig.Send(Bytes({0x50, 0x13})), "PA");
  rig.AdvanceMs(5000);
  EXPECT_EQ(rig.Drain(), "");
  rig.board->RemoveChip(rig.now);
  rig.AdvanceMs(299);
  EXPECT_EQ(rig.Drain(), "");
  rig.AdvanceMs(1);
  EXPECT_EQ(rig.Drain(), "Y");
  EXPECT_EQ(rig.Send(Bytes({0x50, 0x12})), "PA");
  rig.AdvanceMs(1000);
  EXPECT_EQ(rig.Drain(), "");
  rig.board->InsertChip(rig.board->FreshChip(), rig.now);
  rig.AdvanceMs(300);
  EXPECT_EQ(rig.Drain(), "Y");

  // On a timer, for demonstrating automatic programming: each new chip is blank.
  BoardRig swap("model=3,swap=2000");
  swap.ResetPulse(false);
  swap.Chip().RomWords()[0] = 0x1234;
  EXPECT_EQ(swap.Send(Bytes({0x50, 0x13})), "PA");
  swap.AdvanceMs(2299);
  EXPECT_EQ(swap.Drain(), "");
  EXPECT_EQ(swap.board->Chip(), nullptr);
  swap.AdvanceMs(1);
  EXPECT_EQ(swap.Drain(), "Y");
  EXPECT_EQ(swap.Send(Bytes({0x50, 0x12})), "PA");
  swap.AdvanceMs(2300);
  EXPECT_EQ(swap.Drain(), "Y");
  ASSERT_NE(swap.board->Chip(), nullptr);
  EXPECT_TRUE(swap.Chip().RomBlank());
}

TEST(SimBoard, DebugVector) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  BoardRig rig("model=3,chip=18F452,chipfile=" + dir.File("chips.cid"));
  ASSERT_TRUE(rig.Start(VariablesBlock(0x4000, 0x100, 1, 0x04)));
  // DEBUG disabled (as erased): refused.
  EXPECT_EXCHANGE(rig, Bytes({0x16, 0xF0, 0x09, 0x1A}), "N");
  EXPECT_EXCHANGE(rig, Bytes({0x17}), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  rig.Chip().FuseWords()[3] = 0x0005;  // DEBUG enabled
  // GOTO byte address 0x1234 = word 0x091A.
  EXPECT_EXCHANGE(rig, Bytes({0x16, 0xF0, 0x09, 0x1A}), "Y");
  EXPECT_EXCHANGE(rig, Bytes({0x17}), Bytes({0xEF, 0x1A, 0xF0, 0x09}));
  // The location is no longer blank.
  EXPECT_EXCHANGE(rig, Bytes({0x16, 0xF0, 0x00, 0x00}), "N");
  // Code protection on: refused.
  BoardRig protectedChip("model=3,chip=18F452,chipfile=" + dir.File("chips.cid"));
  ASSERT_TRUE(protectedChip.Start(VariablesBlock(0x4000, 0x100, 1, 0x04)));
  protectedChip.Chip().FuseWords()[3] = 0x0005;
  protectedChip.Chip().FuseWords()[4] = 0xC00E;
  EXPECT_EXCHANGE(protectedChip, Bytes({0x16, 0xF0, 0x09, 0x1A}), "N");
  // Not on a 14-bit core.
  BoardRig midrange("model=3");
  ASSERT_TRUE(midrange.Start(k16F84A));
  EXPECT_EXCHANGE(midrange, Bytes({0x16, 0xF0, 0x09, 0x1A}), "N");
}

TEST(SimBoard, TheHostsReceiverHandsOnBytesInGroupsOf14) {
  BoardRig rig("model=3,timing=real");
  rig.ResetPulse(false);
  rig.AdvanceMs(100);
  rig.Drain();
  std::string replies = rig.Send(Bytes({0x50, 0x03}) + k16F84A);
  rig.AdvanceMs(100);
  replies += rig.Send(Bytes({0x04}));
  rig.AdvanceMs(100);
  replies += rig.Drain();
  ASSERT_EQ(replies, "PIV");
  const int64_t sent = rig.now;
  rig.Send(Bytes({0x0B}));  // 2048 bytes back to back
  const int64_t first = sent + 2 * 521;  // the first byte of the reply on the host's side
  rig.now = first + 12 * 521;
  EXPECT_EQ(rig.Drain(), "");
  rig.now = first + 13 * 521;  // the 14th byte fills the receiver's trigger level
  EXPECT_EQ(rig.Drain().size(), 14u);
  rig.now = first + 2047 * 521 + 4 * 521;
  EXPECT_EQ(rig.Drain().size(), 2048u - 14);
}

TEST(SimBoard, RealTimingRunsAtTheLineRateWithProgrammingDelays) {
  BoardRig rig("model=3,timing=real");
  rig.board->SetDtr(true, 0);
  rig.board->SetDtr(false, 0);
  // Boot (30 ms), then two bytes at 19200 baud 8N1 (521 us each), on the host's side at
  // 30521 and 31042 us. The host's receiver hands them on together once the line has been
  // quiet for 4 character times.
  const int64_t quiet = 4 * 521;
  rig.now = 31042 + quiet - 1;
  EXPECT_EQ(rig.Drain(), "");
  rig.now = 31042 + quiet;
  EXPECT_EQ(HexBytes(rig.Drain()), HexBytes(Bytes({'B', 3})));
  // 0x50: in at +521 us, "P" out 521 us later.
  int64_t sent = rig.now = 100000;
  rig.Send(Bytes({0x50}));
  rig.now = sent + 1042 + quiet - 1;
  EXPECT_EQ(rig.Drain(), "");
  rig.now = sent + 1042 + quiet;
  EXPECT_EQ(rig.Drain(), "P");
  EXPECT_EQ(rig.board->HostBytesInFlight(rig.now), 0u);
  // A ROM block: the 32 data bytes are in 48 bytes after the start, then 16 words at the
  // program delay of the variables block (10 ms for a flash part), then the "P" on the line.
  const int64_t start = rig.now;
  rig.Send(Bytes({0x03}) + k16F84A + Bytes({0x04, 0x07, 0x00, 0x10}) + Block16(0x1000));
  EXPECT_EQ(rig.board->HostBytesInFlight(rig.now), 48u);
  const int64_t done = start + 48 * 521 + 16 * 10000 + 521;
  rig.now = done - 1;
  EXPECT_EQ(rig.Drain(), "IVY");
  rig.now = done + quiet;
  EXPECT_EQ(rig.Drain(), "P");
  EXPECT_EQ(rig.Chip().Rom(15), 0x100F);
}

}  // namespace
