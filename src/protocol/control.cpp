// What every board operation shares: the guard, the start, the lock and the progress display.
#include "protocol/wire.h"
#include "shell/tprojfm.h"

// A chain runs, or the board's greeting is awaited (before the start-up, Timer1 is the
// start-up's own).
bool TProjFm::OperationRunning() const { return Protocol.ProtocolState != psIdle || (Timer1.Enabled() && !StartupPending); }

bool TProjFm::CheckButtonsAllow(bool needChip, bool fromChain) {
  // A second chain would mix its commands into the running one's transfer.
  if (OperationRunning() && !fromChain) return false;
  if (needChip && !IsChipSelected()) {
    SetOutcome(Result::Refused, "Please select a processor");
    return false;
  }
  if (ReconnectLostPort()) return false;  // a network port that had lost its connection: connected again first
  if (!Serial1.Active()) {
    ShowOutcome(Result::Refused, "COM port innactive, cannot execute selected function.", mtError);
    return false;
  }
  return true;
}

void TProjFm::InitialiseProgrammerVariables(int next) {
  Protocol.Resetting = false;
  Protocol.LastOutcome = Outcome{};
  ++Protocol.ChainsStarted;
  DisableUserButtons();
  Send(wire::Bytes({wire::EnterCommandMode, wire::InitialiseVariables}) + wire::VariablesBlock(Chip, ICSPMode1.Checked));
  Protocol.TransferCount = 0;
  // What a blank check finds belongs to one chip: each run (each chip of automatic
  // programming, whose chain never returns to idle between chips) starts without it.
  Protocol.BlankResult = 0;
  Protocol.BlankReport.clear();
  Protocol.EraseCheck = false;
  FlyForm.ProgressBar1.Max = ProgressBar1.Max;
  Protocol.ProtocolState = psVariablesReply;
  Protocol.CancelRequested = false;
  Protocol.NextState = next;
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

// How many ROM words and EEPROM bytes a programming run (or a save) takes (DeviceImage's rule).
void TProjFm::SetProgrammingDataSize() { Image.ProgrammingCounts(Chip, RomCount, EepromCount); }
void TProjFm::CanButtClick() {
  if (!AutoProgram.Checked) {
    Protocol.CancelRequested = true;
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
  if (!Protocol.CancelRequested) return false;
  CancelTransfer();
  Protocol.EventEnded = true;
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
    ICSPLabel.Caption = KORVANTA_CAPTION("ICSP");
    if (AutoProgram.Checked) InfoBox("Auto Program Mode may not work correctly when ICSP is enabled.");
  } else {
    ICSPLabel.Caption.clear();
  }
  DrawTheSocket();
}

void TProjFm::IgnoreBlankCheck1Click() { IgnoreBlankCheck1.Checked = !IgnoreBlankCheck1.Checked; }
void TProjFm::ReadCheck1Click() { ReadCheck1.Checked = !ReadCheck1.Checked; }
