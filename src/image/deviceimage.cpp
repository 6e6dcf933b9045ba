// The device image.
#include "shell/tprojfm.h"

void TProjFm::ResetCodeMemory(bool fillBlank, bool clearFiles) {
  if (clearFiles) LoadedFiles.clear();
  CodeLines.clear();
  RomData.clear();
  EepromData.clear();
  if (fillBlank) {
    if (Chip.RomSize >= 0) RomData.assign(Chip.RomSize + 1, Chip.BlankWord);
    if (Chip.EepromSize >= 0) EepromData.assign(Chip.EepromSize + 1, 255);
  }
  const std::string blankId = Chip.BlankWord == 0xFFFF ? "FFFFFFFF" : "FFFF";
  SetIdText(blankId);
  FuseEditFM.IDedit.MaxLength = static_cast<int>(blankId.size());
  for (int n = 1; n <= 7; ++n) FuseValue[n] = Chip.FuseBlank[n];
  CodeImage.PaintWhite();
  DataChanged = false;
  ImageOutside = OutsideData{};
  ImageOutsideFile.clear();
  CodeScroll.Max = 0;
  if (CodeScroll.Position > CodeScroll.Max) CodeScroll.Position = CodeScroll.Max;
  FuseEditFM.SelectFirstOptions();
}
