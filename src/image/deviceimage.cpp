// The device image.
#include "shell/tprojfm.h"

void TProjFm::ResetCodeMemory(bool, bool clearFiles) {
  if (clearFiles) LoadedFiles.clear();
  CodeLines.clear();
  RomData.clear();
  EepromData.clear();
  DataChanged = false;
}
