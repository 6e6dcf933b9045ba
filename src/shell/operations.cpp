// The window's operation commands: each checks what the window knows (a chip, the port, the
// image, its questions before anything is sent), then hands the operation to the engine. The
// lock while the board works, the progress bars, Cancel, the option toggles, and automatic
// programming, the window's loop over the engine's chip waits.
#include "engine/programmer.h"
#include "shell/tprojfm.h"

ChipTarget TProjFm::Target() const { return ChipTarget{Chip, SelectedChipName(), Options.Icsp, ChipFileName()}; }

void TProjFm::Serial1RxData() { Engine->Receive(); }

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

// Locks the user interface while the board works; Cancel stays usable. ResetSerial unlocks.
void TProjFm::DisableUserButtons() {
  ButtonPanel.Enabled = false;
  ChipSelect.Enabled = false;
  for (TMenuItem* menu : {&File1, &Programmer1, &Options1, &Help1}) menu->Enabled = false;
  // The fly window's Program and Verify start chains too.
  FlyForm.ProgButt.Enabled = false;
  FlyForm.VerfButt.Enabled = false;
}


void TProjFm::CanButtClick() {
  if (!AutoProgram.Checked) {
    Engine->Cancel();
  } else {
    SetOutcome(Result::Cancelled);
    ResetProgrammer(true);
  }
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
  Options.Icsp = !Options.Icsp;
  ShowOptions();
  if (Options.Icsp) {
    ICSPLabel.Caption = KORVANTA_CAPTION("ICSP");
    if (AutoProgram.Checked) InfoBox("Auto Program Mode may not work correctly when ICSP is enabled.");
  } else {
    ICSPLabel.Caption.clear();
  }
  DrawTheSocket();
}

void TProjFm::IgnoreBlankCheck1Click() {
  Options.IgnoreBlank = !Options.IgnoreBlank;
  ShowOptions();
}

void TProjFm::ReadCheck1Click() {
  Options.ReadCheck = !Options.ReadCheck;
  ShowOptions();
}

// ---- Read, verify, blank check and erase ---------------------------------------------------------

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
  Engine->Read(Target(), Image, Options.ReadCheck);
}

void TProjFm::VerfButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to verify", mtInformation);
    return;
  }
  Engine->Verify(Target(), Image, IdText());
}

void TProjFm::BlankButtClick() {
  if (!CheckButtonsAllow(true)) return;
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
      Engine->Erase(Target());
      return;
    }
  }
  Engine->BlankCheck(Target());
}

// ---- Program ---------------------------------------------------------------------------------------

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
  Outcome refusal;
  if (!Proj.PrepareProgramming(nullptr, [this] { FuseButtClick(); }, refusal)) {
    stop(refusal.result, refusal.text);
    return;
  }
  ProgramOptions options;
  options.ignoreBlank = Options.IgnoreBlank;
  options.calibration = Options.CalInsertStyle;
  options.series = AutoProgram.Checked;
  options.tellCompletion = !QuietMode;
  Engine->Program(Target(), Image, IdText(), options);
}

// ---- Chip ID, calibration and the OSCAL command -----------------------------------------------------

void TProjFm::ReadChipID1Click() {
  if (!CheckButtonsAllow(true)) return;
  if (!ChipIdReadable()) {
    ShowOutcome(Result::Refused, "Chip ID is not supported for this device.", mtInformation);
    return;
  }
  Engine->ReadChipId(Target());
}

void TProjFm::ReadCalibrationAndBG() { Engine->ReadCalibration(Target()); }

void TProjFm::OscalButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.RomData.empty()) {
    ShowOutcome(Result::Refused, "No OSCAL value in memory", mtInformation);
    return;
  }
  if (!SetOscalFmValues(true)) return;
  if (Proj.OfferAutoUpdateOff("The OSCAL data", mbYesNoCancel) == mrCancel) return;
  if (ShowModal(OscCalFm) == mrOk) Image.DataChanged = SetCalibrationValues();
}

// ---- The debug vector -------------------------------------------------------------------------------

void TProjFm::WriteDebugClick() {
  if (!CheckButtonsAllow(true)) return;
  if (ShowModal(DebugFm) != mrOk) {
    SetOutcome(Result::Refused);
    return;
  }
  if (!AskYesNo(Question::DebugVector, DebugVectorQuestion(DebugFm.DebugVectorText))) {
    SetOutcome(Result::Refused);
    return;
  }
  Engine->WriteDebugVector(Target(), DebugFm.DebugVectorBytes);
}

void TProjFm::ReadDebugClick() {
  if (CheckButtonsAllow(true)) Engine->ReadDebugVector(Target());
}

// ---- Automatic programming ---------------------------------------------------------------------------

// The mode: the engine waits for each chip, the window starts its run (StartProgramming, from
// the engine's ChipInserted), and each run's end waits for the chip's removal.
void TProjFm::AutoProgramClick() {
  if (AutoProgram.Checked) {
    ResetSerial(false);
    FlyForm.ProgButt.Visible = true;
    FlyForm.VerfButt.Visible = true;
    FlyForm.StatusLabel.Caption.clear();
    FlyForm.StatusLabel.Visible = false;
    return;
  }
  if (!CheckButtonsAllow(false)) return;
  if (Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to program", mtInformation);
    return;
  }
  if (Options.Icsp) InfoBox("Auto Program Mode may not work correctly when ICSP is enabled.");
  AutoProgram.Checked = true;
  AutoLabel.Caption = KORVANTA_CAPTION("Auto");
  ICSPMode1.Enabled = false;
  FlyForm.ProgButt.Visible = false;
  FlyForm.VerfButt.Visible = false;
  FlyForm.StatusLabel.Caption.clear();
  FlyForm.StatusLabel.Visible = true;
  Engine->WaitForChip();
}
