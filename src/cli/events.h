// What korvanta-cli tells a script: with --json every event of a run as one JSON object a
// line on standard output (start, stage, progress, message, chip, result, summary), and with
// --record one JSON line per chip appended to a file.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/outcome.h"

// Objects keep their keys in the order they are written ("event" first).
using Json = nlohmann::ordered_json;

class Events {
public:
  explicit Events(bool enabled) : enabled(enabled) {}
  bool Enabled() const { return enabled; }

  // {"event": kind, ...fields, "ms": time since the start}.
  void Emit(const std::string& kind, Json fields = Json::object());
  void Stage(const std::string& status);
  // Only when the position has moved by a hundredth of the maximum, or the maximum changed.
  void Progress(int position, int maximum);
  // A box: its type, text and answer; a question adds its name and who answered it (answer
  // and who null when nobody could).
  void Message(const char* type, const std::string& text, const char* answer);
  void Question(const char* type, const std::string& text, const char* question, const char* answer,
                const std::string& by);
  // false once a write to standard output has failed (the run is then cancelled).
  bool Written() const { return !failed; }
  int WriteError() const { return writeError; }

private:
  bool enabled;
  int64_t startMs = NowMs();
  int lastHundredth = -1;
  int lastMaximum = -1;
  std::string lastStage;
  bool failed = false;
  int writeError = 0;

public:
  static int64_t NowMs();
};

// Cancels the run as an interrupt does, unless one has already (standard output that can no
// longer be written: nobody follows the run there any more).
void CancelRun();

// The outcome as JSON: {"result": "difference", "memory": "ROM", "address": 8, "good": ..,
// "bad": .., "text": ..}, the fields that apply.
Json OutcomeJson(const Outcome& outcome);
// A message's text for a script: each "\r" a "\n".
std::string PlainText(const std::string& text);
// The object as one line of JSON, ending in a line feed (bytes that are not UTF-8 replaced).
std::string JsonLine(const Json& j);

// The record file (--record): opened for appending before the chip is touched, so that a
// record that cannot be kept stops the run before it starts; each line is one write of the
// whole line, then fsync, so that a crash leaves every earlier line whole.
class RecordFile {
public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();
  // Created with mode 0644 when new; a symbolic link in a world-writable folder is refused.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return fd >= 0; }
  bool Append(const Json& record, std::string& error);

private:
  int fd = -1;
};
