#include "base/textfile.h"

#include <dirent.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Calls take(first, last) for every line of the text, split as SplitLines splits.
template <typename Take>
void ForEachLine(const std::string& text, Take take) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const char* lf = nullptr;  // the next LF at or after p (end when there is none)
  while (p < end) {
    if (lf == nullptr || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (lf == nullptr) lf = end;
    }
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(lf - p)));
    const char* stop = cr ? cr : lf;
    take(p, stop);
    if (stop == end) break;  // the last line, without a line end
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
}

// At least the number of lines of the text (a CR LF counts twice, which costs little).
size_t LineCountBound(const std::string& text) {
  size_t ends = 1;
  for (char c : text) ends += c == '\n' || c == '\r';
  return ends;
}

}  // namespace

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  lines.reserve(LineCountBound(text));
  ForEachLine(text, [&](const char* first, const char* last) { lines.emplace_back(first, last); });
  return lines;
}

TextLines::TextLines(std::string whole) : text(std::move(whole)) {
  spans.reserve(text.size() / 32 + 16);  // a guess; the spans grow as needed
  const char* base = text.data();
  ForEachLine(text, [&](const char* first, const char* last) {
    spans.push_back({static_cast<uint32_t>(first - base), static_cast<uint32_t>(last - first)});
  });
}

TextLines::TextLines(const std::vector<std::string>& lines) {
  size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size();
  reserve(lines.size(), bytes);
  for (const auto& line : lines) push_back(line);
}

void TextLines::clear() {
  text.clear();
  spans.clear();
}

void TextLines::reserve(size_t lines, size_t bytes) {
  spans.reserve(lines);
  text.reserve(bytes);
}

void TextLines::push_back(std::string_view line) {
  // A view of this list's own text could move when the text grows: take a copy first.
  if (!text.empty() && line.data() >= text.data() && line.data() < text.data() + text.size()) {
    push_back(std::string(line));
    return;
  }
  spans.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(line.size())});
  text.append(line);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* error) {
  bytes.clear();
  // Only a regular file is read: a FIFO would wait for a writer for ever, a device could be
  // the board's own port (opening it raises its lines), a folder holds no text.
  if (IsNotAFile(path)) {
    if (error) *error = kNotAFile;
    return false;
  }
  // Without waiting: something put in the file's place since is refused below, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = kNotAFile;
    return false;
  }
  // Read straight into the text, sized by the file (a file that grows meanwhile is read on).
  size_t size = static_cast<size_t>(st.st_size);
  size_t have = 0;
  bool ok = true;
  for (;;) {
    if (have == bytes.size()) bytes.resize(std::max(size + 1, have + 65536));
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      if (error) *error = std::strerror(errno);
      break;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  ::close(fd);
  return ok;
}

bool ReadTextLines(const std::string& path, TextLines& lines, std::string* error) {
  lines.clear();
  std::string bytes;
  if (!ReadFileBytes(path, bytes, error)) return false;
  if (bytes.size() > UINT32_MAX) {  // beyond what the lines can hold
    if (error) *error = std::strerror(EFBIG);
    return false;
  }
  lines = TextLines(std::move(bytes));
  return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  std::string bytes;
  lines.clear();
  if (!ReadFileBytes(path, bytes, error)) return false;
  lines = SplitLines(bytes);
  return true;
}

namespace {

// Writes size bytes to fd; 0 or the error.
int WriteAll(int fd, const char* p, size_t left) {
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// Temporary files of a save are named after their target, the host and the process:
// ".<name>.korvanta.<host>.<pid>.<6 characters>". A save that dies before it renames its file
// leaves it behind; the next save in that folder removes it once its process has ended.
const char* const kTempMark = ".korvanta.";

std::string HostName() {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return "host";
  std::string host;
  for (const char* p = buffer; *p; ++p) host += *p == '/' ? '_' : *p;
  return host.empty() ? std::string("host") : host;
}

std::string TempNamePrefix(const std::string& path) {
  static const std::string host = HostName().substr(0, 64);
  // The target's name is cut so that a long one still leaves room for the rest.
  return "." + ExtractFileName(path).substr(0, 100) + kTempMark + host + "." + std::to_string(::getpid()) + ".";
}

// The process of a temporary file's name, when this host's program made it; -1 otherwise.
long TempFileProcess(const std::string& name, const std::string& host) {
  if (name.empty() || name[0] != '.') return -1;
  const size_t mark = name.rfind(kTempMark + host + ".");
  if (mark == std::string::npos) return -1;
  const size_t digits = mark + std::strlen(kTempMark) + host.size() + 1;
  const size_t dot = name.find('.', digits);
  if (dot == std::string::npos || dot == digits || name.size() != dot + 7) return -1;
  long pid = 0;
  for (size_t i = digits; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return -1;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Removes the temporary files that saves of ended processes left in the folder: only regular
// files of this user, made on this host by a process that is no longer there.
void RemoveStrayTempFiles(const std::string& folder) {
  static const std::string host = HostName().substr(0, 64);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const long pid = TempFileProcess(name, host);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
    struct stat st{};
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    ::unlinkat(dfd, name.c_str(), 0);
  }
  ::closedir(dir);
}

// Six characters for a temporary name.
std::string RandomSuffix() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 32) ^
               (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(::getpid());
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 29;
    suffix += letters[x % (sizeof letters - 1)];
  }
  return suffix;
}

std::atomic<bool> gUnnamedTempFiles{true};

// The safe write: fill (which writes the content to the descriptor and returns 0 or an
// error) fills a temporary file in the same folder, which is flushed to the disk and renamed
// over path. Where the file system allows it the file has no name while it is written
// (O_TMPFILE): it is given its temporary name only once it is whole, just before the rename,
// so a crash while writing leaves nothing at all.
template <typename Fill>
bool WriteSafely(const std::string& path, std::string* error, Fill fill) {
  const std::string dir = ExtractFilePath(path).empty() ? std::string("./") : ExtractFilePath(path);
  RemoveStrayTempFiles(dir);
  const std::string prefix = dir + TempNamePrefix(path);
  auto fail = [&](int err) {
    if (error) *error = std::strerror(err);
    return false;
  };
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st{};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  std::string name;  // the temporary file's name, once it has one
  int fd = -1;
  if (gUnnamedTempFiles.load() && ::access("/proc/self/fd", X_OK) == 0)
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = fd >= 0;
  if (!unnamed) {
    // The file system has no unnamed files: a named one from the start.
    std::string tmpl = prefix + "XXXXXX";
    std::vector<char> buffer(tmpl.begin(), tmpl.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    name = buffer.data();
  }
  auto discard = [&](int err) {
    ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
    return fail(err);
  };
  if (int err = fill(fd)) return discard(err);
  ::fchmod(fd, mode);  // a file system without modes keeps its own
  if (::fsync(fd) != 0) return discard(errno);
  if (unnamed) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; name.empty(); ++attempt) {
      const std::string candidate = prefix + RandomSuffix();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
        name = candidate;
      else if (errno != EEXIST || attempt > 100)
        return discard(errno);
    }
  }
  if (!unnamed && ::close(fd) != 0) {
    const int err = errno;
    ::unlink(name.c_str());
    return fail(err);
  }
  // A named temporary file is renamed at once: the time it has a name of its own is as short
  // as can be (its content is on the disk already).
  if (::rename(name.c_str(), path.c_str()) != 0) {
    const int err = errno;
    if (unnamed) ::close(fd);
    ::unlink(name.c_str());
    return fail(err);
  }
  if (unnamed) ::close(fd);
  return true;
}

}  // namespace

void UseUnnamedTempFiles(bool use) { gUnnamedTempFiles.store(use); }

bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string* error) {
  return WriteSafely(path, error, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

namespace {

// Writes the lines, each ended by CR LF, through one buffer of moderate size rather than as
// one text in memory.
template <typename Lines>
bool WriteLinesSafely(const std::string& path, const Lines& lines, std::string* error) {
  return WriteSafely(path, error, [&](int fd) {
    constexpr size_t kChunk = 65536;
    std::string buffer;
    buffer.reserve(kChunk);
    for (std::string_view line : lines) {
      if (buffer.size() + line.size() + 2 > kChunk && !buffer.empty()) {
        if (int err = WriteAll(fd, buffer.data(), buffer.size())) return err;
        buffer.clear();
      }
      buffer += line;
      buffer += "\r\n";
    }
    return WriteAll(fd, buffer.data(), buffer.size());
  });
}

}  // namespace

bool WriteTextLinesSafely(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
  return WriteLinesSafely(path, lines, error);
}

bool WriteTextLinesSafely(const std::string& path, const TextLines& lines, std::string* error) {
  return WriteLinesSafely(path, lines, error);
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

const char* const kNotAFile = "not a file";

bool IsNotAFile(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string NotAFileText(const std::string& name) { return name + " is not a file"; }

bool IsDirectory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExtractFilePath(const std::string& path) {
  auto pos = path.rfind('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string ExtractFileName(const std::string& path) {
  auto pos = path.rfind('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}
