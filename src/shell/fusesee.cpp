// The fuse and calibration value viewer.
#include "shell/fusesee.h"

#include "base/strutil.h"
#include "shell/tprojfm.h"

namespace {

const char* const kFuseCaptions[7] = {KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 1", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 2", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 3", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 4", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 5", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 6", ""),
                                      KORVANTA_CAPTION_OF("TFuseValFm", "Fuse 7", "")};

}  // namespace

TFuseValFm::TFuseValFm() : TForm("FuseValFm") {
  Caption = KORVANTA_CAPTION("Fuse Value(s)");
  for (int i = 0; i < 7; ++i) {
    CaptionLabels[i].Name = "Label" + std::to_string(i + 1);
    CaptionLabels[i].Caption = kFuseCaptions[i];
    CaptionLabels[i].Tag = i;
    FuseLabels[i].Name = "FuseLabel" + std::to_string(i + 1);
    FuseLabels[i].Tag = i;
  }
  NameControls({KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
}

void TFuseValFm::ShowLabels(int lastTag, bool calibration) {
  Caption = calibration ? KORVANTA_CAPTION("CAL Value(s)") : KORVANTA_CAPTION("Fuse Value(s)");
  CaptionLabels[0].Caption = calibration ? KORVANTA_CAPTION("CAL 1") : kFuseCaptions[0];
  CaptionLabels[1].Caption = calibration ? KORVANTA_CAPTION("CAL 2") : kFuseCaptions[1];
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
  for (int i = 0; i < 7; ++i) FuseValFm.FuseLabels[i].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[i + 1]), 4);
  FuseValFm.ShowLabels(Chip.FuseCount - 1, false);
  ShowModal(FuseValFm);
}

void TProjFm::ReadCalibrationWords1Click() {
  if (Image.Empty()) {
    InfoBox("No data available");
    return;
  }
  FuseValFm.FuseLabels[0].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[2]), 4);
  FuseValFm.FuseLabels[1].Caption = HexDigits(static_cast<unsigned>(Image.FuseValue[3]), 4);
  FuseValFm.ShowLabels(1, true);
  ShowModal(FuseValFm);
}
