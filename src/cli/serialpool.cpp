#include "cli/serialpool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "base/textfile.h"
#include "cli/ownfile.h"

namespace {

// Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as gone:
// EPERM means it runs under another user. Zero and negative ids are refused because kill would
// address process groups with them.
bool ProcessGone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The lock on the file: held while it is read, changed and replaced. A file replaced while
// this one waited is opened again, so the lock is always on the file the path names.
class FileLock {
public:
  explicit FileLock(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      fd = OpenOwnFile(path, O_RDWR | O_CREAT, 0600, error);
      if (fd < 0) return;
      while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat held {}, named {};
      if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev)
        return;
      ::close(fd);
      fd = -1;
    }
    error = std::strerror(errno);
  }
  ~FileLock() {
    if (fd >= 0) ::close(fd);
  }
  bool Held() const { return fd >= 0; }
  const std::string& Error() const { return error; }
  bool Read(std::string& text) {
    text.clear();
    char buffer[4096];
    if (::lseek(fd, 0, SEEK_SET) != 0) return false;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      text.append(buffer, static_cast<size_t>(n));
    }
  }

private:
  int fd = -1;
  std::string error;
};

}  // namespace

// memory is filled as the first line of a file would fill a State. hex is the notation Text uses
// until Update finds the file's own.
SerialPool::SerialPool(std::string file, SerialSeries series, bool seriesGiven)
    : file(std::move(file)), series(series), seriesGiven(seriesGiven), hex(series.hex) {
  memory.empty = false;
  memory.next = series.start;
  memory.hex = series.hex;
}

bool SerialPool::Parse(const std::string& text, State& state, std::string& error) {
  state = State{};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first, value, pid, extra;
    // Blank lines are skipped but still counted, so the number in an error message matches an
    // editor's.
    if (!(words >> first)) continue;
    words >> value >> pid >> extra;
    auto bad = [&] {
      error = "line " + std::to_string(number) + " (" + line + ") is not a serial number line";
      return false;
    };
    uint64_t n = 0;
    // The first line that is not blank must be the next number alone; its notation, hexadecimal or
    // decimal, becomes that of the whole file when Format writes it.
    if (state.empty) {
      bool isHex = false;
      if (!value.empty() || !ParseSerialNumber(first, n, &isHex)) return bad();
      state.empty = false;
      state.next = n;
      state.hex = isHex;
      continue;
    }
    if (!ParseSerialNumber(value, n) || !extra.empty()) return bad();
    if (first == "taken") {
      char* end = nullptr;
      const long p = std::strtol(pid.c_str(), &end, 10);
      // The whole word must be a positive number: "4711x" stops strtol at the x and is refused, as
      // is 0.
      if (pid.empty() || *end != '\0' || p <= 0) return bad();
      state.taken[n] = p;
    } else if ((first == "used" || first == "skipped") && pid.empty()) {
      (first == "used" ? state.used : state.skipped).insert(n);
    } else {
      return bad();
    }
  }
  return true;
}

std::string SerialPool::Format(const State& state) {
  std::string text = SerialText(state.next, state.hex) + "\n";
  for (const auto& [n, pid] : state.taken) text += "taken " + SerialText(n, state.hex) + " " + std::to_string(pid) + "\n";
  for (uint64_t n : state.used) text += "used " + SerialText(n, state.hex) + "\n";
  for (uint64_t n : state.skipped) text += "skipped " + SerialText(n, state.hex) + "\n";
  return text;
}

template <class Change>
bool SerialPool::Update(Change change, std::string& error, bool write) {
  if (file.empty()) {
    State copy = memory;
    return change(write ? memory : copy, error);
  }
  FileLock lock(file);
  if (!lock.Held()) {
    error = file + ": " + lock.Error();
    return false;
  }
  std::string text;
  State state;
  if (!lock.Read(text)) {
    error = file + ": " + std::strerror(errno);
    return false;
  }
  if (!Parse(text, state, error)) {
    error = file + ": " + error;
    return false;
  }
  if (state.empty) {
    if (!seriesGiven) {
      error = file + ": a new serial file starts at --serial START";
      return false;
    }
    state.empty = false;
    state.next = series.start;
    state.hex = series.hex;
  }
  hex = state.hex;
  if (!change(state, error)) return false;
  if (!write) return true;
  const std::string changed = Format(state);
  if (changed == text) return true;
  std::string why;
  if (!WriteFileSafely(file, changed, &why)) {
    error = file + ": " + why;
    return false;
  }
  return true;
}

bool SerialPool::Peek(uint64_t& number, std::string& error) {
  const uint64_t step = series.step;
  return Update(
      [&](State& s, std::string&) {
        uint64_t n = s.next;
        while (s.taken.count(n) || s.used.count(n) || s.skipped.count(n)) n += step;
        number = n;
        return true;
      },
      error, false);
}

// number and notes are filled before the file is written, so number is the caller's only when this
// returns true.
bool SerialPool::Take(uint64_t& number, std::string& error, std::vector<std::string>* notes) {
  const long self = static_cast<long>(::getpid());
  const uint64_t step = series.step;
  return Update(
      [&](State& s, std::string&) {
        // A run that is gone without giving its number back or using it: whether its chip
        // has the number is not known, so the number is never given out again.
        for (auto it = s.taken.begin(); it != s.taken.end();) {
          if (it->second != self && ProcessGone(it->second)) {
            if (notes)
              notes->push_back("serial " + SerialText(it->first, s.hex) + " was taken by a run that ended without a "
                               "result (process " + std::to_string(it->second) + "); it is not used again");
            s.skipped.insert(it->first);
            it = s.taken.erase(it);
          } else {
            ++it;
          }
        }
        uint64_t n = s.next;
        while (s.taken.count(n) || s.used.count(n) || s.skipped.count(n)) n += step;
        s.taken[n] = self;
        number = n;
        return true;
      },
      error);
}

bool SerialPool::Commit(uint64_t number, std::string& error) {
  const uint64_t step = series.step;
  return Update(
      [&](State& s, std::string&) {
        s.taken.erase(number);
        s.used.insert(number);
        // The next number moves past every number below it that is used or skipped.
        while (s.used.count(s.next) || s.skipped.count(s.next)) {
          s.used.erase(s.next);
          s.skipped.erase(s.next);
          s.next += step;
        }
        return true;
      },
      error);
}

bool SerialPool::Release(uint64_t number, std::string& error) {
  return Update(
      [&](State& s, std::string&) {
        // next never moved when the number was taken, so removing the entry is enough to free it.
        s.taken.erase(number);
        return true;
      },
      error);
}
