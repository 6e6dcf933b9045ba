#include "shell/eraser.h"

TEraseFm::TEraseFm() : TForm("EraseFm") {
  Caption = "擦除";
  NameControls({KORVANTA_CONTROL(Echeck, "查空"), KORVANTA_CONTROL(Echip, "擦除"), KORVANTA_CONTROL(OKButt, "OK"),
                KORVANTA_CONTROL(CancelButt, "Cancel"), KORVANTA_CONTROL(HelpButt, "Help")});
  Echeck.Checked = true;
}

void TEraseFm::CheckBlank() {
  Echeck.Checked = true;
  Echip.Checked = false;
}
