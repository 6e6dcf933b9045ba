// Opening the port, resetting the board, the return to idle and the reply time-out.
#include <string>

#include "shell/boardmodels.h"
#include "shell/settings.h"
#include "shell/tprojfm.h"

namespace {
constexpr int kTimeoutTicks = 14;   // 1.4 s without data
constexpr int kProbeTicks = 10;     // the probe gets the last 4 ticks
constexpr uint8_t kProbe = 0x3F;    // "?"
constexpr int kResetPulseMs = 1000;
constexpr int kSerialOnWaitMs = 200;
constexpr int kPortDialogWaitMs = 500;
}  // namespace

bool TProjFm::ActivateSerialPort(int port) {
  bool success = true;
  if (port < 1 || port > 9) {
    success = false;  // the port as it was, open or not
  } else {
    Serial1.SetPort(port);
    Serial1.SetActive(true);
    if (!Serial1.Active()) success = false;
  }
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

void TProjFm::WatchdogTick() {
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
  text += Serial1.Active() ? "COM " + std::to_string(Serial1.Port()) : "None";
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
  Protocol.ProtocolState = psIdle;  // the greeting is taken as after a reset
  Timer1.SetEnabled(true);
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
      Timer1.SetEnabled(true);
      DisableUserButtons();
    }
  }
  Repaint();
}

void TProjFm::Reset1Click() {
  if (CheckButtonsAllow(false)) ResetProgrammer();
}
