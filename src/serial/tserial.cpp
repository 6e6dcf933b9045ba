// The serial component and its event thread.
#include "serial/tserial.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "base/host.h"
#include "base/trace.h"

namespace {

constexpr int kValidRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                               19200, 38400, 56000, 57600, 115200, 128000, 256000};

// The "operation still running" error: nothing is reported for it.
constexpr int kIoPending = EINPROGRESS;

// Everything but the event character and line errors.
constexpr unsigned kWatchedEvents = evRxChar | evTxEmpty | evCTS | evDSR | evRLSD | evBreak | evRing;

// While the port is closed the thread waits for it to open; an open or the component's end
// wakes it at once, and it looks again after this long in any case.
constexpr auto kClosedPoll = std::chrono::milliseconds(100);

// The longest single wait of the thread: a device that misses the end of a wait (closed just
// before the wait began) holds it no longer than this.
constexpr int kWaitSliceMs = 500;

bool ValidRate(int rate) {
  for (int r : kValidRates)
    if (r == rate) return true;
  return false;
}

}  // namespace

TSerial::TSerial(Host& host) : host(host) {}

TSerial::~TSerial() {
  SetActive(false);
  {
    std::lock_guard<std::mutex> lock(waitMutex);
    ending = true;
  }
  portChanged.notify_all();
  worker.reset();
}

// ---- Properties ------------------------------------------------------------------------------

template <typename T>
void TSerial::Change(T& field, T value) {
  if (field == value) return;
  field = value;
  Reopen();
}

void TSerial::SetPort(int value) {
  if (value < 1 || value > 9) return;  // not a port number
  if (value != port) triedName.clear();
  Change(port, value);
}

void TSerial::SetPortName(const std::string& name) {
  if (name != portName) triedName.clear();
  Change(portName, name);
}

std::string TSerial::DeviceName() const {
  if (!portName.empty()) return portName;
  if (device) return device->Name();
  if (!triedName.empty()) return triedName;
  return ResolvePortName(port);
}

bool TSerial::HasResetLine() {
  std::shared_ptr<PortDevice> dev = CurrentDevice();
  return !dev || dev->HasResetLine();
}

std::string TSerial::ConnectionLost() {
  std::shared_ptr<PortDevice> dev = CurrentDevice();
  return active && dev ? dev->Lost() : std::string();
}

void TSerial::SetBaudrate(int value) {
  if (!ValidRate(value)) {
    ShowBox("Baudrate is not valid");
    return;
  }
  Change(baudrate, value);
}

void TSerial::SetParity(eParity value) { Change(parity, value); }
void TSerial::SetDataBits(eDataBits value) { Change(dataBits, value); }
void TSerial::SetStopBits(eStopBits value) { Change(stopBits, value); }
void TSerial::SetFlowMode(eFlowControl value) { Change(flowMode, value); }
void TSerial::SetCheckParity(bool value) { Change(checkParity, value); }
void TSerial::SetTimeout(unsigned ms) { Change(timeout, ms); }

void TSerial::SetRxQueueSize(uint16_t value) {
  rxQueueSize = value;
  Reopen();
}

void TSerial::SetTxQueueSize(uint16_t value) {
  txQueueSize = value;
  Reopen();
}

int TSerial::RxWaiting() {
  if (!active) return 0;
  RefreshStatus();
  return rxWaiting + static_cast<int>(rxChunkEnd - rxChunkAt);
}

int TSerial::TxWaiting() {
  if (!active) return 0;
  RefreshStatus();
  return txWaiting;
}

// ---- Open and close --------------------------------------------------------------------------

std::shared_ptr<PortDevice> TSerial::CurrentDevice() {
  std::lock_guard<std::mutex> lock(deviceMutex);
  return device;
}

void TSerial::SetActive(bool open) {
  if (active) ClosePort();
  if (open) OpenPort();
}

void TSerial::ClosePort() {
  FlushRxTrace();
  DropRxChunk();
  std::shared_ptr<PortDevice> dev = CurrentDevice();
  if (int error = dev->Purge(true, true)) ReportOsError(error);
  SetModemLine(1, false);
  SetModemLine(0, false);
  active = false;
  closing = true;
  dev->SetEventMask(0);  // ends a wait of the event thread
  closing = false;
  if (int error = dev->Close()) ReportOsError(error);
  // The event thread leaves its wait at once now; wait for that, at most 750 ms.
  {
    std::unique_lock<std::mutex> lock(waitMutex);
    waitEnded.wait_for(lock, std::chrono::milliseconds(750), [this] { return !threadInWait; });
  }
  {
    std::lock_guard<std::mutex> lock(deviceMutex);
    device.reset();
  }
  trace::Line((portName.empty() ? "port COM" + std::to_string(port) : "port " + portName) + " closed");
}

bool TSerial::OpenPort() {
  std::shared_ptr<PortDevice> dev(!portName.empty() ? CreatePortDeviceFor(portName, host)
                                  : portOpener      ? portOpener(port)
                                                    : CreatePortDevice(port, host));
  const std::string deviceName = portName.empty() ? (dev ? dev->Name() : ResolvePortName(port)) : portName;
  const std::string name = portName.empty() ? "port COM" + std::to_string(port) + " " + deviceName : "port " + deviceName;
  triedName = deviceName;
  int error = dev ? dev->Open() : ENOENT;
  if (error != 0) {
    openError = dev ? dev->OpenErrorText(error) : PortOpenErrorText(error);
    trace::Line(name + ": " + openError);
    ReportOsError(error);
    return false;
  }
  openError.clear();
  trace::Line(name + " open");
  {
    std::lock_guard<std::mutex> lock(deviceMutex);
    device = dev;
  }
  if (int e = dev->SetQueueSizes(rxQueueSize, txQueueSize)) ReportOsError(e);
  {
    std::lock_guard<std::mutex> lock(waitMutex);
    active = true;
  }
  portChanged.notify_all();  // the event thread stops waiting for the port
  ApplySettings();
  SetModemLine(1, true);
  SetModemLine(0, true);
  StartEventWatch();
  return true;
}

void TSerial::ApplySettings() {
  LineSettings s;
  s.Baudrate = baudrate;
  s.DataBits = dataBits == d7bit ? 7 : 8;
  s.Parity = static_cast<int>(parity);
  s.StopBits = stopBits == st1bit ? 1 : 2;
  s.FlowMode = static_cast<int>(flowMode);
  s.CheckParity = checkParity;
  s.XonChar = 17;
  s.XoffChar = 19;
  s.XonLimit = rxQueueSize / 3;
  s.XoffLimit = rxQueueSize / 3;
  s.ErrorChar = 63;
  s.ReplaceErrors = false;
  if (!active) return;  // applied on the next open

  std::shared_ptr<PortDevice> dev = CurrentDevice();
  if (int error = dev->ApplySettings(s)) ReportOsError(error);
  // Reads return at once; writes get a time-out only where flow control can hold them.
  const int writeTimeout = flowMode != fcNone ? static_cast<int>(std::min<unsigned>(timeout, INT_MAX)) : 0;
  if (int error = dev->SetWriteTimeout(writeTimeout)) ReportOsError(error);
}

void TSerial::StartEventWatch() {
  if (active) {
    if (int error = CurrentDevice()->SetEventMask(kWatchedEvents)) ReportOsError(error);
  }
  if (!worker) worker = host.StartWorker([this](int maxWaitMs) { eventThread.Step(maxWaitMs); });
}

void TSerial::RefreshStatus() {
  if (!active) return;
  if (int error = CurrentDevice()->QueueCounts(rxWaiting, txWaiting)) ReportOsError(error);
}

// ---- Transfers -------------------------------------------------------------------------------

void TSerial::Send(const uint8_t* data, size_t size, int waitMs) {
  FlushRxTrace();
  size_t written = 0;
  int error = CurrentDevice()->Write(data, size, waitMs, written);
  trace::Bytes("tx", std::string(reinterpret_cast<const char*>(data), written));
  // Bytes the device did not take are not sent later: a time-out is an error here.
  if (error) ReportOsError(error);
}

void TSerial::WriteByte(uint8_t byte) {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  if (WaitOnTxFull)
    while (active && TxWaiting() == txQueueSize) host.ProcessEvents();
  if (!active) {  // closed while waiting for room
    ReportComponentError(ErrNotActive);
    return;
  }
  Send(&byte, 1, WaitTxComplete ? static_cast<int>(std::min<unsigned>(timeout, INT_MAX)) : 0);
}

void TSerial::WriteString(const std::string& bytes) {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  if (bytes.size() > txQueueSize) {
    ReportComponentError(ErrTooLong);
    return;
  }
  const int length = static_cast<int>(bytes.size());
  if (WaitOnTxFull)
    while (active && txQueueSize - TxWaiting() < length) host.ProcessEvents();
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  if (bytes.empty()) return;
  Send(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
       static_cast<int>(std::min<unsigned>(timeout, INT_MAX)));
}

int TSerial::ReadByte(uint8_t& byte) {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return 0;
  }
  if (rxChunkAt == rxChunkEnd) {
    size_t got = 0;
    int error = CurrentDevice()->Read(rxChunk, sizeof rxChunk, got);
    if (error != 0 || got == 0) {
      FlushRxTrace();
      if (error) ReportOsError(error);
      return 0;
    }
    rxChunkAt = 0;
    rxChunkEnd = got;
  }
  const uint8_t b = rxChunk[rxChunkAt++];
  byte = b;
  rxTrace += static_cast<char>(b);
  if (rxTrace.size() >= 64) FlushRxTrace();
  return 1;
}

void TSerial::FlushRxTrace() {
  if (rxTrace.empty()) return;
  trace::Bytes("rx", rxTrace);
  rxTrace.clear();
}

void TSerial::AbortRx() {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  // Reads never wait on the device, so no read is ever pending; bytes already received stay
  // queued for the next ReadByte.
}

void TSerial::PurgeRx() {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  FlushRxTrace();
  DropRxChunk();
  if (int error = CurrentDevice()->Purge(true, false)) ReportOsError(error);
}

void TSerial::SetModemLine(int line, bool on) {
  if (!active) {
    ReportComponentError(ErrNotActive);
    return;
  }
  if (int error = CurrentDevice()->SetModemLine(line, on)) ReportOsError(error);
}

// ---- Errors ----------------------------------------------------------------------------------

bool TSerial::ReportOsError(int osError) {
  errorCode = osError;
  if (osError == kIoPending) return false;
  if (NotifyErrors == neDialog)
    ShowErrorMessage(osError);
  else if (NotifyErrors == neEvent && OnError)
    OnError(*this);
  return true;
}

void TSerial::ReportComponentError(int code) {
  // The code is kept whatever the reporting, so that a caller can always tell what failed.
  errorCode = code;
  if (NotifyErrors == neDialog)
    ShowErrorMessage(code);
  else if (NotifyErrors == neEvent && OnError)
    OnError(*this);
}

void TSerial::ShowErrorMessage(int code) {
  if (code == ErrNotActive)
    ShowBox("The port is not active");
  else if (code == ErrTooLong)
    ShowBox("String too long for Tx buffer");
  else
    ShowBox(std::strerror(code));
}

void TSerial::ShowBox(const std::string& text) {
  if (OnErrorMessage) OnErrorMessage(text);
}

// ---- The event thread ------------------------------------------------------------------------

void TSerial::RunEventLoopStep(int maxWaitMs) {
  std::shared_ptr<PortDevice> dev = CurrentDevice();
  if (!active || !dev) {
    LeaveWait();
    if (maxWaitMs < 0) {
      std::unique_lock<std::mutex> lock(waitMutex);
      portChanged.wait_for(lock, kClosedPoll, [this] { return ending || active; });
    }
    return;
  }
  threadInWait = true;
  unsigned events = 0;
  int error = dev->WaitEvent(events, maxWaitMs < 0 ? kWaitSliceMs : maxWaitMs);
  LeaveWait();
  if (error != 0 && active) {
    host.RunOnMainThread([&] {
      if (active) ReportOsError(error);
    });
    // A device that keeps failing (unplugged) must not keep this thread spinning.
    if (maxWaitMs < 0) {
      std::unique_lock<std::mutex> lock(waitMutex);
      portChanged.wait_for(lock, kClosedPoll, [this] { return ending; });
    }
  }
  if (closing || !active) return;
  DispatchEvents(events);
}

void TSerial::LeaveWait() {
  {
    std::lock_guard<std::mutex> lock(waitMutex);
    threadInWait = false;
  }
  waitEnded.notify_all();
}

void TSerial::ReadSignal(std::atomic<bool>& state, eModemInSignal signal) {
  ModemStatus status;
  if (int error = CurrentDevice()->GetModemStatus(status)) ReportOsError(error);
  state = signal == msCTS ? status.Cts : signal == msDSR ? status.Dsr : status.Rlsd;
  if (OnSignalChange) OnSignalChange(*this, signal, state);
}

// Each event goes to the main thread on its own, and the thread waits until it has been
// handled. An event that finds the port closed by then is dropped. An event without a
// handler is skipped here, without a trip to the main thread that would only delay the
// events behind it (the received bytes come last). The modem lines' states are kept whether
// or not a handler listens.
void TSerial::DispatchEvents(unsigned events) {
  auto handOver = [this](const std::function<void()>& handler) {
    host.RunOnMainThread([&] {
      if (active && !closing) handler();
    });
  };
  if (events & evCTS) handOver([this] { ReadSignal(ctsState, msCTS); });
  if (events & evDSR) handOver([this] { ReadSignal(dsrState, msDSR); });
  if (events & evRLSD) handOver([this] { ReadSignal(rlsdState, msRLSD); });
  if ((events & evTxEmpty) && OnTxEmpty) handOver([this] {
      if (OnTxEmpty) OnTxEmpty(*this);
    });
  if ((events & evBreak) && OnBreak) handOver([this] {
      if (OnBreak) OnBreak(*this);
    });
  if ((events & evRing) && OnRing) handOver([this] {
      if (OnRing) OnRing(*this);
    });
  if ((events & evRxChar) && (OnRxData || OnMessage)) handOver([this] {
      if (RxEventMode == rxNormal) {
        if (OnRxData) OnRxData(*this);
      } else if (OnMessage) {
        // Message mode drains the port here, on the main thread like every other read.
        uint8_t byte = 0;
        while (active && ReadByte(byte) == 1) HandleMessageByte(byte);
      }
      FlushRxTrace();
    });
}

void TSerial::HandleMessageByte(uint8_t byte) {
  const char c = static_cast<char>(byte);
  if (messageState == 2) {
    messageBuffer += c;
    if (--appendRemaining <= 0) {
      messageState = 3;
      if (OnMessage) OnMessage(*this, messageBuffer);
    }
  } else if (c == MessageStartChar) {
    messageState = 1;
    messageBuffer = std::string(1, c);
  } else if (c == MessageEndChar) {
    if (messageState != 1) return;
    messageBuffer += c;
    messageState = 2;
    if (MessageAppendCount == 0) {
      messageState = 3;
      if (OnMessage) OnMessage(*this, messageBuffer);
    } else {
      appendRemaining = MessageAppendCount;
    }
  } else if (messageState == 1) {
    messageBuffer += c;
  }
}

void TEventThread::Step(int maxWaitMs) { serial.RunEventLoopStep(maxWaitMs); }
