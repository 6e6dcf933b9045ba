// Writes the seed corpus of the rx machine's target: each operation on a few chips against the
// simulated board, the board's replies recorded as the target takes its input (the pieces
// that reached the program, each in the event that took it).
//   build-fuzz/fuzz/fuzz_rxseeds fuzz/corpus/rxmachine
#include <cstdio>
#include <memory>
#include <string>

#include "fuzzengine.h"
#include "fuzzsupport.h"
#include "base/textfile.h"
#include "serial/portdevice.h"
#include "simboard.h"

namespace {

// The simulated board, with every piece the program reads recorded.
class RecordingDevice : public ForwardingPortDevice {
public:
  RecordingDevice(std::unique_ptr<PortDevice> inner, Host& host, std::vector<std::string>& pieces)
      : ForwardingPortDevice(std::move(inner)), host(host), pieces(pieces) {}
  int Read(uint8_t* buffer, size_t size, size_t& got) override {
    const int error = ForwardingPortDevice::Read(buffer, size, got);
    if (got == 0) return error;
    if (pieces.empty() || host.NowMs() != last) pieces.emplace_back();
    pieces.back().append(reinterpret_cast<const char*>(buffer), got);
    last = host.NowMs();
    return error;
  }

private:
  Host& host;
  std::vector<std::string>& pieces;
  int64_t last = -1;
};

std::string Input(int operation, int flags, int chipIndex, const std::vector<std::string>& pieces) {
  std::string input{static_cast<char>(operation | flags), static_cast<char>(chipIndex), '\xFF'};
  for (const std::string& piece : pieces) {
    for (size_t at = 0; at < piece.size(); at += 0xFFFF) {
      const std::string part = piece.substr(at, 0xFFFF);
      if (part.size() < 255) {
        input += static_cast<char>(part.size());
      } else {
        input += '\xFF';
        input += static_cast<char>(part.size() >> 8);
        input += static_cast<char>(part.size() & 0xFF);
      }
      input += part;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_rxseeds FOLDER\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  RegisterSimBoard();
  struct Run {
    int operation, flags;
  };
  // Programmed first, so that the verify finds the image.
  const Run runs[] = {{4, 0x80}, {1, 0}, {0, 0}, {0, 0x40}, {2, 0}, {3, 0}, {5, 0},
                      {6, 0},    {7, 0}, {9, 0}, {11, 0}, {2, 0x10}};
  for (const char* chip : {"12F508", "16F84A", "12F675", "18F1220"}) {
    FuzzEngine p;
    std::vector<std::string> pieces;
    const std::string spec = std::string("sim:chip=") + chip + ",chipfile=" + FuzzAppDir() + "chipinfo.cid";
    p.port.SetActive(false);
    p.port.SetPortOpener(
        [&](int) { return std::make_unique<RecordingDevice>(CreatePortDeviceFor(spec, p.host), p.host, pieces); });
    if (!p.engine->OpenPort(1)) return 1;
    p.engine->Reset();
    p.host.RunUntil([&] { return p.Idling(); }, 5000);
    size_t index = 0;
    while (index < p.chips.size() && p.chips[index].name != chip) ++index;
    if (index == p.chips.size()) return 1;
    for (const Run& run : runs) {
      pieces.clear();
      p.Start(run.operation, index, run.flags & 0x80, run.flags & 0x40, false, 0xFF);
      if (!p.host.RunUntil([&] { return p.Idling(); }, 120000))
        std::fprintf(stderr, "%s: operation %d did not end\n", chip, run.operation);
      const std::string name = folder + chip + "-" + std::to_string(run.operation) + "-" + std::to_string(run.flags);
      if (!WriteFileSafely(name, Input(run.operation, run.flags, static_cast<int>(index), pieces))) return 1;
      std::printf("%s: %zu pieces\n", name.c_str(), pieces.size());
    }
  }
  return 0;
}
