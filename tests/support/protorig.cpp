/*
 * Runs the whole program in virtual time against a simulated board (ProtoRig) or a line fed by
 * hand (LineRig). In ProtoRig the port opener wraps the simulated device in a Tap, which passes
 * reads and writes on and copies their bytes into the WireLog. Both constructors keep one order:
 * pro.dat is written before Create, the opener is installed before StartUp, and the greeting is
 * expected to be over when they return.
 */
#include "protorig.h"

#include <gtest/gtest.h>

#include "shell/strutil.h"
#include "simdevice.h"

void WireLog::Add(char direction, const std::string& bytes) {
  // An empty transfer is dropped, so a read that finds nothing does not split a run: sending 50,
  // reading nothing and sending 03 leaves one '>' entry with 50 03.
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
      // Prints at most 40 bytes of an entry. With 64 bytes the 41st pass writes " ... (64 bytes)",
      // the full count, and stops.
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
    // Logs `written` rather than `size`, so a short write records only the bytes the inner device
    // took.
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

void WriteModel(CoreRig& rig, int model) {
  // Port 1, no saved chip, auto-update off, the board model.
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n" + std::to_string(model) + "\r\n");
}

}  // namespace

int Occurrences(const std::string& haystack, const std::string& needle) {
  // Moving on by one character instead of the needle's length is what counts overlaps: "AA" is
  // found twice in "AAA".
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

std::unique_ptr<PortDevice> TapDevice(std::unique_ptr<PortDevice> inner, WireLog& log) {
  return std::make_unique<Tap>(std::move(inner), log);
}

ProtoRig::ProtoRig(const std::string& simOptions, int model, const std::string& chipFile)
    : rig(chipFile.empty()), options(simOptions) {
  if (!chipFile.empty()) rig.dir.Write("chipinfo.cid", chipFile);
  WriteModel(rig, model);
  TProjFm& fm = rig.Create();
  // The opener runs at each opening of the port and reads `options` then. It captures `this`, so
  // the rig must not move while the program can still open a port.
  fm.Serial1.SetPortOpener([this](int) {
    std::string spec = "sim:" + options;
    if (options.find("chipfile=") == std::string::npos) spec += ",chipfile=" + rig.dir.File("chipinfo.cid");
    return TapDevice(CreatePortDeviceFor(spec, rig.host), wire);
  });
  rig.StartUp();
  EXPECT_TRUE(RunUntilIdle()) << "the board did not greet";
  EXPECT_TRUE(fm.Serial1.Active());
}

SimChip& ProtoRig::Chip() { return *LastSimSession()->board->Chip(); }

void ProtoRig::Select(const std::string& name) { SelectByName(Fm(), name); }

bool ProtoRig::RunUntilIdle(int64_t maxMs) {
  TProjFm& fm = Fm();
  // Both conditions must hold together, the idle state and a stopped Timer1. They are tested
  // before the first step, so a program already idle costs no virtual time.
  return rig.host.RunUntil([&] { return fm.Protocol.ProtocolState == psIdle && !fm.Timer1.Enabled(); }, maxMs);
}

LineRig::LineRig(int model) {
  WriteModel(rig, model);
  TProjFm& fm = rig.Create();
  fm.Serial1.SetPortOpener(line.Opener());
  rig.StartUp();        // opens the port and starts the reset pulse
  rig.host.Advance(1);  // the pulse ends; the program waits for the hello
  // The hello is 'B' followed by the model as one raw byte, the same number that WriteModel put
  // into pro.dat.
  Feed("B" + std::string(1, static_cast<char>(model)));
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
  EXPECT_FALSE(fm.Timer1.Enabled());
  // Drops the records of start-up, so that a test sees only the boxes it causes itself.
  rig.prompts.Clear();
}

void LineRig::Feed(const std::string& bytes) {
  line.Feed(bytes);
  rig.host.Advance(1);
}

void LineRig::Select(const std::string& name) { SelectByName(Fm(), name); }
