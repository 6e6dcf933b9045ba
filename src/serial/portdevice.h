// What a COM port is opened on: a Linux tty, a serial port on the network, or the simulated
// programmer board.
// TSerial holds one of these while it is open. Every call returns 0 on success or a
// positive errno-style error number, whose text is the system's (strerror).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Host;

// Port events, with the bit values of the serial event mask.
enum PortEvent : unsigned {
  evRxChar = 0x0001,   // a byte was received
  evRxFlag = 0x0002,   // the event character was received (not used)
  evTxEmpty = 0x0004,  // the transmit queue ran empty
  evCTS = 0x0008,      // CTS changed
  evDSR = 0x0010,      // DSR changed
  evRLSD = 0x0020,     // carrier detect changed
  evBreak = 0x0040,    // a break was received
  evErr = 0x0080,      // line error (not used)
  evRing = 0x0100,     // ring indicator
};

struct LineSettings {
  int Baudrate = 9600;
  int DataBits = 7;          // 7 or 8
  int Parity = 0;            // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int StopBits = 1;          // 1 or 2
  int FlowMode = 0;          // 0 none, 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF
  bool CheckParity = true;
  uint8_t XonChar = 17;
  uint8_t XoffChar = 19;
  int XonLimit = 341;
  int XoffLimit = 341;
  uint8_t ErrorChar = 63;
  bool ReplaceErrors = false;
};

struct ModemStatus {
  bool Cts = false;
  bool Dsr = false;
  bool Rlsd = false;
  bool Ring = false;
};

// Why a port could not be opened, as the trace log and the command line tell it: the
// system's reason, and for a device the user may not open, what to do about it.
std::string PortOpenErrorText(int error);

class PortDevice {
public:
  virtual ~PortDevice() = default;

  // A name for messages and the trace log ("/dev/ttyUSB0", "sim").
  virtual std::string Name() const = 0;

  // Opens the device exclusively. The device starts with DTR and RTS dropped.
  virtual int Open() = 0;
  // Closes it; ends a pending WaitEvent.
  virtual int Close() = 0;

  virtual int SetQueueSizes(int rxSize, int txSize) = 0;
  virtual int ApplySettings(const LineSettings& settings) = 0;
  // Write time-out used when flow control can hold the line (ms, 0: none).
  virtual int SetWriteTimeout(int ms) = 0;

  // Queues the bytes for sending and waits at most timeoutMs (-1: no limit) until the
  // device has taken them all. `written` tells how many it took; ETIMEDOUT when not all.
  virtual int Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) = 0;
  // Takes at most `size` received bytes without waiting; got is 0 when none is queued.
  virtual int Read(uint8_t* buffer, size_t size, size_t& got) = 0;
  // Bytes waiting in the receive and in the transmit queue.
  virtual int QueueCounts(int& rxWaiting, int& txWaiting) = 0;
  // Drops what is queued (and ends pending transfers) in either direction.
  virtual int Purge(bool rx, bool tx) = 0;

  // line 1 is DTR, line 0 is RTS; any other line changes nothing.
  virtual int SetModemLine(int line, bool on) = 0;
  virtual int GetModemStatus(ModemStatus& status) = 0;

  // Selects the events WaitEvent reports; mask 0 ends a pending wait at once (events 0).
  virtual int SetEventMask(unsigned mask) = 0;
  // Waits at most maxWaitMs (-1: until an event, a new mask or Close) for one of the
  // selected events; events holds those that occurred (0 when the wait ended otherwise).
  virtual int WaitEvent(unsigned& events, int maxWaitMs) = 0;

  // Why Open failed with this error, as the user is told it.
  virtual std::string OpenErrorText(int error) const { return PortOpenErrorText(error); }
  // False where DTR cannot reach the board (a raw TCP port): SetModemLine then changes nothing.
  virtual bool HasResetLine() const { return true; }
  // Once the connection of a network port has gone: what the user is told ("the connection to
  // HOST:PORT was lost"). Every call but Close fails from then on. "" while the port works.
  virtual std::string Lost() const { return {}; }
};

// A device that passes every call on to another one; a wrapper overrides the calls it
// watches (tests record the wire through one, benchmarks time the waits).
class ForwardingPortDevice : public PortDevice {
public:
  explicit ForwardingPortDevice(std::unique_ptr<PortDevice> inner) : inner(std::move(inner)) {}
  std::string Name() const override { return inner->Name(); }
  int Open() override { return inner->Open(); }
  int Close() override { return inner->Close(); }
  int SetQueueSizes(int rxSize, int txSize) override { return inner->SetQueueSizes(rxSize, txSize); }
  int ApplySettings(const LineSettings& settings) override { return inner->ApplySettings(settings); }
  int SetWriteTimeout(int ms) override { return inner->SetWriteTimeout(ms); }
  int Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) override {
    return inner->Write(data, size, timeoutMs, written);
  }
  int Read(uint8_t* buffer, size_t size, size_t& got) override { return inner->Read(buffer, size, got); }
  int QueueCounts(int& rxWaiting, int& txWaiting) override { return inner->QueueCounts(rxWaiting, txWaiting); }
  int Purge(bool rx, bool tx) override { return inner->Purge(rx, tx); }
  int SetModemLine(int line, bool on) override { return inner->SetModemLine(line, on); }
  int GetModemStatus(ModemStatus& status) override { return inner->GetModemStatus(status); }
  int SetEventMask(unsigned mask) override { return inner->SetEventMask(mask); }
  int WaitEvent(unsigned& events, int maxWaitMs) override { return inner->WaitEvent(events, maxWaitMs); }
  std::string OpenErrorText(int error) const override { return inner->OpenErrorText(error); }
  bool HasResetLine() const override { return inner->HasResetLine(); }
  std::string Lost() const override { return inner->Lost(); }

private:
  std::unique_ptr<PortDevice> inner;
};

// Opens port n (1..9): the device named by KORVANTA_COM<n>, else by the line "COM<n>=..."
// of ports.dat (PortsFileToRead), else /dev/ttyUSB<n-1>; "sim" and "sim:<options>"
// name the simulated board, "rfc2217://HOST:PORT" and "tcp://HOST:PORT" a port on the
// network (serial/netdevice.h).
std::unique_ptr<PortDevice> CreatePortDevice(int port, Host& host);
// The device a spec names directly ("/dev/ttyS0", "sim", "sim:model=3", "tcp://lab:7000").
std::unique_ptr<PortDevice> CreatePortDeviceFor(const std::string& spec, Host& host);
// What port n resolves to, as text.
std::string ResolvePortName(int port);

// The simulated board registers itself here (it lives in its own library).
using SimPortFactory = std::function<std::unique_ptr<PortDevice>(const std::string& options, Host& host)>;
void SetSimPortFactory(SimPortFactory factory);
