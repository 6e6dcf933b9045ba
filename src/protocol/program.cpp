// Program chip: blank check, erase where needed, ROM, EEPROM, ID and fuses, with the chip's own
// calibration protected and what was written read back.
#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

void TProjFm::ProgButtClick() {
  // A run that does not start ends an unattended run at once: no one is there to try again.
  auto stop = [this](Result result, const std::string& text = "") {
    SetOutcome(result, text);
    if (QuietMode) Close();
  };
  if (!CheckButtonsAllow(true)) {
    if (QuietMode && !OperationRunning()) Close();  // the guard has said why
    return;
  }
  if (Image.RomData.empty() && Image.EepromData.empty()) {
    QuietInfoBox("Nothing to program");
    stop(Result::Refused, "Nothing to program");
    return;
  }
  if (AutoUpdateFiles1.Checked && !LoadMultipleHexFiles()) {
    stop(Result::HexFile);
    return;
  }
  if (Chip.CPWarn &&
      !AskYesNo("WARNING!\r\rThis device has code protection that cannot be erased.\rDo you wish to continue?")) {
    stop(Result::Refused);
    return;
  }
  bool defaults;
  if (Chip.FuseCount == 1) {
    defaults = Image.FuseValue[1] == Chip.FuseBlank[1];
  } else if (Chip.FuseCount == 2) {
    defaults = Image.FuseValue[1] == Chip.FuseBlank[1] && Image.FuseValue[2] == Chip.FuseBlank[2];
  } else {
    defaults = true;
    for (int n = 1; n <= 7; ++n) defaults = defaults && Image.FuseValue[n] == Chip.FuseBlank[n];
  }
  if (defaults) {
    TModalResult answer = MessageDlg(
        "The FUSES are set to the default erased values.\r\rDo you wish to edit the fuses before programming?",
        mtConfirmation, mbYesNoCancel);
    if (answer == mrCancel) {
      stop(Result::Refused);
      return;
    }
    if (answer == mrYes) FuseButtClick();
  }
  if (!CheckOscalValue()) {
    stop(Result::Refused);
    return;
  }
  SetProgrammingDataSize();
  SetProgressMax(Chip.RomSize);
  BackupCalibration = -1;
  InitialiseProgrammerVariables(psBlankStart);
  // The run starts with the ROM when there are words to write, else with the EEPROM; with
  // neither (only an ID or fuses), with the ID and fuses.
  if (Chip.RomSize != 0 && RomCount != 0)
    StateAfterErase = psProgramRomStart;
  else if (Chip.EepromSize != 0)
    StateAfterErase = psProgramEepromStart;
  else
    StateAfterErase = psProgramIdFuses;
}

void TProjFm::BlankCheckDecisions() {
  using namespace wire;
  auto stop = [this] {
    SetOutcome(Result::Refused);
    Send(Bytes({ExitCommandMode}));
    ProtocolState = psExitReply;
    Timer1.SetEnabled(true);
    EventEnded = true;
  };

  if (Chip.CalWord) {
    const int last = Chip.RomSize - 1;
    const int chipCal = ConfigByte(ConfigBlock, 25);
    const int fileCal = wire::ImageValue(Image.RomData, last, Chip.BlankWord) & 0xFF;
    bool mismatch = false;
    std::string text;
    if (chipCal != fileCal) {
      mismatch = true;
      text = "Calibration data from chip does not match new programming data\r\rChip = 0x" +
             HexDigits(static_cast<unsigned>(chipCal), 2) + "     File = 0x" + HexDigits(static_cast<unsigned>(fileCal), 2) +
             "\r\r";
    }
    const int chipBg = ConfigFuseWord(ConfigBlock, 1) & 0x3000;
    if (Chip.BandGapChip) {
      const int fileBg = Image.FuseValue[1] & 0x3000;
      if (fileBg != chipBg) {
        mismatch = true;
        text += "Bandgap data from chip does not match new programming data\r\rChip = " + DecToBinary(chipBg >> 12, 2) +
                "     File = " + DecToBinary(fileBg >> 12, 2) + "\r\r";
      }
    }
    if (mismatch) {
      if (CalInsertStyle == 0) {
        if (!Chip.FlashChip) text += "The new data may not program properly?\r\r";
        text += "Continue programming with new data?";
        if (!AskYesNo(text)) {
          stop();
          return;
        }
      } else if (CalInsertStyle == 1) {
        // Keep the chip's own calibration: put it into the image before programming.
        if (last >= 0) {
          if (last >= static_cast<int>(Image.RomData.size())) Image.RomData.resize(static_cast<size_t>(last) + 1, Chip.BlankWord);
          Image.RomData[last] = chipCal + ((Chip.BlankWord == 0x0FFF || Chip.CoreType == 12) ? 0x0C00 : 0x3400);
        }
        CreateCodeData();
        DisplayCodeLines();
        if (Chip.BandGapChip) {
          Image.FuseValue[1] = (Image.FuseValue[1] & 0x0FFF) + chipBg;
          UpdateFuses1214();
        }
      }
    }
  }

  if (BlankResult != 0) {
    if (!IgnoreBlankCheck1.Checked &&
        !AskYesNo(BlankReport + "\r\r" +
                  (Chip.FlashChip ? "Continue to erase and program this chip?" : "Continue to program this chip?"))) {
      SetOutcome(Result::Refused, BlankReport);
      Send(Bytes({ExitCommandMode}));
      ProtocolState = psExitReply;
    } else {
      ProtocolState = Chip.FlashChip ? psProgramErase : StateAfterErase;
      SendVoltagesOn16();
    }
  } else {
    SendVoltagesOn16();
    ProtocolState = StateAfterErase;
  }
  Timer1.SetEnabled(true);
}

void TProjFm::RxProgramStates(int len) {
  using namespace wire;
  switch (ProtocolState) {
    case psProgramErase:
      if (!Expect("V")) return;
      RxBuffer.clear();
      SetStatus("Erasing...");
      Send(Bytes({EraseChip}));
      ProtocolState = psProgramEraseReply;
      return;
    case psProgramEraseReply:  // the erase: "C" progress bytes on a chip without ROM, then "Y"
      if (!TakeEraseProgress()) return;
      SetProgress(0);
      if (Chip.CalWord && Chip.CoreType == 12) {
        // The erase took the backup calibration too, which no image holds: write it back.
        BackupCalibration = ConfigFuseWord(ConfigBlock, 2);
        Send(Bytes({CycleVoltages}));
        ProtocolState = psProgramRestore;
        return;
      }
      SendCycleVoltages16();
      ProtocolState = StateAfterErase;
      return;
    case psProgramRestore:
      if (!Expect("V")) return;
      // With the calibration word the run will program (the chip's own, or the file's as the
      // calibration options say), so that the ROM write that follows writes the same value.
      SendCalibrationRestore(wire::ImageValue(Image.RomData, Chip.RomSize - 1, Chip.BlankWord));
      RxBuffer.clear();
      ProtocolState = psProgramRestoreReply;
      return;
    case psProgramRestoreReply:  // the calibration written back
      if (len != 1) {
        ReplyError = true;
        return;
      }
      if (RxBuffer == "Y") {
        RxBuffer.clear();
        Send(Bytes({CycleVoltages}));
        ProtocolState = StateAfterErase;
      } else if (RxBuffer == "C" || RxBuffer == "F") {
        Timer1.SetEnabled(false);
        SetStatus("Erase result...");
        Send(Bytes({VoltagesOff}));
        ReportCalibrationWriteFailure(RxBuffer[0]);
        RxBuffer.clear();
        ProtocolState = psChainEnd;
        Timer1.SetEnabled(true);
      } else {
        ReplyError = true;
      }
      return;
    case psProgramRomStart:
      if (len != 1 || !Expect("V")) return;
      Send(Bytes({ProgramRom}) + WordHighFirst(static_cast<unsigned>(RomCount)));
      SetProgress(0);
      SetProgressMax(RomCount);
      SetStatus("Programming ROM...");
      TransferCount = 0;
      RxBuffer.clear();
      ProtocolState = psProgramRom;
      return;
    case psProgramRom:  // the board's requests for ROM words
      if (CancelledInTransfer()) return;
      if (RxBuffer[0] == 'Y') {
        Send(RomRequestBlock(Image.RomData, TransferCount, Chip.BlankWord));
        TransferCount += 16;
        RxBuffer.clear();
        SetProgress(TransferCount);
      } else if (RxBuffer[0] == 'N' && len == 5) {
        SetProgress(0);
        Timer1.SetEnabled(false);
        Send(Bytes({VoltagesOff}));
        SetStatus("Programming error...");
        const int index = static_cast<uint8_t>(RxBuffer[1]) * 256 + static_cast<uint8_t>(RxBuffer[2]) - 1;
        const int bad = static_cast<uint8_t>(RxBuffer[3]) * 256 + static_cast<uint8_t>(RxBuffer[4]);
        const int good = wire::ImageValue(Image.RomData, index, Chip.BlankWord);
        RxBuffer.clear();
        const std::string text = "ROM programming error at address 0x" + HexDigits(static_cast<unsigned>(index), 4) +
                                 "\r\rGood  0x" + HexDigits(static_cast<unsigned>(good), 4) + "\rBad 0x" +
                                 HexDigits(static_cast<unsigned>(bad), 4);
        SetOutcome(Outcome{Result::NotWritten, "ROM", index, good, bad, text});
        ErrorBox(text);
        Timer1.SetEnabled(true);
        ProtocolState = psChainEnd;
      } else if (RxBuffer[0] == 'P') {
        SetProgress(0);
        RxBuffer.clear();
        SendCycleVoltages16();
        ProtocolState = Chip.EepromSize != 0 ? psProgramEepromStart : psProgramIdFuses;
      } else {
        ReplyError = true;
      }
      return;
    case psProgramEepromStart:
      if (len != 1 || !Expect("V")) return;
      Send(Bytes({ProgramEeprom}) + WordHighFirst(static_cast<unsigned>(EepromCount)));
      SetStatus("Programming EEPROM...");
      SetProgress(0);
      SetProgressMax(EepromCount);
      TransferCount = 0;
      RxBuffer.clear();
      ProtocolState = psProgramEeprom;
      return;
    case psProgramEeprom:  // the board's requests for EEPROM bytes
      if (len != 1) return;
      if (CancelledInTransfer()) return;
      if (RxBuffer == "Y") {
        Send(EepromRequestPair(Image.EepromData, TransferCount, EepromCount));
        RxBuffer.clear();
        TransferCount += 2;
        SetProgress(TransferCount);
      } else if (RxBuffer == "P") {
        SetProgress(0);
        TransferCount = 0;
        RxBuffer.clear();
        if (Chip.BlankWord == 0xFFFF) {
          Send(Bytes({Echo, 'V'}));
          ProtocolState = psProgramIdFuses;
        } else if (Chip.CoreType == 10) {
          // The whole chip is verified before its ID and fuses are written.
          Send(Bytes({CycleVoltages}));
          ProtocolState = psVerifyStart;
          ConfigAfterVerify = true;
          SetProgress(0);
          SetProgressMax(Chip.RomSize);
        } else {
          Send(Bytes({CycleVoltages}));
          ProtocolState = psProgramEepromReadStart;
        }
      } else {
        ReplyError = true;
      }
      return;
    case psProgramEepromReadStart:
      if (!Expect("V")) return;
      RxBuffer.clear();
      SetStatus("Verifying EEPROM...");
      Send(Bytes({ReadEeprom}));
      ProtocolState = psProgramEepromCheck;
      return;
    case psProgramEepromCheck:  // the EEPROM read back
      if (CancelledInTransfer()) return;
      if (CompareReadBack(false, VoltagesOff) <= 0) return;
      if (Chip.RomSize != 0) {
        Send(Bytes({CycleVoltages}));
        ProtocolState = psProgramIdFuses;
      } else {
        Send(Bytes({VoltagesOff}));
        Timer1.SetEnabled(false);
        SetStatus("Programming result...");
        Repaint();
        SetProgress(0);
        SetOutcome(Result::Completed, "Programming complete.");
        if (!QuietMode) InfoBox("Programming complete.");
        SetStatus("Ready");
        Timer1.SetEnabled(true);
        ProtocolState = psChainEnd;
      }
      RxBuffer.clear();
      return;
    case psProgramIdFuses:
      if (!Expect("V")) return;
      Send(Bytes({ProgramIdFuses}) + IdFusesParameters(IdText(), Image.FuseValue));
      RxBuffer.clear();
      if (Chip.BlankWord == 0xFFFF) {
        SetStatus("Programming ID...");
        ProtocolState = psProgramIdWritten;
      } else {
        SetStatus("Programming config...");
        ProtocolState = psProgramConfigWritten;
      }
      return;
    case psProgramConfigWritten:
      Send(Bytes({VoltagesOff}));
      RxBuffer.clear();
      ProtocolState = psProgramConfigOff;
      EventEnded = true;
      return;
    case psProgramConfigOff:
      if (len != 1) return;
      Send(Bytes({VoltagesOn}));
      RxBuffer.clear();
      ProtocolState = psProgramConfigRead;
      return;
    case psProgramConfigRead:
    case psProgramIdRead:
    case psProgramFusesRead:
      if (!Expect("V")) return;
      Send(Bytes({ReadConfig}));
      RxBuffer.clear();
      ProtocolState = ProtocolState == psProgramConfigRead ? psProgramConfigReply
                      : ProtocolState == psProgramIdRead   ? psProgramIdReply
                                                           : psProgramFusesReply;
      return;
    case psProgramConfigReply:
      if (len != 1 + kConfigBlockSize) return;
      if (RxBuffer[0] != 'C') {
        ReplyError = true;
        return;
      }
      Send(Bytes({VoltagesOff}));
      ConfigBlock = RxBuffer.substr(1, kConfigBlockSize);
      RxBuffer.clear();
      ProtocolState = psProgramFinalCheck;
      return;
    case psProgramFinalCheck:  // the final check of 12- and 14-bit cores
      if (!Expect("v")) return;
      RxBuffer.clear();
      Send(Bytes({ExitCommandMode}));
      ProtocolState = psExitReply;
      SetStatus("Programming result...");
      Timer1.SetEnabled(false);
      SetProgress(0);
      if (!CheckIdAgainstChip(true)) {
        EventEnded = true;
        return;
      }
      if (BackupCalibration >= 0 && ConfigFuseWord(ConfigBlock, 2) != BackupCalibration) {
        const int chipWord = ConfigFuseWord(ConfigBlock, 2);
        const std::string text = "Backup calibration error\r\rGood 0x" + HexDigits(static_cast<unsigned>(BackupCalibration), 4) +
                                 "\rBad 0x" + HexDigits(static_cast<unsigned>(chipWord), 4);
        SetOutcome(Outcome{Result::Difference, "Backup calibration", -1, BackupCalibration, chipWord, text});
        ErrorBox(text);
      } else {
        CompareFuses(ConfigBlock, AutoProgram.Checked || QuietMode ? "" : "Programming complete.");
      }
      Timer1.SetEnabled(true);
      return;
    case psProgramIdWritten:
      Send(Bytes({VoltagesOff}));
      RxBuffer.clear();
      ProtocolState = psProgramIdOff;
      return;
    case psProgramIdOff:
    case psProgramFusesOff:
      if (!Expect("v")) return;
      Send(Bytes({VoltagesOn}));
      RxBuffer.clear();
      ProtocolState = ProtocolState == psProgramIdOff ? psProgramIdRead : psProgramFusesRead;
      return;
    case psProgramIdReply:
      if (len != 1 + kConfigBlockSize) return;
      if (RxBuffer[0] != 'C') {
        ReplyError = true;
        return;
      }
      ConfigBlock = RxBuffer.substr(1, kConfigBlockSize);
      Send(Bytes({Echo, 'V'}));
      RxBuffer.clear();
      FuseWritePending = true;
      SetProgress(0);
      SetProgressMax(Chip.RomSize);
      // The verify pass compares from word 0; without an EEPROM phase the count would still
      // hold the ROM programming's.
      TransferCount = 0;
      ProtocolState = psVerifyStart;
      return;
    case psProgramFusesWritten:
      if (!Expect("Y")) return;
      Send(Bytes({VoltagesOff}));
      RxBuffer.clear();
      ProtocolState = psProgramFusesOff;
      return;
    case psProgramFusesReply: {  // the fuses of a 16-bit core read back
      if (len != 1 + kConfigBlockSize) return;
      if (RxBuffer[0] != 'C') {
        ReplyError = true;
        return;
      }
      RxBuffer.erase(0, 1);
      Timer1.SetEnabled(false);
      Send(Bytes({VoltagesOff}));
      ProtocolState = psChainEnd;
      SetProgress(0);
      const std::string block = RxBuffer;
      RxBuffer.clear();  // the board's "v" comes next, to state 500
      bool differs = false;
      for (int n = 1; n <= 7 && !differs; ++n) differs = ConfigFuseWord(block, n) != Image.FuseValue[n];
      if (differs) {
        CompareFuses(block, "");
      } else {
        SetOutcome(Result::Completed, "Programming complete");
        if (!AutoProgram.Checked) {
          SetStatus("Programming result...");
          Repaint();
          if (!QuietMode) InfoBox("Programming complete");
        }
      }
      Timer1.SetEnabled(true);
      return;
    }
    default:
      return;
  }
}
