// pro.dat fed any text: the settings read from its lines, written again, read again and taken
// into the window and back: nothing changes on the way round.
#include <string>

#include "fuzzprogram.h"
#include "fuzzsupport.h"
#include "base/textfile.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Settings read;
  ParseSettings(SplitLines(text), read);
  const std::vector<std::string> written = FormatSettings(read);
  FuzzCheck(written.size() >= static_cast<size_t>(kSettingsLines), "all the fixed lines are written");
  for (const std::string& line : written)
    FuzzCheck(line.find_first_of("\r\n") == std::string::npos, "a written value is one line");

  Settings again;
  ParseSettings(written, again);
  FuzzCheck(FormatSettings(again) == written, "the written file reads back as it was written");

  static FuzzProgram program;
  TProjFm& fm = *program.fm;
  fm.ApplySettings(again);
  Settings window = fm.CurrentSettings();
  // The start-up's own values do not go through the window's marks.
  window.Port = again.Port;
  window.ChipCount = again.ChipCount;
  window.ChipIndex = again.ChipIndex;
  window.ChipName = again.ChipName;
  window.IgnoreBlank = again.IgnoreBlank;
  FuzzCheck(FormatSettings(window) == written, "the window keeps every setting it is given");
  return 0;
}
