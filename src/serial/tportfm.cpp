#include "serial/tportfm.h"

TPortFm::TPortFm() : TForm("PortFm") {
  Caption = KORVANTA_CAPTION("改变连接端口");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("输入串口编号")), KORVANTA_CONTROL(PortEdit),
                KORVANTA_CONTROL(BitBtn1, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(BitBtn2, KORVANTA_CAPTION("Cancel"))});
  PortEdit.MaxLength = 1;
}

// Digits, Backspace and Enter only; the edit shows upper case.
char TPortFm::PortEditKeyPress(char key) {
  if ((key >= '0' && key <= '9') || key == 8 || key == 13) return key;
  if (BeepSound) BeepSound();
  return 0;
}

// The field must hold a port digit; text pasted past the key filter is refused the same way.
void TPortFm::BitBtn1Click() {
  const std::string& text = PortEdit.Text;
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
    if (ShowMessage) ShowMessage("Invalid port value", mtError, mbOK);
    ModalResult = mrNone;
    return;
  }
  ModalResult = mrOk;
}

void TPortFm::BitBtn2Click() { ModalResult = mrCancel; }
void TPortFm::FormActivate() { PortEditFocused = true; }
