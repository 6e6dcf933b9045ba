#include "fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "shell/textfile.h"
#include "simboard.h"

std::string SourcePath(const std::string& relative) { return std::string(KORVANTA_SOURCE_DIR) + "/" + relative; }

CoreRig::CoreRig(bool withChipFile) {
  RegisterSimBoard();
  if (withChipFile) {
    std::string bytes;
    ReadFileBytes(SourcePath("resources/chipinfo.cid"), bytes);
    dir.Write("chipinfo.cid", bytes);
  }
}

CoreRig::~CoreRig() {
  fm.reset();
  // The program makes its own folder current at times; leave the test's folder first.
  if (::chdir("/") != 0) {
  }
}

TProjFm& CoreRig::Create(std::vector<std::string> params) {
  fm = std::make_unique<TProjFm>(host, prompts, dir.Path(), std::move(params));
  fm->Serial1.SetPortOpener([this](int port) -> std::unique_ptr<PortDevice> {
    auto it = ports.find(port);
    if (it != ports.end()) return CreatePortDeviceFor(it->second, host);
    if (std::getenv(("KORVANTA_COM" + std::to_string(port)).c_str())) return CreatePortDevice(port, host);
    return nullptr;
  });
  return *fm;
}

void CoreRig::StartUp() { host.Advance(100); }
