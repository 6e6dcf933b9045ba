// The socket picture.
#include "shell/tprojfm.h"

void TProjFm::DrawTheSocket() {}
void TProjFm::DrawBlankSocket() {}
void TProjFm::PasteThePicture(const std::string&) {}
