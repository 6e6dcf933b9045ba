// The bytes on the wire of a test, both ways, recorded by a port device that passes every
// call on.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "serial/portdevice.h"

// The bytes on the wire in order: '>' sent by the program, '<' received; consecutive bytes
// in one direction form one entry.
// How often `needle` stands in `haystack`, overlapping runs counted (a command in what was sent).
int Occurrences(const std::string& haystack, const std::string& needle);

struct WireLog {
  std::vector<std::pair<char, std::string>> entries;

  void Add(char direction, const std::string& bytes);
  void Clear() { entries.clear(); }
  // Everything sent since the log was cleared.
  std::string Sent() const;
  // "> 50 03 ...\n< 50 49\n..." for readable comparisons.
  std::string Text() const;
};
std::string WireText(const std::vector<std::pair<char, std::string>>& entries);

// A port device that passes everything to another and records the bytes both ways.
std::unique_ptr<PortDevice> TapDevice(std::unique_ptr<PortDevice> inner, WireLog& log);
