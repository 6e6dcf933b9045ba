// Opening the port, resetting the board, the return to idle and the reply time-out.
#include "shell/tprojfm.h"

bool TProjFm::ActivateSerialPort(int) { return false; }
void TProjFm::SetProgrammerReset(int) {}
void TProjFm::ResetProgrammer() {}
void TProjFm::ResetSerial(bool) {}
void TProjFm::WatchdogTick() {}
std::string TProjFm::ResetFailureText() const { return {}; }
void TProjFm::SerialOff1Click() {}
void TProjFm::Port1Click() {}
void TProjFm::Reset1Click() {}
