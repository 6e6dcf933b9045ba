// Read chip: the chip's ROM, EEPROM, ID digits and fuse words into the image.
#include "engine/operations.h"
#include "shell/strutil.h"

void ReadOperation::Take(int len) {
  using namespace wire;
  switch (State()) {
    case psReadStart:
      AskForMemory(true, psReadRom, "Reading ROM...");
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
      AskForMemory(false, psReadEeprom, "Reading EEPROM...");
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
  if (Chip().IdInConfiguration()) {
    std::string id;
    for (int k = 1; k <= Core().idDigits; ++k) id += DecToASCII(ConfigIdDigit(Config(), k));
    Events().IdRead(id);
  }
  for (int n = 1; n <= Core().fuseWordsRead; ++n) image.FuseValue[n] = ConfigFuseWord(Config(), n);
  Events().ImageRead();
  Rx().clear();
  Send(Bytes({ExitCommandMode}));
  Goto(psExitReply);
  SetOutcome(Result::Completed);
}
