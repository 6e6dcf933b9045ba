// The fuse and calibration value viewer TFuseValFm.
#pragma once

#include <array>
#include <functional>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TFuseValFm : public TForm {
  KORVANTA_CAPTIONS(TFuseValFm)

public:
  TFuseValFm();

  std::array<TLabel, 7> CaptionLabels;  // Label1..Label7, tags 0..6
  std::array<TLabel, 7> FuseLabels;     // FuseLabel1..FuseLabel7, tags 0..6
  TButton OKButt, HelpButt;

  void ShowLabels(int lastTag, bool calibration);
  std::function<void(int topic)> OnHelp;
};
