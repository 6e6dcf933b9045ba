// The fuse editor TFuseEditFM: 34 tagged labels and lists that show the chip's fuse lists
// (FuseModel), the ID edit and the default button. Its lists' selections are the options
// chosen while it is open; the fuse words and the ID text are the image's.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "base/strutil.h"
#include "chipdb/chipinfo.h"
#include "fuses/fusemodel.h"
#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

struct TFuseList : TComboBox {};

class TFuseEditFM : public TForm {
  KORVANTA_CAPTIONS(TFuseEditFM)

public:
  TFuseEditFM();

  // [1..34] by tag; index 0 is unused.
  std::array<TLabel, kFuseLists + 1> Labels;
  std::array<TFuseList, kFuseLists + 1> Lists;
  TLabel IDLabel;
  TEdit IDedit;
  TButton OKButt, CancelButt, DefButt, HelpButt;

  void ResetFuseEdits();
  void DefButtClick();
  // Key filter of the ID edit: the key as it reaches the edit, or 0 when it is dropped.
  char IDeditKeyPress(char key) const;
  void FormActivate() override;
  void FormClose() override;
  // Selects the first item of every tagged list.
  void SelectFirstOptions();
  // The lists shown as the model has them: a label and list for each list of the chip, its
  // options as items (the name, 40 blanks, the value), the first selected.
  void ShowFuseModel(const FuseModel& model);
  // The option selected in each list, and the lists set to a choice.
  FuseChoice Choice() const;
  void ShowChoice(const FuseChoice& choice);

  std::function<void(int topic)> OnHelp;
};

