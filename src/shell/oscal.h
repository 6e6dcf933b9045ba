// The OSCAL dialog TOscCalFm: the calibration byte and the bandgap bits.
#pragma once

#include <functional>
#include <string>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TOscCalFm : public TForm {
  KORVANTA_CAPTIONS(TOscCalFm)

public:
  TOscCalFm();

  TLabel OscalLabel;
  TLabel RetlwLab;
  TEdit OscEdit;
  TLabel BandGapLabel;
  TEdit BGedit;
  TButton OKbutt, CanButt, ReadButt, HelpButt;
  TPanel Panel1;
  std::string SavedOscText;
  std::string SavedBgText;

  char OscEditKeyPress(char key) const;
  char BGeditKeyPress(char key) const;
  void FormActivate() override;
  void OKbuttClick();
  void ReadButtClick();

  std::function<TModalResult(const std::string&, TMsgDlgType, TMsgDlgButtons)> ShowMessage;
  std::function<void()> OnRead;  // starts the calibration read
  std::function<void(int topic)> OnHelp;
};
