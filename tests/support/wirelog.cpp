#include "wirelog.h"

#include "base/strutil.h"

void WireLog::Add(char direction, const std::string& bytes) {
  if (bytes.empty()) return;
  if (!entries.empty() && entries.back().first == direction)
    entries.back().second += bytes;
  else
    entries.emplace_back(direction, bytes);
}

std::string WireLog::Sent() const {
  std::string out;
  for (const auto& [direction, bytes] : entries)
    if (direction == '>') out += bytes;
  return out;
}

std::string WireText(const std::vector<std::pair<char, std::string>>& entries) {
  std::string out;
  for (const auto& [direction, bytes] : entries) {
    out += direction;
    size_t shown = 0;
    for (unsigned char c : bytes) {
      if (++shown > 40) {
        out += " ... (" + std::to_string(bytes.size()) + " bytes)";
        break;
      }
      out += ' ' + HexDigits(c, 2);
    }
    out += '\n';
  }
  return out;
}

std::string WireLog::Text() const { return WireText(entries); }

namespace {

class Tap : public ForwardingPortDevice {
public:
  Tap(std::unique_ptr<PortDevice> inner, WireLog& log) : ForwardingPortDevice(std::move(inner)), log(log) {}
  int Write(const uint8_t* data, size_t size, int timeoutMs, size_t& written) override {
    int rc = ForwardingPortDevice::Write(data, size, timeoutMs, written);
    log.Add('>', std::string(reinterpret_cast<const char*>(data), written));
    return rc;
  }
  int Read(uint8_t* buffer, size_t size, size_t& got) override {
    int rc = ForwardingPortDevice::Read(buffer, size, got);
    log.Add('<', std::string(reinterpret_cast<const char*>(buffer), got));
    return rc;
  }

private:
  WireLog& log;
};

}  // namespace

int Occurrences(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

std::unique_ptr<PortDevice> TapDevice(std::unique_ptr<PortDevice> inner, WireLog& log) {
  return std::make_unique<Tap>(std::move(inner), log);
}
