// The fly window and its menu command.
#include "shell/flyform.h"
#include "shell/tprojfm.h"

TFlyForm::TFlyForm() : TForm("FlyForm") {
  Caption = "Korvanta V5";
  ProgButt.Name = "ProgButt";
  ProgButt.Caption = "编程";
  ProgButt.Hint = "Program chip";
  ProgButt.Handler = "ProgButtClick";
  ProgButt.Icon = "program";
  VerfButt.Name = "VerfButt";
  VerfButt.Caption = "校验";
  VerfButt.Hint = "Verify chip";
  VerfButt.Handler = "VerfButtClick";
  VerfButt.Icon = "verify";
  StatusLabel.Name = "StatusLabel";
  StatusLabel.Visible = false;
  ProgressBar1.Name = "ProgressBar1";
}

void TFlyForm::FormCreate() { TopMostSet = false; }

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
