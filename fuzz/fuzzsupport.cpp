#include "fuzzsupport.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzzprogram.h"
#include "base/textfile.h"

const std::vector<TestChip>& FuzzChips() {
  static const std::vector<TestChip> chips = {Chip16F54(),  Chip12C508A(), Chip12F508(),
                                              Chip16F84A(), Chip16F88(),   Chip18F452()};
  return chips;
}

const TestChip& FuzzChip(uint8_t pick) { return FuzzChips()[pick % FuzzChips().size()]; }

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void RemoveWorkDir() { ::nftw(FuzzWorkDir().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

}  // namespace

const std::string& FuzzWorkDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvanta-fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern + "/";
  }();
  static const bool removed = (std::atexit(RemoveWorkDir), true);
  (void)removed;
  return dir;
}

const std::string& FuzzAppDir() {
  static const std::string dir = [] {
    std::string bytes;
    if (!ReadFileBytes(std::string(KORVANTA_SOURCE_DIR) + "/resources/chipinfo.cid", bytes) ||
        !WriteFileSafely(FuzzWorkDir() + "chipinfo.cid", bytes)) {
      std::fprintf(stderr, "the shipped chip file cannot be copied\n");
      std::abort();
    }
    return FuzzWorkDir();
  }();
  return dir;
}

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, char separator) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (static_cast<char>(data[i]) == separator)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  return pieces;
}

void FuzzCheck(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

FuzzProgram::FuzzProgram() {
  fm = std::make_unique<TProjFm>(host, prompts, FuzzAppDir());
  fm->StartupPending = false;
  fm->Timer1.SetEnabled(false);
  fm->Serial1.SetPortOpener(line.Opener());
}

FuzzProgram::~FuzzProgram() { fm.reset(); }

void FuzzProgram::ClearRecords() {
  prompts.Clear();
  prompts.ClearScripts();
  host.sleeps.clear();
  host.ticks.clear();
  line.changes.clear();
  line.sent.clear();
  line.opened.clear();
}
