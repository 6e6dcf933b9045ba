// A fake serial line for tests on the test host: the devices it makes record every modem
// line change with its time and every byte sent, and receive what the test feeds them.
// One device of a line is open at a time (the component closes before it opens again).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "serial/tserial.h"

class Host;

struct LineChange {
  int64_t time;
  std::string device;
  int line;  // 1 DTR, 0 RTS
  bool on;
};

class FakeLine {
public:
  explicit FakeLine(Host& host) : host(host) {}

  // For TSerial::SetPortOpener: port n opens the device "fake<n>".
  PortOpener Opener();

  // Bytes arriving from the board at the open device.
  void Feed(const std::string& bytes) { rx += bytes; }
  // Events the next wait reports besides received bytes (evCTS, evTxEmpty...).
  void Raise(unsigned events) { pendingEvents |= events; }

  // The DTR changes only, with repeated levels left out: the level over time.
  std::vector<LineChange> DtrLevels() const;

  Host& host;
  std::set<int> failingPorts;       // ports whose open fails (ENOENT)
  std::vector<LineChange> changes;  // every SetModemLine, in order
  std::string sent;                 // every byte written
  std::vector<std::string> opened;  // device names, in order of opening
  std::string openDevice;           // the device open now, "" when none
  std::string rx;                   // bytes not yet read
  ModemStatus modem;
  unsigned pendingEvents = 0;
  int closes = 0;
  // Called after each write with the bytes written (a board can answer through Feed).
  std::function<void(const std::string&)> onWrite;
};
