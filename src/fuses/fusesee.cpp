// The fuse and calibration value viewer.
#include "fuses/fusesee.h"

#include "shell/tprojfm.h"

TFuseValFm::TFuseValFm() : TForm("FuseValFm") {
  Caption = "Fuse Value(s)";
  for (int i = 0; i < 7; ++i) {
    CaptionLabels[i].Name = "Label" + std::to_string(i + 1);
    CaptionLabels[i].Caption = "Fuse " + std::to_string(i + 1);
    CaptionLabels[i].Tag = i;
    FuseLabels[i].Name = "FuseLabel" + std::to_string(i + 1);
    FuseLabels[i].Tag = i;
  }
  OKButt.Name = "OKButt";
  OKButt.Caption = "OK";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
}

void TFuseValFm::ShowLabels(int, bool) {}

void TProjFm::FuseValue1Click() {}
void TProjFm::ReadCalibrationWords1Click() {}
