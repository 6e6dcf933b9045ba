// The OSCAL dialog, which shows the image's calibration values and puts its own into the
// image (the project's rules), and the calibration options.
#include "shell/oscal.h"

#include "base/strutil.h"
#include "engine/wire.h"
#include "image/hex.h"
#include "shell/tprojfm.h"

TOscCalFm::TOscCalFm() : TForm("OscCalFm") {
  Caption = KORVANTA_CAPTION("内部时钟校正");
  NameControls({KORVANTA_CONTROL(OscalLabel, KORVANTA_CAPTION("OSCAL Value")), KORVANTA_CONTROL(RetlwLab, "0C"),
                KORVANTA_CONTROL(OscEdit), KORVANTA_CONTROL(BandGapLabel, KORVANTA_CAPTION("Bandgap")),
                KORVANTA_CONTROL(BGedit), KORVANTA_CONTROL(OKbutt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CanButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(ReadButt, KORVANTA_CAPTION("&Read"), KORVANTA_CAPTION("Read chip")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help")), KORVANTA_CONTROL(Panel1)});
  OscEdit.Text = "FF";
  OscEdit.MaxLength = 2;
  BGedit.Text = "11";
  BGedit.MaxLength = 2;
}

char TOscCalFm::OscEditKeyPress(char key) const { return HexEditKey(key); }

char TOscCalFm::BGeditKeyPress(char key) const {
  if (key == 8 || key == 13 || key == '0' || key == '1') return key;
  return 0;
}
void TOscCalFm::FormActivate() {
  SavedOscText = OscEdit.Text;
  SavedBgText = BGedit.Text;
}
void TOscCalFm::OKbuttClick() {
  auto ask = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    return ShowMessage ? ShowMessage(text, type, buttons) : mrOk;
  };
  if (OscEdit.Text.size() != 2) {
    ask("Invalid OSCAL value", mtError, mbOK);
    ModalResult = mrNone;
  } else if (BGedit.Text.size() != 2) {
    ask("Invalid BandGap value", mtError, mbOK);
    ModalResult = mrNone;
  } else if (OscEdit.Text == SavedOscText && BGedit.Text == SavedBgText) {
    ModalResult = mrOk;
  } else {
    ModalResult = ask("You are about to insert the calibration data into the HEX file.\r\rContinue?", mtConfirmation,
                      mbYesNo) == mrYes
                      ? mrOk
                      : mrCancel;
  }
}
void TOscCalFm::ReadButtClick() {
  Panel1.Enabled = false;
  if (OnRead) OnRead();
}

bool TProjFm::SetOscalFmValues(bool check) {
  OscCalFm.OscEdit.Text = "FF";
  OscCalFm.BGedit.Text = "11";
  if (Chip.CalWord) {
    if (check && !CheckOscalValue()) return false;
    const std::string word = HexDigits(static_cast<unsigned>(OscalWord()), 4);
    OscCalFm.RetlwLab.Caption = word.substr(0, 2);
    OscCalFm.OscEdit.Text = word.substr(2, 2);
  }
  if (Chip.BandGapChip)
    OscCalFm.BGedit.Text = wire::BandgapText(Image.FuseValue[1]);
  OscCalFm.BandGapLabel.Visible = Chip.BandGapChip;
  OscCalFm.BGedit.Visible = Chip.BandGapChip;
  return true;
}

bool TProjFm::SetCalibrationValues() {
  return Proj.SetCalibrationValues(
      CalibrationValues{VerifyHEX(OscCalFm.RetlwLab.Caption), VerifyHEX(OscCalFm.OscEdit.Text), OscCalFm.BGedit.Text});
}

void TProjFm::SetCalInsertStyle() {
  ErrorMessage1.Checked = CalInsertStyle == 0;
  InsertOriginalIntoFile1.Checked = CalInsertStyle == 1;
  InsertFileIntoOriginal1.Checked = CalInsertStyle > 1;
}

void TProjFm::ErrorMessage1Click() {
  CalInsertStyle = 0;
  SetCalInsertStyle();
}

void TProjFm::InsertOriginalIntoFile1Click() {
  CalInsertStyle = 1;
  SetCalInsertStyle();
}

void TProjFm::InsertFileIntoOriginal1Click() {
  CalInsertStyle = 2;
  SetCalInsertStyle();
}
