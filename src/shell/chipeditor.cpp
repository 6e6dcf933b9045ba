// The chip list editor and the device list.
#include "shell/chipeditor.h"

#include "base/textfile.h"
#include "chipdb/chipfile.h"
#include "shell/tprojfm.h"

TEditFm::TEditFm() : TForm("EditFm") {
  Caption = KORVANTA_CAPTION("芯片编辑");
  NameControls({KORVANTA_CONTROL(ChipGrid), KORVANTA_CONTROL(CloseButt, KORVANTA_CAPTION("关闭")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  ChipGrid.ColCount = 2;
  ChipGrid.SetRowCount(1);
}

namespace {

std::string Normalised(const std::string& line) { return NormaliseChipLine(line); }

bool BeginsWith(const std::string& text, const char* key) { return text.rfind(key, 0) == 0; }

}  // namespace

void TEditFm::FormShow() {
  FillChipGrid();
  SelectedRow = -1;
}

void TEditFm::FillChipGrid() {
  ChipGrid.ColCount = 2;
  ChipGrid.Cells.clear();
  ChipGrid.SetRowCount(1);
  ChipGrid.SetCell(0, 0, KORVANTA_CAPTION("Chip"));
  ChipGrid.SetCell(1, 0, KORVANTA_CAPTION("Included"));
  for (size_t i = 0; i < EditLines.size(); ++i) {
    const std::string line = Normalised(EditLines[i]);
    if (!BeginsWith(line, "CHIPNAME=")) continue;
    if (i + 1 >= EditLines.size() || EditLines[i + 1].empty()) continue;
    const std::string next = Normalised(EditLines[i + 1]);
    const int row = ChipGrid.RowCount;
    ChipGrid.SetRowCount(row + 1);
    ChipGrid.SetCell(0, row, line.substr(9, 8));
    ChipGrid.SetCell(1, row, BeginsWith(next, "INCLUDE=") && !next.empty() ? next.substr(next.size() - 1) : "N");
  }
}

void TEditFm::ChipGridSelectCell(int, int row) { SelectedRow = row; }

void TEditFm::ChipGridDblClick() {
  if (SelectedRow == -1) return;
  ChipGrid.SetCell(1, SelectedRow, ChipGrid.Cell(1, SelectedRow) == "Y" ? "N" : "Y");
  SelectedRow = -1;
  ListChanged = true;
}

void TEditFm::FormCloseQuery() {
  if (!ListChanged) return;
  const TModalResult answer =
      ShowMessage ? ShowMessage("Chip list has changed.\r\rSave changes?", mtConfirmation, mbYesNo) : mrNo;
  if (answer == mrYes)
    ModifyChipList();
  else
    ListChanged = false;
}

void TEditFm::ModifyChipList() {
  int row = 1;
  for (auto& line : EditLines) {
    if (!BeginsWith(Normalised(line), "INCLUDE=")) continue;
    // A line beyond the grid's rows (the file changed meanwhile) keeps its text.
    if (row < ChipGrid.RowCount) line = "INCLUDE=" + ChipGrid.Cell(1, row);
    ++row;
  }
}

void TProjFm::Edit1Click() {
  const std::string path = ChipFileName();
  if (!FileExists(path)) {
    ErrorBox("chipinfo.cid file is missing");
    Close();
    return;
  }
  EditFm.ListChanged = false;
  ReadTextLines(path, EditFm.EditLines);
  ShowModal(EditFm);
  if (EditFm.ListChanged) {
    std::string reason;
    const std::string target = ChipFilePath.empty() ? ChipFileToWrite(AppDir) : ChipFilePath;
    if (!WriteTextLinesSafely(target, EditFm.EditLines, &reason)) {
      ErrorBox("The chip list could not be saved to " + target + "\r\r" + reason);
    } else {
      ChipSelect.Clear();
      DrawBlankSocket();
      if (!CheckAndLoadChipData()) {
        Close();
        return;
      }
    }
  }
  SetTheCurrentDirectory();
  SetStatus("Ready");
}

void TProjFm::DevList1Click() {
  std::string reason;
  if (!WriteTextLinesSafely("devlist.txt", ChipSelect.Items, &reason))
    ErrorBox("The device list could not be saved to devlist.txt\r\r" + reason);
}
