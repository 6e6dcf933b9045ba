// pro.dat: the 17 settings lines kept beside the executable, and the named settings after them.
//
// The first 17 lines hold one value each at a fixed place and are read by their place alone.
// Settings added since are named: each is one line "Name=value" after line 16, written only
// while it differs from its default, so a file of the fixed layout reads as before and a
// program that knows only the fixed lines passes over them. A named line this program does not
// know (written by a newer one) is kept as it stands and written back.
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

  // Named settings (after line 16): the window's own.
  std::string Language;       // the captions' language ("Language=en"); empty: from the locale
  int WindowWidth = 0;        // the main window's size ("WindowSize=1200x900"); 0: the design size
  int WindowHeight = 0;
  bool WindowMaximized = false;  // "WindowMaximized=T"
  bool TracePane = false;     // the trace pane is shown ("TracePane=T")
  bool TraceBytes = false;    // ... with the bytes on the line ("TraceBytes=T")
  bool ReadCheck = false;     // the Read command reads the chip twice and compares ("ReadCheck=T")
  std::vector<std::string> OtherNamed;  // named lines of a newer program, kept as they stand
};

constexpr int kSettingsLines = 17;

// Reads pro.dat into s, which comes in with the values a missing line leaves (the defaults).
// A file that is missing or empty leaves s as it was; one that cannot be read gives the
// fallback values (port 1, no chip, model 1, positive polarity, no recent files) and false.
bool ReadSettingsFile(const std::string& path, Settings& s);
// Writes the 17 lines safely; false with the system's reason.
bool WriteSettingsFile(const std::string& path, const Settings& s, std::string* reason);

// Takes the values of the lines that are present into s; a missing line leaves its value.
// Lines 13 to 16 are taken only when all 17 lines are there; the named lines only after them.
void ParseSettings(const std::vector<std::string>& lines, Settings& s);
std::vector<std::string> FormatSettings(const Settings& s);

// The integer a settings line holds, or def when it holds none: optional leading blanks,
// an optional sign and decimal digits, or "$" and hexadecimal digits.
int StrToIntDef(const std::string& text, int def);
