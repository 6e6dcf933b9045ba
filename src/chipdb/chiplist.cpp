// Loading the chip list into the selector and selecting a chip.
#include "shell/tprojfm.h"

bool TProjFm::CheckAndLoadChipData() { return true; }
void TProjFm::DeleteUnwantedChipData() {}
int TProjFm::ExtractChipNames() { return 0; }
int TProjFm::FindChipCBText(const std::string&) const { return -1; }
void TProjFm::ChipSelectChange() {}
void TProjFm::PreSelectChip() {}
void TProjFm::SelectTheChip() {}
void TProjFm::ExtractChipInfo() {}
