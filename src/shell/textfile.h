// Text files read whole into lines and written whole, safely.
#pragma once

#include <string>
#include <vector>

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line. A final line
// end does not start another line; text without any line end is one line.
std::vector<std::string> SplitLines(const std::string& text);

// Reads a file into lines. false when it cannot be read (error gets the system's reason).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr);
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Writes the lines, each ended by CR LF, to a temporary file in the same folder and renames
// it over `path`, so a crash or a full disk never leaves half a file. false on failure with
// the system's reason in error.
bool WriteTextLinesSafely(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);
bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string* error = nullptr);

bool FileExists(const std::string& path);
// The folder part of a path, ending in "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The name without its folder.
std::string ExtractFileName(const std::string& path);
