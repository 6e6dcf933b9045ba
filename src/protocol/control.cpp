// What every board operation shares: the guard, the start, the lock and the progress display.
#include "protocol/wire.h"
#include "shell/tprojfm.h"

// A chain runs, or the board's greeting is awaited (before the start-up, Timer1 is the
// start-up's own).
bool TProjFm::OperationRunning() const { return ProtocolState != psIdle || (Timer1.Enabled() && !StartupPending); }

bool TProjFm::CheckButtonsAllow(bool needChip) {
  // A second chain would mix its commands into the running one's transfer.
  if (OperationRunning() && !ChainStartsRun) return false;
  if (needChip && !IsChipSelected()) {
    SetOutcome(Result::Refused, "Please select a processor");
    return false;
  }
  if (!Serial1.Active()) {
    SetOutcome(Result::Refused, "COM port innactive, cannot execute selected function.");
    ErrorBox("COM port innactive, cannot execute selected function.");
    return false;
  }
  return true;
}

void TProjFm::InitialiseProgrammerVariables(int next) {
  Resetting = false;
  LastOutcome = Outcome{};
  DisableUserButtons();
  Send(wire::Bytes({wire::EnterCommandMode, wire::InitialiseVariables}) + wire::VariablesBlock(Chip, ICSPMode1.Checked));
  TransferCount = 0;
  FlyForm.ProgressBar1.Max = ProgressBar1.Max;
  ProtocolState = psVariablesReply;
  CancelRequested = false;
  NextState = next;
  Timer1.SetEnabled(true);
  SetStatus(Chip.ChipId == 0xFFFF ? std::string("Initializing...") : "Checking for " + SelectedChipName() + "...");
}

// Locks the user interface while the board works; Cancel stays usable. ResetSerial unlocks.
void TProjFm::DisableUserButtons() {
  ButtonPanel.Enabled = false;
  ChipSelect.Enabled = false;
  for (TMenuItem* menu : {&File1, &Programmer1, &Options1, &Help1}) menu->Enabled = false;
  // The fly window's Program and Verify start chains too.
  FlyForm.ProgButt.Enabled = false;
  FlyForm.VerfButt.Enabled = false;
}
// How many ROM words and EEPROM bytes a programming run (or a save) takes: the memory less
// its trailing blank words (kept whole on chips with a calibration word), rounded up to a
// multiple of 32 words; the EEPROM less its trailing 255 bytes, rounded up to an even count.
// A chip without the memory gets a count of 0, never the count of an earlier chip. An entry
// the image does not hold counts as blank, as it is sent and saved as blank.
void TProjFm::SetProgrammingDataSize() {
  RomCount = 0;
  if (Chip.RomSize != 0) {
    RomCount = Chip.RomSize;
    if (!Chip.CalWord)
      while (RomCount > 0 && (RomCount - 1 >= static_cast<int>(RomData.size()) || RomData[RomCount - 1] == Chip.BlankWord))
        --RomCount;
  }
  RomCount = (RomCount + 31) / 32 * 32;
  EepromCount = 0;
  if (Chip.EepromSize != 0) {
    EepromCount = Chip.EepromSize;
    while (EepromCount > 0 &&
           (EepromCount - 1 >= static_cast<int>(EepromData.size()) || EepromData[EepromCount - 1] == 255))
      --EepromCount;
    if (EepromCount % 2 != 0) ++EepromCount;
  }
}
void TProjFm::CanButtClick() {
  if (!AutoProgram.Checked) {
    CancelRequested = true;
  } else {
    SetOutcome(Result::Cancelled);
    ResetProgrammer(true);
  }
}
void TProjFm::CancelTransfer() {
  SetOutcome(Result::Cancelled);
  ResetSerial(true);
  ResetProgrammer(true);
  if (QuietMode) Close();
}

bool TProjFm::CancelledInTransfer() {
  if (!CancelRequested) return false;
  CancelTransfer();
  EventEnded = true;
  return true;
}

void TProjFm::SetProgress(int position) {
  ProgressBar1.Position = position;
  FlyForm.ProgressBar1.Position = position;
}

void TProjFm::SetProgressMax(int maximum) {
  ProgressBar1.Max = maximum;
  FlyForm.ProgressBar1.Max = maximum;
}

void TProjFm::ICSPMode1Click() {
  if (!IsChipSelected()) return;
  ICSPMode1.Checked = !ICSPMode1.Checked;
  if (ICSPMode1.Checked) {
    ICSPLabel.Caption = "ICSP";
    if (AutoProgram.Checked) InfoBox("Auto Program Mode may not work correctly when ICSP is enabled.");
  } else {
    ICSPLabel.Caption.clear();
  }
  DrawTheSocket();
}

void TProjFm::IgnoreBlankCheck1Click() { IgnoreBlankCheck1.Checked = !IgnoreBlankCheck1.Checked; }
