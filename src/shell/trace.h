// The trace log: when KORVANTA_LOG names a file, every message box, status text and byte
// on the serial line is appended to it, one line each, flushed as written.
#pragma once

#include <string>

namespace trace {

bool Enabled();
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
