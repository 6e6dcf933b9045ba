// The six programmer board models.
#pragma once

#include <string>

struct BoardModel {
  const char* MenuItem;      // RT11 ...
  const char* MenuCaption;   // "RT-1" ...
  const char* FullName;      // "Tarn RT-1" ...
  const char* ShortName;     // "RT-1" ...
  bool PolarityMenu;         // the reset polarity submenu is enabled
  const char* ResetExtraLine;  // extra line of the reset failure message, or ""
};

extern const BoardModel BoardModelTable[6];

// The model as used for names and menu marks: any value outside 0..4 counts as 5.
inline int ModelIndex(int model) { return model >= 0 && model <= 4 ? model : 5; }
inline const BoardModel& BoardModelOf(int model) { return BoardModelTable[ModelIndex(model)]; }

constexpr const char* kVersionText = "v140904 ";
constexpr const char* kProtocolName = "P018";
