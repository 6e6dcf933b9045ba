// Hears when files are replaced or rewritten: inotify on the folders that hold them (a build
// that writes a new file and renames it over the old one replaces the folder's entry, which a
// watch on the file itself would lose).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class FileWatch {
public:
  FileWatch() = default;
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;
  ~FileWatch();

  // Starts watching the files (absolute paths). false with the reason.
  bool Start(const std::vector<std::string>& files, std::string& error);
  // Something has happened in the watched folders (not yet read).
  bool Pending() const;
  // Reads what has happened; once one of the files has changed, waits until no further change
  // has come for `quiet` (a file still being written keeps changing), or `stop` says so.
  // The files that changed; empty when none did.
  std::set<std::string> Settle(std::chrono::milliseconds quiet, const std::function<bool()>& stop);

private:
  // Reads the events there are; the watched files they touch go into `changed`.
  bool ReadEvents(std::set<std::string>& changed);

  int fd = -1;
  std::map<int, std::string> folders;               // watch descriptor: folder (ending "/")
  std::set<std::string> files;
};

// Whether a HEX file is whole: every line a good record, and its end record there. A file
// being written, or cut short, is not.
bool HexFileIsWhole(const std::string& path, std::string& why);
