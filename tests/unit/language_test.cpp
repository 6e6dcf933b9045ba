// The captions' language from the locale: Chinese (the designed captions) for zh, a translation
// that matches, else English; the variables in the order gettext reads them.
#include <gtest/gtest.h>

#include "envvar.h"
#include "shell/language.h"

namespace {

TEST(Language, OfTheLocale) {
  const std::vector<std::string> codes = {"zh_CN", "en", "de", "pt_BR"};
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"zh_CN.UTF-8", "zh_CN"}, {"zh_TW.UTF-8", "zh_CN"}, {"zh", "zh_CN"},          {"en_US.UTF-8", "en"},
      {"en_GB", "en"},          {"de_AT.UTF-8@euro", "de"}, {"pt_BR.UTF-8", "pt_BR"}, {"fr_FR.UTF-8", "en"},
      {"C", "en"},              {"POSIX", "en"},           {"C.UTF-8", "en"},       {"", "en"},
      {"fr:de:en", "de"},       {"fr:zh_CN", "zh_CN"},     {"EN_us", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale, codes), c.language) << c.locale;
  // Without a German translation a German desktop gets English.
  EXPECT_EQ(LanguageOfLocale("de_DE.UTF-8", {"zh_CN", "en"}), "en");
}

TEST(Language, TheFirstVariableSetDecides) {
  EnvVar language("LANGUAGE", nullptr), all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr),
      lang("LANG", "zh_CN.UTF-8");
  EXPECT_EQ(CaptionLocale(), "zh_CN.UTF-8");
  EnvVar messages2("LC_MESSAGES", "en_US.UTF-8");
  EXPECT_EQ(CaptionLocale(), "en_US.UTF-8");
  EnvVar all2("LC_ALL", "");  // set but empty: passed over
  EXPECT_EQ(CaptionLocale(), "en_US.UTF-8");
  EnvVar language2("LANGUAGE", "de");
  EXPECT_EQ(CaptionLocale(), "de");
}

}  // namespace
