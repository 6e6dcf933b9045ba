// The six programmer board models: one row each, with every fact the program (and the
// simulated board) needs to know about a model.
#pragma once

#include <string>

struct BoardModel {
  const char* MenuItem;        // RT11 ...
  const char* MenuCaption;     // "RT-1" ...
  const char* FullName;        // "Tarn RT-1" ...
  const char* ShortName;       // "RT-1" ...
  bool ResetPolarity;          // the reset polarity can be chosen (and the menu is enabled); the
                               // others run with DTR dropped
  const char* ResetExtraLine;  // extra line of the reset failure message, or ""
  bool FlashOnly;              // the chip list leaves out OTP chips (and every 16C)
  const char* IcspPicture;     // the socket picture in ICSP mode
  const char* Pin8Picture;     // the pictures of the 8- and 14-pin sockets
  const char* Pin14Picture;
};

constexpr int kBoardModels = 6;
extern const BoardModel BoardModelTable[kBoardModels];

// A model number a board may report (0..5).
inline bool IsKnownModel(int model) { return model >= 0 && model < kBoardModels; }
// The model as used for names, menu marks and every other fact: any value outside the table
// counts as its last model (5).
inline int ModelIndex(int model) { return model >= 0 && model < kBoardModels ? model : kBoardModels - 1; }
inline const BoardModel& BoardModelOf(int model) { return BoardModelTable[ModelIndex(model)]; }
// The model whose short name or number this is ("RT-21", "1"); -1 for none.
int FindBoardModel(const std::string& text);

constexpr const char* kVersionText = "v140904 ";
constexpr const char* kProtocolName = "P018";
