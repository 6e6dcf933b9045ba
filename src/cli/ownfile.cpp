#include "cli/ownfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/textfile.h"

namespace {

bool WorldWritableFolder(const std::string& path) {
  std::string folder = ExtractFilePath(path);
  if (folder.empty()) folder = ".";
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

}  // namespace

int OpenOwnFile(const std::string& path, int flags, mode_t mode, std::string& error) {
  const bool shared = WorldWritableFolder(path);
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | (shared ? O_NOFOLLOW : 0), mode);
  if (fd >= 0) return fd;
  struct stat st {};
  if (shared && errno == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    error = "a symbolic link in a folder that everyone may write to is not followed";
  else if (errno == ENOENT && !IsDirectory(ExtractFilePath(path).empty() ? "." : ExtractFilePath(path)))
    error = "its folder does not exist";
  else
    error = std::strerror(errno);
  return -1;
}
