// The code editor.
#include "shell/codeeditor.h"

#include <algorithm>

#include "base/strutil.h"
#include "image/hex.h"
#include "shell/tprojfm.h"

TEditCodeFm::TEditCodeFm() : TForm("EditCodeFm") {
  Caption = KORVANTA_CAPTION("代码编辑");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("ROM")),
                KORVANTA_CONTROL(Label2, KORVANTA_CAPTION("EEPROM")), KORVANTA_CONTROL(ROMGrid),
                KORVANTA_CONTROL(EEPROMGrid), KORVANTA_CONTROL(SpeedButton1, KORVANTA_CAPTION("确定")),
                KORVANTA_CONTROL(SpeedButton2, KORVANTA_CAPTION("取消")),
                KORVANTA_CONTROL(BitBtn2, KORVANTA_CAPTION("Help"))});
}

void TEditCodeFm::FormCreate() {
  ROMGrid.ColCount = 2;
  ROMGrid.SetRowCount(2);
  EEPROMGrid.ColCount = 2;
  EEPROMGrid.SetRowCount(2);
  MaxWord = 0x3FFF;
}

namespace {

// A ROM word as its cell shows it: four digits, three for a 12-bit core.
std::string RomCellText(int value, int maxWord) {
  std::string text = HexDigits(static_cast<unsigned>(value), 4);
  if (maxWord == 0x0FFF) text.erase(0, 1);
  return text;
}

std::string AddressCell(int row, int value) {
  const int low = value & 0xFF;
  std::string ascii = (low < 0x20 || (value & 0x80)) ? std::string(".") : std::string(1, static_cast<char>(low));
  return HexDigits(static_cast<unsigned>(row - 1), 4) + " [" + ascii + "]";
}

char UpperKey(char key) { return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key; }
bool HexKey(char key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F'); }

// The value Enter takes from a cell: an empty cell counts as `empty`; -1 for a text that is
// no hexadecimal number or above `max`.
int EnteredValue(const std::string& text, int empty, int max) {
  const int value = text.empty() ? empty : VerifyHEX(text);
  return value < 0 || value > max ? -1 : value;
}

}  // namespace

void TEditCodeFm::FormActivate() {
  for (int row = 1; row < ROMGrid.RowCount; ++row) ROMAddASCIItoAddress(row);
  for (int row = 1; row < EEPROMGrid.RowCount; ++row) EEPROMAddASCIItoAddress(row);
  for (TStringGrid* grid : {&ROMGrid, &EEPROMGrid}) grid->Col = grid->Row = -1;
  OpenedRomCells.assign(static_cast<size_t>(ROMGrid.RowCount), std::string());
  for (int row = 1; row < ROMGrid.RowCount; ++row) OpenedRomCells[row] = ROMGrid.Cell(1, row);
  OpenedEepromCells.assign(static_cast<size_t>(EEPROMGrid.RowCount), std::string());
  for (int row = 1; row < EEPROMGrid.RowCount; ++row) OpenedEepromCells[row] = EEPROMGrid.Cell(1, row);
}

void TEditCodeFm::ROMGridSelectCell(int col, int row) {
  SavedRomCell = ROMGrid.Cell(col, row);
  ROMGrid.Col = col;
  ROMGrid.Row = row;
}

void TEditCodeFm::EEPROMGridSelectCell(int col, int row) {
  SavedEepromCell = EEPROMGrid.Cell(col, row);
  EEPROMGrid.Col = col;
  EEPROMGrid.Row = row;
}

bool TEditCodeFm::EnterRomCell(int col, int row) {
  const int value = EnteredValue(ROMGrid.Cell(col, row), MaxWord, MaxWord);
  if (value < 0) return false;
  ROMGrid.SetCell(col, row, RomCellText(value, MaxWord));
  ROMAddASCIItoAddress(row);
  return true;
}

bool TEditCodeFm::EnterEepromCell(int col, int row) {
  const int value = EnteredValue(EEPROMGrid.Cell(col, row), 0xFF, 0xFF);
  if (value < 0) return false;
  EEPROMGrid.SetCell(col, row, HexDigits(static_cast<unsigned>(value), 2));
  EEPROMAddASCIItoAddress(row);
  return true;
}

char TEditCodeFm::ROMGridKeyPress(char key) {
  key = UpperKey(key);
  const int col = ROMGrid.Col, row = ROMGrid.Row;
  const std::string cell = ROMGrid.Cell(col, row);
  if (key == 8) return key;
  if (key == 13) {
    if (!EnterRomCell(col, row)) ROMGrid.SetCell(col, row, SavedRomCell);
    return key;
  }
  if (key == 27) {
    ROMGrid.SetCell(col, row, SavedRomCell);
    return key;
  }
  if (HexKey(key)) return cell.size() >= 4 ? 0 : key;
  return 0;
}

char TEditCodeFm::EEPROMGridKeyPress(char key) {
  key = UpperKey(key);
  const int col = EEPROMGrid.Col, row = EEPROMGrid.Row;
  const std::string cell = EEPROMGrid.Cell(col, row);
  if (key == 8) return key;
  if (key == 13) {
    if (!EnterEepromCell(col, row)) EEPROMGrid.SetCell(col, row, SavedEepromCell);
    return key;
  }
  if (key == 27) {
    EEPROMGrid.SetCell(col, row, SavedEepromCell);
    return key;
  }
  if (HexKey(key)) return cell.size() >= 2 ? 0 : key;
  return 0;
}

bool TEditCodeFm::CheckChangedCells() {
  for (const bool rom : {true, false}) {
    TStringGrid& grid = rom ? ROMGrid : EEPROMGrid;
    const std::vector<std::string>& opened = rom ? OpenedRomCells : OpenedEepromCells;
    for (int row = 1; row < grid.RowCount; ++row) {
      const std::string original = row < static_cast<int>(opened.size()) ? opened[row] : std::string();
      if (grid.Cell(1, row) == original) continue;
      if (rom ? EnterRomCell(1, row) : EnterEepromCell(1, row)) continue;
      // The cell stays as typed and is selected; Escape there brings back what it held.
      grid.Col = 1;
      grid.Row = row;
      (rom ? SavedRomCell : SavedEepromCell) = original;
      const std::string largest = rom ? RomCellText(MaxWord, MaxWord) : std::string("FF");
      const std::string text = std::string(rom ? "Invalid ROM value" : "Invalid EEPROM value") + " at address 0x" +
                               HexDigits(static_cast<unsigned>(row - 1), 4) + "\r\rThe largest value is " + largest;
      if (ShowMessage) ShowMessage(text, mtError, mbOK);
      return false;
    }
  }
  return true;
}

void TEditCodeFm::SpeedButton1Click() { ModalResult = CheckChangedCells() ? mrOk : mrNone; }
void TEditCodeFm::SpeedButton2Click() { ModalResult = mrCancel; }

void TEditCodeFm::ROMAddASCIItoAddress(int row) { ROMGrid.SetCell(0, row, AddressCell(row, VerifyHEX(ROMGrid.Cell(1, row)))); }

void TEditCodeFm::EEPROMAddASCIItoAddress(int row) {
  EEPROMGrid.SetCell(0, row, AddressCell(row, VerifyHEX(EEPROMGrid.Cell(1, row))));
}

void TProjFm::EditHEXCode1Click() {
  if (Image.Empty()) {
    InfoBox("Nothing to edit");
    return;
  }
  Proj.OfferAutoUpdateOff("Any ROM / EEPROM data", mbYesNo);
  // The grids are sized for the chip whenever the editor opens, whatever the image came from.
  const int romSize = std::max(Chip.RomSize, 0), eepromSize = std::max(Chip.EepromSize, 0);
  EditCodeFm.ROMGrid.SetRowCount(romSize + 1);
  EditCodeFm.EEPROMGrid.SetRowCount(eepromSize + 1);
  for (int a = 0; a < romSize; ++a) {
    EditCodeFm.ROMGrid.SetCell(1, a + 1, RomCellText(Image.RomWord(a, Chip.BlankWord), Chip.BlankWord));
  }
  for (int a = 0; a < eepromSize; ++a) {
    const int byte = Image.EepromByte(a);
    EditCodeFm.EEPROMGrid.SetCell(1, a + 1, HexDigits(static_cast<unsigned>(byte), 2));
  }
  EditCodeFm.MaxWord = Chip.BlankWord;
  // Only checked cells reach the image: a run that ends with OK without the dialog's own
  // check has it made here, and a cell that fails it stores nothing.
  if (ShowModal(EditCodeFm) != mrOk || !EditCodeFm.CheckChangedCells()) return;
  if (static_cast<int>(Image.RomData.size()) < romSize) Image.RomData.resize(static_cast<size_t>(romSize), Chip.BlankWord);
  if (static_cast<int>(Image.EepromData.size()) < eepromSize) Image.EepromData.resize(static_cast<size_t>(eepromSize), 0xFF);
  bool changed = false;
  auto store = [&changed](int& cell, int value) {
    changed = changed || cell != value;
    cell = value;
  };
  for (int a = 0; a < romSize; ++a) store(Image.RomData[a], VerifyHEX(EditCodeFm.ROMGrid.Cell(1, a + 1)));
  for (int a = 0; a < eepromSize; ++a) store(Image.EepromData[a], VerifyHEX(EditCodeFm.EEPROMGrid.Cell(1, a + 1)));
  // Edited words are the user's work: closing, Refresh, a recent file and the like offer to
  // save them first.
  if (changed) Image.DataChanged = true;
  CreateCodeData();
  DisplayCodeLines();
}
