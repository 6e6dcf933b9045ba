// The fly window and its menu command.
#include "shell/flyform.h"
#include "shell/tprojfm.h"

TFlyForm::TFlyForm() : TForm("FlyForm") {
  Caption = "Korvanta V5";
  NameControls({KORVANTA_CONTROL(ProgButt, KORVANTA_CAPTION("编程"), KORVANTA_CAPTION("Program chip")),
                KORVANTA_CONTROL(VerfButt, KORVANTA_CAPTION("校验"), KORVANTA_CAPTION("Verify chip")),
                KORVANTA_CONTROL(StatusLabel), KORVANTA_CONTROL(ProgressBar1)});
  ProgButt.Handler = "ProgButtClick";
  ProgButt.Icon = "program";
  VerfButt.Handler = "VerfButtClick";
  VerfButt.Icon = "verify";
  StatusLabel.Visible = false;
}

void TFlyForm::FormCreate() { TopMostSet = false; }

// Acts on the first activation only; FormClose clears TopMostSet so that the next showing raises
// the window again.
void TFlyForm::FormActivate() {
  if (TopMostSet) return;
  TopMostSet = true;
  StayOnTop = true;
}

void TFlyForm::FormClose() {
  TopMostSet = false;
  StayOnTop = false;
  Visible = false;
  if (OnClosed) OnClosed();
}

void TFlyForm::ProgButtClick() {
  if (ProgButt.Enabled && OnProgram) OnProgram();
}

void TFlyForm::VerfButtClick() {
  if (VerfButt.Enabled && OnVerify) OnVerify();
}

void TProjFm::FlyWindow1Click() {
  Visible = false;
  FlyForm.StatusLabel.Caption.clear();
  FlyForm.Visible = true;
}

void TProjFm::FlyFormClosed() { Visible = true; }
