// The chip list editor and the device list.
#include "chipdb/chipeditor.h"

#include "shell/tprojfm.h"

TEditFm::TEditFm() : TForm("EditFm") {
  Caption = "芯片编辑";
  ChipGrid.Name = "ChipGrid";
  ChipGrid.ColCount = 2;
  ChipGrid.SetRowCount(1);
  CloseButt.Name = "CloseButt";
  CloseButt.Caption = "关闭";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
}

void TEditFm::FormShow() {}
void TEditFm::FillChipGrid() {}
void TEditFm::ChipGridSelectCell(int, int row) { SelectedRow = row; }
void TEditFm::ChipGridDblClick() {}
void TEditFm::FormCloseQuery() {}
void TEditFm::ModifyChipList() {}

void TProjFm::Edit1Click() {}
void TProjFm::DevList1Click() {}
