// The code editor TEditCodeFm: ROM words and EEPROM bytes, one cell at a time.
#pragma once

#include <functional>
#include <string>

#include "shell/controls.h"
#include "shell/prompts.h"

class TEditCodeFm : public TForm {
public:
  TEditCodeFm();

  TLabel Label1, Label2;
  TStringGrid ROMGrid;
  TStringGrid EEPROMGrid;
  TButton SpeedButton1, SpeedButton2, BitBtn2;
  int EditCol = -1;
  int EditRow = -1;
  std::string SavedRomCell;
  std::string SavedEepromCell;
  int MaxWord = 0x3FFF;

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

  std::function<void(int topic)> OnHelp;
};
