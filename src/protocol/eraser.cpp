#include "protocol/eraser.h"

TEraseFm::TEraseFm() : TForm("EraseFm") {
  Caption = "擦除";
  Echeck.Name = "Echeck";
  Echeck.Caption = "查空";
  Echeck.Checked = true;
  Echip.Name = "Echip";
  Echip.Caption = "擦除";
  OKButt.Name = "OKButt";
  OKButt.Caption = "OK";
  CancelButt.Name = "CancelButt";
  CancelButt.Caption = "Cancel";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
}

void TEraseFm::CheckBlank() {
  Echeck.Checked = true;
  Echip.Checked = false;
}
