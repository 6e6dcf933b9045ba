// The erase dialog TEraseFm: blank check or erase. It has no behaviour of its own.
#pragma once

#include <functional>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TEraseFm : public TForm {
  KORVANTA_CAPTIONS(TEraseFm)

public:
  TEraseFm();

  TRadioButton Echeck;  // blank check, checked by default
  TRadioButton Echip;   // erase
  TButton OKButt, CancelButt, HelpButt;

  void CheckBlank();  // checks Echeck and unchecks Echip
  std::function<void(int topic)> OnHelp;
};
