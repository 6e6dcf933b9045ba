#include "shell/textfile.h"

#include <algorithm>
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // Read straight into the text, sized by the file (a file that grows meanwhile is read on).
  struct stat st{};
  size_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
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

namespace {

// A folder is not a text file (reading it would fail with a less helpful reason).
bool IsFolder(const std::string& path, std::string* error) {
  if (!IsDirectory(path)) return false;
  if (error) *error = std::strerror(EISDIR);
  return true;
}

}  // namespace

bool ReadTextLines(const std::string& path, TextLines& lines, std::string* error) {
  lines.clear();
  std::string bytes;
  if (IsFolder(path, error) || !ReadFileBytes(path, bytes, error)) return false;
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
  if (IsFolder(path, error) || !ReadFileBytes(path, bytes, error)) return false;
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

// The safe write: fill (which writes the content to the descriptor and returns 0 or an
// error) fills a temporary file in the same folder, which is flushed to the disk and renamed
// over path.
template <typename Fill>
bool WriteSafely(const std::string& path, std::string* error, Fill fill) {
  std::string dir = ExtractFilePath(path);
  std::string tmpl = (dir.empty() ? std::string("./") : dir) + "." + ExtractFileName(path) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(name.data());
    if (error) *error = std::strerror(err);
    return false;
  };
  if (int err = fill(fd)) return fail(err);
  if (::fsync(fd) != 0) return fail(errno);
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
  ::fchmod(fd, mode);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(name.data());
    if (error) *error = std::strerror(err);
    return false;
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(name.data());
    if (error) *error = std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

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
