#include "gui/runtimedir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/programfiles.h"

namespace {

// The login name, or the user's number when the password database has no entry.
std::string UserName() {
  const std::string name = UserLoginName();
  return name.empty() ? std::to_string(::getuid()) : name;
}

// A folder of ours alone: not a link, owned by this user, mode 0700.
bool Private(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 07777) == 0700 || ::chmod(dir.c_str(), 0700) == 0;
}

}  // namespace

void ProvideRuntimeDir() {
  if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return;
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string dir = base + "/runtime-" + UserName();
  ::mkdir(dir.c_str(), 0700);
  if (!Private(dir)) {
    const std::string pattern = dir + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) return;  // Qt then says why
    dir = name.data();
  }
  ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}
