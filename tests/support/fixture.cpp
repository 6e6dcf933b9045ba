#include "fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/textfile.h"
#include "simboard.h"

std::string SourcePath(const std::string& relative) { return std::string(KORVANTA_SOURCE_DIR) + "/" + relative; }

void SelectByName(TProjFm& fm, const std::string& name) {
  fm.ChipSelect.ItemIndex = fm.FindChipCBText(name);
  // Returns before the change handler runs, but only from this helper; the calling test goes on.
  ASSERT_NE(fm.ChipSelect.ItemIndex, -1) << name << " is not offered";
  fm.ChipSelectChange();
}

int FuseListTag(const TProjFm& fm, const std::string& label) {
  int tag = 1;
  while (tag <= kFuseLists && fm.FuseEditFM.Labels[tag].Caption != label) ++tag;
  // Tags start at 1; kFuseLists + 1 means no label has this caption.
  return tag;
}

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
    // Looked up at each opening, so `ports` may change after Create; its entry wins over the
    // environment variable.
    auto it = ports.find(port);
    if (it != ports.end()) return CreatePortDeviceFor(it->second, host);
    if (std::getenv(("KORVANTA_COM" + std::to_string(port)).c_str())) return CreatePortDevice(port, host);
    return nullptr;
  });
  return *fm;
}

void CoreRig::StartUp() { host.Advance(100); }

std::string ProDatChipLines(const std::string& chip) {
  // The count and index come from a launched window, so they follow the chip list.
  CoreRig probe;
  TProjFm& fm = probe.Launch();
  return "1\r\n" + std::to_string(fm.ChipSelect.Items.size()) + "\r\n" + std::to_string(fm.FindChipCBText(chip)) +
         "\r\n" + chip + "\r\n";
}
