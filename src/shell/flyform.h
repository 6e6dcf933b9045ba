// The fly window TFlyForm: a small always-on-top window with Program and Verify buttons
// and the progress of the running operation, shown while the main window is hidden.
#pragma once

#include <functional>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TFlyForm : public TForm {
  KORVANTA_CAPTIONS(TFlyForm)

public:
  TFlyForm();

  TButton ProgButt;
  TButton VerfButt;
  TLabel StatusLabel;
  TProgressBar ProgressBar1;
  bool TopMostSet = false;
  // Set by the skin while the window is above all others.
  bool StayOnTop = false;

  void FormCreate();
  void FormActivate() override;
  void FormClose() override;
  void ProgButtClick();
  void VerfButtClick();

  // Wired by the main window.
  std::function<void()> OnProgram;
  std::function<void()> OnVerify;
  std::function<void()> OnClosed;
};
