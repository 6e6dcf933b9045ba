// The telnet layer of a network serial port: the byte stream with its commands taken out,
// option negotiation, and the COM-PORT-OPTION commands (RFC 2217) that set the line and drive
// DTR and RTS over the network. Used by the network port device and by the simulated board's
// network server; it does no I/O of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telnet {

constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t OptBinary = 0, OptEcho = 1, OptSuppressGoAhead = 3, OptComPort = 44;

// COM-PORT-OPTION commands as the client sends them; the server answers with the same
// command plus ServerOffset.
enum ComPortCommand : uint8_t {
  cpSignature = 0,
  cpSetBaudrate = 1,
  cpSetDatasize = 2,
  cpSetParity = 3,
  cpSetStopsize = 4,
  cpSetControl = 5,
  cpNotifyLinestate = 6,
  cpNotifyModemstate = 7,
  cpFlowSuspend = 8,
  cpFlowResume = 9,
  cpSetLinestateMask = 10,
  cpSetModemstateMask = 11,
  cpPurgeData = 12,
  cpServerOffset = 100,
};

// Values of SET-CONTROL.
enum ControlValue : uint8_t {
  ctlNoFlowControl = 1,
  ctlXonXoff = 2,
  ctlHardwareFlow = 3,
  ctlDtrRequest = 7,
  ctlDtrOn = 8,
  ctlDtrOff = 9,
  ctlRtsRequest = 10,
  ctlRtsOn = 11,
  ctlRtsOff = 12,
};

// Modem state bits of NOTIFY-MODEMSTATE.
constexpr uint8_t msCts = 0x10, msDsr = 0x20, msRing = 0x40, msCarrier = 0x80;

// Data bytes with every IAC doubled, as they go on the network.
std::string Escape(const uint8_t* data, size_t size);
std::string Escape(const std::string& data);
// IAC verb option.
std::string Negotiation(uint8_t verb, uint8_t option);
// IAC SB COM-PORT-OPTION command value IAC SE (the value escaped).
std::string ComPort(uint8_t command, const std::string& value);
std::string ComPortByte(uint8_t command, uint8_t value);
// SET-BAUDRATE's value: four bytes, the most significant first.
std::string BaudValue(uint32_t rate);
uint32_t BaudOf(const std::string& value);

// Takes the commands out of the bytes from the network. Commands may be cut anywhere
// between two reads; the decoder keeps what it has of one.
class Decoder {
public:
  struct Command {
    uint8_t verb = 0;    // WILL, WONT, DO, DONT, or SB for a subnegotiation
    uint8_t option = 0;
    std::string payload;  // a subnegotiation's bytes between the option and IAC SE
  };
  // Appends the data bytes to data and the whole commands to commands.
  void Feed(const uint8_t* bytes, size_t size, std::string& data, std::vector<Command>& commands);

private:
  enum class State { Data, Iac, Verb, Sb, SbOption, SbIac } state = State::Data;
  Command current;
};

// Option negotiation (the "Q method" of RFC 1143, without its queue): each side enables an
// option only once both agree, and a request is answered only when it changes something, so
// two ends never loop.
class Negotiator {
public:
  // ours: the options this end will enable for itself; theirs: those it lets the other end enable.
  Negotiator(std::vector<uint8_t> ours, std::vector<uint8_t> theirs);
  // Asks the other end: WILL for one of ours, DO for one of theirs. The bytes to send.
  std::string AskWill(uint8_t option);
  std::string AskDo(uint8_t option);
  // A WILL, WONT, DO or DONT received; the answer to send ("" for none).
  std::string Receive(uint8_t verb, uint8_t option);
  bool Ours(uint8_t option) const { return us[option] == Q::Yes; }
  bool Theirs(uint8_t option) const { return him[option] == Q::Yes; }
  // The other end has refused (or withdrawn) one of ours that this end asked for.
  bool RefusedOurs(uint8_t option) const { return refused[option]; }

private:
  enum class Q : uint8_t { No, Yes, WantYes, WantNo };
  bool Allowed(const std::vector<uint8_t>& list, uint8_t option) const;
  std::vector<uint8_t> oursAllowed, theirsAllowed;
  Q us[256] = {};
  Q him[256] = {};
  bool refused[256] = {};
};

}  // namespace telnet
