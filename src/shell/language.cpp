#include "shell/language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; lower case language, upper case territory as written.
std::string LocaleName(const std::string& entry) {
  std::string name = entry.substr(0, entry.find_first_of(".@"));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string CaptionLocale() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

std::string LanguageOfLocale(const std::string& locale, const std::vector<std::string>& codes) {
  size_t start = 0;
  while (start <= locale.size()) {
    const size_t end = std::min(locale.find(':', start), locale.size());
    const std::string name = Lower(LocaleName(locale.substr(start, end - start)));
    start = end + 1;
    if (name.empty() || name == "c" || name == "posix") continue;
    if (name.rfind("zh", 0) == 0) return kDesignLanguage;
    const std::string language = name.substr(0, name.find('_'));
    for (const std::string& code : codes)
      if (Lower(code) == name) return code;
    for (const std::string& code : codes)
      if (Lower(code) == language) return code;
  }
  return kFallbackLanguage;
}
