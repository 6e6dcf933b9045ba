// Program chip.
#include "shell/tprojfm.h"

void TProjFm::ProgButtClick() {}
void TProjFm::RxProgramStates(int) {}
