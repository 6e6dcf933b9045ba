// Blank check and erase. The blank check states also open every programming run.
#include <algorithm>

#include "engine/operations.h"

bool BlankPhase::Take(Operation& op, int len) {
  using namespace wire;
  const ChipInfo& chip = op.Chip();
  std::string& rx = op.Rx();
  switch (op.State()) {
    case psBlankStart:
      if (!op.Expect("V")) return false;
      rx.clear();
      op.TransferCount = 0;
      op.Status("Erase Check...");
      op.Send(Bytes({RomBlankCheck, static_cast<uint8_t>(chip.BlankWord >> 8)}));
      op.Goto(psBlankRom);
      return false;
    case psBlankRom:  // "B" for every 256 words, then the verdict
      TakeRomVerdict(op);
      return false;
    case psBlankEepromStart:
      op.Advance("V", Bytes({EepromBlankCheck}), psBlankEeprom);
      return false;
    case psBlankEeprom:  // exactly one letter
      if (len == 1 && (rx[0] == 'Y' || rx[0] == 'N')) {
        op.SendVoltagesOff16();
        if (rx[0] == 'N') BlankResult |= 2;
        op.Goto(psBlankReport);
      } else {
        op.Fail();
      }
      rx.clear();
      return false;
    case psBlankReport: {  // evaluation and report
      if (!op.Expect("v")) return false;
      const std::string& block = op.Config();
      for (int k = 1; k <= 8; ++k)
        if (ConfigIdDigit(block, k) != 0x0F) BlankResult |= 4;
      for (int k = 1; k <= chip.FuseCount; ++k) {
        int chipWord = ConfigFuseWord(block, k);
        int blank = chip.FuseBlank[k];
        if (k == 1 && (chip.ProgramFlags & 2)) {
          chipWord &= 0x0FFF;
          blank &= 0x0FFF;
        }
        if (chipWord != blank) BlankResult |= 8;
      }
      Report = ReportText(chip);
      op.Status("Blank results...");
      op.Progress(0);
      rx.clear();
      return true;
    }
    default:
      return false;
  }
}

// The ROM's answer, one byte at a time: "B" for every 256 words checked, then the verdict.
void BlankPhase::TakeRomVerdict(Operation& op) {
  const ChipInfo& chip = op.Chip();
  std::string& rx = op.Rx();
  while (!rx.empty()) {
    const char c = rx[0];
    rx.erase(0, 1);
    if (c == 'B' || c == 'Y') {
      op.TransferCount += 256;
      op.Progress(op.TransferCount);
      if (c == 'B') continue;
    } else if (c == 'N') {
      BlankResult = 1;
    } else if (c == 'C') {
      BlankResult = 16;
    } else {
      op.Fail();
      return;
    }
    // "Y" and "C" end a check of every block ("N" ends at the first programmed one): a
    // board that checked fewer blocks than the chip has, or more, has not checked the chip.
    const int blocks = std::max(1, (chip.RomSize + 255) / 256);
    if (c != 'N' && (c == 'Y' ? op.TransferCount : op.TransferCount + 256) != blocks * 256) {
      op.Fail();
      return;
    }
    if (!rx.empty()) {  // nothing follows the verdict
      op.Fail();
      return;
    }
    op.SendCycleVoltages16();
    op.Goto(psBlankEepromStart);
  }
}

std::string BlankPhase::ReportText(const ChipInfo& chip) const {
  std::string text = "Blank Results: \r\r";
  if (chip.RomSize != 0) {
    if (BlankResult & 1) {
      text += "ROM = Not Erased";
    } else {
      text += "ROM = Erased";
      if (chip.CalWord) text += (BlankResult & 16) ? " (except calibration ROM)" : " (including calibration ROM)";
    }
  }
  if (chip.EepromSize != 0) text += (BlankResult & 2) ? "\rEEPROM = Not Erased" : "\rEEPROM = Erased";
  if (chip.RomSize != 0) {
    if (chip.Family().blankCheckReportsId) text += (BlankResult & 4) ? "\rID = Not Erased" : "\rID = Erased";
    text += (BlankResult & 8) ? "\rFuse = Not Erased" : "\rFuse = Erased";
  }
  return text;
}

void BlankOperation::Take(int len) {
  switch (State()) {
    case psEraseStart:
    case psEraseDone:
    case psEraseRestore:
    case psEraseResult:
    case psEraseCheckConfig:
    case psEraseProgress:
      TakeErase(len);
      return;
    default:
      if (blank.Take(*this, len)) Judge();
      return;
  }
}

// The Blank command's report, or the judgement of an erase: blank but for the chip's own
// calibration counts as blank (every line says "Erased").
void BlankOperation::Judge() {
  if (!eraseCheck)
    ShowOutcome(blank.Blank() ? Result::Completed : Result::NotBlank, blank.Report, mtInformation);
  else if (blank.Blank())
    ShowOutcome(Result::Completed, "Chip has been erased", mtInformation);
  else
    ShowOutcome(Result::NotBlank, blank.Report, mtError);  // the erase did not take
  Send(wire::Bytes({wire::ExitCommandMode}));
  Goto(psExitReply);
}

void BlankOperation::TakeErase(int len) {
  using namespace wire;
  switch (State()) {
    case psEraseStart:
      if (!Expect("V")) return;
      Rx().clear();
      Status("Erasing...");
      Send(Bytes({EraseChip}));
      if (Chip().RomSize == 0) {
        ProgressMax(Chip().EepromSize);
        Goto(psEraseProgress);
      } else {
        Goto(Chip().CalWord ? psEraseDone : psEraseResult);
      }
      return;
    case psEraseDone:
      Advance("Y", Bytes({CycleVoltages}), psEraseRestore);
      return;
    case psEraseRestore:  // write back the calibration read before the erase
      if (!Expect("V")) return;
      SendCalibrationRestore(ConfigCalibrationWord(Config()));
      Rx().clear();
      Goto(psEraseResult);
      return;
    case psEraseResult:  // the erase result
      if (len != 1) {
        Fail();
        return;
      }
      Status("Erase result...");
      switch (Rx()[0]) {
        case 'C':
        case 'F':
          Send(Bytes({VoltagesOff}));
          ReportCalibrationWriteFailure(Rx()[0]);
          Goto(psChainEnd);
          break;
        case 'Y':
          // The board says it has erased; the blank check says whether it has (an OTP chip
          // taken for a flash chip answers "Y" and keeps everything). It reads the
          // configuration first: the one of the handshake is from before the erase.
          Status("Erase Check...");
          Send(Bytes({ReadConfig}));
          Goto(psEraseCheckConfig);
          break;
        default:
          Fail();
          break;
      }
      Rx().clear();
      return;
    case psEraseCheckConfig:  // the configuration after the erase, then the blank check
      if (!TakeConfigReply(len, Config())) return;
      eraseCheck = true;
      ProgressMax(Chip().RomSize);
      SendCycleVoltages16();
      Goto(Chip().RomSize == 0 ? psBlankEepromStart : psBlankStart);
      return;
    case psEraseProgress:  // erasing a chip without ROM: "C" progress, then "Y"
      if (!TakeEraseProgress()) return;
      Send(Bytes({Echo, 'Y'}));
      Progress(0);
      Goto(psEraseResult);
      return;
    default:
      return;
  }
}
