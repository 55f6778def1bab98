// The language the program speaks: which one the command line, the
// environment and the remembered choice give, and the English texts built
// into the program.
#include "translations/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QLocale>
#include <QTemporaryDir>
#include <set>

#include "link/protocol/registers.h"
#include "screens/captions.h"

namespace k9t {
namespace {

// The table fixes what counts as the language part. Upper or lower case makes no difference, and
// what follows "_", "-" or "@" is dropped, so "en_GB.UTF-8" and "en@quot" both give English. The
// part has to match whole: "eng" and "english" begin with "en" and still give nullopt, as do "C",
// "POSIX" and the empty string.
TEST(Language, CodesAreTheLanguagePartOfALocaleName) {
  const std::pair<const char*, std::optional<Language>> cases[] = {
      {"en", Language::English},
      {"EN", Language::English},
      {"en_GB.UTF-8", Language::English},
      {"en-US", Language::English},
      {"en@quot", Language::English},
      {"zh", Language::Chinese},
      {"zh_CN.UTF-8", Language::Chinese},
      {"zh_TW", Language::Chinese},
      {"fr_FR.UTF-8", std::nullopt},
      {"C", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
      {"eng", std::nullopt},
      {"english", std::nullopt}};
  for (const auto& [code, want] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ParseLanguage(QString::fromLatin1(code)), want);
  }
}

// Both functions run on the same arguments because they have to agree on which words belong to the
// option. For "--lang fr" the word "fr" is no language, yet it must leave the list too, or a later
// parser would take it for an argument of its own.
TEST(Language, TheOptionIsFoundInBothFormsAndLeftOutForOtherParsers) {
  struct Case {
    QStringList arguments;
    // Kept apart from `language` so that a missing or unknown value (true, nullopt) can be told
    // from an absent option (false, nullopt).
    bool given;
    std::optional<Language> language;
    QStringList without;
  };
  const Case cases[] = {
      {{"k9t-tool"}, false, std::nullopt, {"k9t-tool"}},
      {{"k9t-tool", "--lang", "en"}, true, Language::English, {"k9t-tool"}},
      {{"k9t-tool", "--lang=zh", "--port", "4"},
       true,
       Language::Chinese,
       {"k9t-tool", "--port", "4"}},
      {{"k9t-tool", "scan", "--lang", "EN", "--port", "4"},
       true,
       Language::English,
       {"k9t-tool", "scan", "--port", "4"}},
      // Given, but with no value or one the program does not speak.
      {{"k9t-tool", "--lang"}, true, std::nullopt, {"k9t-tool"}},
      {{"k9t-tool", "--lang", "fr"}, true, std::nullopt, {"k9t-tool"}},
      {{"k9t-tool", "--lang=english"}, true, std::nullopt, {"k9t-tool"}},
      // The last one counts.
      {{"k9t-tool", "--lang", "zh", "--lang", "en"}, true, Language::English, {"k9t-tool"}},
      // After "--" everything is a file name.
      {{"k9t-tool", "--", "--lang", "en"}, false, std::nullopt, {"k9t-tool", "--", "--lang", "en"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const LanguageOption found = FindLanguageOption(c.arguments);
    EXPECT_EQ(found.given, c.given);
    EXPECT_EQ(found.language, c.language);
    EXPECT_EQ(WithoutLanguageOption(c.arguments), c.without);
  }
}

// Sets the locale variables for one case and puts them back after.
class LocaleVariables {
 public:
  // The flag beside each value keeps a variable that was set but empty apart from one that was not
  // set at all.
  LocaleVariables() {
    for (const char* name : kNames)
      saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
  }
  ~LocaleVariables() {
    for (const auto& [name, value, set] : saved_) set ? qputenv(name, value) : qunsetenv(name);
  }
  // A null pointer removes the variable and "" sets it to nothing; the cases below use both, as
  // two different inputs.
  void Set(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) values[i] ? qputenv(kNames[i], values[i]) : qunsetenv(kNames[i]);
  }

 private:
  // The order has to match the parameters of Set, which pairs names and values by index.
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::tuple<const char*, QByteArray, bool>> saved_;
};

// The variables count in the order LC_ALL, LC_MESSAGES, LANG, and the first one that is not empty
// decides alone. A locale in neither language, such as "de_DE.UTF-8", gives Chinese, as "C" does.
TEST(Language, TheCommandLineSpeaksTheOptionElseTheFirstLocaleVariableSet) {
  LocaleVariables locale;
  struct Case {
    const char *all, *messages, *lang;
    QStringList arguments;
    Language want;
  };
  const QStringList none{"k9t-tool", "scan"};
#ifdef Q_OS_WIN
  // Windows sets none of the variables: then its display language speaks.
  const Language unset =
      QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("en"), Qt::CaseInsensitive)
          ? Language::English
          : Language::Chinese;
#else
  const Language unset = Language::Chinese;
#endif
  const Case cases[] = {
      {nullptr, nullptr, nullptr, none, unset},
      {nullptr, nullptr, "C", none, Language::Chinese},
      {nullptr, nullptr, "C.UTF-8", none, Language::Chinese},
      {nullptr, nullptr, "en_US.UTF-8", none, Language::English},
      {nullptr, nullptr, "de_DE.UTF-8", none, Language::Chinese},
      {"zh_CN.UTF-8", nullptr, "en_US.UTF-8", none, Language::Chinese},  // LC_ALL wins
      {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", none, Language::English},
      {"", "en_GB.UTF-8", "zh_CN.UTF-8", none, Language::English},  // empty is not set
      {"en_US.UTF-8", nullptr, nullptr, {"k9t-tool", "scan", "--lang", "zh"}, Language::Chinese},
      {nullptr, nullptr, nullptr, {"k9t-tool", "--lang=en"}, Language::English},
      // A bad value is the caller's usage error; until then the locale speaks.
      {nullptr, nullptr, "en_US.UTF-8", {"k9t-tool", "--lang", "fr"}, Language::English},
  };
  for (const Case& c : cases) {
    // A null pointer turns into a null QString here, so an unset variable and an empty one look
    // alike in the failure message.
    SCOPED_TRACE(QStringLiteral("LC_ALL=%1 LC_MESSAGES=%2 LANG=%3 %4")
                     .arg(c.all, c.messages, c.lang, c.arguments.join(u' '))
                     .toStdString());
    // Sets or removes all three for each case, so nothing is left over from the case before.
    locale.Set(c.all, c.messages, c.lang);
    EXPECT_EQ(CommandLineLanguage(c.arguments), c.want);
  }
}

// The checks build on one another through the stored choice, so their order matters: nothing
// stored, English stored by the option, Chinese stored directly, then a bad value that must leave
// Chinese in place.
TEST(Language, TheWindowRemembersAGivenChoiceAndIgnoresTheLocale) {
  // An empty directory of its own lets the first read find no choice, and keeps the test away from
  // the settings of whoever runs it.
  QTemporaryDir home;
  // A null array means the variable was not set; the last line of the test uses that to choose
  // between removing it and putting the value back.
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
#ifdef Q_OS_WIN
  // Windows keeps the user's settings under %APPDATA%, not XDG_CONFIG_HOME.
  qputenv("APPDATA", QFile::encodeName(home.path()));
#endif
  LocaleVariables locale;
  // An English locale, so that the Chinese expected below can't have come from the locale.
  locale.Set(nullptr, nullptr, "en_US.UTF-8");

  EXPECT_EQ(RememberedLanguage(), std::nullopt);
  EXPECT_EQ(WindowLanguage({"k9t-tool"}), Language::Chinese);  // whatever the locale
  EXPECT_EQ(WindowLanguage({"k9t-tool", "--lang", "en"}), Language::English);
  EXPECT_EQ(WindowLanguage({"k9t-tool"}), Language::English);  // remembered
  // Shows that the choice reached the disk, and below the temporary directory.
  EXPECT_TRUE(QFile::exists(home.filePath("k9t/k9t-tool.ini")));
  RememberLanguage(Language::Chinese);
  EXPECT_EQ(WindowLanguage({"k9t-tool"}), Language::Chinese);
  // A value the program does not speak is not remembered.
  EXPECT_EQ(WindowLanguage({"k9t-tool", "--lang", "fr"}), Language::Chinese);
  // Chinese from the call above could also be a mere fallback; reading the store shows that "fr"
  // did not replace the choice.
  EXPECT_EQ(RememberedLanguage(), Language::Chinese);

  saved.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", saved);
}

TEST(Language, TheEnglishTextsAreBuiltInAndChineseIsTheSource) {
  ASSERT_TRUE(QFile::exists(kEnglishFile));
  // The application object is dereferenced, so one must exist before this test runs.
  ASSERT_TRUE(InstallLanguage(*QCoreApplication::instance(), Language::English));
  EXPECT_EQ(CurrentLanguage(), Language::English);
  EXPECT_EQ(RegisterCaption(40001), QStringLiteral("Motor 1 step angle"));
  EXPECT_EQ(RegisterCaption(40005), QStringLiteral("Motor 1 lead (low word)"));
  EXPECT_EQ(CoilCaption(37), QStringLiteral("Initialise parameters"));
  // Switches within the same process: register 40001, just read in English, must now give its
  // Chinese text. It also leaves Chinese installed for whatever runs next.
  InstallLanguage(*QCoreApplication::instance(), Language::Chinese);
  EXPECT_EQ(CurrentLanguage(), Language::Chinese);
  EXPECT_EQ(RegisterCaption(40001), QStringLiteral("电机1步距角"));
  EXPECT_EQ(RegisterCaption(40005), QStringLiteral("电机1螺距（低16位）"));
  EXPECT_EQ(RegisterCaption(40017), QStringLiteral("设备ID号"));
  EXPECT_EQ(RegisterCaption(40014), QString());  // no such register
  EXPECT_EQ(CoilCaption(28), QString());
}

// The short names, in the one table with the captions: every register and
// coil of the map has one, no two registers or coils share one, in either
// language; the names the traffic monitor and the editors show.
TEST(Language, EveryRegisterAndCoilHasAShortNameOfItsOwnInEitherLanguage) {
  // English has to stay last, because the short names checked right after the loop are the English
  // ones.
  for (Language language : {Language::Chinese, Language::English}) {
    ASSERT_TRUE(InstallLanguage(*QCoreApplication::instance(), language));
    // Fresh sets for each language, and one for each kind: a register and a coil may share a name.
    std::set<QString> registers, coils;
    for (const HoldingRegister& r : reg::All) {
      if (r.number == reg::RunCountSpare.number) continue;  // read, never used
      const QString name = RegisterShortName(r.number);
      SCOPED_TRACE(r.number);
      EXPECT_FALSE(name.isEmpty());
      // The size counts UTF-16 units, not bytes, so a Chinese character of these names counts as
      // one.
      EXPECT_LE(name.size(), 24) << name.toStdString();
      // `second` is false when the name is already in the set, which is how a duplicate shows.
      EXPECT_TRUE(registers.insert(name).second) << name.toStdString();
    }
    for (const Coil& c : coil::All) {
      const QString name = CoilShortName(c.number);
      SCOPED_TRACE(c.number);
      EXPECT_FALSE(name.isEmpty());
      EXPECT_TRUE(coils.insert(name).second) << name.toStdString();
    }
    // The loops go from the map to the table; the equal counts check the other way, so an entry
    // for a number outside the map fails here. The spare register skipped above must have no entry
    // either.
    EXPECT_EQ(CaptionedRegisters().size(), registers.size());
    EXPECT_EQ(CaptionedCoils().size(), coils.size());
  }
  EXPECT_EQ(CoilShortName(27), QStringLiteral("Stop"));
  EXPECT_EQ(CoilShortName(23), QStringLiteral("Stop 2"));
  EXPECT_EQ(RegisterShortName(40024), QStringLiteral("Coordinate (high)"));
  InstallLanguage(*QCoreApplication::instance(), Language::Chinese);
  const std::pair<int, const char16_t*> coilNames[] = {
      {27, u"停止"}, {10, u"回机械零"}, {23, u"停止2"}, {24, u"回机械零2"}, {4, u"急停"}};
  for (const auto& [n, name] : coilNames) EXPECT_EQ(CoilShortName(n), QString::fromUtf16(name));
  const std::pair<int, const char16_t*> registerNames[] = {{40040, u"设定步号"},
                                                           {40017, u"设备ID"},
                                                           {40023, u"坐标"},
                                                           {40024, u"坐标高位"},
                                                           {40097, u"坐标2"}};
  for (const auto& [n, name] : registerNames)
    EXPECT_EQ(RegisterShortName(n), QString::fromUtf16(name));
  EXPECT_EQ(RegisterShortName(40014), QString());
  EXPECT_EQ(CoilShortName(28), QString());
}

}  // namespace
}  // namespace k9t
