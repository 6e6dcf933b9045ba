// The chip list editor TEditFm: every entry of chipinfo.cid with its INCLUDE flag.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TEditFm : public TForm {
  KORVANTA_CAPTIONS(TEditFm)

public:
  TEditFm();

  TStringGrid ChipGrid;
  TButton CloseButt, HelpButt;
  std::vector<std::string> EditLines;
  bool ListChanged = false;
  int SelectedRow = -1;

  void FormShow() override;
  void FillChipGrid();
  void ChipGridSelectCell(int col, int row);
  void ChipGridDblClick();
  void FormCloseQuery() override;
  void ModifyChipList();

  std::function<TModalResult(const std::string&, TMsgDlgType, TMsgDlgButtons)> ShowMessage;
  std::function<void(int topic)> OnHelp;
};
