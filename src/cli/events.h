// What korvanta-cli tells a script: with --json every event of a run as one JSON object a
// line on standard output (start, stage, progress, message, chip, result, summary), and with
// --record one JSON line per chip appended to a file.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/outcome.h"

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
  void Message(const char* type, const std::string& text, const char* answer);

private:
  bool enabled;
  int64_t startMs = NowMs();
  int lastHundredth = -1;
  int lastMaximum = -1;
  std::string lastStage;

public:
  static int64_t NowMs();
};

// The outcome as JSON: {"result": "difference", "memory": "ROM", "address": 8, "good": ..,
// "bad": .., "text": ..}, the fields that apply.
Json OutcomeJson(const Outcome& outcome);
// A message's text for a script: each "\r" a "\n".
std::string PlainText(const std::string& text);
// The object as one line of JSON, ending in a line feed (bytes that are not UTF-8 replaced).
std::string JsonLine(const Json& j);

// Appends one line to the record file so that a crash leaves every earlier line whole (one
// write of the whole line to a file opened for appending, then fsync). false with the reason.
bool AppendRecord(const std::string& path, const Json& record, std::string& error);
