// Read chip: the chip's ROM, EEPROM, ID digits and fuse words into the image.
#include "protocol/wire.h"
#include "shell/tprojfm.h"

void TProjFm::ReadButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.DataChanged) {
    TModalResult answer = Ask(Question::SaveChanges, "Data file has changed.\r\rDo you wish to save it?", mbYesNoCancel);
    if (answer == mrCancel) {
      SetOutcome(Result::Refused);
      return;
    }
    if (answer == mrYes) SaveButtClick();
  }
  ResetCodeMemory(false, true);
  SetCaption();
  SetProgressMax(Chip.RomSize);
  InitialiseProgrammerVariables(psReadStart);
}

void TProjFm::RxReadStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psReadStart:
      AskForMemory(true, psReadRom, "Reading ROM...");
      return;
    case psReadRom: {  // ROM blocks: 8 words, each high byte first; exactly the chip's words
      const int taken = TakeMemoryBlocks(true, [this](int, int word) {
        Image.RomData.push_back(word);
        return true;
      });
      if (taken <= 0) return;
      if (Chip.EepromSize == 0) {
        Send(Bytes({VoltagesOff}));
        Protocol.ProtocolState = psReadStore;
      } else {
        SendCycleVoltages16();
        Protocol.ProtocolState = psReadEepromStart;
        SetProgress(0);
        Protocol.TransferCount = 0;
        SetProgressMax(Chip.EepromSize);
      }
      return;
    }
    case psReadEepromStart:
      AskForMemory(false, psReadEeprom, "Reading EEPROM...");
      return;
    case psReadEeprom: {  // EEPROM blocks of 16 bytes; exactly the chip's bytes
      const int taken = TakeMemoryBlocks(false, [this](int, int byte) {
        Image.EepromData.push_back(byte);
        return true;
      });
      if (taken <= 0) return;
      Send(Bytes({VoltagesOff}));
      if (Chip.RomSize == 0) {
        Protocol.ProtocolState = psChainEnd;
        Image.DataChanged = true;
        CreateCodeData();
        DisplayCodeLines();
        SetOutcome(Result::Completed);
      } else {
        Protocol.ProtocolState = psReadStore;
      }
      return;
    }
    case psReadStore: {  // the reply to VoltagesOff: store the configuration read in the handshake
      if (!Expect("v")) return;
      Image.DataChanged = true;
      auto idDigits = [this](int count) {
        std::string id;
        for (int k = 1; k <= count; ++k) id += DecToASCII(ConfigIdDigit(Protocol.ConfigBlock, k));
        return id;
      };
      if (Chip.IdInConfiguration()) SetIdText(idDigits(Chip.Family().idDigits));
      for (int n = 1; n <= Chip.Family().fuseWordsRead; ++n) Image.FuseValue[n] = ConfigFuseWord(Protocol.ConfigBlock, n);
      UpdateFuses16();
      Timer1.SetEnabled(false);
      SetOscalFmValues(false);
      CreateCodeData();
      DisplayCodeLines();
      Timer1.SetEnabled(true);
      Protocol.RxBuffer.clear();
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
      SetOutcome(Result::Completed);
      return;
    }
    default:
      return;
  }
}
