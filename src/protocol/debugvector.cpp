// The debug vector of 18F chips.
#include "protocol/debugvector.h"

#include "shell/tprojfm.h"

TDebugFm::TDebugFm() : TForm("DebugFm") {
  Caption = "DEBUG Vector";
  Label1.Name = "Label1";
  Label1.Caption = "GOTO 0x";
  DbEdit.Name = "DbEdit";
  DbEdit.Text = "0000";
  DbEdit.MaxLength = 4;
  OKButt.Name = "OKButt";
  OKButt.Caption = "OK";
  CancelButt.Name = "CancelButt";
  CancelButt.Caption = "Cancel";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
}

char TDebugFm::DbEditKeyPress(char key) const { return key; }
void TDebugFm::FormClose() {}

void TProjFm::WriteDebugClick() {}
void TProjFm::ReadDebugClick() {}
void TProjFm::RxDebugStates(int) {}
