// Blank check and erase.
#include "shell/tprojfm.h"

void TProjFm::BlankButtClick() {}
void TProjFm::RxBlankStates(int) {}
