#include "base/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

namespace trace {
namespace {

std::mutex mutex;
FILE* file = nullptr;
bool initialised = false;
std::shared_ptr<Listener> listener;
std::function<int64_t()> clock;  // the time of day in ms since the epoch (none: the system's)

void InitLocked() {
  if (initialised) return;
  initialised = true;
  const char* path = std::getenv("KORVANTA_LOG");
  if (path && *path) file = std::fopen(path, "a");
}

std::string Stamp() {
  const int64_t now = clock ? clock() : WallClockMs();
  std::time_t t = static_cast<std::time_t>(now / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  int ms = static_cast<int>(now % 1000);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

// A line is made only for someone: the file or the listener.
bool Wanted() {  // (Active, under the lock)
  std::lock_guard<std::mutex> lock(mutex);
  InitLocked();
  return file != nullptr || listener != nullptr;
}

void Emit(Kind kind, const std::string& text) {
  std::shared_ptr<Listener> hearer;
  std::string line;
  {
    std::lock_guard<std::mutex> lock(mutex);
    InitLocked();
    if (!file && !listener) return;
    line = Stamp() + " " + text;
    if (file) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fflush(file);
    }
    hearer = listener;
  }
  if (hearer) (*hearer)(kind, line);
}

}  // namespace

int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetClock(std::function<int64_t()> msSinceEpoch) {
  std::lock_guard<std::mutex> lock(mutex);
  clock = std::move(msSinceEpoch);
}

bool Active() { return Wanted(); }

bool Enabled() {
  std::lock_guard<std::mutex> lock(mutex);
  InitLocked();
  return file != nullptr;
}

void SetFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex);
  initialised = true;
  if (file) std::fclose(file);
  file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void SetListener(Listener l) {
  std::lock_guard<std::mutex> lock(mutex);
  listener = l ? std::make_shared<Listener>(std::move(l)) : nullptr;
}

void Line(const std::string& text) { Emit(Kind::Other, text); }

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void Message(const std::string& kind, const std::string& buttons, const std::string& text, const std::string& answer) {
  if (!Wanted()) return;
  Emit(Kind::Message, "box " + kind + " [" + buttons + "] \"" + Escape(text) + "\" -> " + answer);
}

void Status(const std::string& text) {
  if (!Wanted()) return;
  Emit(Kind::Status, "status \"" + Escape(text) + "\"");
}

void Bytes(const char* direction, const std::string& bytes) {
  if (bytes.empty() || !Wanted()) return;
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  Emit(Kind::Bytes, std::string(direction) + " " + hex);
}

}  // namespace trace
