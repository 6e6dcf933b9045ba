/*
 * Appends time-stamped lines to one log file shared by the whole process; a mutex guards the file
 * pointer and the flag that records that a file has been chosen. Message, Status and Bytes ask
 * Enabled first, so they format nothing while logging is off, then pass one finished line to Line,
 * which locks again, tests the file again and flushes.
 */
#include "shell/trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace trace {
namespace {

std::mutex mutex;
FILE* file = nullptr;
bool initialised = false;

// The caller must hold the mutex. The flag is set before the open, so a file that fails to open is
// not tried again.
void InitLocked() {
  if (initialised) return;
  initialised = true;
  const char* path = std::getenv("KORVANTA_LOG");
  if (path && *path) file = std::fopen(path, "a");
}

std::string Stamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

}  // namespace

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

void Line(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  InitLocked();
  if (!file) return;
  std::fprintf(file, "%s %s\n", Stamp().c_str(), text.c_str());
  std::fflush(file);
}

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
  if (!Enabled()) return;
  Line("box " + kind + " [" + buttons + "] \"" + Escape(text) + "\" -> " + answer);
}

void Status(const std::string& text) {
  if (!Enabled()) return;
  Line("status \"" + Escape(text) + "\"");
}

void Bytes(const char* direction, const std::string& bytes) {
  if (!Enabled() || bytes.empty()) return;
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  // Unsigned, so that bytes from 0x80 up give indexes 8 to 15 rather than negative ones: 0x9C
  // becomes "9C".
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  Line(std::string(direction) + " " + hex);
}

}  // namespace trace
