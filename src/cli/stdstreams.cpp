#include "cli/stdstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

StandardStreams::~StandardStreams() {
  if (dir.empty()) return;
  for (const char* name : {"stdin.hex", "stdout.hex"}) ::unlink((dir + name).c_str());
  ::rmdir(dir.c_str());
}

bool StandardStreams::MakeFolder(std::string& error) {
  if (!dir.empty()) return true;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/korvanta-cli-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {  // made for this user alone (mode 0700)
    error = "no temporary folder can be made (" + std::string(std::strerror(errno)) + ")";
    return false;
  }
  dir = pattern + "/";
  return true;
}

std::string StandardStreams::TakeInput(std::string& error) {
  if (!MakeFolder(error)) return "";
  const std::string path = dir + "stdin.hex";
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    error = std::strerror(errno);
    return "";
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "standard input cannot be read (" + std::string(std::strerror(errno)) + ")";
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
      error = "standard input cannot be kept (" + std::string(std::strerror(errno)) + ")";
      ok = false;
      break;
    }
  }
  if (::close(out) != 0 && ok) {
    error = "standard input cannot be kept (" + std::string(std::strerror(errno)) + ")";
    ok = false;
  }
  return ok ? path : "";
}

std::string StandardStreams::OutputPath(std::string& error) { return MakeFolder(error) ? dir + "stdout.hex" : ""; }

bool CopyToStandardOutput(const std::string& path, std::string& error) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::fflush(stdout);
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) error = std::strerror(errno);
      break;
    }
    if (!WriteAll(1, buffer, static_cast<size_t>(n))) {
      error = "standard output cannot be written (" + std::string(std::strerror(errno)) + ")";
      ok = false;
      break;
    }
  }
  ::close(in);
  ::unlink(path.c_str());
  return ok;
}
