// Program chip: the blank check, the decisions it leads to, an erase where needed, ROM,
// EEPROM, ID and fuses, with the chip's own calibration protected and what was written read
// back. The phases below come in the run's order.
#include "base/strutil.h"
#include "engine/operations.h"

namespace {

// The first programming phase: the ROM when there are words to write, else the EEPROM; with
// neither (only an ID or fuses), the ID and fuses.
int FirstProgrammingState(const ChipInfo& chip, int romCount) {
  if (chip.RomSize != 0 && romCount != 0) return psProgramRomStart;
  if (chip.EepromSize != 0) return psProgramEepromStart;
  return psProgramIdFuses;
}

}  // namespace

ProgramOperation::ProgramOperation(Programmer& engine, const ChipTarget& target, DeviceImage& image, const std::string& id,
                                   const ProgramOptions& options)
    : Operation(engine, target, psBlankStart),
      image(image),
      id(id),
      options(options),
      pass(image, id, target.chip.Family().fusesAfterVerify ? VerifyPass::Then::Fuses16 : VerifyPass::Then::IdAndFuses) {
  image.ProgrammingCounts(target.chip, romCount, eepromCount);
  afterErase = FirstProgrammingState(target.chip, romCount);
}

void ProgramOperation::Take(int len) {
  switch (State()) {
    case psBlankStart:
    case psBlankRom:
    case psBlankEepromStart:
    case psBlankEeprom:
    case psBlankReport:
      if (blank.Take(*this, len)) Decide();
      return;
    case psProgramErase:
    case psProgramEraseReply:
    case psProgramRestore:
    case psProgramRestoreReply:
      TakeErase(len);
      return;
    case psProgramRomStart:
    case psProgramRom:
      TakeRom(len);
      return;
    case psProgramEepromStart:
    case psProgramEeprom:
    case psProgramEepromReadStart:
    case psProgramEepromCheck:
      TakeEeprom(len);
      return;
    case psProgramIdFuses:
    case psProgramConfigWritten:
    case psProgramConfigOff:
    case psProgramConfigRead:
    case psProgramConfigReply:
    case psProgramFinalCheck:
      TakeConfig(len);
      return;
    case psProgramIdWritten:
    case psProgramIdOff:
    case psProgramIdRead:
    case psProgramIdReply:
      TakeId16(len);
      return;
    case psVerifyStart:
    case psVerifyRom:
    case psVerifyEepromStart:
    case psVerifyEeprom:
    case psVerifyIdFuses:
      pass.Take(*this, len);
      return;
    case psProgramFusesWritten:
    case psProgramFusesOff:
    case psProgramFusesRead:
    case psProgramFusesReply:
      TakeFuses16(len);
      return;
    default:
      return;
  }
}

// After the blank check: the chip's own calibration against the image's (the calibration
// option decides, or the question), then a chip that is not blank.
void ProgramOperation::Decide() {
  if (Chip().CalWord) {
    const int last = Chip().RomSize - 1;
    const int chipCal = wire::ConfigOscal(Config());
    const int fileCal = image.RomWord(last, Chip().BlankWord) & 0xFF;
    bool mismatch = false;
    std::string text;
    if (chipCal != fileCal) {
      mismatch = true;
      text = "Calibration data from chip does not match new programming data\r\rChip = 0x" +
             HexDigits(static_cast<unsigned>(chipCal), 2) + "     File = 0x" + HexDigits(static_cast<unsigned>(fileCal), 2) +
             "\r\r";
    }
    const int chipBg = wire::ConfigFuseWord(Config(), 1) & 0x3000;
    if (Chip().BandGapChip) {
      const int fileBg = image.FuseValue[1] & 0x3000;
      if (fileBg != chipBg) {
        mismatch = true;
        text += "Bandgap data from chip does not match new programming data\r\rChip = " + DecToBinary(chipBg >> 12, 2) +
                "     File = " + DecToBinary(fileBg >> 12, 2) + "\r\r";
      }
    }
    if (mismatch && options.calibration == 0) {
      if (!Chip().FlashChip) text += "The new data may not program properly?\r\r";
      text += "Continue programming with new data?";
      Ask(Question::Calibration, text, [this](bool yes) {
        if (yes)
          DecideOnBlank();
        else
          Refuse("");
      });
      return;
    }
    if (mismatch && options.calibration == 1) {
      // Keep the chip's own calibration: put it into the image before programming.
      if (last >= 0) {
        if (last >= static_cast<int>(image.RomData.size()))
          image.RomData.resize(static_cast<size_t>(last) + 1, Chip().BlankWord);
        image.RomData[last] = chipCal + Core().calibrationOpcode;
      }
      Events().CodeChanged();
      if (Chip().BandGapChip) {
        image.FuseValue[1] = (image.FuseValue[1] & 0x0FFF) + chipBg;
        Events().FusesChanged();
      }
    }
  }
  DecideOnBlank();
}

// Erased but for the chip's own calibration word is blank, as for the Blank command: the
// calibration is the options' matter, and an erase would only have to write it back.
void ProgramOperation::DecideOnBlank() {
  if (blank.Blank()) {
    SendVoltagesOn16();
    Goto(afterErase);
    return;
  }
  // A flash chip that is not blank is erased first.
  const int next = Chip().FlashChip ? psProgramErase : afterErase;
  if (options.ignoreBlank) {
    GoOn(next);
    return;
  }
  Ask(Question::NotBlank,
      blank.Report + "\r\r" + (Chip().FlashChip ? "Continue to erase and program this chip?" : "Continue to program this chip?"),
      [this, next](bool yes) {
        if (yes)
          GoOn(next);
        else
          Refuse(blank.Report);
      });
}

void ProgramOperation::GoOn(int state) {
  Goto(state);
  SendVoltagesOn16();
}

// No to a question of the run: it ends without programming.
void ProgramOperation::Refuse(const std::string& report) {
  SetOutcome(Result::Refused, report);
  Send(wire::Bytes({wire::ExitCommandMode}));
  Goto(psExitReply);
  EndEvent();
}

// The erase of a chip that is not blank; on core type 12 the backup calibration the erase
// took is written back (with the calibration word the run will program).
void ProgramOperation::TakeErase(int len) {
  using namespace wire;
  switch (State()) {
    case psProgramErase:
      Advance("V", Bytes({EraseChip}), psProgramEraseReply, "Erasing...");
      return;
    case psProgramEraseReply:  // the erase: "C" progress bytes on a chip without ROM, then "Y"
      if (!TakeEraseProgress()) return;
      Progress(0);
      if (Chip().CalWord && Core().backupCalibration) {
        // The erase took the backup calibration too, which no image holds: write it back.
        backupCalibration = ConfigFuseWord(Config(), 2);
        Send(Bytes({CycleVoltages}));
        Goto(psProgramRestore);
        return;
      }
      SendCycleVoltages16();
      Goto(afterErase);
      return;
    case psProgramRestore:
      if (!Expect("V")) return;
      // With the calibration word the run will program (the chip's own, or the file's as the
      // calibration options say), so that the ROM write that follows writes the same value.
      SendCalibrationRestore(image.RomWord(Chip().RomSize - 1, Chip().BlankWord));
      Rx().clear();
      Goto(psProgramRestoreReply);
      return;
    case psProgramRestoreReply:  // the calibration written back
      if (len != 1) {
        Fail();
        return;
      }
      if (Rx() == "Y") {
        Rx().clear();
        Send(Bytes({CycleVoltages}));
        Goto(afterErase);
      } else if (Rx() == "C" || Rx() == "F") {
        Status("Erase result...");
        Send(Bytes({VoltagesOff}));
        ReportCalibrationWriteFailure(Rx()[0]);
        Rx().clear();
        Goto(psChainEnd);
      } else {
        Fail();
      }
      return;
    default:
      return;
  }
}

// The ROM: 16 words for each of the board's requests, until its "P"; a word that does not take
// ends the run.
void ProgramOperation::TakeRom(int len) {
  using namespace wire;
  std::string& rx = Rx();
  if (State() == psProgramRomStart) {
    if (len != 1 || !Expect("V")) return;
    Send(Bytes({ProgramRom}) + WordHighFirst(static_cast<unsigned>(romCount)));
    Progress(0);
    ProgressMax(romCount);
    Status("Programming ROM...");
    TransferCount = 0;
    rx.clear();
    Goto(psProgramRom);
    return;
  }
  if (CancelledInTransfer()) return;
  if (rx[0] == 'Y') {
    Send(RomRequestBlock(image.RomData, TransferCount, Chip().BlankWord));
    TransferCount += 16;
    rx.clear();
    Progress(TransferCount);
  } else if (rx[0] == 'N' && len == 5) {
    Progress(0);
    Send(Bytes({VoltagesOff}));
    Status("Programming error...");
    const int index = static_cast<uint8_t>(rx[1]) * 256 + static_cast<uint8_t>(rx[2]) - 1;
    const int bad = static_cast<uint8_t>(rx[3]) * 256 + static_cast<uint8_t>(rx[4]);
    const int good = image.RomWord(index, Chip().BlankWord);
    rx.clear();
    const std::string text = "ROM programming error at address 0x" + HexDigits(static_cast<unsigned>(index), 4) +
                             "\r\rGood  0x" + HexDigits(static_cast<unsigned>(good), 4) + "\rBad 0x" +
                             HexDigits(static_cast<unsigned>(bad), 4);
    ShowOutcome(Outcome{Result::NotWritten, "ROM", index, good, bad, text}, mtError);
    Goto(psChainEnd);
  } else if (rx[0] == 'P') {
    Progress(0);
    rx.clear();
    SendCycleVoltages16();
    Goto(Chip().EepromSize != 0 ? psProgramEepromStart : psProgramIdFuses);
  } else {
    Fail();
  }
}

// The EEPROM: two bytes for each request, until the board's "P"; then read back, or on 16-bit
// cores and core type 10 left to the verify pass.
void ProgramOperation::TakeEeprom(int len) {
  using namespace wire;
  std::string& rx = Rx();
  switch (State()) {
    case psProgramEepromStart:
      if (len != 1 || !Expect("V")) return;
      Send(Bytes({ProgramEeprom}) + WordHighFirst(static_cast<unsigned>(eepromCount)));
      Status("Programming EEPROM...");
      Progress(0);
      ProgressMax(eepromCount);
      TransferCount = 0;
      rx.clear();
      Goto(psProgramEeprom);
      return;
    case psProgramEeprom:  // the board's requests for EEPROM bytes
      if (len != 1) return;
      if (CancelledInTransfer()) return;
      if (rx == "Y") {
        Send(EepromRequestPair(image.EepromData, TransferCount, eepromCount));
        rx.clear();
        TransferCount += 2;
        Progress(TransferCount);
      } else if (rx == "P") {
        Progress(0);
        TransferCount = 0;
        rx.clear();
        if (Core().fusesAfterVerify) {
          Send(Bytes({Echo, 'V'}));
          Goto(psProgramIdFuses);
        } else if (Core().verifiesBeforeConfig) {
          // The whole chip is verified before its ID and fuses are written.
          Send(Bytes({CycleVoltages}));
          Goto(psVerifyStart);
          Progress(0);
          ProgressMax(Chip().RomSize);
        } else {
          Send(Bytes({CycleVoltages}));
          Goto(psProgramEepromReadStart);
        }
      } else {
        Fail();
      }
      return;
    case psProgramEepromReadStart:
      AskForMemory(false, psProgramEepromCheck, "Verifying EEPROM...");
      return;
    case psProgramEepromCheck:  // the EEPROM read back
      if (CompareReadBack(false, image) <= 0) return;
      if (Chip().RomSize != 0) {
        Send(Bytes({CycleVoltages}));
        Goto(psProgramIdFuses);
      } else {
        EndWithEepromOnly();
      }
      rx.clear();
      return;
    default:
      return;
  }
}

// A chip without ROM ends with its EEPROM (its message is shown in automatic programming too).
void ProgramOperation::EndWithEepromOnly() {
  Send(wire::Bytes({wire::VoltagesOff}));
  Status("Programming result...");
  Repaint();
  Progress(0);
  SetOutcome(Result::Completed, "Programming complete.");
  if (options.tellCompletion) Tell("Programming complete.", mtInformation);
  Status("Ready");
  Goto(psChainEnd);
}

// The ID and fuses of 12- and 14-bit cores, written and read back (on 16-bit cores the ID
// alone, TakeId16).
void ProgramOperation::TakeConfig(int len) {
  using namespace wire;
  std::string& rx = Rx();
  switch (State()) {
    case psProgramIdFuses:
      if (!Expect("V")) return;
      Send(Bytes({ProgramIdFuses}) + IdFusesParameters(id, image.FuseValue));
      rx.clear();
      if (Core().fusesAfterVerify) {
        Status("Programming ID...");
        Goto(psProgramIdWritten);
      } else {
        Status("Programming config...");
        Goto(psProgramConfigWritten);
      }
      return;
    case psProgramConfigWritten:
      Send(Bytes({VoltagesOff}));
      rx.clear();
      Goto(psProgramConfigOff);
      EndEvent();
      return;
    case psProgramConfigOff:
      if (len != 1) return;
      Send(Bytes({VoltagesOn}));
      rx.clear();
      Goto(psProgramConfigRead);
      return;
    case psProgramConfigRead:
      Advance("V", Bytes({ReadConfig}), psProgramConfigReply);
      return;
    case psProgramConfigReply:
      if (!TakeConfigReply(len, Config())) return;
      Send(Bytes({VoltagesOff}));
      Goto(psProgramFinalCheck);
      return;
    case psProgramFinalCheck:
      if (Expect("v")) FinalCheck();
      return;
    default:
      return;
  }
}

// The final check of 12- and 14-bit cores: the ID digits, the backup calibration (core type
// 12), the fuse words.
void ProgramOperation::FinalCheck() {
  using namespace wire;
  Rx().clear();
  Send(Bytes({ExitCommandMode}));
  Goto(psExitReply);
  Status("Programming result...");
  Progress(0);
  if (!CheckIdAgainstChip(id, true)) {
    EndEvent();
    return;
  }
  const int chipWord = ConfigFuseWord(Config(), 2);
  if (backupCalibration >= 0 && chipWord != backupCalibration) {
    const std::string text = "Backup calibration error\r\rGood 0x" + HexDigits(static_cast<unsigned>(backupCalibration), 4) +
                             "\rBad 0x" + HexDigits(static_cast<unsigned>(chipWord), 4);
    ShowOutcome(Outcome{Result::Difference, "Backup calibration", -1, backupCalibration, chipWord, text}, mtError);
  } else {
    CompareFuses(image, Config(), options.series || !options.tellCompletion ? "" : "Programming complete.");
  }
}

// The ID of a 16-bit core, read back; then the verify pass, whose end writes the fuses.
void ProgramOperation::TakeId16(int len) {
  using namespace wire;
  switch (State()) {
    case psProgramIdWritten:
      Send(Bytes({VoltagesOff}));
      Rx().clear();
      Goto(psProgramIdOff);
      return;
    case psProgramIdOff:
      Advance("v", Bytes({VoltagesOn}), psProgramIdRead);
      return;
    case psProgramIdRead:
      Advance("V", Bytes({ReadConfig}), psProgramIdReply);
      return;
    case psProgramIdReply:
      if (!TakeConfigReply(len, Config())) return;
      Send(Bytes({Echo, 'V'}));
      Progress(0);
      ProgressMax(Chip().RomSize);
      // The verify pass compares from word 0; without an EEPROM phase the count would still
      // hold the ROM programming's.
      TransferCount = 0;
      Goto(psVerifyStart);
      return;
    default:
      return;
  }
}

// The fuses of a 16-bit core, written after the verify pass, and read back.
void ProgramOperation::TakeFuses16(int len) {
  using namespace wire;
  switch (State()) {
    case psProgramFusesWritten:
      Advance("Y", Bytes({VoltagesOff}), psProgramFusesOff);
      return;
    case psProgramFusesOff:
      Advance("v", Bytes({VoltagesOn}), psProgramFusesRead);
      return;
    case psProgramFusesRead:
      Advance("V", Bytes({ReadConfig}), psProgramFusesReply);
      return;
    case psProgramFusesReply: {
      std::string block;
      if (!TakeConfigReply(len, block)) return;  // the board's "v" comes next, to state 500
      Send(Bytes({VoltagesOff}));
      Goto(psChainEnd);
      Progress(0);
      bool differs = false;
      for (int n = 1; n <= 7 && !differs; ++n) differs = ConfigFuseWord(block, n) != image.FuseValue[n];
      if (differs) {
        CompareFuses(image, block, "");
      } else {
        SetOutcome(Result::Completed, "Programming complete.");
        if (!options.series) {
          Status("Programming result...");
          Repaint();
          if (options.tellCompletion) Tell("Programming complete.", mtInformation);
        }
      }
      return;
    }
    default:
      return;
  }
}
