// Text files read whole into lines and written whole, safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits text into lines: CR LF, a lone CR and a lone LF each end a line. A final line
// end does not start another line; text without any line end is one line.
std::vector<std::string> SplitLines(const std::string& text);

// The lines of a text in one buffer, each line a view into it: a file of many lines costs
// one allocation rather than one a line. Lines split as SplitLines splits them; a line can
// be shortened in place, and lines can be appended, moved down and cut off.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(std::string text);  // the lines of the text
  TextLines(const std::vector<std::string>& lines);  // a copy of the lines (implicit)

  size_t size() const { return spans.size(); }
  bool empty() const { return spans.empty(); }
  std::string_view operator[](size_t i) const { return {text.data() + spans[i].offset, spans[i].length}; }
  std::string_view back() const { return (*this)[size() - 1]; }

  void clear();
  void reserve(size_t lines, size_t bytes);
  void push_back(std::string_view line);
  // Line i's characters, to be changed in place; SetLength shortens it to n characters.
  char* Data(size_t i) { return text.data() + spans[i].offset; }
  void SetLength(size_t i, size_t n) { spans[i].length = static_cast<uint32_t>(n); }
  // Line `to` becomes line `from` (to < from, as when lines are removed in one pass).
  void Move(size_t to, size_t from) { spans[to] = spans[from]; }
  void resize(size_t n) { spans.resize(n); }

  class const_iterator {
  public:
    const_iterator(const TextLines* lines, size_t i) : lines(lines), i(i) {}
    std::string_view operator*() const { return (*lines)[i]; }
    const_iterator& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const const_iterator& other) const { return i != other.i; }

  private:
    const TextLines* lines;
    size_t i;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

private:
  struct Span {  // a text of up to 4 GB
    uint32_t offset;
    uint32_t length;
  };
  std::string text;
  std::vector<Span> spans;
};

// Reads a file into lines. false when it cannot be read (error gets the system's reason, or
// kNotAFile for anything but a regular file: a folder, a FIFO, a device).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr);
bool ReadTextLines(const std::string& path, TextLines& lines, std::string* error = nullptr);
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Writes the lines, each ended by CR LF, to a temporary file in the same folder and renames
// it over `path`, so a crash or a full disk never leaves half a file, and a crash leaves no
// temporary file for long: the next save in the folder removes it. false on failure with
// the system's reason in error.
bool WriteTextLinesSafely(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);
bool WriteTextLinesSafely(const std::string& path, const TextLines& lines, std::string* error = nullptr);
bool WriteFileSafely(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// Whether the safe write may use an unnamed temporary file where the file system has them
// (the default); off, every save names its temporary file from the start, as on file systems
// without them. Either way a save removes the temporary files that ended processes left.
void UseUnnamedTempFiles(bool use);

bool FileExists(const std::string& path);
// Something is there, but not a regular file (a folder, a FIFO, a device): it is never read.
bool IsNotAFile(const std::string& path);
extern const char* const kNotAFile;  // "not a file": the reason a read gives for one
// "<name> is not a file".
std::string NotAFileText(const std::string& name);
bool IsDirectory(const std::string& path);
// The folder part of a path, ending in "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// The name without its folder.
std::string ExtractFileName(const std::string& path);
