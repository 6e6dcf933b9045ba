#include "fixture.h"

#include <unistd.h>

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
  return *fm;
}

void CoreRig::StartUp() { host.Advance(100); }
