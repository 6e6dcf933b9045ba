#include "base/programfiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/textfile.h"

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// This user's entry in the password database: the field `pick` takes from it ("" without one).
template <class Pick>
std::string PasswdField(Pick pick) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) != 0 || !found) return {};
  const char* field = pick(*found);
  return field ? std::string(field) : std::string();
}

// exeDir's parent + "share/korvanta/" ("/usr/bin/" gives "/usr/share/korvanta/").
std::string ShareDir(const std::string& exeDir) {
  std::string dir = exeDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return {};
  return dir.substr(0, slash + 1) + "share/korvanta/";
}

// $XDG_CONFIG_HOME (only an absolute one counts), else ~/.config; "" without a home.
std::string ConfigHome() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return WithSlash(xdg);
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h)
    home = h;
  else
    home = UserHomeFolder();
  return home.empty() ? std::string() : WithSlash(home) + ".config/";
}

}  // namespace

std::string UserLoginName() {
  return PasswdField([](const passwd& p) { return p.pw_name; });
}

std::string UserHomeFolder() {
  return PasswdField([](const passwd& p) { return p.pw_dir; });
}

namespace {

// Makes dir (ending in "/") and its missing parents, each new one with mode 0700.
void MakeFolders(const std::string& dir) {
  for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1)) {
    const std::string part = dir.substr(0, at);
    if (!IsDirectory(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

std::string ShippedFile(const std::string& exeDir, const std::string& name) {
  return (InstalledLayout(exeDir) ? ShareDir(exeDir) : exeDir) + name;
}

std::string FileToRead(const std::string& exeDir, const std::string& name) {
  const std::string own = UserFilesDir(exeDir) + name;
  return FileExists(own) ? own : ShippedFile(exeDir, name);
}

std::string FileToWrite(const std::string& exeDir, const std::string& name) {
  const std::string dir = UserFilesDir(exeDir);
  if (dir != exeDir) MakeFolders(dir);
  return dir + name;
}

}  // namespace

bool InstalledLayout(const std::string& exeDir) {
  if (exeDir.empty() || FileExists(exeDir + "chipinfo.cid")) return false;
  const std::string share = ShareDir(exeDir);
  return !share.empty() && IsDirectory(share);
}

std::string UserFilesDir(const std::string& exeDir) {
  if (!InstalledLayout(exeDir) && !exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0) return exeDir;
  const std::string config = ConfigHome();
  return config.empty() ? exeDir : config + "korvanta/";
}

std::string SettingsFileToRead(const std::string& exeDir) { return FileToRead(exeDir, "pro.dat"); }
std::string PortsFileToRead(const std::string& exeDir) { return FileToRead(exeDir, "ports.dat"); }
std::string ChipFileToRead(const std::string& exeDir) { return FileToRead(exeDir, "chipinfo.cid"); }
std::string HelpFileToRead(const std::string& exeDir, const std::string& name) { return ShippedFile(exeDir, name); }
std::string SettingsFileToWrite(const std::string& exeDir) { return FileToWrite(exeDir, "pro.dat"); }
std::string ChipFileToWrite(const std::string& exeDir) { return FileToWrite(exeDir, "chipinfo.cid"); }
