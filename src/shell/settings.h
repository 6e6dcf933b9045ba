// pro.dat: the 17 settings lines kept beside the executable.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Settings {
  int Port = 1;
  int ChipCount = -1;
  int ChipIndex = -1;
  std::string ChipName;
  bool AutoUpdate = true;
  int Model = 1;
  bool Positive = true;
  bool IgnoreBlank = false;
  int CalInsertStyle = 1;
  bool EepOverride = false;
  bool Icsp = false;
  bool MplabAuto = false;
  std::string MplabPath = "none";
  std::array<std::string, 4> Recent{"?", "?", "?", "?"};
};

constexpr int kSettingsLines = 17;

// Takes the values of the lines that are present into s; a missing line leaves its value.
// Lines 13 to 16 are taken only when all 17 lines are there.
void ParseSettings(const std::vector<std::string>& lines, Settings& s);
std::vector<std::string> FormatSettings(const Settings& s);

// The integer a settings line holds, or def when it holds none: optional leading blanks,
// an optional sign and decimal digits, or "$" and hexadecimal digits.
int StrToIntDef(const std::string& text, int def);
