#include "shell/settings.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "base/textfile.h"

int StrToIntDef(const std::string& text, int def) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The prefix comes after the sign, so "-$1F" gives -(1 * 16 + 15) = -31.
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digit after it, like an empty line, is no number.
  if (i >= text.size()) return def;
  long long value = 0;
  for (; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int digit;
    if (std::isdigit(c))
      digit = c - '0';
    else if (base == 16 && std::isxdigit(c))
      digit = std::toupper(c) - 'A' + 10;
    else
      return def;
    value = value * base + digit;
    // Checked after each digit, so value cannot overflow however long the text is. The limit is
    // one above INT_MAX to let -2147483648 through; without the sign the test below turns that
    // number down.
    if (value > static_cast<long long>(INT_MAX) + 1) return def;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return def;
  return static_cast<int>(value);
}

namespace {

// The named settings: a row each, with the text of its value and how that text is taken back.
struct NamedSetting {
  const char* name;
  const char* defaultText;
  std::string (*format)(const Settings&);
  void (*parse)(const std::string& text, Settings&);
};

std::string Flag(bool b) { return b ? "T" : "F"; }

const NamedSetting kNamedSettings[] = {
    {"Language", "", [](const Settings& s) { return s.Language; },
     [](const std::string& text, Settings& s) { s.Language = text; }},
    {"WindowSize", "",
     [](const Settings& s) {
       return s.WindowWidth > 0 && s.WindowHeight > 0
                  ? std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight)
                  : std::string();
     },
     [](const std::string& text, Settings& s) {
       // "WIDTHxHEIGHT" in decimal; anything else is the design size.
       const size_t x = text.find('x');
       const bool digits = x != std::string::npos && x > 0 && x + 1 < text.size() &&
                           text.find_first_not_of("0123456789x") == std::string::npos &&
                           text.find('x', x + 1) == std::string::npos && x <= 5 && text.size() - x - 1 <= 5;
       s.WindowWidth = digits ? std::stoi(text.substr(0, x)) : 0;
       s.WindowHeight = digits ? std::stoi(text.substr(x + 1)) : 0;
       if (s.WindowWidth == 0 || s.WindowHeight == 0) s.WindowWidth = s.WindowHeight = 0;
     }},
    {"WindowMaximized", "F", [](const Settings& s) { return Flag(s.WindowMaximized); },
     [](const std::string& text, Settings& s) { s.WindowMaximized = text == "T"; }},
    {"TracePane", "F", [](const Settings& s) { return Flag(s.TracePane); },
     [](const std::string& text, Settings& s) { s.TracePane = text == "T"; }},
    {"TraceBytes", "F", [](const Settings& s) { return Flag(s.TraceBytes); },
     [](const std::string& text, Settings& s) { s.TraceBytes = text == "T"; }},
    {"ReadCheck", "F", [](const Settings& s) { return Flag(s.ReadCheck); },
     [](const std::string& text, Settings& s) { s.ReadCheck = text == "T"; }},
};

}  // namespace

void ParseSettings(const std::vector<std::string>& lines, Settings& s) {
  const size_t n = lines.size();
  if (n == 0) return;
  s.Port = StrToIntDef(lines[0], -1);
  if (n > 1) s.ChipCount = StrToIntDef(lines[1], -1);
  if (n > 2) s.ChipIndex = StrToIntDef(lines[2], -1);
  if (n > 3) s.ChipName = lines[3];
  if (n > 4) s.AutoUpdate = lines[4] == "T";
  if (n > 5) s.Model = StrToIntDef(lines[5], 1);
  if (n > 6) s.Positive = lines[6] == "T";
  if (n > 7) s.IgnoreBlank = lines[7] == "T";
  if (n > 8) {
    s.CalInsertStyle = StrToIntDef(lines[8], 1);
    if (s.CalInsertStyle < 0 || s.CalInsertStyle > 2) s.CalInsertStyle = 1;
  }
  if (n > 9) s.EepOverride = lines[9] == "T";
  if (n > 10) s.Icsp = lines[10] == "T";
  if (n > 11) s.MplabAuto = lines[11] == "T";
  if (n > 12) s.MplabPath = lines[12];
  if (n >= static_cast<size_t>(kSettingsLines))
    for (int i = 0; i < 4; ++i) s.Recent[i] = lines[13 + i];
  for (size_t i = kSettingsLines; i < n; ++i) {
    const std::string& line = lines[i];
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;  // not a named line: dropped
    const std::string name = line.substr(0, eq);
    const NamedSetting* known = nullptr;
    for (const NamedSetting& row : kNamedSettings)
      if (name == row.name) known = &row;
    if (known) {
      known->parse(line.substr(eq + 1), s);
    } else if (std::find(s.OtherNamed.begin(), s.OtherNamed.end(), line) == s.OtherNamed.end()) {
      s.OtherNamed.push_back(line);
    }
  }
}

std::vector<std::string> FormatSettings(const Settings& s) {
  auto tf = [](bool b) { return std::string(b ? "T" : "F"); };
  std::vector<std::string> lines;
  lines.push_back(std::to_string(s.Port));
  lines.push_back(std::to_string(s.ChipCount));
  lines.push_back(std::to_string(s.ChipIndex));
  lines.push_back(s.ChipName);
  lines.push_back(tf(s.AutoUpdate));
  lines.push_back(std::to_string(s.Model));
  lines.push_back(tf(s.Positive));
  lines.push_back(tf(s.IgnoreBlank));
  lines.push_back(std::to_string(s.CalInsertStyle));
  lines.push_back(tf(s.EepOverride));
  lines.push_back(tf(s.Icsp));
  lines.push_back(tf(s.MplabAuto));
  lines.push_back(s.MplabPath);
  for (const auto& r : s.Recent) lines.push_back(r.empty() ? std::string("?") : r);
  for (const NamedSetting& row : kNamedSettings) {
    const std::string text = row.format(s);
    if (text != row.defaultText) lines.push_back(std::string(row.name) + "=" + text);
  }
  for (const std::string& line : s.OtherNamed) lines.push_back(line);
  return lines;
}

bool ReadSettingsFile(const std::string& path, Settings& s) {
  if (!FileExists(path)) return true;
  std::vector<std::string> lines;
  // Fields not set in this branch keep what the caller passed in.
  if (!ReadTextLines(path, lines)) {
    // An unreadable file: these values, and no message.
    s.Port = 1;
    s.ChipCount = -1;
    s.ChipIndex = -1;
    s.Model = 1;
    s.Positive = true;
    s.Recent = {"?", "?", "?", "?"};
    return false;
  }
  ParseSettings(lines, s);
  return true;
}

bool WriteSettingsFile(const std::string& path, const Settings& s, std::string* reason) {
  return WriteTextLinesSafely(path, FormatSettings(s), reason);
}
