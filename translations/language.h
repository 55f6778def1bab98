// The language the program speaks. Every text a person reads is written in
// Chinese in the source and goes through Qt's translation system; the
// English texts are in k9t_en.ts, built into the program.
//
// The window speaks Chinese unless --lang or the operator's remembered
// choice (the main screen's menu "语言 / Language") says English. A
// command-line form (--help, scan, backup, ...) speaks --lang if given,
// else Chinese when the locale names Chinese (zh...) and English for any
// other locale, C and POSIX included (on Windows, where none is set, the
// system's display language decides the same way); the window's choice does
// not apply to it, so that a script always gets one language. A --lang with
// a value the tool does not know (fr) gets its refusal in English.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QCoreApplication;
class QTranslator;

namespace k9t {

enum class Language { Chinese, English };

// "zh" or "en" (any case, also "zh_CN", "en_GB.UTF-8"); nothing else.
std::optional<Language> ParseLanguage(const QString& code);
QString LanguageCode(Language language);

// --lang as the arguments give it, "--lang en" or "--lang=en".
struct LanguageOption {
  bool given = false;
  std::optional<Language> language;  // empty when given with no or an unknown value
  QString value;
};
LanguageOption FindLanguageOption(const QStringList& arguments);
// The arguments without --lang and its value, for a parser that does not
// know it.
QStringList WithoutLanguageOption(const QStringList& arguments);

// What the environment's locale variables name, looked at in the order
// gettext does: LANGUAGE (its first entry), then the first of LC_ALL,
// LC_MESSAGES and LANG that is set; Chinese for zh..., English for anything
// else and when none is set (the C locale).
Language LanguageOfEnvironment();
Language CommandLineLanguage(const QStringList& arguments);
// The window's language: --lang (and remembered for the next start), else
// the remembered choice, else Chinese.
Language WindowLanguage(const QStringList& arguments);

// The choice kept between runs, in the program's settings file
// (files/settings_file.h), under the key "language"; the rest of that file
// is files/settings.h's.
std::optional<Language> RememberedLanguage();
void RememberLanguage(Language language);

// Installs the program's texts in `language` and Qt's own texts for the
// standard dialog buttons, replacing what an earlier call installed. Returns
// false when a file is missing: the texts then stay Chinese (the program's
// own) or Qt's English buttons.
bool InstallLanguage(QCoreApplication& app, Language language);
// What the last InstallLanguage installed; Chinese before any.
Language CurrentLanguage();

// The file Qt ships its Chinese texts in, and where it is looked for, in
// this order: Qt's translations folder on this system, then a
// "translations" folder beside the executable, where the file can be
// shipped with the tool for a system that has none.
inline const QString kQtChineseFile = QStringLiteral("qtbase_zh_CN.qm");
QStringList QtTranslationFolders();
// Loads Qt's Chinese file from the first folder that has it and installs it
// in `app`, which owns the translator. Returns the translator, or nullptr
// when no folder has the file: the dialogs then keep Qt's English texts.
QTranslator* InstallQtChinese(QCoreApplication& app);

// A text as the command line prints it: in English its curly quotes
// (“…”, ‘…’) become straight ones, so that its own texts and those it
// shares with the windows read in one style on any console; Chinese keeps
// its quotes.
QString CommandLineText(const QString& text);

// The program's English texts, as built into it.
inline const QString kEnglishFile = QStringLiteral(":/i18n/k9t_en.qm");

}  // namespace k9t
