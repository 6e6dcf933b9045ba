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

// Reads pro.dat into s, which comes in with the values a missing line leaves (the defaults).
// A file that is missing or empty leaves s as it was; one that cannot be read gives the
// fallback values (port 1, no chip, model 1, positive polarity, no recent files) and false.
bool ReadSettingsFile(const std::string& path, Settings& s);
// Writes the 17 lines safely; false with the system's reason.
bool WriteSettingsFile(const std::string& path, const Settings& s, std::string* reason);

// Takes the values of the lines that are present into s; a missing line leaves its value.
// Lines 13 to 16 are taken only when all 17 lines are there.
void ParseSettings(const std::vector<std::string>& lines, Settings& s);
std::vector<std::string> FormatSettings(const Settings& s);

// The integer a settings line holds, or def when it holds none: optional leading blanks,
// an optional sign and decimal digits, or "$" and hexadecimal digits.
int StrToIntDef(const std::string& text, int def);
