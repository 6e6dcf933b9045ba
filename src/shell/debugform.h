// The debug vector dialog TDebugFm.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "shell/caption.h"
#include "shell/controls.h"
#include "base/prompts.h"

class TDebugFm : public TForm {
  KORVANTA_CAPTIONS(TDebugFm)

public:
  TDebugFm();

  TLabel Label1;
  TEdit DbEdit;
  TButton OKButt, CancelButt, HelpButt;
  std::array<uint8_t, 3> DebugVectorBytes{0xF0, 0, 0};
  std::string DebugVectorText;

  char DbEditKeyPress(char key) const;
  void FormClose() override;
  std::function<void(int topic)> OnHelp;
};
