// The code editor.
#include "image/codeeditor.h"

#include <algorithm>

#include "image/hex.h"
#include "shell/strutil.h"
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
  // Row 0 holds no data: address a is in row a + 1, with its label in column 0 and its value in
  // column 1. These sizes and MaxWord are only a start; EditHEXCode1Click sets them for the chip
  // before it shows the form.
  ROMGrid.ColCount = 2;
  ROMGrid.SetRowCount(2);
  EEPROMGrid.ColCount = 2;
  EEPROMGrid.SetRowCount(2);
  MaxWord = 0x3FFF;
}

namespace {

std::string AddressCell(int row, int value) {
  const int low = value & 0xFF;
  // Only the low byte is shown as a character: row 66 with 0x3441 gives "0041 [A]". Control codes
  // and bytes from 0x80 up become a dot, and so does -1, the value of a text that is no number.
  std::string ascii = (low < 0x20 || (value & 0x80)) ? std::string(".") : std::string(1, static_cast<char>(low));
  return HexDigits(static_cast<unsigned>(row - 1), 4) + " [" + ascii + "]";
}

char UpperKey(char key) { return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key; }
// Knows capital letters only, so a key has to pass through UpperKey first.
bool HexKey(char key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F'); }

}  // namespace

void TEditCodeFm::FormActivate() {
  for (int row = 1; row < ROMGrid.RowCount; ++row) ROMAddASCIItoAddress(row);
  for (int row = 1; row < EEPROMGrid.RowCount; ++row) EEPROMAddASCIItoAddress(row);
  EditCol = -1;
  EditRow = -1;
}

void TEditCodeFm::ROMGridSelectCell(int col, int row) {
  SavedRomCell = ROMGrid.Cell(col, row);
  EditCol = col;
  EditRow = row;
}

void TEditCodeFm::EEPROMGridSelectCell(int col, int row) {
  SavedEepromCell = EEPROMGrid.Cell(col, row);
  EditCol = col;
  EditRow = row;
}

char TEditCodeFm::ROMGridKeyPress(char key) {
  key = UpperKey(key);
  const std::string cell = ROMGrid.Cell(EditCol, EditRow);
  if (key == 8) return key;
  if (key == 13) {
    const int value = cell.empty() ? MaxWord : VerifyHEX(cell);
    if (value == -1 || value > MaxWord) {
      ROMGrid.SetCell(EditCol, EditRow, SavedRomCell);
    } else {
      std::string text = HexDigits(static_cast<unsigned>(value), 4);
      if (MaxWord == 0x0FFF) text.erase(0, 1);
      ROMGrid.SetCell(EditCol, EditRow, text);
      ROMAddASCIItoAddress(EditRow);
    }
    return key;
  }
  if (key == 27) {
    ROMGrid.SetCell(EditCol, EditRow, SavedRomCell);
    return key;
  }
  if (HexKey(key)) return cell.size() >= 4 ? 0 : key;
  return 0;
}

char TEditCodeFm::EEPROMGridKeyPress(char key) {
  key = UpperKey(key);
  const std::string cell = EEPROMGrid.Cell(EditCol, EditRow);
  if (key == 8) return key;
  if (key == 13) {
    const int value = cell.empty() ? 0xFF : VerifyHEX(cell);
    if (value == -1 || value >= 256) {
      EEPROMGrid.SetCell(EditCol, EditRow, SavedEepromCell);
    } else {
      EEPROMGrid.SetCell(EditCol, EditRow, HexDigits(static_cast<unsigned>(value), 2));
      EEPROMAddASCIItoAddress(EditRow);
    }
    return key;
  }
  if (key == 27) {
    EEPROMGrid.SetCell(EditCol, EditRow, SavedEepromCell);
    return key;
  }
  if (HexKey(key)) return cell.size() >= 2 ? 0 : key;
  return 0;
}

void TEditCodeFm::SpeedButton1Click() { ModalResult = mrOk; }
void TEditCodeFm::SpeedButton2Click() { ModalResult = mrCancel; }

void TEditCodeFm::ROMAddASCIItoAddress(int row) { ROMGrid.SetCell(0, row, AddressCell(row, VerifyHEX(ROMGrid.Cell(1, row)))); }

void TEditCodeFm::EEPROMAddASCIItoAddress(int row) {
  EEPROMGrid.SetCell(0, row, AddressCell(row, VerifyHEX(EEPROMGrid.Cell(1, row))));
}

void TProjFm::EditHEXCode1Click() {
  if (RomData.empty() && EepromData.empty()) {
    InfoBox("Nothing to edit");
    return;
  }
  if (AutoUpdateFiles1.Checked &&
      MessageDlg("Auto File Update is enabled.\r\rAny ROM / EEPROM data you change will not be programmed because "
                 "all\rfile data will be reloaded at time of programming.\r\rDo you want to un-check this feature?",
                 mtInformation, mbYesNo) == mrYes)
    AutoUpdateFiles1.Checked = false;
  // The grids are sized for the chip whenever the editor opens, whatever the image came from.
  const int romSize = std::max(Chip.RomSize, 0), eepromSize = std::max(Chip.EepromSize, 0);
  EditCodeFm.ROMGrid.SetRowCount(romSize + 1);
  EditCodeFm.EEPROMGrid.SetRowCount(eepromSize + 1);
  for (int a = 0; a < romSize; ++a) {
    const int word = a < static_cast<int>(RomData.size()) ? RomData[a] : Chip.BlankWord;
    std::string text = HexDigits(static_cast<unsigned>(word), 4);
    if (Chip.BlankWord == 0x0FFF) text.erase(0, 1);
    EditCodeFm.ROMGrid.SetCell(1, a + 1, text);
  }
  for (int a = 0; a < eepromSize; ++a) {
    const int byte = a < static_cast<int>(EepromData.size()) ? EepromData[a] : 0xFF;
    EditCodeFm.EEPROMGrid.SetCell(1, a + 1, HexDigits(static_cast<unsigned>(byte), 2));
  }
  EditCodeFm.MaxWord = Chip.BlankWord;
  if (ShowModal(EditCodeFm) != mrOk) return;
  if (static_cast<int>(RomData.size()) < romSize) RomData.resize(static_cast<size_t>(romSize), Chip.BlankWord);
  if (static_cast<int>(EepromData.size()) < eepromSize) EepromData.resize(static_cast<size_t>(eepromSize), 0xFF);
  for (int a = 0; a < romSize; ++a) RomData[a] = VerifyHEX(EditCodeFm.ROMGrid.Cell(1, a + 1));
  for (int a = 0; a < eepromSize; ++a) EepromData[a] = VerifyHEX(EditCodeFm.EEPROMGrid.Cell(1, a + 1));
  CreateCodeData();
  DisplayCodeLines();
}
