// The code editor.
#include "image/codeeditor.h"

#include "shell/tprojfm.h"

TEditCodeFm::TEditCodeFm() : TForm("EditCodeFm") {
  Caption = "代码编辑";
  Label1.Name = "Label1";
  Label1.Caption = "ROM";
  Label2.Name = "Label2";
  Label2.Caption = "EEPROM";
  ROMGrid.Name = "ROMGrid";
  EEPROMGrid.Name = "EEPROMGrid";
  SpeedButton1.Name = "SpeedButton1";
  SpeedButton1.Caption = "确定";
  SpeedButton2.Name = "SpeedButton2";
  SpeedButton2.Caption = "取消";
  BitBtn2.Name = "BitBtn2";
  BitBtn2.Caption = "Help";
}

void TEditCodeFm::FormCreate() {
  ROMGrid.ColCount = 2;
  ROMGrid.SetRowCount(2);
  EEPROMGrid.ColCount = 2;
  EEPROMGrid.SetRowCount(2);
  MaxWord = 0x3FFF;
}

void TEditCodeFm::FormActivate() {}
void TEditCodeFm::ROMGridSelectCell(int, int) {}
void TEditCodeFm::EEPROMGridSelectCell(int, int) {}
char TEditCodeFm::ROMGridKeyPress(char key) { return key; }
char TEditCodeFm::EEPROMGridKeyPress(char key) { return key; }
void TEditCodeFm::SpeedButton1Click() { ModalResult = mrOk; }
void TEditCodeFm::SpeedButton2Click() { ModalResult = mrCancel; }
void TEditCodeFm::ROMAddASCIItoAddress(int) {}
void TEditCodeFm::EEPROMAddASCIItoAddress(int) {}

void TProjFm::EditHEXCode1Click() {}
