// The captions' translations: Qt Linguist files compiled into the program (one a language,
// resources/translations/korvanta_<code>.ts), and Qt's own for its dialogs and boxes.
#pragma once

#include <string>
#include <vector>

#include "shell/language.h"

// The designed captions (Chinese) and every translation the program carries, each with its
// language's own name, in that order.
std::vector<LanguageChoice> AvailableLanguages();
// Shows the captions in that language from now on: its translation of the program's captions
// (none for the designed ones) and Qt's own translation for the same language where it is
// installed (the standard buttons, the file dialog).
void InstallLanguage(const std::string& code);
// The language installed last ("" before the first).
std::string InstalledLanguage();
