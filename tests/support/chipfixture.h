// Chip file texts for tests: entries built from the sample 16F84A entry with some values
// changed, and whole files made of them.
#pragma once

#include <map>
#include <string>
#include <vector>

using ChipLines = std::vector<std::string>;

// The 18 header lines of an entry named `name` (the other values those of a 16F84A unless
// given in `values`, by key without "="), then the LIST lines.
inline ChipLines ChipEntry(const std::string& name, const std::map<std::string, std::string>& values = {},
                           const ChipLines& lists = {}) {
  static const std::pair<const char*, const char*> sample[] = {
      {"INCLUDE", "Y"},        {"SOCKETIMAGE", "18PIN"}, {"ERASEMODE", "1"},     {"FLASHCHIP", "Y"},
      {"POWERSEQUENCE", "VCCVPP1"}, {"PROGRAMDELAY", "10"}, {"PROGRAMTRIES", "1"}, {"OVERPROGRAM", "0"},
      {"CORETYPE", "BIT14_A"}, {"ROMSIZE", "0400"},      {"EEPROMSIZE", "0040"}, {"FUSEBLANK", "3FFF"},
      {"CPWARN", "N"},         {"CALWORD", "N"},         {"BANDGAP", "N"},       {"ICSPONLY", "N"},
      {"CHIPID", "0560"},
  };
  ChipLines lines{"CHIPNAME=" + name};
  for (const auto& [key, value] : sample) {
    auto it = values.find(key);
    lines.push_back(std::string(key) + "=" + (it == values.end() ? value : it->second));
  }
  lines.insert(lines.end(), lists.begin(), lists.end());
  return lines;
}

// The entries one after the other, each followed by an empty separator line.
inline ChipLines ChipFile(const std::vector<ChipLines>& entries) {
  ChipLines lines;
  for (const auto& entry : entries) {
    lines.insert(lines.end(), entry.begin(), entry.end());
    lines.push_back("");
  }
  return lines;
}

inline ChipLines Concat(ChipLines a, const ChipLines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines as file text, each ended by CR LF.
inline std::string ChipFileText(const ChipLines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}
