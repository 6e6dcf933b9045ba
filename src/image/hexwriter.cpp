// The HEX file writer and the save question.
#include "shell/tprojfm.h"

bool TProjFm::IsChipSelected() {
  if (ChipSelect.ItemIndex == -1) {
    InfoBox("Please select a processor");
    return false;
  }
  return true;
}

void TProjFm::SaveButtClick() {}
bool TProjFm::FileSaveQuery(bool) { return true; }
bool TProjFm::SaveINHX8MFile(const std::string&) { return false; }
bool TProjFm::SaveINHX32File(const std::string&) { return false; }
