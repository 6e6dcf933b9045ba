#include "shell/tportfm.h"

TPortFm::TPortFm() : TForm("PortFm") {
  Caption = KORVANTA_CAPTION("改变连接端口");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("输入串口编号")), KORVANTA_CONTROL(PortEdit),
                KORVANTA_CONTROL(PortList), KORVANTA_CONTROL(BitBtn1, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(BitBtn2, KORVANTA_CAPTION("Cancel"))});
  PortEdit.MaxLength = 255;
}

void TPortFm::SetChoices(std::vector<PortChoice> list) {
  choices = std::move(list);
  PortList.Clear();
  for (const PortChoice& choice : choices) {
    if (choice.port == PortEdit.Text) PortList.ItemIndex = static_cast<int>(PortList.Items.size());
    PortList.Items.push_back(choice.text);
  }
}

// Printable characters (a number, a device path, an address), Backspace and Enter.
char TPortFm::PortEditKeyPress(char key) {
  if ((key >= ' ' && key <= '~') || key == 8 || key == 13) return key;
  if (BeepSound) BeepSound();
  return 0;
}

void TPortFm::PortListClick(int index) {
  if (index < 0 || index >= static_cast<int>(choices.size())) return;
  PortList.ItemIndex = index;
  PortEdit.Text = choices[index].port;
}

void TPortFm::PortListDblClick(int index) {
  PortListClick(index);
  if (PortList.ItemIndex == index) BitBtn1Click();
}

// The field must name a port the program can open; text pasted past the key filter is
// checked the same way.
void TPortFm::BitBtn1Click() {
  std::string error;
  if (!CheckPortText(PortEdit.Text, error)) {
    if (ShowMessage) ShowMessage(error, mtError, mbOK);
    ModalResult = mrNone;
    return;
  }
  ModalResult = mrOk;
}

void TPortFm::BitBtn2Click() { ModalResult = mrCancel; }
void TPortFm::FormActivate() { PortEditFocused = true; }
