#include "cli/filewatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/textfile.h"
#include "image/hex.h"

namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY;

}  // namespace

FileWatch::~FileWatch() {
  if (fd >= 0) ::close(fd);
}

bool FileWatch::Start(const std::vector<std::string>& paths, std::string& error) {
  fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  for (const std::string& path : paths) {
    files.insert(path);
    // The folder is watched and not the file, because a save that renames a new file into place
    // would leave a file's watch on the old one. The text must keep its final slash: ReadEvents
    // joins it directly to the event's name.
    const std::string folder = ExtractFilePath(path);
    bool known = false;
    for (const auto& [wd, f] : folders) known = known || f == folder;
    if (known) continue;
    const int wd = ::inotify_add_watch(fd, folder.c_str(), kEvents);
    if (wd < 0) {
      error = folder + ": " + std::strerror(errno);
      return false;
    }
    folders[wd] = folder;
  }
  return true;
}

bool FileWatch::Pending() const {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool FileWatch::ReadEvents(std::set<std::string>& changed) {
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + 256)];
  bool any = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // The descriptor does not block, so an empty queue ends the loop here with an error from read;
    // that is the normal way out.
    if (n <= 0) return any;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in length: a 16-byte header and a name of 16 bytes move on by 32. Advancing
      // before the tests lets continue skip an event.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = folders.find(event->wd);
      if (folder == folders.end() || event->len == 0) continue;
      const std::string path = folder->second + event->name;
      if (files.count(path)) {
        changed.insert(path);
        any = true;
      }
    }
  }
}

std::set<std::string> FileWatch::Settle(std::chrono::milliseconds quiet, const std::function<bool()>& stop) {
  std::set<std::string> changed;
  if (!ReadEvents(changed)) return changed;
  // Quiet for a while: the writer has finished.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Any event in the folders restarts the wait: with 300 ms of quiet and an event after 200, the
    // earliest return is at 500.
    const int ready = ::poll(&p, 1, static_cast<int>(quiet.count()));
    // Asked after each wait and before the result is used, so a stop gives an empty set even if
    // files had changed.
    if (stop && stop()) return {};
    if (ready <= 0) return changed;
    std::set<std::string> more;
    if (!ReadEvents(more)) continue;  // only other files of the folder
    changed.insert(more.begin(), more.end());
  }
}

bool HexFileIsWhole(const std::string& path, std::string& why) {
  TextLines lines;
  if (!ReadTextLines(path, lines, &why)) return false;
  std::string fault;
  const int bad = ScanHexLines(lines, &fault);
  if (bad >= 0) {
    why = "line " + std::to_string(bad + 1) + " is not a whole HEX record (" + fault + ")";
    return false;
  }
  why = IncompleteHexReason(lines);
  if (why == "it has no end record") why += " (cut short, or still being written)";
  return why.empty();
}
