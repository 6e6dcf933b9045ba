// Blank check and erase. The blank check states also open every programming run.
#include <algorithm>

#include "protocol/wire.h"
#include "shell/tprojfm.h"

void TProjFm::BlankButtClick() {
  if (!CheckButtonsAllow(true)) return;
  StateAfterErase = psNone;
  EraseFm.CheckBlank();
  SetProgressMax(Chip.RomSize);
  if (Chip.FlashChip) {
    if (ShowModal(EraseFm) != mrOk) {
      SetOutcome(Result::Refused);
      return;
    }
    if (EraseFm.Echip.Checked) {
      if (!AskYesNo(kEraseQuestion)) {
        SetOutcome(Result::Refused);
        return;
      }
      InitialiseProgrammerVariables(psEraseStart);
    } else {
      InitialiseProgrammerVariables(Chip.RomSize == 0 ? psBlankEepromStart : psBlankStart);
    }
  } else {
    InitialiseProgrammerVariables(psBlankStart);
  }
}

// Writes the calibration back after an erase: the calibration word, and the chip's bandgap
// bits (the erased fuses keep them), or on core type 12 the backup calibration.
void TProjFm::SendCalibrationRestore(int calibrationWord) {
  using namespace wire;
  const unsigned cal = static_cast<unsigned>(calibrationWord);
  if (Chip.CoreType == 12) {
    Send(Bytes({WriteCalibrationAlt}) + WordHighFirst(cal) +
         WordHighFirst(static_cast<unsigned>(ConfigFuseWord(ConfigBlock, 2))));
  } else {
    const unsigned fuse = (static_cast<unsigned>(Chip.FuseBlank[1]) & 0x0FFF) |
                          (static_cast<unsigned>(ConfigFuseWord(ConfigBlock, 1)) & 0x3000);
    Send(Bytes({WriteCalibration}) + WordHighFirst(cal) + WordHighFirst(fuse));
  }
}

void TProjFm::ReportCalibrationWriteFailure(char reply) {
  const std::string text = reply == 'C'
                               ? std::string("Error writing new Calibration") + ((Chip.ProgramFlags & 2) ? " and BandGap" : "")
                               : std::string("Error writing new BandGap");
  SetOutcome(Outcome{Result::NotWritten, "Calibration", -1, 0, 0, text});
  ErrorBox(text);
}

// The erase's answer, one byte at a time: "C" progress bytes (a chip without ROM), then "Y".
// true once the "Y" has come (the buffer is then empty); false while progress comes, and on any
// other byte (ReplyError).
bool TProjFm::TakeEraseProgress() {
  while (!RxBuffer.empty()) {
    const char c = RxBuffer[0];
    RxBuffer.erase(0, 1);
    if (c == 'C') {
      TransferCount += 256;
      SetProgress(TransferCount);
    } else if (c == 'Y' && RxBuffer.empty()) {
      return true;
    } else {
      ReplyError = true;
      return false;
    }
  }
  return false;
}

std::string TProjFm::BlankReportText() const {
  std::string text = "Blank Results: \r\r";
  if (Chip.RomSize != 0) {
    if (BlankResult & 1) {
      text += "ROM = Not Erased";
    } else {
      text += "ROM = Erased";
      if (Chip.CalWord) text += (BlankResult & 16) ? " (except calibration ROM)" : " (including calibration ROM)";
    }
  }
  if (Chip.EepromSize != 0) text += (BlankResult & 2) ? "\rEEPROM = Not Erased" : "\rEEPROM = Erased";
  if (Chip.RomSize != 0) {
    if (Chip.BlankWord != 0x0FFF || Chip.CoreType == 12) text += (BlankResult & 4) ? "\rID = Not Erased" : "\rID = Erased";
    text += (BlankResult & 8) ? "\rFuse = Not Erased" : "\rFuse = Erased";
  }
  return text;
}

void TProjFm::RxBlankStates(int len) {
  using namespace wire;
  switch (ProtocolState) {
    case psBlankStart:
      if (!Expect("V")) return;
      RxBuffer.clear();
      TransferCount = 0;
      SetStatus("Erase Check...");
      Send(Bytes({RomBlankCheck, static_cast<uint8_t>(Chip.BlankWord >> 8)}));
      ProtocolState = psBlankRom;
      return;
    case psBlankRom:  // "B" for every 256 words, then the verdict
      while (!RxBuffer.empty()) {
        const char c = RxBuffer[0];
        RxBuffer.erase(0, 1);
        if (c == 'B' || c == 'Y') {
          TransferCount += 256;
          SetProgress(TransferCount);
          if (c == 'B') continue;
        } else if (c == 'N') {
          BlankResult = 1;
        } else if (c == 'C') {
          BlankResult = 16;
        } else {
          ReplyError = true;
          return;
        }
        // "Y" and "C" end a check of every block ("N" ends at the first programmed one): a
        // board that checked fewer blocks than the chip has, or more, has not checked the chip.
        const int blocks = std::max(1, (Chip.RomSize + 255) / 256);
        if (c != 'N' && (c == 'Y' ? TransferCount : TransferCount + 256) != blocks * 256) {
          ReplyError = true;
          return;
        }
        if (!RxBuffer.empty()) {  // nothing follows the verdict
          ReplyError = true;
          return;
        }
        SendCycleVoltages16();
        ProtocolState = psBlankEepromStart;
      }
      return;
    case psBlankEepromStart:
      if (!Expect("V")) return;
      RxBuffer.clear();
      Send(Bytes({EepromBlankCheck}));
      ProtocolState = psBlankEeprom;
      return;
    case psBlankEeprom:  // exactly one letter
      if (len == 1 && (RxBuffer[0] == 'Y' || RxBuffer[0] == 'N')) {
        SendVoltagesOff16();
        if (RxBuffer[0] == 'N') BlankResult |= 2;
        ProtocolState = psBlankReport;
      } else {
        ReplyError = true;
      }
      RxBuffer.clear();
      return;
    case psBlankReport: {  // evaluation and report
      if (!Expect("v")) return;
      for (int k = 1; k <= 8; ++k)
        if (ConfigIdDigit(ConfigBlock, k) != 0x0F) BlankResult |= 4;
      for (int k = 1; k <= Chip.FuseCount; ++k) {
        int chipWord = ConfigFuseWord(ConfigBlock, k);
        int blank = Chip.FuseBlank[k];
        if (k == 1 && (Chip.ProgramFlags & 2)) {
          chipWord &= 0x0FFF;
          blank &= 0x0FFF;
        }
        if (chipWord != blank) BlankResult |= 8;
      }
      BlankReport = BlankReportText();
      SetStatus("Blank results...");
      Timer1.SetEnabled(false);
      SetProgress(0);
      RxBuffer.clear();
      if (StateAfterErase == psNone) {
        // Blank but for the chip's own calibration counts as blank (every line says "Erased").
        SetOutcome((BlankResult & ~16) == 0 ? Result::Completed : Result::NotBlank, BlankReport);
        InfoBox(BlankReport);
        Send(Bytes({ExitCommandMode}));
        ProtocolState = psExitReply;
        Timer1.SetEnabled(true);
      } else {
        BlankCheckDecisions();  // a programming run goes on (it restarts Timer1 itself)
      }
      return;
    }
    case psEraseStart:
      if (!Expect("V")) return;
      RxBuffer.clear();
      SetStatus("Erasing...");
      Send(Bytes({EraseChip}));
      if (Chip.RomSize == 0) {
        SetProgressMax(Chip.EepromSize);
        ProtocolState = psEraseProgress;
      } else {
        ProtocolState = Chip.CalWord ? psEraseDone : psEraseResult;
      }
      return;
    case psEraseDone:
      if (!Expect("Y")) return;
      Send(Bytes({CycleVoltages}));
      RxBuffer.clear();
      ProtocolState = psEraseRestore;
      return;
    case psEraseRestore:  // write back the calibration read before the erase
      if (!Expect("V")) return;
      SendCalibrationRestore(ConfigCalibrationWord(ConfigBlock));
      RxBuffer.clear();
      ProtocolState = psEraseResult;
      return;
    case psEraseResult:  // the erase result
      if (len != 1) {
        ReplyError = true;
        return;
      }
      Timer1.SetEnabled(false);
      SetStatus("Erase result...");
      switch (RxBuffer[0]) {
        case 'C':
        case 'F':
          Send(Bytes({VoltagesOff}));
          ReportCalibrationWriteFailure(RxBuffer[0]);
          ProtocolState = psChainEnd;
          break;
        case 'Y':
          Send(Bytes({VoltagesOff}));
          SetOutcome(Result::Completed, "Chip has been erased");
          InfoBox("Chip has been erased");
          ProtocolState = psChainEnd;
          break;
        default:
          ReplyError = true;
          break;
      }
      RxBuffer.clear();
      Timer1.SetEnabled(true);
      return;
    case psEraseProgress:  // erasing a chip without ROM: "C" progress, then "Y"
      if (!TakeEraseProgress()) return;
      Send(Bytes({Echo, 'Y'}));
      SetProgress(0);
      ProtocolState = psEraseResult;
      return;
    default:
      return;
  }
}
