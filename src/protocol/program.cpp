// Program chip: blank check, erase where needed, ROM, EEPROM, ID and fuses, with the chip's own
// calibration protected and what was written read back.
#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

void TProjFm::ProgButtClick() { StartProgramming(false); }

void TProjFm::StartProgramming(bool fromChain) {
  // A run that does not start ends an unattended run at once: no one is there to try again.
  auto stop = [this](Result result, const std::string& text = "") {
    SetOutcome(result, text);
    if (QuietMode) Close();
  };
  if (!CheckButtonsAllow(true, fromChain)) {
    if (QuietMode && !OperationRunning()) Close();  // the guard has said why
    return;
  }
  if (Image.Empty()) {
    QuietMessage("Nothing to program", mtInformation);
    stop(Result::Refused, "Nothing to program");
    return;
  }
  if (AutoUpdateFiles1.Checked && !LoadMultipleHexFiles()) {
    stop(Result::HexFile);
    return;
  }
  if (BeforeProgramming && !BeforeProgramming()) {
    stop(Result::Refused);
    return;
  }
  if (Chip.CPWarn &&
      !AskYesNo(Question::CodeProtection, "WARNING!\r\rThis device has code protection that cannot be erased.\rDo you wish to continue?")) {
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
    TModalResult answer = Ask(Question::DefaultFuses, kDefaultFusesQuestion, mbYesNoCancel);
    if (answer == mrCancel) {
      stop(Result::Refused);
      return;
    }
    if (answer == mrYes) FuseButtClick();
  }
  // The calibration options answer the question about the OSCAL instruction's form: the chip's
  // own value goes into the image anyway (its form put right), or the file's word is
  // programmed as it stands; only "Message Prompt" asks.
  if (!CheckOscalValue(CalInsertStyle == 1 ? mrYes : CalInsertStyle == 0 ? mrNone : mrNo)) {
    stop(Result::Refused);
    return;
  }
  SetProgrammingDataSize();
  SetProgressMax(Chip.RomSize);
  Protocol.BackupCalibration = -1;
  InitialiseProgrammerVariables(psBlankStart);
  // The run starts with the ROM when there are words to write, else with the EEPROM; with
  // neither (only an ID or fuses), with the ID and fuses.
  if (Chip.RomSize != 0 && RomCount != 0)
    Protocol.StateAfterErase = psProgramRomStart;
  else if (Chip.EepromSize != 0)
    Protocol.StateAfterErase = psProgramEepromStart;
  else
    Protocol.StateAfterErase = psProgramIdFuses;
}

void TProjFm::BlankCheckDecisions() {
  using namespace wire;
  auto stop = [this] {
    SetOutcome(Result::Refused);
    Send(Bytes({ExitCommandMode}));
    Protocol.ProtocolState = psExitReply;
    Timer1.SetEnabled(true);
    Protocol.EventEnded = true;
  };

  if (Chip.CalWord) {
    const int last = Chip.RomSize - 1;
    const int chipCal = ConfigOscal(Protocol.ConfigBlock);
    const int fileCal = Image.RomWord(last, Chip.BlankWord) & 0xFF;
    bool mismatch = false;
    std::string text;
    if (chipCal != fileCal) {
      mismatch = true;
      text = "Calibration data from chip does not match new programming data\r\rChip = 0x" +
             HexDigits(static_cast<unsigned>(chipCal), 2) + "     File = 0x" + HexDigits(static_cast<unsigned>(fileCal), 2) +
             "\r\r";
    }
    const int chipBg = ConfigFuseWord(Protocol.ConfigBlock, 1) & 0x3000;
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
        if (!AskYesNo(Question::Calibration, text)) {
          stop();
          return;
        }
      } else if (CalInsertStyle == 1) {
        // Keep the chip's own calibration: put it into the image before programming.
        if (last >= 0) {
          if (last >= static_cast<int>(Image.RomData.size())) Image.RomData.resize(static_cast<size_t>(last) + 1, Chip.BlankWord);
          Image.RomData[last] = chipCal + Chip.Family().calibrationOpcode;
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

  // Erased but for the chip's own calibration word is blank, as for the Blank command: the
  // calibration is the options' matter, and an erase would only have to write it back.
  if ((Protocol.BlankResult & ~16) != 0) {
    if (!IgnoreBlankCheck1.Checked &&
        !AskYesNo(Question::NotBlank, Protocol.BlankReport + "\r\r" +
                  (Chip.FlashChip ? "Continue to erase and program this chip?" : "Continue to program this chip?"))) {
      SetOutcome(Result::Refused, Protocol.BlankReport);
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
    } else {
      Protocol.ProtocolState = Chip.FlashChip ? psProgramErase : Protocol.StateAfterErase;
      SendVoltagesOn16();
    }
  } else {
    SendVoltagesOn16();
    Protocol.ProtocolState = Protocol.StateAfterErase;
  }
  Timer1.SetEnabled(true);
}

void TProjFm::RxProgramStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psProgramErase:
      Advance("V", Bytes({EraseChip}), psProgramEraseReply, "Erasing...");
      return;
    case psProgramEraseReply:  // the erase: "C" progress bytes on a chip without ROM, then "Y"
      if (!TakeEraseProgress()) return;
      SetProgress(0);
      if (Chip.CalWord && Chip.Family().backupCalibration) {
        // The erase took the backup calibration too, which no image holds: write it back.
        Protocol.BackupCalibration = ConfigFuseWord(Protocol.ConfigBlock, 2);
        Send(Bytes({CycleVoltages}));
        Protocol.ProtocolState = psProgramRestore;
        return;
      }
      SendCycleVoltages16();
      Protocol.ProtocolState = Protocol.StateAfterErase;
      return;
    case psProgramRestore:
      if (!Expect("V")) return;
      // With the calibration word the run will program (the chip's own, or the file's as the
      // calibration options say), so that the ROM write that follows writes the same value.
      SendCalibrationRestore(Image.RomWord(Chip.RomSize - 1, Chip.BlankWord));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramRestoreReply;
      return;
    case psProgramRestoreReply:  // the calibration written back
      if (len != 1) {
        Protocol.ReplyError = true;
        return;
      }
      if (Protocol.RxBuffer == "Y") {
        Protocol.RxBuffer.clear();
        Send(Bytes({CycleVoltages}));
        Protocol.ProtocolState = Protocol.StateAfterErase;
      } else if (Protocol.RxBuffer == "C" || Protocol.RxBuffer == "F") {
        Timer1.SetEnabled(false);
        SetStatus("Erase result...");
        Send(Bytes({VoltagesOff}));
        ReportCalibrationWriteFailure(Protocol.RxBuffer[0]);
        Protocol.RxBuffer.clear();
        Protocol.ProtocolState = psChainEnd;
        Timer1.SetEnabled(true);
      } else {
        Protocol.ReplyError = true;
      }
      return;
    case psProgramRomStart:
      if (len != 1 || !Expect("V")) return;
      Send(Bytes({ProgramRom}) + WordHighFirst(static_cast<unsigned>(RomCount)));
      SetProgress(0);
      SetProgressMax(RomCount);
      SetStatus("Programming ROM...");
      Protocol.TransferCount = 0;
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramRom;
      return;
    case psProgramRom:  // the board's requests for ROM words
      if (CancelledInTransfer()) return;
      if (Protocol.RxBuffer[0] == 'Y') {
        Send(RomRequestBlock(Image.RomData, Protocol.TransferCount, Chip.BlankWord));
        Protocol.TransferCount += 16;
        Protocol.RxBuffer.clear();
        SetProgress(Protocol.TransferCount);
      } else if (Protocol.RxBuffer[0] == 'N' && len == 5) {
        SetProgress(0);
        Timer1.SetEnabled(false);
        Send(Bytes({VoltagesOff}));
        SetStatus("Programming error...");
        const int index = static_cast<uint8_t>(Protocol.RxBuffer[1]) * 256 + static_cast<uint8_t>(Protocol.RxBuffer[2]) - 1;
        const int bad = static_cast<uint8_t>(Protocol.RxBuffer[3]) * 256 + static_cast<uint8_t>(Protocol.RxBuffer[4]);
        const int good = Image.RomWord(index, Chip.BlankWord);
        Protocol.RxBuffer.clear();
        const std::string text = "ROM programming error at address 0x" + HexDigits(static_cast<unsigned>(index), 4) +
                                 "\r\rGood  0x" + HexDigits(static_cast<unsigned>(good), 4) + "\rBad 0x" +
                                 HexDigits(static_cast<unsigned>(bad), 4);
        ShowOutcome(Outcome{Result::NotWritten, "ROM", index, good, bad, text}, mtError);
        Timer1.SetEnabled(true);
        Protocol.ProtocolState = psChainEnd;
      } else if (Protocol.RxBuffer[0] == 'P') {
        SetProgress(0);
        Protocol.RxBuffer.clear();
        SendCycleVoltages16();
        Protocol.ProtocolState = Chip.EepromSize != 0 ? psProgramEepromStart : psProgramIdFuses;
      } else {
        Protocol.ReplyError = true;
      }
      return;
    case psProgramEepromStart:
      if (len != 1 || !Expect("V")) return;
      Send(Bytes({ProgramEeprom}) + WordHighFirst(static_cast<unsigned>(EepromCount)));
      SetStatus("Programming EEPROM...");
      SetProgress(0);
      SetProgressMax(EepromCount);
      Protocol.TransferCount = 0;
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramEeprom;
      return;
    case psProgramEeprom:  // the board's requests for EEPROM bytes
      if (len != 1) return;
      if (CancelledInTransfer()) return;
      if (Protocol.RxBuffer == "Y") {
        Send(EepromRequestPair(Image.EepromData, Protocol.TransferCount, EepromCount));
        Protocol.RxBuffer.clear();
        Protocol.TransferCount += 2;
        SetProgress(Protocol.TransferCount);
      } else if (Protocol.RxBuffer == "P") {
        SetProgress(0);
        Protocol.TransferCount = 0;
        Protocol.RxBuffer.clear();
        if (Chip.Family().fusesAfterVerify) {
          Send(Bytes({Echo, 'V'}));
          Protocol.ProtocolState = psProgramIdFuses;
        } else if (Chip.Family().verifiesBeforeConfig) {
          // The whole chip is verified before its ID and fuses are written.
          Send(Bytes({CycleVoltages}));
          Protocol.ProtocolState = psVerifyStart;
          Protocol.ConfigAfterVerify = true;
          SetProgress(0);
          SetProgressMax(Chip.RomSize);
        } else {
          Send(Bytes({CycleVoltages}));
          Protocol.ProtocolState = psProgramEepromReadStart;
        }
      } else {
        Protocol.ReplyError = true;
      }
      return;
    case psProgramEepromReadStart:
      AskForMemory(false, psProgramEepromCheck, "Verifying EEPROM...");
      return;
    case psProgramEepromCheck:  // the EEPROM read back
      if (CompareReadBack(false) <= 0) return;
      if (Chip.RomSize != 0) {
        Send(Bytes({CycleVoltages}));
        Protocol.ProtocolState = psProgramIdFuses;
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
        Protocol.ProtocolState = psChainEnd;
      }
      Protocol.RxBuffer.clear();
      return;
    case psProgramIdFuses:
      if (!Expect("V")) return;
      Send(Bytes({ProgramIdFuses}) + IdFusesParameters(IdText(), Image.FuseValue));
      Protocol.RxBuffer.clear();
      if (Chip.Family().fusesAfterVerify) {
        SetStatus("Programming ID...");
        Protocol.ProtocolState = psProgramIdWritten;
      } else {
        SetStatus("Programming config...");
        Protocol.ProtocolState = psProgramConfigWritten;
      }
      return;
    case psProgramConfigWritten:
      Send(Bytes({VoltagesOff}));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramConfigOff;
      Protocol.EventEnded = true;
      return;
    case psProgramConfigOff:
      if (len != 1) return;
      Send(Bytes({VoltagesOn}));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramConfigRead;
      return;
    case psProgramConfigRead:
    case psProgramIdRead:
    case psProgramFusesRead:
      Advance("V", Bytes({ReadConfig}),
              Protocol.ProtocolState == psProgramConfigRead ? psProgramConfigReply
              : Protocol.ProtocolState == psProgramIdRead   ? psProgramIdReply
                                                            : psProgramFusesReply);
      return;
    case psProgramConfigReply:
      if (!TakeConfigReply(len, Protocol.ConfigBlock)) return;
      Send(Bytes({VoltagesOff}));
      Protocol.ProtocolState = psProgramFinalCheck;
      return;
    case psProgramFinalCheck:  // the final check of 12- and 14-bit cores
      if (!Expect("v")) return;
      Protocol.RxBuffer.clear();
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
      SetStatus("Programming result...");
      Timer1.SetEnabled(false);
      SetProgress(0);
      if (!CheckIdAgainstChip(true)) {
        Protocol.EventEnded = true;
        return;
      }
      if (Protocol.BackupCalibration >= 0 && ConfigFuseWord(Protocol.ConfigBlock, 2) != Protocol.BackupCalibration) {
        const int chipWord = ConfigFuseWord(Protocol.ConfigBlock, 2);
        const std::string text = "Backup calibration error\r\rGood 0x" + HexDigits(static_cast<unsigned>(Protocol.BackupCalibration), 4) +
                                 "\rBad 0x" + HexDigits(static_cast<unsigned>(chipWord), 4);
        ShowOutcome(Outcome{Result::Difference, "Backup calibration", -1, Protocol.BackupCalibration, chipWord, text},
                    mtError);
      } else {
        CompareFuses(Protocol.ConfigBlock, AutoProgram.Checked || QuietMode ? "" : "Programming complete.");
      }
      Timer1.SetEnabled(true);
      return;
    case psProgramIdWritten:
      Send(Bytes({VoltagesOff}));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psProgramIdOff;
      return;
    case psProgramIdOff:
    case psProgramFusesOff:
      Advance("v", Bytes({VoltagesOn}), Protocol.ProtocolState == psProgramIdOff ? psProgramIdRead : psProgramFusesRead);
      return;
    case psProgramIdReply:
      if (!TakeConfigReply(len, Protocol.ConfigBlock)) return;
      Send(Bytes({Echo, 'V'}));
      Protocol.FuseWritePending = true;
      SetProgress(0);
      SetProgressMax(Chip.RomSize);
      // The verify pass compares from word 0; without an EEPROM phase the count would still
      // hold the ROM programming's.
      Protocol.TransferCount = 0;
      Protocol.ProtocolState = psVerifyStart;
      return;
    case psProgramFusesWritten:
      Advance("Y", Bytes({VoltagesOff}), psProgramFusesOff);
      return;
    case psProgramFusesReply: {  // the fuses of a 16-bit core read back
      std::string block;
      if (!TakeConfigReply(len, block)) return;  // the board's "v" comes next, to state 500
      Timer1.SetEnabled(false);
      Send(Bytes({VoltagesOff}));
      Protocol.ProtocolState = psChainEnd;
      SetProgress(0);
      bool differs = false;
      for (int n = 1; n <= 7 && !differs; ++n) differs = ConfigFuseWord(block, n) != Image.FuseValue[n];
      if (differs) {
        CompareFuses(block, "");
      } else {
        SetOutcome(Result::Completed, "Programming complete.");
        if (!AutoProgram.Checked) {
          SetStatus("Programming result...");
          Repaint();
          if (!QuietMode) InfoBox("Programming complete.");
        }
      }
      Timer1.SetEnabled(true);
      return;
    }
    default:
      return;
  }
}
