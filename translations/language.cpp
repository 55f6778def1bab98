/*
 * Picks the program's language from the command line, the settings file or the locale, and swaps
 * Qt translators to match. The option scan feeds both choosers: the window's falls back to the
 * remembered choice, the command line's to the environment. Installing is a separate step that
 * needs the application object and first drops the translators held in the file's globals, so it
 * can be repeated while the program runs.
 */
#include "translations/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>

#include "files/settings.h"
#include "files/settings_file.h"

namespace k9t {
namespace {

const QString kLanguageKey = QStringLiteral("language");

// The application owns the translators as their parent. QPointer turns null if it deletes them
// first, so no stale pointer is left to delete again.
QPointer<QTranslator> g_program;
QPointer<QTranslator> g_qt;
Language g_current = Language::Chinese;

void Remove(QPointer<QTranslator>& translator) {
  if (!translator) return;
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

}  // namespace

// "en_GB.UTF-8" is cut at the first separator to "en"; "english" has none, stays whole and gives
// nothing, as does an empty code.
std::optional<Language> ParseLanguage(const QString& code) {
  // "en", "EN", "en_GB", "en-US", "en_GB.UTF-8", "en@quot": the language
  // part before any territory, code set or modifier.
  const QString language = code.section(QRegularExpression(QStringLiteral("[_.@-]")), 0, 0);
  if (language.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return Language::English;
  if (language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0) return Language::Chinese;
  return std::nullopt;
}

QString LanguageCode(Language language) {
  return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

// The last --lang wins, even a bad one: "--lang en --lang fr" leaves language empty with given
// set. The scan skips the program's name and ends at "--".
LanguageOption FindLanguageOption(const QStringList& arguments) {
  LanguageOption found;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--")) break;
    QString value;
    if (a == QLatin1String("--lang") || a == QLatin1String("-lang")) {
      // The next argument is taken as the value whatever it looks like, so "--lang --help" has the
      // value "--help". At the end of the list the value is empty.
      value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
      ++i;
    } else if (a.startsWith(QLatin1String("--lang=")) || a.startsWith(QLatin1String("-lang="))) {
      value = a.section(u'=', 1);
    } else {
      continue;
    }
    found.given = true;
    found.value = value;
    // Only the two-letter codes on the command line: "--lang english" is
    // refused rather than guessed.
    found.language = value.size() == 2 ? ParseLanguage(value) : std::nullopt;
  }
  return found;
}

// Must recognise the same spellings as FindLanguageOption and skip the same value, or a parser
// would see half an option.
QStringList WithoutLanguageOption(const QStringList& arguments) {
  QStringList kept;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (i > 0 && (a == QLatin1String("--lang") || a == QLatin1String("-lang"))) {
      ++i;
      continue;
    }
    if (i > 0 && (a.startsWith(QLatin1String("--lang=")) || a.startsWith(QLatin1String("-lang="))))
      continue;
    if (a == QLatin1String("--")) {
      // Everything from "--" on is kept as it is, so a later operand spelt "--lang" survives.
      kept += arguments.mid(i);
      break;
    }
    kept << a;
  }
  return kept;
}

Language LanguageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) continue;
    return ParseLanguage(value).value_or(Language::Chinese);
  }
#ifdef Q_OS_WIN
  // Windows sets none of them: its display language decides.
  const QStringList shown = QLocale::system().uiLanguages();
  if (!shown.isEmpty() && shown.first().startsWith(QLatin1String("en"), Qt::CaseInsensitive))
    return Language::English;
#endif
  return Language::Chinese;
}

Language CommandLineLanguage(const QStringList& arguments) {
  const LanguageOption option = FindLanguageOption(arguments);
  if (option.language) return *option.language;
  return LanguageOfEnvironment();
}

// Only a valid --lang is written to the settings; an unknown one leaves the stored choice alone
// and that choice is used.
Language WindowLanguage(const QStringList& arguments) {
  const LanguageOption option = FindLanguageOption(arguments);
  if (option.language) {
    RememberLanguage(*option.language);
    return *option.language;
  }
  return RememberedLanguage().value_or(Language::Chinese);
}

std::optional<Language> RememberedLanguage() {
  const files::SettingsFile file;
  if (file.state() == files::SettingsFile::State::Refused) {
    // A FIFO, a device, a folder: said in words, never waited on.
    qCWarning(lcSettings).noquote()
        << QStringLiteral("%1; the language is not taken from it").arg(file.why());
    return std::nullopt;
  }
  const QString code = file.values().value(kLanguageKey).toString();
  // A missing key reads as an empty string and so counts as no choice.
  return code.size() == 2 ? ParseLanguage(code) : std::nullopt;
}

void RememberLanguage(Language language) {
  files::SettingsFile file;
  file.values().setValue(kLanguageKey, LanguageCode(language));
  if (QString why; !file.Save(&why))
    qCWarning(lcSettings).noquote() << "the language could not be kept:" << why;
}

bool InstallLanguage(QCoreApplication& app, Language language) {
  // Both go whichever language comes next, so a switch leaves no texts of the previous one
  // installed.
  Remove(g_program);
  Remove(g_qt);
  g_current = language;
  if (language == Language::Chinese) {
    // The program's own texts are Chinese; Qt's dialog buttons need its file.
    g_qt = InstallQtChinese(app);
    return g_qt != nullptr;
  }
  auto* english = new QTranslator(&app);
  if (!english->load(kEnglishFile) || !QCoreApplication::installTranslator(english)) {
    delete english;
    return false;
  }
  g_program = english;
  return true;
}

Language CurrentLanguage() {
  return g_current;
}

// Needs a running QCoreApplication, which applicationDirPath() relies on.
QStringList QtTranslationFolders() {
  return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

// A translator that fails to load or install is deleted before the next folder is tried. The
// caller must keep the returned pointer to remove it later, as InstallLanguage does in g_qt.
QTranslator* InstallQtChinese(QCoreApplication& app) {
  for (const QString& folder : QtTranslationFolders()) {
    auto* translator = new QTranslator(&app);
    if (translator->load(kQtChineseFile, folder) && QCoreApplication::installTranslator(translator))
      return translator;
    delete translator;
  }
  return nullptr;
}

}  // namespace k9t
