// Read chip.
#include "shell/tprojfm.h"

void TProjFm::ReadButtClick() {}
void TProjFm::RxReadStates(int) {}
