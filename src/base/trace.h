// The trace log: when KORVANTA_LOG names a file, every message box, status text and byte
// on the serial line is appended to it, one line each, flushed as written. A listener (the
// window's trace pane) hears the same lines as they are written, with or without the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace trace {

enum class Kind { Message, Status, Bytes, Other };
// line: the line as the file gets it, its time stamp first. Called on the thread that writes
// the line (the serial component's thread too), outside the log's lock.
using Listener = std::function<void(Kind kind, const std::string& line)>;
// Sets the one listener, or none with nullptr.
void SetListener(Listener listener);

// The lines' time stamps: the time of day, or the clock given (ms since the epoch; nullptr:
// the system's again). The command line on a virtual clock gives its own.
void SetClock(std::function<int64_t()> msSinceEpoch);
int64_t WallClockMs();

bool Enabled();  // the file is open
bool Active();   // a line goes somewhere: the file or the listener
// Opens (or, with an empty path, closes) the log explicitly; the environment variable is
// read on first use otherwise.
void SetFile(const std::string& path);
void Line(const std::string& text);
void Message(const std::string& kind, const std::string& buttons, const std::string& text, const std::string& answer);
void Status(const std::string& text);
void Bytes(const char* direction, const std::string& bytes);
// The text with each CR written as "\r", for one-line output.
std::string Escape(const std::string& text);

}  // namespace trace
