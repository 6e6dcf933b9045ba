#include "serial/tserial.h"

#include "shell/host.h"

TSerial::TSerial(Host& host, Prompts& prompts) : host(host), prompts(prompts) {}
TSerial::~TSerial() = default;

void TSerial::SetPort(int value) { port = value; }
void TSerial::SetBaudrate(int value) { baudrate = value; }
void TSerial::SetParity(eParity value) { parity = value; }
void TSerial::SetDataBits(eDataBits value) { dataBits = value; }
void TSerial::SetStopBits(eStopBits value) { stopBits = value; }
void TSerial::SetRxQueueSize(uint16_t value) { rxQueueSize = value; }
void TSerial::SetTxQueueSize(uint16_t value) { txQueueSize = value; }
void TSerial::SetFlowMode(eFlowControl value) { flowMode = value; }
void TSerial::SetCheckParity(bool value) { checkParity = value; }
void TSerial::SetTimeout(unsigned ms) { timeout = ms; }
int TSerial::RxWaiting() { return 0; }
int TSerial::TxWaiting() { return 0; }
void TSerial::SetActive(bool) {}
void TSerial::ApplySettings() {}
void TSerial::StartEventWatch() {}
void TSerial::RefreshStatus() {}
void TSerial::WriteByte(uint8_t) {}
void TSerial::WriteString(const std::string&) {}
int TSerial::ReadByte(uint8_t&) { return 0; }
void TSerial::AbortRx() {}
void TSerial::SetModemLine(int, bool) {}
bool TSerial::ReportOsError(int) { return false; }
void TSerial::ReportComponentError(int) {}
void TSerial::ShowErrorMessage(int) {}
void TSerial::RunEventLoopStep(int) {}
void TSerial::HandleMessageByte(uint8_t) {}
void TSerial::ClosePort() {}
bool TSerial::OpenPort() { return false; }
void TEventThread::Step(int maxWaitMs) { serial.RunEventLoopStep(maxWaitMs); }
