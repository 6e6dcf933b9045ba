// Automatic programming of a series of chips.
#include "shell/tprojfm.h"

void TProjFm::AutoProgramClick() {}
void TProjFm::RxAutoStates(int) {}
