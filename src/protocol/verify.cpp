// Verify.
#include "shell/tprojfm.h"

void TProjFm::VerfButtClick() {}
void TProjFm::RxVerifyStates(int) {}
