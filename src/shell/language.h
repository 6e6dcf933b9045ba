// The language of the window's captions: the designed (Chinese) captions or a translation of
// them. Which translations there are is the skin's to say; which one is in effect is decided
// here, from the choice under Settings or, without one, from the locale.
#pragma once

#include <string>
#include <vector>

struct LanguageChoice {
  std::string Code;  // "zh_CN" (the designed captions), "en", ...: a translation's locale name
  std::string Name;  // the language's name in that language: "中文", "English"
};

// The code of the designed captions.
inline constexpr const char* kDesignLanguage = "zh_CN";
// The language when the locale asks for none that is there.
inline constexpr const char* kFallbackLanguage = "en";

// The locale that decides the captions' language: the first of LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG that is set and not empty.
std::string CaptionLocale();
// The code among `codes` that a locale asks for: Chinese (the designed captions) for "zh...",
// else the code that matches the locale's language and territory, else its language alone,
// else English. LANGUAGE's list ("de:fr") is tried entry by entry.
std::string LanguageOfLocale(const std::string& locale, const std::vector<std::string>& codes);
