#include "serial/tportfm.h"

TPortFm::TPortFm() : TForm("PortFm") {
  Caption = "改变连接端口";
  Label1.Name = "Label1";
  Label1.Caption = "输入串口编号";
  PortEdit.Name = "PortEdit";
  PortEdit.MaxLength = 1;
  BitBtn1.Name = "BitBtn1";
  BitBtn1.Caption = "OK";
  BitBtn2.Name = "BitBtn2";
  BitBtn2.Caption = "Cancel";
}

char TPortFm::PortEditKeyPress(char key) { return key; }
void TPortFm::BitBtn1Click() { ModalResult = mrOk; }
void TPortFm::BitBtn2Click() { ModalResult = mrCancel; }
void TPortFm::FormActivate() { PortEditFocused = true; }
