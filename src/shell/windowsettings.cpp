// The window's own settings: the captions' language, the window's size and the trace pane.
#include "base/programfiles.h"
#include "shell/settings.h"
#include "shell/tprojfm.h"

void TProjFm::SetLanguages(std::vector<LanguageChoice> languages) {
  Languages = std::move(languages);
  LanguageItems.clear();
  Language1.Items.resize(1);  // LanguageAuto1
  for (size_t i = 0; i < Languages.size(); ++i) {
    TMenuItem& item = LanguageItems.emplace_back();
    item.Name = "Language_" + Languages[i].Code;
    item.Caption = Languages[i].Name;  // in its own language, whatever the captions' language
    item.Handler = "LanguageClick";
    item.Tag = static_cast<int>(i) + 1;
    Language1.Items.push_back(&item);
  }
  LanguageAuto1.Tag = 0;
  LanguageAuto1.Checked = true;
  for (TMenuItem& item : LanguageItems) {
    item.Checked = Languages[static_cast<size_t>(item.Tag) - 1].Code == Language;
    if (item.Checked) LanguageAuto1.Checked = false;
  }
}

std::string TProjFm::CurrentLanguage() const {
  std::vector<std::string> codes;
  for (const LanguageChoice& language : Languages) {
    if (language.Code == Language) return Language;
    codes.push_back(language.Code);
  }
  return LanguageOfLocale(CaptionLocale(), codes);
}

void TProjFm::LanguageClick(int tag) {
  if (tag < 0 || tag > static_cast<int>(Languages.size())) return;
  Language = tag == 0 ? std::string() : Languages[static_cast<size_t>(tag) - 1].Code;
  LanguageAuto1.Checked = tag == 0;
  for (TMenuItem& item : LanguageItems) item.Checked = item.Tag == tag;
  if (OnLanguageChanged) OnLanguageChanged();
}

void TProjFm::TracePane1Click() { TracePane1.Checked = !TracePane1.Checked; }

void TProjFm::ReadWindowSettings() {
  Settings saved;
  ReadSettingsFile(SettingsFileToRead(AppDir), saved);
  ApplyWindowSettings(saved);
}

void TProjFm::ApplyWindowSettings(const Settings& s) {
  Language = s.Language;
  for (TMenuItem& item : LanguageItems) item.Checked = Languages[static_cast<size_t>(item.Tag) - 1].Code == Language;
  LanguageAuto1.Checked = true;
  for (const TMenuItem& item : LanguageItems)
    if (item.Checked) LanguageAuto1.Checked = false;
  WindowWidth = s.WindowWidth;
  WindowHeight = s.WindowHeight;
  WindowMaximized = s.WindowMaximized;
  TracePane1.Checked = s.TracePane;
  TraceBytes = s.TraceBytes;
}
