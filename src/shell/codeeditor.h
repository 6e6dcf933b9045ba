// The code editor TEditCodeFm: ROM words and EEPROM bytes, one cell at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TEditCodeFm : public TForm {
  KORVANTA_CAPTIONS(TEditCodeFm)

public:
  TEditCodeFm();

  TLabel Label1, Label2;
  TStringGrid ROMGrid;
  TStringGrid EEPROMGrid;
  TButton SpeedButton1, SpeedButton2, BitBtn2;
  // Each grid edits its own current cell (ROMGrid.Col/Row, EEPROMGrid.Col/Row).
  std::string SavedRomCell;
  std::string SavedEepromCell;
  int MaxWord = 0x3FFF;
  // Column 1 of each grid as it was when the dialog was activated.
  std::vector<std::string> OpenedRomCells;
  std::vector<std::string> OpenedEepromCells;

  void FormCreate();
  void FormActivate() override;
  void ROMGridSelectCell(int col, int row);
  void EEPROMGridSelectCell(int col, int row);
  // The key as it reaches the cell, or 0 when it is discarded.
  char ROMGridKeyPress(char key);
  char EEPROMGridKeyPress(char key);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void ROMAddASCIItoAddress(int row);
  void EEPROMAddASCIItoAddress(int row);
  // The check of Enter on a cell: a good value is written back in its digits (an empty cell
  // becomes the blank value) and true; a bad one leaves the cell as it is and gives false.
  bool EnterRomCell(int col, int row);
  bool EnterEepromCell(int col, int row);
  // OK's check: every cell changed since the dialog was activated goes through the check of
  // Enter. At the first that fails: that cell is selected, its error shown, false.
  bool CheckChangedCells();

  std::function<TModalResult(const std::string&, TMsgDlgType, TMsgDlgButtons)> ShowMessage;
  std::function<void(int topic)> OnHelp;
};
