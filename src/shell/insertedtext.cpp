/*
 * Plays the inserted text as key presses one at a time, collecting what passes between the two
 * kept ends of the field, and returns just the collected part for the caller to insert.
 */
#include "shell/insertedtext.h"

std::optional<std::string> FilterInsertedText(const std::string& before, size_t from, size_t to,
                                              const std::string& inserted, size_t maxLength,
                                              const std::function<char(char)>& filter,
                                              const std::function<void(const std::string&)>& show) {
  if (from > to || to > before.size()) return std::nullopt;
  const std::string left = before.substr(0, from), right = before.substr(to);
  // Bytes from 0x80 up fail too, so one non-ASCII UTF-8 letter refuses the whole insertion.
  auto printable = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F; };
  std::string taken;
  bool good = true;
  for (char c : inserted) {
    if (!printable(c)) {
      good = false;
      break;
    }
    if (show) show(left + taken + right);
    const char passed = filter ? filter(c) : c;
    if (passed == 0 || !printable(passed)) {
      good = false;
      break;
    }
    taken += passed;
  }
  // Runs after a refusal as well, since the loop leaves by break.
  if (show) show(before);
  if (!good || (maxLength > 0 && left.size() + taken.size() + right.size() > maxLength)) return std::nullopt;
  return taken;
}
