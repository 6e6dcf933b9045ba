// Read chip: the chip's ROM, EEPROM, ID digits and fuse words into the image; a checked read
// reads the chip twice and compares the passes.
#include <algorithm>

#include "base/strutil.h"
#include "engine/operations.h"

void ReadOperation::Take(int len) {
  using namespace wire;
  switch (State()) {
    case psReadStart:
      AskForMemory(true, psReadRom, pass == 2 ? "Reading ROM again..." : "Reading ROM...");
      return;
    case psReadRom: {  // ROM blocks: 8 words, each high byte first; exactly the chip's words
      const int taken = TakeMemoryBlocks(true, [this](int, int word) {
        image.RomData.push_back(word);
        return true;
      });
      if (taken <= 0) return;
      if (Chip().EepromSize == 0) {
        Send(Bytes({VoltagesOff}));
        Goto(psReadStore);
      } else {
        SendCycleVoltages16();
        Goto(psReadEepromStart);
        Progress(0);
        TransferCount = 0;
        ProgressMax(Chip().EepromSize);
      }
      return;
    }
    case psReadEepromStart:
      AskForMemory(false, psReadEeprom, pass == 2 ? "Reading EEPROM again..." : "Reading EEPROM...");
      return;
    case psReadEeprom: {  // EEPROM blocks of 16 bytes; exactly the chip's bytes
      const int taken = TakeMemoryBlocks(false, [this](int, int byte) {
        image.EepromData.push_back(byte);
        return true;
      });
      if (taken <= 0) return;
      Send(Bytes({VoltagesOff}));
      if (Chip().RomSize == 0) {
        Goto(psChainEnd);
        image.DataChanged = true;
        Events().CodeChanged();
        SetOutcome(Result::Completed);
      } else {
        Goto(psReadStore);
      }
      return;
    }
    case psReadStore:  // the reply to VoltagesOff
      if (!Expect("v")) return;
      Store();
      return;
    default:
      return;
  }
}

// The configuration read in the handshake goes into the image: the ID digits and fuse words.
void ReadOperation::Store() {
  using namespace wire;
  image.DataChanged = true;
  std::string id;
  if (Chip().IdInConfiguration()) {
    for (int k = 1; k <= Core().idDigits; ++k) id += DecToASCII(ConfigIdDigit(Config(), k));
    Events().IdRead(id);
  }
  for (int n = 1; n <= Core().fuseWordsRead; ++n) image.FuseValue[n] = ConfigFuseWord(Config(), n);
  Events().FusesChanged();
  if (!EndPass(id)) return;
  Events().ImageRead();
  Rx().clear();
  Send(Bytes({ExitCommandMode}));
  Goto(psExitReply);
  SetOutcome(Result::Completed);
}

bool ReadOperation::EndPass(const std::string& id) {
  using namespace wire;
  if (pass == 0) return true;
  const int chipId = ConfigChipIdWord(Config());
  if (pass == 1) {
    // Keep the first pass and read the chip again from the configuration on, as the
    // handshake does (the board has its voltages off and stays in command mode).
    first = {image.RomData, image.EepromData, id, image.FuseValue, chipId};
    image.RomData.clear();
    image.EepromData.clear();
    pass = 2;
    TransferCount = 0;
    Progress(0);
    ProgressMax(Chip().RomSize);
    Status("Reading again...");
    Rx().clear();
    Send(Bytes({VoltagesOn}));
    Goto(psVoltagesOnReply);
    return false;
  }
  pass = 0;
  Outcome o{Result::Difference, "", -1, 0, 0, ""};
  std::string where, values;
  const bool differs = FirstDifference(id, chipId, o, where, values);
  first = {};
  if (!differs) return true;
  // Neither pass can be trusted: nothing read is kept, so nothing of it can be saved.
  Rx().clear();
  Send(Bytes({ExitCommandMode}));
  Goto(psExitReply);
  Events().ReadDiscarded();
  Progress(0);
  Status("Read check...");
  o.text = "The two reads of the chip differ\r\r" + where + ": " + values +
           "\r\rA reply changed on its way from the board, or the chip does not read the same twice (check "
           "the cable and the chip's seat in the socket). Nothing read has been kept.";
  ShowOutcome(o, mtError);
  EndEvent();
  return false;
}

// The first difference between the two passes, in address order: the outcome's memory,
// address and values, where it is and the values as the message gives them.
bool ReadOperation::FirstDifference(const std::string& id, int chipId, Outcome& o, std::string& where,
                                    std::string& values) const {
  int digits = 4;
  auto compareList = [&](const std::vector<int>& a, const std::vector<int>& b, const char* memory, int width) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      const int x = i < a.size() ? a[i] : -1, y = i < b.size() ? b[i] : -1;
      if (x == y) continue;
      o.memory = memory;
      o.address = static_cast<int>(i);
      o.good = x;
      o.bad = y;
      digits = width;
      where = std::string(memory) + " at 0x" + HexDigits(static_cast<unsigned>(i), 4);
      return true;
    }
    return false;
  };
  bool differs = compareList(first.rom, image.RomData, "ROM", 4) || compareList(first.eeprom, image.EepromData, "EEPROM", 2);
  if (!differs && first.id != id) {
    differs = true;
    o.memory = "ID";
    where = "ID";
    values = "first " + first.id + ", second " + id;
  }
  for (int n = 1; n <= 7 && !differs; ++n) {
    if (first.fuses[static_cast<size_t>(n)] == image.FuseValue[static_cast<size_t>(n)]) continue;
    differs = true;
    o.memory = "Fuse " + FuseLabel(n);
    o.good = first.fuses[static_cast<size_t>(n)];
    o.bad = image.FuseValue[static_cast<size_t>(n)];
    where = "Fuse 0x" + FuseLabel(n);
  }
  if (!differs && first.chipId != chipId) {
    differs = true;
    o.memory = "Chip ID";
    o.good = first.chipId;
    o.bad = chipId;
    where = "Chip ID";
  }
  if (differs && values.empty())
    values = "first 0x" + HexDigits(static_cast<unsigned>(o.good), digits) + ", second 0x" +
             HexDigits(static_cast<unsigned>(o.bad), digits);
  return differs;
}
