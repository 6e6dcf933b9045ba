// TSerial: the program's serial-port component, and TEventThread, the one background
// thread of the program, which waits for port events and hands each to the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "serial/portdevice.h"

class Host;
class TSerial;
class Worker;

enum eParity { paNone, PaOdd, paEven, paMark, paSpace };
enum eDataBits { d7bit, d8bit };
enum eStopBits { st1bit, st2bit };
enum eFlowControl { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOF };
enum eOpModes { rxNormal, rxMessage };
enum eNotifyErr { neDialog, neEvent, neNone };
enum eModemInSignal { msCTS = 0, msDSR = 1, msRLSD = 2 };

using TNotifyEvent = std::function<void(TSerial& sender)>;
using TRxMessageEvent = std::function<void(TSerial& sender, const std::string& rxMessage)>;
using TSignalChangeEvent = std::function<void(TSerial& sender, eModemInSignal signal, bool signalState)>;
using TWriteCompletedEvent = std::function<void()>;

// Opens the device for a port number; replaceable so that tests can hand in their own.
using PortOpener = std::function<std::unique_ptr<PortDevice>(int port)>;

class TEventThread {
public:
  explicit TEventThread(TSerial& serial) : serial(serial) {}
  // One turn of the thread's loop (see TSerial::RunEventLoopStep).
  void Step(int maxWaitMs);

private:
  TSerial& serial;
};

class TSerial {
public:
  static constexpr int ErrNotActive = -1;
  static constexpr int ErrTooLong = -2;

  explicit TSerial(Host& host);
  ~TSerial();
  TSerial(const TSerial&) = delete;
  TSerial& operator=(const TSerial&) = delete;

  // Published properties (defaults as the component's).
  int Port() const { return port; }
  void SetPort(int value);
  int Baudrate() const { return baudrate; }
  void SetBaudrate(int value);
  eParity Parity() const { return parity; }
  void SetParity(eParity value);
  eDataBits DataBits() const { return dataBits; }
  void SetDataBits(eDataBits value);
  eStopBits StopBits() const { return stopBits; }
  void SetStopBits(eStopBits value);
  uint16_t RxQueueSize() const { return rxQueueSize; }
  void SetRxQueueSize(uint16_t value);
  uint16_t TxQueueSize() const { return txQueueSize; }
  void SetTxQueueSize(uint16_t value);
  eFlowControl FlowMode() const { return flowMode; }
  void SetFlowMode(eFlowControl value);
  bool CheckParity() const { return checkParity; }
  void SetCheckParity(bool value);
  int RxWaiting();
  int TxWaiting();
  eOpModes RxEventMode = rxNormal;
  char MessageStartChar = 2;
  char MessageEndChar = 3;
  uint16_t MessageAppendCount = 0;
  eNotifyErr NotifyErrors = neDialog;
  int ErrorCode() const { return errorCode; }
  bool WaitOnTxFull = true;
  unsigned Timeout() const { return timeout; }
  void SetTimeout(unsigned ms);
  bool WaitTxComplete = true;

  TNotifyEvent OnRxData;
  TNotifyEvent OnTxEmpty;
  TRxMessageEvent OnMessage;
  TNotifyEvent OnError;
  // The text of an error, where NotifyErrors is neDialog (and of a refused baud rate whatever
  // it is): its owner shows it in an error box. The component shows nothing itself.
  std::function<void(const std::string& text)> OnErrorMessage;
  TNotifyEvent OnBreak;
  TNotifyEvent OnRing;
  TSignalChangeEvent OnSignalChange;
  TWriteCompletedEvent OnWriteCompleted;  // declared, never raised

  // Public, unpublished.
  bool Active() const { return active; }
  void SetActive(bool open);

  void ApplySettings();
  void StartEventWatch();
  void RefreshStatus();
  void WriteByte(uint8_t byte);
  void WriteString(const std::string& bytes);
  int ReadByte(uint8_t& byte);
  void AbortRx();
  // Drops every byte received and not yet read, as a fresh connection starts.
  void PurgeRx();
  void SetModemLine(int line, bool on);

  bool ReportOsError(int osError);
  void ReportComponentError(int code);
  void ShowErrorMessage(int code);

  bool CtsState() const { return ctsState; }
  bool DsrState() const { return dsrState; }
  bool RlsdState() const { return rlsdState; }

  // How a port number becomes a device (default: CreatePortDevice).
  void SetPortOpener(PortOpener opener) { portOpener = std::move(opener); }
  // The device while the port is open (nullptr when closed).
  PortDevice* Device() const { return device.get(); }

  // A device named directly ("/dev/ttyACM0", "sim", "rfc2217://lab:7000"), opened instead of
  // the device of the port number; "" goes back to the number. Like Port, a new name moves an
  // open port.
  const std::string& PortName() const { return portName; }
  void SetPortName(const std::string& name);
  // What the port opens, as the user knows it: the name given, or the device of the number.
  std::string DeviceName() const;
  // Why the last open failed ("No such file or directory", "Connection refused (...)"); ""
  // after an open that worked.
  const std::string& OpenError() const { return openError; }
  // False while the open port cannot drive the board's reset line (a raw TCP port).
  bool HasResetLine();
  // The open port's connection has gone (a network port): what the user is told; "" otherwise.
  std::string ConnectionLost();

private:
  friend class TEventThread;
  void RunEventLoopStep(int maxWaitMs);
  void LeaveWait();
  void DispatchEvents(unsigned events);
  void ReadSignal(std::atomic<bool>& state, eModemInSignal signal);
  void HandleMessageByte(uint8_t byte);
  void ClosePort();
  bool OpenPort();
  void Reopen() { SetActive(active); }
  template <typename T>
  void Change(T& field, T value);
  void Send(const uint8_t* data, size_t size, int waitMs);
  void FlushRxTrace();
  void ShowBox(const std::string& text);
  std::shared_ptr<PortDevice> CurrentDevice();

  Host& host;
  PortOpener portOpener;
  // The open device. The event thread takes its own reference for a wait, so a device is
  // never destroyed under a wait that is still ending.
  std::mutex deviceMutex;
  std::shared_ptr<PortDevice> device;
  std::string rxTrace;  // bytes read and not yet written to the trace log
  // Bytes taken from the device in one read and not yet handed out by ReadByte: a reply of
  // thousands of bytes costs a few reads of the device, not one a byte.
  uint8_t rxChunk[1024];
  size_t rxChunkAt = 0, rxChunkEnd = 0;
  void DropRxChunk() { rxChunkAt = rxChunkEnd = 0; }

  int port = 1;
  std::string portName;
  std::string triedName;  // the device the last open tried
  std::string openError;
  int baudrate = 9600;
  eParity parity = paNone;
  eDataBits dataBits = d7bit;
  eStopBits stopBits = st1bit;
  uint16_t rxQueueSize = 1024;
  uint16_t txQueueSize = 1024;
  eFlowControl flowMode = fcNone;
  bool checkParity = true;
  unsigned timeout = 10000;
  int errorCode = 0;

  std::atomic<bool> active{false};
  std::atomic<bool> closing{false};
  std::atomic<bool> threadInWait{false};
  std::mutex waitMutex;  // with waitEnded: a close waits for the thread to leave its wait
  std::condition_variable waitEnded;
  // While the port is closed the thread waits on portChanged for an open (or the end).
  std::condition_variable portChanged;
  bool ending = false;  // under waitMutex: the component is going, the thread's loop ends
  std::atomic<bool> ctsState{false};
  std::atomic<bool> dsrState{false};
  std::atomic<bool> rlsdState{false};
  int rxWaiting = 0;  // the last queue counts read
  int txWaiting = 0;

  int messageState = 0;
  int appendRemaining = 0;
  std::string messageBuffer;

  TEventThread eventThread{*this};
  std::unique_ptr<Worker> worker;
};
