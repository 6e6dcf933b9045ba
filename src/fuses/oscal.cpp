// The OSCAL dialog, the calibration check and the calibration options.
#include "fuses/oscal.h"

#include "shell/tprojfm.h"

TOscCalFm::TOscCalFm() : TForm("OscCalFm") {
  Caption = "内部时钟校正";
  OscalLabel.Name = "OscalLabel";
  OscalLabel.Caption = "OSCAL Value";
  RetlwLab.Name = "RetlwLab";
  RetlwLab.Caption = "0C";
  OscEdit.Name = "OscEdit";
  OscEdit.Text = "FF";
  OscEdit.MaxLength = 2;
  BandGapLabel.Name = "BandGapLabel";
  BandGapLabel.Caption = "Bandgap";
  BGedit.Name = "BGedit";
  BGedit.Text = "11";
  BGedit.MaxLength = 2;
  OKbutt.Name = "OKbutt";
  OKbutt.Caption = "OK";
  CanButt.Name = "CanButt";
  CanButt.Caption = "Cancel";
  ReadButt.Name = "ReadButt";
  ReadButt.Caption = "&Read";
  ReadButt.Hint = "Read chip";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
  Panel1.Name = "Panel1";
}

char TOscCalFm::OscEditKeyPress(char key) const { return key; }
char TOscCalFm::BGeditKeyPress(char key) const { return key; }
void TOscCalFm::FormActivate() {
  SavedOscText = OscEdit.Text;
  SavedBgText = BGedit.Text;
}
void TOscCalFm::OKbuttClick() { ModalResult = mrOk; }
void TOscCalFm::ReadButtClick() {
  Panel1.Enabled = false;
  if (OnRead) OnRead();
}

bool TProjFm::CheckOscalValue() { return true; }
bool TProjFm::SetOscalFmValues(bool) { return true; }
bool TProjFm::SetCalibrationValues() { return false; }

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
