// The receive state machine: the frame of the data-received event and the core states.
#include "shell/tprojfm.h"

void TProjFm::Serial1RxData() {}
void TProjFm::ErrorExit() {}
void TProjFm::RxCoreStates(int) {}
void TProjFm::Send(const std::string& bytes) { Serial1.WriteString(bytes); }
void TProjFm::SendVoltagesOn16() {}
void TProjFm::SendCycleVoltages16() {}
void TProjFm::SendVoltagesOff16() {}
