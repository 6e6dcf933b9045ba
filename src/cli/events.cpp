#include "cli/events.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "base/strutil.h"
#include "cli/ownfile.h"

int64_t Events::NowMs() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set, so differences hold; the value is
  // no time of day.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Events::Emit(const std::string& kind, Json fields) {
  if (!enabled) return;
  Json line = {{"event", kind}};
  for (auto& [key, value] : fields.items()) line[key] = value;
  line["ms"] = NowMs() - startMs;
  if (failed) return;
  const std::string text = JsonLine(line);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    // Nobody reads the events any more (a closed pipe, a full disk): the run is cancelled as
    // an interrupt cancels it, and nothing more is written there.
    failed = true;
    writeError = errno;
    CancelRun();
  }
}

void Events::Stage(const std::string& status) {
  if (!enabled || status == lastStage) return;
  lastStage = status;
  Emit("stage", {{"status", status}});
}

void Events::Progress(int position, int maximum) {
  if (!enabled || maximum <= 0) return;
  // Widened before the multiplication, so a large position cannot overflow. With a maximum of
  // 1000, positions 10 to 19 give 1 and make one event. lastHundredth starts at -1, so position 0
  // is reported too.
  const int hundredth = static_cast<int>(static_cast<int64_t>(position) * 100 / maximum);
  if (hundredth == lastHundredth && maximum == lastMaximum) return;
  lastHundredth = hundredth;
  lastMaximum = maximum;
  Emit("progress", {{"position", position}, {"maximum", maximum}});
}

void Events::Message(const char* type, const std::string& text, const char* answer) {
  Emit("message", {{"type", type}, {"text", PlainText(text)}, {"answer", answer}});
}

void Events::Question(const char* type, const std::string& text, const char* question, const char* answer,
                      const std::string& by) {
  Emit("message", {{"type", type},
                   {"text", PlainText(text)},
                   {"question", question},
                   {"answer", by.empty() ? Json() : Json(answer)},
                   {"by", by.empty() ? Json() : Json(by)}});
}

std::string JsonLine(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

std::string PlainText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

Json OutcomeJson(const Outcome& o) {
  Json j = {{"result", ResultName(o.result)}};
  if (!o.memory.empty()) j["memory"] = o.memory;
  if (o.address >= 0) j["address"] = o.address;
  if (o.result == Result::Difference || o.result == Result::NotWritten) {
    // Two zero words without an address carry no information and are left out; with an address, a
    // zero is a real value and is written.
    if (o.good || o.bad || o.address >= 0) {
      j["good"] = o.good;
      j["bad"] = o.bad;
    }
  }
  if (!o.text.empty()) j["text"] = PlainText(o.text);
  return j;
}

RecordFile::~RecordFile() {
  if (fd >= 0) ::close(fd);
}

bool RecordFile::Open(const std::string& path, std::string& error) {
  fd = OpenOwnFile(path, O_WRONLY | O_CREAT | O_APPEND, 0644, error);
  return fd >= 0;
}

bool RecordFile::Append(const Json& record, std::string& error) {
  if (fd < 0) {
    error = std::strerror(EBADF);
    return false;
  }
  const std::string line = JsonLine(record);
  ssize_t n;
  while ((n = ::write(fd, line.data(), line.size())) < 0 && errno == EINTR) {
  }
  const int writeError = n == static_cast<ssize_t>(line.size()) ? 0 : (n < 0 ? errno : ENOSPC);
  if (writeError != 0) {
    error = std::strerror(writeError);
    return false;
  }
  // A file that cannot be synced (a pipe, a terminal) holds the line all the same.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}
