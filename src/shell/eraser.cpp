#include "shell/eraser.h"

TEraseFm::TEraseFm() : TForm("EraseFm") {
  Caption = KORVANTA_CAPTION("擦除");
  NameControls({KORVANTA_CONTROL(Echeck, KORVANTA_CAPTION("查空")), KORVANTA_CONTROL(Echip, KORVANTA_CAPTION("擦除")),
                KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CancelButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  Echeck.Checked = true;
}

void TEraseFm::CheckBlank() {
  Echeck.Checked = true;
  Echip.Checked = false;
}
