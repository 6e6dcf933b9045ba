#include "gui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

// Each translation names its own language: the translation of this text.
const char* const kNameContext = "Language";
//: The name of this translation's language, in that language ("English", "Deutsch").
const char* const kNameSource = QT_TRANSLATE_NOOP("Language", "中文");

const QString kPrefix = QStringLiteral(":/i18n/korvanta_");

std::unique_ptr<QTranslator> captions, qtOwn;
std::string installed;

}  // namespace

std::vector<LanguageChoice> AvailableLanguages() {
  std::vector<LanguageChoice> languages = {{kDesignLanguage, kNameSource}};
  const QStringList files = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("korvanta_*.qm")}, QDir::Files,
                                                                   QDir::Name);
  for (const QString& file : files) {
    const QString code = file.mid(9, file.size() - 9 - 3);  // korvanta_<code>.qm
    if (code.isEmpty() || code.toStdString() == kDesignLanguage) continue;
    QTranslator translator;
    if (!translator.load(kPrefix + code + QStringLiteral(".qm"))) continue;
    QString name = translator.translate(kNameContext, kNameSource);
    if (name.isEmpty()) name = QLocale(code).nativeLanguageName();
    languages.push_back({code.toStdString(), name.toStdString()});
  }
  return languages;
}

void InstallLanguage(const std::string& code) {
  if (captions) QCoreApplication::removeTranslator(captions.get());
  if (qtOwn) QCoreApplication::removeTranslator(qtOwn.get());
  captions.reset();
  qtOwn.reset();
  installed = code;
  const QString name = QString::fromStdString(code);
  if (code != kDesignLanguage) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(kPrefix + name + QStringLiteral(".qm"))) {
      QCoreApplication::installTranslator(translator.get());
      captions = std::move(translator);
    }
  }
  auto qt = std::make_unique<QTranslator>();
  if (qt->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qt.get());
    qtOwn = std::move(qt);
  }
}

std::string InstalledLanguage() { return installed; }
