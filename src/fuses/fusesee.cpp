// The fuse and calibration value viewer.
#include "fuses/fusesee.h"

#include "shell/strutil.h"
#include "shell/tprojfm.h"

TFuseValFm::TFuseValFm() : TForm("FuseValFm") {
  Caption = "Fuse Value(s)";
  for (int i = 0; i < 7; ++i) {
    CaptionLabels[i].Name = "Label" + std::to_string(i + 1);
    CaptionLabels[i].Caption = "Fuse " + std::to_string(i + 1);
    // Tags count from 0 while names and captions count from 1; ShowLabels compares against the
    // tags.
    CaptionLabels[i].Tag = i;
    FuseLabels[i].Name = "FuseLabel" + std::to_string(i + 1);
    FuseLabels[i].Tag = i;
  }
  NameControls({KORVANTA_CONTROL(OKButt, "OK"), KORVANTA_CONTROL(HelpButt, "Help")});
}

// lastTag is the last tag shown, so 0 shows one pair of labels and -1 none. Only the first two
// captions change with the mode, and both are set on each call because the form is reused.
void TFuseValFm::ShowLabels(int lastTag, bool calibration) {
  Caption = calibration ? "CAL Value(s)" : "Fuse Value(s)";
  CaptionLabels[0].Caption = calibration ? "CAL 1" : "Fuse 1";
  CaptionLabels[1].Caption = calibration ? "CAL 2" : "Fuse 2";
  for (int i = 0; i < 7; ++i) {
    CaptionLabels[i].Visible = CaptionLabels[i].Tag <= lastTag;
    FuseLabels[i].Visible = FuseLabels[i].Tag <= lastTag;
  }
}

void TProjFm::FuseValue1Click() {
  if (Image.Empty()) {
    InfoBox("No data available");
    return;
  }
  // FuseValue is used from index 1, hence the shift. All seven are filled, and ShowLabels hides
  // the surplus: a FuseCount of 2 gives lastTag 1.
  for (int i = 0; i < 7; ++i) FuseValFm.FuseLabels[i].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[i + 1]), 4);
  FuseValFm.ShowLabels(Chip.FuseCount - 1, false);
  ShowModal(FuseValFm);
}

void TProjFm::ReadCalibrationWords1Click() {
  if (Image.Empty()) {
    InfoBox("No data available");
    return;
  }
  // Calibration words are taken from FuseValue 2 and 3, the same entries the fuse view shows as
  // Fuse 2 and Fuse 3.
  FuseValFm.FuseLabels[0].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[2]), 4);
  FuseValFm.FuseLabels[1].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[3]), 4);
  FuseValFm.ShowLabels(1, true);
  ShowModal(FuseValFm);
}
