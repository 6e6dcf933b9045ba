// What every board operation shares: the guard, the start, the lock and the progress display.
#include "shell/tprojfm.h"

bool TProjFm::CheckButtonsAllow(bool needChip) {
  if (needChip && !IsChipSelected()) return false;
  if (!Serial1.Active()) {
    ErrorBox("COM port innactive, cannot execute selected function.");
    return false;
  }
  return true;
}

void TProjFm::InitialiseProgrammerVariables(int) {}
void TProjFm::DisableUserButtons() {}
void TProjFm::SetProgrammingDataSize() {}
void TProjFm::CanButtClick() {}
void TProjFm::ICSPMode1Click() {}
void TProjFm::IgnoreBlankCheck1Click() {}
void TProjFm::CancelTransfer() {}
void TProjFm::SetProgress(int) {}
void TProjFm::SetProgressMax(int) {}
