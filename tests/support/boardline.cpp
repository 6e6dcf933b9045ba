#include "boardline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/textfile.h"
#include "simdevice.h"

namespace {
const char* const kDefaultProDat = "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\n";
}

int BoardLine::Probes() const {
  int n = 0;
  for (const auto& [direction, bytes] : wire.entries) n += direction == '>' && bytes == "?";
  return n;
}

std::string ProDatSelecting(const std::string& chip) { return ProDatChipLines(chip) + "F\r\n1\r\n"; }

VirtualLine::VirtualLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat) {
  rig.dir.Write("pro.dat", proDat.empty() ? kDefaultProDat : proDat);
  TProjFm& fm = rig.Create(params);
  fm.Serial1.SetPortOpener([this, options](int) {
    return TapDevice(CreatePortDeviceFor("sim:" + options + ",chipfile=" + rig.dir.File("chipinfo.cid"), rig.host), wire);
  });
  rig.StartUp();
}

PtyLine::PtyLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat)
    : board(InstantBoardArgs(Link(), options), dir.File("board.out")) {
  std::string chipFile;
  ReadFileBytes(SourcePath("resources/chipinfo.cid"), chipFile);
  dir.Write("chipinfo.cid", chipFile);
  dir.Write("pro.dat", proDat.empty() ? kDefaultProDat : proDat);
  EXPECT_TRUE(WaitForLink(Link(), 5000)) << board.Output();
  fm = std::make_unique<TProjFm>(host, prompts, dir.Path(), params);
  fm->Serial1.SetPortOpener([this](int) { return TapDevice(CreatePortDeviceFor(Link(), host), wire); });
  host.RunFor(150);  // the first tick of Timer1: the start-up
}

PtyLine::~PtyLine() {
  fm.reset();
  if (::chdir("/") != 0) {
  }
}

void PtyLine::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<BoardLine> MakeLine(LineKind kind, const std::string& options, const std::vector<std::string>& params,
                                    const std::string& proDat) {
  if (kind == LineKind::Virtual) return std::make_unique<VirtualLine>(options, params, proDat);
  return std::make_unique<PtyLine>(options, params, proDat);
}
