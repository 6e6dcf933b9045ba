// Starting the IDE.
#include "shell/tprojfm.h"

void TProjFm::Start1Click() {}
void TProjFm::mplabAuto1Click() {}
void TProjFm::Path1Click() {}
