// The port number dialog TPortFm.
#pragma once

#include <functional>

#include "shell/caption.h"
#include "shell/controls.h"
#include "shell/prompts.h"

class TPortFm : public TForm {
  KORVANTA_CAPTIONS(TPortFm)

public:
  TPortFm();

  TLabel Label1;
  TEdit PortEdit;
  TButton BitBtn1;  // OK
  TButton BitBtn2;  // Cancel
  bool PortEditFocused = false;

  // The key as it reaches the edit (upper case), or 0 when it is refused with a beep.
  char PortEditKeyPress(char key);
  void BitBtn1Click();
  void BitBtn2Click();
  void FormActivate() override;

  std::function<void(const std::string&, TMsgDlgType, TMsgDlgButtons)> ShowMessage;
  std::function<void()> BeepSound;
};
