// The bytes on the wire of whole operations, against recorded traces (tests/fixtures/wire/).
// Any change to what the program sends or how it takes the board's replies shows here first.
// To record them anew after a deliberate change: KORVANTA_RECORD_WIRE=1 scenario_tests
// --gtest_filter='WireTrace.*', then look at the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "protorig.h"
#include "base/strutil.h"
#include "base/textfile.h"

namespace {

// Every entry in full up to 48 bytes; longer ones by their length and an FNV-1a digest.
std::string TraceText(const WireLog& log) {
  std::string out;
  // Each log entry becomes one line, so a recorded trace fixes the grouping of bytes into entries
  // as well as their order.
  for (const auto& [direction, bytes] : log.entries) {
    out += direction;
    if (bytes.size() <= 48) {
      for (unsigned char c : bytes) out += ' ' + HexDigits(c, 2);
    } else {
      // Unsigned 32-bit arithmetic wraps, as the digest needs. It shows that a long entry differs
      // but not where; an entry of 49 bytes is the shortest to be shown this way.
      uint32_t h = 2166136261u;
      for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
      out += " [" + std::to_string(bytes.size()) + " bytes, " + HexDigits(h, 8) + "]";
    }
    out += '\n';
  }
  return out;
}

// An empty log is refused before anything else, so an empty trace can be neither recorded nor
// matched. With the variable set, the file is rewritten and nothing is compared.
void CheckTrace(const std::string& name, const WireLog& log) {
  const std::string path = SourcePath("tests/fixtures/wire/" + name + ".txt");
  ASSERT_FALSE(log.entries.empty()) << name << ": nothing went over the wire";
  const std::string text = TraceText(log);
  if (std::getenv("KORVANTA_RECORD_WIRE")) {
    ASSERT_TRUE(WriteFileSafely(path, text)) << path;
    return;
  }
  std::string recorded;
  ASSERT_TRUE(ReadFileBytes(path, recorded)) << "no recorded trace " << path;
  EXPECT_EQ(text, recorded) << name;
}

// The chip must be selected first, because sizes, masks and blank fuses come from fm.Chip. The
// contents are fixed, so repeated runs put the same data on the wire.
void MakeImage(TProjFm& fm) {
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData.resize(static_cast<size_t>(fm.Chip.RomSize));
  fm.Image.EepromData.resize(static_cast<size_t>(fm.Chip.EepromSize));
  // Every fifth word gets a value that depends on its address: word 5 is 0x1234 + 35 = 0x1257,
  // which a 12-bit blank word of 0x0FFF cuts to 0x0257.
  for (int i = 0; i < fm.Chip.RomSize; i += 5) fm.Image.RomData[i] = (0x1234 + i * 7) & fm.Chip.BlankWord;
  for (int i = 0; i < fm.Chip.EepromSize; i += 3) fm.Image.EepromData[i] = i & 0xFF;
  // Written after the pattern, so that the pattern can't replace the calibration word in the last
  // place.
  if (fm.Chip.CalWord) fm.Image.RomData[fm.Chip.RomSize - 1] = fm.Chip.BlankWord == 0x0FFF ? 0x0C20 : 0x3420;
  fm.SetIdText(fm.Chip.BlankWord == 0xFFFF ? "1234ABCD" : "12AB");
  // A fuse bit the erased word has set, cleared, so that the run never asks about default fuses.
  const int blank = fm.Chip.FuseBlank[1];
  // Clears bit 3 if the blank word has it, otherwise the lowest set bit: 0x3FFF gives 0x3FF7 and
  // 0x2700 gives 0x2600. A blank word of 0 has no bit to clear and fails the check below.
  fm.Image.FuseValue[1] = blank & ~((blank & 0x0008) ? 0x0008 : blank & -blank);
  ASSERT_NE(fm.Image.FuseValue[1], blank);
}

// The name is also the fixture's file name. act only has to start the operation; the loop in the
// test waits for its end.
struct TraceRun {
  const char* name;
  const char* options;
  const char* chip;
  std::function<void(ProtoRig&, TProjFm&)> act;
};

TEST(WireTrace, WholeOperationsSendAndTakeWhatTheyDid) {
  auto program = [](ProtoRig& rig, TProjFm& fm) {
    MakeImage(fm);
    fm.Options.IgnoreBlank = true;
    fm.ProgButtClick();
  };
  auto programmed = [](ProtoRig& rig, TProjFm& fm) {
    MakeImage(fm);
    fm.Options.IgnoreBlank = true;
    fm.ProgButtClick();
    rig.RunUntilIdle();
    rig.wire.Clear();
  };
  auto chooseErase = [](ProtoRig& rig, TProjFm& fm, bool erase) {
    rig.Prompts().OnDialog("EraseFm", [&fm, erase](TForm&) {
      fm.EraseFm.Echip.Checked = erase;
      fm.EraseFm.Echeck.Checked = !erase;
      return mrOk;
    });
    if (erase) rig.Prompts().Answer(mrYes);
    fm.BlankButtClick();
  };
  const std::vector<TraceRun> runs = {
      {"read-16F84A-model3", "model=3,chip=16F84A", "16F84A", [](ProtoRig&, TProjFm& fm) { fm.ReadButtClick(); }},
      {"read-18F452", "chip=18F452", "18F452", [](ProtoRig&, TProjFm& fm) { fm.ReadButtClick(); }},
      {"verify-16F84A", "chip=16F84A", "16F84A",
       [&](ProtoRig& rig, TProjFm& fm) {
         programmed(rig, fm);
         fm.VerfButtClick();
       }},
      {"verify-difference-16F84A", "chip=16F84A", "16F84A",
       [&](ProtoRig& rig, TProjFm& fm) {
         programmed(rig, fm);
         fm.Image.RomData[20] ^= 1;
         fm.VerfButtClick();
       }},
      {"blank-12F675", "chip=12F675", "12F675", [&](ProtoRig& rig, TProjFm& fm) { chooseErase(rig, fm, false); }},
      {"erase-12F675", "chip=12F675", "12F675", [&](ProtoRig& rig, TProjFm& fm) { chooseErase(rig, fm, true); }},
      {"erase-18F452", "chip=18F452", "18F452", [&](ProtoRig& rig, TProjFm& fm) { chooseErase(rig, fm, true); }},
      {"program-16F84A", "chip=16F84A", "16F84A", program},
      {"program-again-16F84A", "chip=16F84A", "16F84A",
       [&](ProtoRig& rig, TProjFm& fm) {
         programmed(rig, fm);
         program(rig, fm);
       }},
      {"program-18F452", "chip=18F452", "18F452", program},
      {"program-12F508", "chip=12F508", "12F508", program},
      {"program-12F675", "chip=12F675", "12F675", program},
      {"program-16F88", "chip=16F88", "16F88", program},
      {"chip-id-16F84A", "chip=16F84A", "16F84A", [](ProtoRig&, TProjFm& fm) { fm.ReadChipID1Click(); }},
      {"debug-vector-18F452", "chip=18F452", "18F452", [](ProtoRig&, TProjFm& fm) { fm.ReadDebugClick(); }},
      {"protocol-query", "chip=16F84A", "16F84A", [](ProtoRig&, TProjFm& fm) { fm.Version1Click(); }},
  };
  for (const TraceRun& run : runs) {
    SCOPED_TRACE(run.name);
    ProtoRig rig(run.options, std::string(run.options).find("model=3") != std::string::npos ? 3 : 1);
    TProjFm& fm = rig.Fm();
    rig.Select(run.chip);
    rig.wire.Clear();
    run.act(rig, fm);
    ASSERT_TRUE(rig.RunUntilIdle());
    CheckTrace(run.name, rig.wire);
  }
}

}  // namespace
