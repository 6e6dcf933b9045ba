// The port commands of the file menu, the board's reset and the return to idle as the window
// sees them, and the window's answer to the board's greeting. The port, the reset pulse and
// the reply time-out themselves are the engine's.
#include "base/trace.h"
#include "engine/programmer.h"
#include "serial/portnames.h"
#include "shell/tprojfm.h"

namespace {
constexpr int kSerialOnWaitMs = 200;
constexpr int kPortDialogWaitMs = 500;
constexpr int kQuietStartWaitMs = 1000;
}  // namespace

bool TProjFm::ActivateSerialPort(int port) { return SerialPortOpened(Engine->OpenPort(port)); }

bool TProjFm::ActivateSerialPortNamed(const std::string& name) { return SerialPortOpened(Engine->OpenPortNamed(name)); }

// The end of every activation: the status row shows the port, or the failure is reported
// naming the device and the system's reason.
bool TProjFm::SerialPortOpened(bool success) {
  PortLost = false;
  if (success) {
    ComLabel.Caption = PortCaption();
    ComLabel.Hint = Serial1.PortName().empty() ? "Double click to change port"
                                               : Serial1.PortName() + "\nDouble click to change port";
    ComLabel.ShowHint = true;
  } else {
    ErrorBox(Engine->OpenFailureText());
    ComLabel.Caption = KORVANTA_CAPTION("COM x");
    ComLabel.ShowHint = false;
    Repaint();
  }
  UpdatePortCommands();
  return success;
}

// "COM 1" for a port by number; a port named directly shows its kind (the hint names it).
std::string TProjFm::PortCaption() const {
  const std::string& name = Serial1.PortName();
  if (name.empty()) return "COM " + std::to_string(Serial1.Port());
  if (name == "sim" || name.rfind("sim:", 0) == 0) return "SIM";
  if (name.find("://") != std::string::npos) return "NET";
  return "TTY";
}

// The close command has nothing to close while no port is open, unless it is the command
// that opens it again ("Turn Serial On").
void TProjFm::UpdatePortCommands() {
  SerialOff1.Enabled = Serial1.Active() || SerialOff1.Caption == "Turn Serial &On";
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

// A network port whose connection has gone (the engine has ended the exchange): the port is
// closed; the next command that needs the board connects again.
void TProjFm::ClosePortAfterLoss() {
  Serial1.SetActive(false);
  PortLost = true;
  SerialOff1.Caption = KORVANTA_CAPTION("Turn Serial &On");
  ComLabel.Enabled = false;
  ComLabel.ShowHint = false;
  UpdatePortCommands();
}

bool TProjFm::ReconnectLostPort() {
  if (Serial1.Active() && !Serial1.ConnectionLost().empty()) ClosePortAfterLoss();  // it went while idle
  if (Serial1.Active() || !PortLost) return false;
  trace::Line("connecting again to " + Serial1.DeviceName());
  const bool opened = Serial1.PortName().empty() ? ActivateSerialPort(Serial1.Port())
                                                 : ActivateSerialPortNamed(Serial1.PortName());
  if (!opened) {
    PortLost = true;  // the next command tries again
    return true;
  }
  SerialOff1.Caption = KORVANTA_CAPTION("Turn Serial &Off");
  ComLabel.Enabled = true;
  ComLabel.ShowHint = true;
  UpdatePortCommands();
  ResetProgrammer();
  return true;
}

std::string TProjFm::ResetFailureText() const { return Engine->ResetFailureText(); }

void TProjFm::SerialOff1Click() {
  if (Serial1.Active()) {
    Serial1.SetActive(false);
    SerialOff1.Caption = KORVANTA_CAPTION("Turn Serial &On");
    ComLabel.Enabled = false;
    ComLabel.ShowHint = false;
    UpdatePortCommands();
    return;
  }
  SerialOff1.Caption = KORVANTA_CAPTION("Turn Serial &Off");
  const bool opened = Serial1.PortName().empty() ? ActivateSerialPort(Serial1.Port())
                                                 : ActivateSerialPortNamed(Serial1.PortName());
  if (!opened) {
    // The command stays the one that opens the port: its next use tries again.
    SerialOff1.Caption = KORVANTA_CAPTION("Turn Serial &On");
    UpdatePortCommands();
    return;
  }
  host.Sleep(kSerialOnWaitMs);
  SetProgrammerReset(ResetLevel == 1 ? 0 : 1);
  host.Sleep(kSerialOnWaitMs);
  SetProgrammerReset(ResetLevel);
  Engine->AwaitGreeting();
  DisableUserButtons();
  ComLabel.Enabled = true;
  ComLabel.ShowHint = true;
  UpdatePortCommands();
}

void TProjFm::Port1Click() {
  if (Timer1.Enabled()) return;  // a reply is awaited
  const std::string& name = Serial1.PortName();
  PortFm.PortEdit.Text = !name.empty() ? name : Serial1.Port() == 0 ? std::string() : std::to_string(Serial1.Port());
  PortFm.SetChoices(ListPortChoices(PortFm.DeviceFolder, ExecutableDir()));
  if (ShowModal(PortFm) == mrOk) {
    const std::string chosen = PortFm.PortEdit.Text;
    const bool byNumber = chosen.size() == 1 && chosen[0] >= '0' && chosen[0] <= '9';
    // The new port opens with DTR raised; for boards run with DTR dropped, the wait is the
    // reset pulse.
    if (byNumber ? ActivateSerialPort(chosen[0] - '0') : ActivateSerialPortNamed(chosen)) {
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
