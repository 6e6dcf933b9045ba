// Blank check and erase. The blank check states also open every programming run.
#include <algorithm>

#include "protocol/wire.h"
#include "shell/tprojfm.h"

void TProjFm::BlankButtClick() {
  if (!CheckButtonsAllow(true)) return;
  Protocol.StateAfterErase = psNone;
  EraseFm.CheckBlank();
  SetProgressMax(Chip.RomSize);
  if (Chip.FlashChip) {
    if (ShowModal(EraseFm) != mrOk) {
      SetOutcome(Result::Refused);
      return;
    }
    if (EraseFm.Echip.Checked) {
      if (!AskYesNo(Question::Erase, kEraseQuestion)) {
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
// bits (the erased fuses keep them), or on a core with a backup calibration that one.
void TProjFm::SendCalibrationRestore(int calibrationWord) {
  using namespace wire;
  const unsigned cal = static_cast<unsigned>(calibrationWord);
  if (Chip.Family().backupCalibration) {
    Send(Bytes({WriteCalibrationAlt}) + WordHighFirst(cal) +
         WordHighFirst(static_cast<unsigned>(ConfigFuseWord(Protocol.ConfigBlock, 2))));
  } else {
    const unsigned fuse = (static_cast<unsigned>(Chip.FuseBlank[1]) & 0x0FFF) |
                          (static_cast<unsigned>(ConfigFuseWord(Protocol.ConfigBlock, 1)) & 0x3000);
    Send(Bytes({WriteCalibration}) + WordHighFirst(cal) + WordHighFirst(fuse));
  }
}

void TProjFm::ReportCalibrationWriteFailure(char reply) {
  const std::string text = reply == 'C'
                               ? std::string("Error writing new Calibration") + ((Chip.ProgramFlags & 2) ? " and BandGap" : "")
                               : std::string("Error writing new BandGap");
  ShowOutcome(Outcome{Result::NotWritten, "Calibration", -1, 0, 0, text}, mtError);
}

// The erase's answer, one byte at a time: "C" progress bytes (a chip without ROM), then "Y".
// true once the "Y" has come (the buffer is then empty); false while progress comes, and on any
// other byte (Protocol.ReplyError).
bool TProjFm::TakeEraseProgress() {
  while (!Protocol.RxBuffer.empty()) {
    const char c = Protocol.RxBuffer[0];
    Protocol.RxBuffer.erase(0, 1);
    if (c == 'C') {
      Protocol.TransferCount += 256;
      SetProgress(Protocol.TransferCount);
    } else if (c == 'Y' && Protocol.RxBuffer.empty()) {
      return true;
    } else {
      Protocol.ReplyError = true;
      return false;
    }
  }
  return false;
}

std::string TProjFm::BlankReportText() const {
  std::string text = "Blank Results: \r\r";
  if (Chip.RomSize != 0) {
    if (Protocol.BlankResult & 1) {
      text += "ROM = Not Erased";
    } else {
      text += "ROM = Erased";
      if (Chip.CalWord) text += (Protocol.BlankResult & 16) ? " (except calibration ROM)" : " (including calibration ROM)";
    }
  }
  if (Chip.EepromSize != 0) text += (Protocol.BlankResult & 2) ? "\rEEPROM = Not Erased" : "\rEEPROM = Erased";
  if (Chip.RomSize != 0) {
    if (Chip.Family().blankCheckReportsId) text += (Protocol.BlankResult & 4) ? "\rID = Not Erased" : "\rID = Erased";
    text += (Protocol.BlankResult & 8) ? "\rFuse = Not Erased" : "\rFuse = Erased";
  }
  return text;
}

void TProjFm::RxBlankStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psBlankStart:
      if (!Expect("V")) return;
      Protocol.RxBuffer.clear();
      Protocol.TransferCount = 0;
      SetStatus("Erase Check...");
      Send(Bytes({RomBlankCheck, static_cast<uint8_t>(Chip.BlankWord >> 8)}));
      Protocol.ProtocolState = psBlankRom;
      return;
    case psBlankRom:  // "B" for every 256 words, then the verdict
      while (!Protocol.RxBuffer.empty()) {
        const char c = Protocol.RxBuffer[0];
        Protocol.RxBuffer.erase(0, 1);
        if (c == 'B' || c == 'Y') {
          Protocol.TransferCount += 256;
          SetProgress(Protocol.TransferCount);
          if (c == 'B') continue;
        } else if (c == 'N') {
          Protocol.BlankResult = 1;
        } else if (c == 'C') {
          Protocol.BlankResult = 16;
        } else {
          Protocol.ReplyError = true;
          return;
        }
        // "Y" and "C" end a check of every block ("N" ends at the first programmed one): a
        // board that checked fewer blocks than the chip has, or more, has not checked the chip.
        const int blocks = std::max(1, (Chip.RomSize + 255) / 256);
        if (c != 'N' && (c == 'Y' ? Protocol.TransferCount : Protocol.TransferCount + 256) != blocks * 256) {
          Protocol.ReplyError = true;
          return;
        }
        if (!Protocol.RxBuffer.empty()) {  // nothing follows the verdict
          Protocol.ReplyError = true;
          return;
        }
        SendCycleVoltages16();
        Protocol.ProtocolState = psBlankEepromStart;
      }
      return;
    case psBlankEepromStart:
      Advance("V", Bytes({EepromBlankCheck}), psBlankEeprom);
      return;
    case psBlankEeprom:  // exactly one letter
      if (len == 1 && (Protocol.RxBuffer[0] == 'Y' || Protocol.RxBuffer[0] == 'N')) {
        SendVoltagesOff16();
        if (Protocol.RxBuffer[0] == 'N') Protocol.BlankResult |= 2;
        Protocol.ProtocolState = psBlankReport;
      } else {
        Protocol.ReplyError = true;
      }
      Protocol.RxBuffer.clear();
      return;
    case psBlankReport: {  // evaluation and report
      if (!Expect("v")) return;
      for (int k = 1; k <= 8; ++k)
        if (ConfigIdDigit(Protocol.ConfigBlock, k) != 0x0F) Protocol.BlankResult |= 4;
      for (int k = 1; k <= Chip.FuseCount; ++k) {
        int chipWord = ConfigFuseWord(Protocol.ConfigBlock, k);
        int blank = Chip.FuseBlank[k];
        if (k == 1 && (Chip.ProgramFlags & 2)) {
          chipWord &= 0x0FFF;
          blank &= 0x0FFF;
        }
        if (chipWord != blank) Protocol.BlankResult |= 8;
      }
      Protocol.BlankReport = BlankReportText();
      SetStatus("Blank results...");
      Timer1.SetEnabled(false);
      SetProgress(0);
      Protocol.RxBuffer.clear();
      if (Protocol.StateAfterErase == psNone) {
        // Blank but for the chip's own calibration counts as blank (every line says "Erased").
        const bool blank = (Protocol.BlankResult & ~16) == 0;
        if (!Protocol.EraseCheck)
          ShowOutcome(blank ? Result::Completed : Result::NotBlank, Protocol.BlankReport, mtInformation);
        else if (blank)
          ShowOutcome(Result::Completed, "Chip has been erased", mtInformation);
        else
          ShowOutcome(Result::NotBlank, Protocol.BlankReport, mtError);  // the erase did not take
        Send(Bytes({ExitCommandMode}));
        Protocol.ProtocolState = psExitReply;
        Timer1.SetEnabled(true);
      } else {
        BlankCheckDecisions();  // a programming run goes on (it restarts Timer1 itself)
      }
      return;
    }
    case psEraseStart:
      if (!Expect("V")) return;
      Protocol.RxBuffer.clear();
      SetStatus("Erasing...");
      Send(Bytes({EraseChip}));
      if (Chip.RomSize == 0) {
        SetProgressMax(Chip.EepromSize);
        Protocol.ProtocolState = psEraseProgress;
      } else {
        Protocol.ProtocolState = Chip.CalWord ? psEraseDone : psEraseResult;
      }
      return;
    case psEraseDone:
      Advance("Y", Bytes({CycleVoltages}), psEraseRestore);
      return;
    case psEraseRestore:  // write back the calibration read before the erase
      if (!Expect("V")) return;
      SendCalibrationRestore(ConfigCalibrationWord(Protocol.ConfigBlock));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psEraseResult;
      return;
    case psEraseResult:  // the erase result
      if (len != 1) {
        Protocol.ReplyError = true;
        return;
      }
      Timer1.SetEnabled(false);
      SetStatus("Erase result...");
      switch (Protocol.RxBuffer[0]) {
        case 'C':
        case 'F':
          Send(Bytes({VoltagesOff}));
          ReportCalibrationWriteFailure(Protocol.RxBuffer[0]);
          Protocol.ProtocolState = psChainEnd;
          break;
        case 'Y':
          // The board says it has erased; the blank check says whether it has (an OTP chip
          // taken for a flash chip answers "Y" and keeps everything). It reads the
          // configuration first: the one of the handshake is from before the erase.
          SetStatus("Erase Check...");
          Send(Bytes({ReadConfig}));
          Protocol.ProtocolState = psEraseCheckConfig;
          break;
        default:
          Protocol.ReplyError = true;
          break;
      }
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(true);
      return;
    case psEraseCheckConfig:  // the configuration after the erase, then the blank check
      if (!TakeConfigReply(len, Protocol.ConfigBlock)) return;
      Protocol.EraseCheck = true;
      Protocol.StateAfterErase = psNone;
      SetProgressMax(Chip.RomSize);
      SendCycleVoltages16();
      Protocol.ProtocolState = Chip.RomSize == 0 ? psBlankEepromStart : psBlankStart;
      return;
    case psEraseProgress:  // erasing a chip without ROM: "C" progress, then "Y"
      if (!TakeEraseProgress()) return;
      Send(Bytes({Echo, 'Y'}));
      SetProgress(0);
      Protocol.ProtocolState = psEraseResult;
      return;
    default:
      return;
  }
}
