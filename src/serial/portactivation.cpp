// Opening the port, resetting the board, the return to idle and the reply time-out.
#include <string>

#include "serial/portnames.h"
#include "shell/boardmodels.h"
#include "shell/settings.h"
#include "shell/tprojfm.h"
#include "shell/trace.h"

namespace {
constexpr int kTimeoutTicks = 14;   // 1.4 s without data
constexpr int kProbeTicks = 10;     // the probe gets the last 4 ticks
constexpr uint8_t kProbe = 0x3F;    // "?"
constexpr int kResetPulseMs = 1000;
constexpr int kSerialOnWaitMs = 200;
constexpr int kPortDialogWaitMs = 500;
}  // namespace

bool TProjFm::ActivateSerialPort(int port) {
  if (port < 1 || port > 9) return SerialPortOpened(false);  // the port as it was, open or not
  if (!Serial1.PortName().empty()) {
    Serial1.SetActive(false);  // a port named directly goes; the number's device opens
    Serial1.SetPortName("");
  }
  // Closed first: a new port given to an open component opens at once, and opening it again
  // would connect twice (a board on the network that serves one client refuses the second).
  Serial1.SetActive(false);
  Serial1.SetPort(port);
  Serial1.SetActive(true);
  return SerialPortOpened(Serial1.Active());
}

bool TProjFm::ActivateSerialPortNamed(const std::string& name) {
  if (name.empty()) return SerialPortOpened(false);
  Serial1.SetActive(false);
  Serial1.SetPortName(name);
  Serial1.SetActive(true);
  return SerialPortOpened(Serial1.Active());
}

// The end of every activation: the status row shows the port, or the failure is reported
// naming the device and the system's reason.
bool TProjFm::SerialPortOpened(bool success) {
  PortLost = false;
  if (success) {
    ComLabel.Caption = PortCaption();
    ComLabel.Hint = Serial1.PortName().empty() ? "Double click to change port"
                                               : Serial1.PortName() + "\nDouble click to change port";
    ComLabel.ShowHint = true;
    Protocol.Greeted = false;  // a new connection: the board's greeting is still to come
    ResetLineMissingSaid = false;
  } else {
    std::string text = "There appears to be a problem accessing the COM Port";
    if (!Serial1.Active() && !Serial1.OpenError().empty())
      text += "\r\r" + Serial1.DeviceName() + ": " + Serial1.OpenError();
    ErrorBox(text);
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

void TProjFm::SetProgrammerReset(int level) {
  if (Serial1.Active()) Serial1.SetModemLine(1, level == 1);
}

void TProjFm::ResetSerial(bool showReady) {
  Timer1.SetEnabled(false);
  for (TControl* c : std::initializer_list<TControl*>{&ChipSelect, &ButtonPanel, &File1, &Programmer1, &Options1,
                                                       &Help1, &ProgButt, &LoadButt, &FlyForm.ProgButt,
                                                       &FlyForm.VerfButt})
    c->Enabled = true;
  ProgressBar1.Position = 0;
  FlyForm.ProgressBar1.Position = 0;
  Protocol.ReturnToIdle();
  AutoProgram.Checked = false;
  AutoLabel.Caption.clear();
  OscCalFm.Panel1.Enabled = true;
  ICSPMode1.Enabled = true;
  if (showReady) SetStatus("Ready");
  Serial1.AbortRx();
}

void TProjFm::ResetProgrammer(bool dropReceived) {
  ResetSerial(false);
  if (Serial1.Active() && !Serial1.HasResetLine()) {
    // A raw network port carries no DTR: no pulse. The board greets when the server opens its
    // port, which is this connection's start; once it has, nothing can reset it from here.
    if (dropReceived) Serial1.PurgeRx();
    if (!Protocol.Greeted) {
      DisableUserButtons();
      Protocol.Resetting = true;
      Timer1.SetEnabled(true);
      return;
    }
    if (!ResetLineMissingSaid) {
      ResetLineMissingSaid = true;
      const std::string text =
          Serial1.DeviceName() + " has no reset line; the board must greet when the server opens its port";
      if (QuietMode)
        trace::Line(text);
      else
        InfoBox(text);
    }
    SetStatus("Ready");
    return;
  }
  Protocol.Greeted = false;
  DisableUserButtons();
  Protocol.Resetting = true;
  SetProgrammerReset(ResetLevel == 1 ? 0 : 1);
  // What the board sent before its reset is not taken after it: a board that greeted when the
  // port opened greets again once this reset ends, and the first greeting taken for the
  // second would let the next exchange start into it. Only a board that runs with the other
  // polarity greets at the open and never again; its greeting is kept for that case.
  Protocol.EarlyGreeting = -1;
  if (Serial1.Active()) {
    std::string before;
    uint8_t byte = 0;
    while (before.size() <= 2 && Serial1.ReadByte(byte) == 1) before += static_cast<char>(byte);
    Serial1.PurgeRx();
    if (before.size() == 2 && before[0] == 'B') Protocol.EarlyGreeting = static_cast<uint8_t>(before[1]);
  }
  SetStatus("Resetting Korvanta...");
  Repaint();
  host.Sleep(kResetPulseMs);
  // After an exchange that was cut short, what has come by now is the rest of it (the board
  // that ran it has been held in reset all through the pulse, so it cannot have greeted):
  // it must not be taken for the greeting. Otherwise a greeting may already be waiting (a
  // board that runs with the other polarity greets when the port opens or during the pulse).
  if (dropReceived && Serial1.Active()) Serial1.PurgeRx();
  SetProgrammerReset(ResetLevel);
  Timer1.SetEnabled(true);
}

// A network port whose connection has gone ends the exchange at once, naming the address.
// The port is closed; the next command that needs the board connects again.
bool TProjFm::EndOnLostConnection() {
  const std::string lost = Serial1.ConnectionLost();
  if (lost.empty()) return false;
  ResetSerial(false);
  ClosePortAfterLoss();
  SetStatus("Error...");
  ShowOutcome(Result::NoAnswer, lost, mtError);
  SetStatus("Ready");
  if (QuietMode) Close();
  return true;
}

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

void TProjFm::WatchdogTick() {
  if (EndOnLostConnection()) return;
  ++Protocol.WatchdogTicks;
  if (Protocol.WatchdogTicks != kTimeoutTicks) return;
  if (Protocol.Resetting && Protocol.EarlyGreeting >= 0) {
    // No greeting after the reset, but the board greeted when the port opened: it runs with
    // the other reset polarity. That greeting is the board's.
    const int model = Protocol.EarlyGreeting;
    Protocol.EarlyGreeting = -1;
    TakeGreeting(model);
  } else if (Protocol.Resetting) {
    // No answer since the last reset.
    ResetSerial(false);
    SetStatus("Reset error...");
    ShowOutcome(Result::NoAnswer, ResetFailureText(), mtError);
    SetStatus("Ready");
    Protocol.Resetting = false;
    // An unattended run has no one to try again: it ends here.
    if (QuietMode) Close();
  } else if (Protocol.ProbeSent) {
    ResetSerial(false);
    SetStatus("Error...");
    SetOutcome(Result::NoAnswer, "The board is not responding");
    ErrorBox("The board is not responding\r\rAbout to apply reset...");
    Repaint();
    // An unattended run ends rather than resetting the board and programming it again.
    if (QuietMode) {
      Close();
      return;
    }
    ResetProgrammer(true);
  } else {
    // An exchange stopped: ask the board whether it is still there.
    ResetSerial(false);
    Serial1.WriteByte(kProbe);
    Protocol.ProtocolState = psProbeReply;
    Protocol.ProbeSent = true;
    Protocol.WatchdogTicks = kProbeTicks;
    Protocol.Resetting = false;
    Timer1.SetEnabled(true);
  }
}

std::string TProjFm::ResetFailureText() const {
  const BoardModel& model = BoardModelOf(ProgrammerModel);
  std::string text = "Reset failed. Please check...\r\rCommunications port, currently [ ";
  if (!Serial1.Active())
    text += "None";
  else
    text += Serial1.PortName().empty() ? "COM " + std::to_string(Serial1.Port()) : Serial1.PortName();
  text += " ]\r";
  text += model.ResetExtraLine;
  text += "Board connections and power\r";
  text += "Mode =  [ ";
  text += model.ShortName;
  text += " ], make sure this setting matches programmer board";
  return text;
}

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
  Protocol.ProtocolState = psIdle;  // the greeting is taken as after a reset
  Timer1.SetEnabled(true);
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
      Timer1.SetEnabled(true);
      DisableUserButtons();
    }
  }
  Repaint();
}

void TProjFm::Reset1Click() {
  if (CheckButtonsAllow(false)) ResetProgrammer();
}
