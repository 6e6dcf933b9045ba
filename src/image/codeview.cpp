// The code view.
#include "shell/tprojfm.h"

void TProjFm::CreateCodeData() {}
void TProjFm::DisplayCodeLines() {}
void TProjFm::CodeScrollChange() {}
void TProjFm::CodeScrollEnter() { CodeScrollFocused = true; }
void TProjFm::CodeScrollExit() { CodeScrollFocused = false; }
void TProjFm::FormMouseWheel(int) {}
void TProjFm::CodeImageDblClick() { EditHEXCode1Click(); }
