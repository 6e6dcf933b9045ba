// The fuse editor TFuseEditFM: 34 tagged labels and lists filled from the chip's LIST
// lines, the ID edit and the default button. The image's ID text lives in IDedit.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "chipdb/chipinfo.h"
#include "shell/caption.h"
#include "shell/controls.h"
#include "shell/prompts.h"
#include "shell/strutil.h"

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

  std::function<void(int topic)> OnHelp;
};

// The masks of one option of a fuse list, read back from the end of its item: a plain
// option has one mask (first); a "&" option a mask for word 1 (first) and word 2 (second).
// A mask that is not 4 hexadecimal digits is -1.
struct FuseOption {
  bool both = false;
  int first = -1;
  int second = -1;
};
FuseOption ParseFuseOption(const std::string& item);

// The bits each fuse word can hold, words 1..7 at [1..7]: its blank word with every bit raised
// that an option of the word's lists sets or clears (a "&" list counts for words 1 and 2 only
// when it edits word 1). The fuse editor builds words from these, and a loaded word is masked
// with them, so that an option needing a bit the erased chip reads as 0 survives both.
std::array<int, 8> FuseWordBits(const ChipInfo& chip, const std::array<TFuseList, kFuseLists + 1>& lists);
