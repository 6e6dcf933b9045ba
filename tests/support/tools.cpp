#include "tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "sourcetree.h"

extern char** environ;

std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // With "/usr/bin:/bin" (13 characters) the first pass covers 0 to 8 and the second 9 to 13;
  // start then becomes 14 and the loop ends. Empty entries are skipped.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

int RunTool(const std::vector<std::string>& argv, std::string* output) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and standard error share one pipe, so the tool's error messages end up in
  // `output` as well.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> args;
  // These pointers refer to the strings in argv, which must hold at least the program name. The
  // null after them ends the list for posix_spawnp.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Reads to the end before waitpid, since a child that fills the pipe would block and never exit.
  // The end is seen only because the parent has already closed its own write end.
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  if (output) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) return -1;
  // A tool ended by a signal gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool AssembleFixture(const std::string& name, bool inhx8m, const std::string& hexFile, std::string* error) {
  if (FindTool("gpasm").empty()) {
    *error = "gpasm (gputils) is not installed: run ./test.sh, or apt-get install gputils";
    return false;
  }
  std::vector<std::string> argv = {"gpasm", "-q", "-a", inhx8m ? "inhx8m" : "inhx32", "-o", hexFile,
                                   SourcePath("tests/fixtures/" + name + ".asm")};
  std::string out;
  if (RunTool(argv, &out) != 0) {
    *error = "gpasm failed on " + name + ".asm:\n" + out;
    return false;
  }
  return true;
}

namespace {

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// srec_cat arguments for the file over the ranges, holes filled with blanks.
std::vector<std::string> Normalised(const std::string& file, const std::vector<MemoryRange>& ranges) {
  // For one range 0 to 0x800 with blanks FF 3F the list is: file -intel -crop 0x0 0x800 -generate
  // 0x0 0x800 -repeat-data 0xFF 0x3F -exclude -within file -intel.
  std::vector<std::string> args = {file, "-intel", "-crop"};
  for (const auto& r : ranges) {
    args.push_back(Hex(r.start));
    args.push_back(Hex(r.end));
  }
  for (const auto& r : ranges) {
    args.insert(args.end(), {"-generate", Hex(r.start), Hex(r.end), "-repeat-data"});
    for (int b : r.blank) args.push_back(Hex(static_cast<uint32_t>(b)));
    // Blanks are generated only where the file has no data, so they never compete with its own
    // bytes for an address.
    args.insert(args.end(), {"-exclude", "-within", file, "-intel"});
  }
  return args;
}

}  // namespace

bool SameData(const std::string& fileA, const std::string& fileB, const std::vector<MemoryRange>& ranges,
              std::string* report) {
  if (FindTool("srec_cat").empty() || FindTool("srec_cmp").empty()) {
    *report = "srec_cat/srec_cmp (srecord) are not installed: run ./test.sh, or apt-get install srecord";
    return false;
  }
  std::string out;
  const std::string a = fileA + ".norm.hex", b = fileB + ".norm.hex";
  // Both files get the same treatment, so a word left out of one and written as blank in the other
  // counts as equal, and data outside the ranges is ignored.
  for (const auto& [in, norm] : {std::pair{fileA, a}, std::pair{fileB, b}}) {
    std::vector<std::string> argv = {"srec_cat"};
    for (auto& s : Normalised(in, ranges)) argv.push_back(s);
    argv.insert(argv.end(), {"-o", norm, "-intel"});
    if (RunTool(argv, &out) != 0) {
      *report = "srec_cat failed on " + in + ":\n" + out;
      return false;
    }
  }
  // Any status but 0 counts as different, including the -1 of a failed run; the report receives
  // the tool's output either way.
  const int status = RunTool({"srec_cmp", a, "-intel", b, "-intel"}, &out);
  *report = out;
  return status == 0;
}
