#include "recordingport.h"

#include <cerrno>

#include "base/host.h"
#include "serial/rxannounce.h"

namespace {

class RecordingPort : public PortDevice {
public:
  RecordingPort(FakeLine& line, std::string name) : line(line), name(std::move(name)) {}

  std::string Name() const override { return name; }
  int Open() override {
    // A second open fails until the first device is closed, even under the same name.
    if (!line.openDevice.empty()) return EBUSY;
    line.openDevice = name;
    line.opened.push_back(name);
    return 0;
  }
  int Close() override {
    if (line.openDevice == name) line.openDevice.clear();
    ++line.closes;
    return 0;
  }
  int SetQueueSizes(int, int) override { return 0; }
  int ApplySettings(const LineSettings& s) override {
    settings = s;
    return 0;
  }
  int SetWriteTimeout(int) override { return 0; }
  int Write(const uint8_t* data, size_t size, int, size_t& written) override {
    written = size;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    line.sent += bytes;
    // The callback runs inside the write, after the bytes are in line.sent, so an answer given
    // through Feed is in line.rx before Write returns.
    if (line.onWrite) line.onWrite(bytes);
    return 0;
  }
  int Read(uint8_t* buffer, size_t size, size_t& got) override {
    got = std::min(size, line.rx.size());
    std::copy(line.rx.begin(), line.rx.begin() + static_cast<long>(got), buffer);
    line.rx.erase(0, got);
    // Taken here and Dropped in Purge keep the announcer in step with line.rx, whose length
    // WaitEvent hands to it.
    announced.Taken(got);
    return 0;
  }
  int QueueCounts(int& rxWaiting, int& txWaiting) override {
    rxWaiting = static_cast<int>(line.rx.size());
    txWaiting = 0;
    return 0;
  }
  int Purge(bool rx, bool) override {
    if (rx) {
      line.rx.clear();
      announced.Dropped();
    }
    return 0;
  }
  int SetModemLine(int which, bool on) override {
    line.changes.push_back({line.host.NowMs(), name, which, on});
    return 0;
  }
  int GetModemStatus(ModemStatus& status) override {
    status = line.modem;
    return 0;
  }
  int SetEventMask(unsigned m) override {
    mask = m;
    return 0;
  }
  int WaitEvent(unsigned& events, int) override {
    // Raised events outside the mask are not kept for later, because the next line clears the
    // whole set.
    events = line.pendingEvents & mask;
    line.pendingEvents = 0;
    if ((mask & evRxChar) && announced.Announce(line.rx.size())) events |= evRxChar;
    return 0;
  }

  LineSettings settings;

private:
  FakeLine& line;
  std::string name;
  unsigned mask = 0;
  RxAnnounce announced;
};

}  // namespace

PortOpener FakeLine::Opener() {
  return [this](int port) -> std::unique_ptr<PortDevice> {
    // Looked up at each opening, so a test can make a port fail or work again between two
    // attempts.
    if (failingPorts.count(port)) return nullptr;
    return std::make_unique<RecordingPort>(*this, "fake" + std::to_string(port));
  };
}

std::vector<LineChange> FakeLine::DtrLevels() const {
  std::vector<LineChange> levels;
  for (const LineChange& c : changes) {
    if (c.line != 1) continue;
    // Compares with the last level kept, not the last change: on, on, off from one device gives
    // on, off. The first change of another device is kept even at the same level.
    if (!levels.empty() && levels.back().on == c.on && levels.back().device == c.device) continue;
    levels.push_back(c);
  }
  return levels;
}
