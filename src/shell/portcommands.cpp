// The port commands of the file menu, the board's reset and the return to idle as the window
// sees them, and the window's answer to the board's greeting. The port, the reset pulse and
// the reply time-out themselves are the engine's.
#include "engine/programmer.h"
#include "shell/tprojfm.h"

namespace {
constexpr int kSerialOnWaitMs = 200;
constexpr int kPortDialogWaitMs = 500;
constexpr int kQuietStartWaitMs = 1000;
}  // namespace

bool TProjFm::ActivateSerialPort(int port) {
  const bool success = Engine->OpenPort(port);
  if (success) {
    ComLabel.Caption = "COM " + std::to_string(port);
    ComLabel.ShowHint = true;
  } else {
    ErrorBox("There appears to be a problem accessing the COM Port");
    ComLabel.Caption = "COM x";
    ComLabel.ShowHint = false;
    Repaint();
  }
  return success;
}

void TProjFm::SetProgrammerReset(int level) { Engine->SetResetLine(level); }

void TProjFm::ResetProgrammer(bool dropReceived) { Engine->Reset(dropReceived); }

void TProjFm::ResetSerial(bool showReady) { Engine->ReturnToIdle(showReady); }

void TProjFm::BoardIdle() {
  for (TControl* c : std::initializer_list<TControl*>{&ChipSelect, &ButtonPanel, &File1, &Programmer1, &Options1,
                                                       &Help1, &ProgButt, &LoadButt, &FlyForm.ProgButt,
                                                       &FlyForm.VerfButt})
    c->Enabled = true;
  ProgressBar1.Position = 0;
  FlyForm.ProgressBar1.Position = 0;
  AutoProgram.Checked = false;
  AutoLabel.Caption.clear();
  OscCalFm.Panel1.Enabled = true;
  ICSPMode1.Enabled = true;
}

void TProjFm::BoardGreeted(int model) {
  if (model != ProgrammerModel) {
    ModelItemClick(model);  // the board's model, as its menu item selects it
    return;
  }
  if (QuietMode) {
    // An unattended run programs once. A later greeting follows a reset after a failure:
    // the run ends rather than starting again on its own.
    if (QuietRunStarted) {
      Close();
      return;
    }
    QuietRunStarted = true;
    host.Sleep(kQuietStartWaitMs);
    ProgButtClick();
  }
}

void TProjFm::WatchdogTick() { Engine->WatchdogTick(); }

std::string TProjFm::ResetFailureText() const { return Engine->ResetFailureText(); }

void TProjFm::SerialOff1Click() {
  if (Serial1.Active()) {
    Serial1.SetActive(false);
    SerialOff1.Caption = "Turn Serial &On";
    ComLabel.Enabled = false;
    ComLabel.ShowHint = false;
    return;
  }
  SerialOff1.Caption = "Turn Serial &Off";
  if (!ActivateSerialPort(Serial1.Port())) return;
  host.Sleep(kSerialOnWaitMs);
  SetProgrammerReset(ResetLevel == 1 ? 0 : 1);
  host.Sleep(kSerialOnWaitMs);
  SetProgrammerReset(ResetLevel);
  Engine->AwaitGreeting();
  DisableUserButtons();
  ComLabel.Enabled = true;
  ComLabel.ShowHint = true;
}

void TProjFm::Port1Click() {
  if (Timer1.Enabled()) return;  // a reply is awaited
  PortFm.PortEdit.Text = Serial1.Port() == 0 ? std::string() : std::to_string(Serial1.Port());
  if (ShowModal(PortFm) == mrOk) {
    // The new port opens with DTR raised; for boards run with DTR dropped, the wait is the
    // reset pulse.
    if (ActivateSerialPort(StrToIntDef(PortFm.PortEdit.Text, -1))) {
      host.Sleep(kPortDialogWaitMs);
      SetProgrammerReset(ResetLevel);
      Engine->AwaitGreeting();
      DisableUserButtons();
    }
  }
  Repaint();
}

void TProjFm::Reset1Click() {
  if (CheckButtonsAllow(false)) ResetProgrammer();
}
