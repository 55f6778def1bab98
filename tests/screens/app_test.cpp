// The program around the screens: its command line, the runtime directory
// it provides for a start without a session, and the "关于" entry of the
// main screen.
#include <gtest/gtest.h>

#include <QtGlobal>
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/about.h"
#include "app/command_line.h"
#include "app/dialogs.h"
#include "app/forms.h"
#include "app/runtime_dir.h"
#include "care/cli.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "tests/support/screen_rig.h"
#include "translations/language.h"

namespace k9t {
namespace {

// Nothing at all where nothing is expected.
bool Starts(const QString& text, const char* start) {
  return *start ? text.startsWith(QString::fromUtf8(start)) : text.isEmpty();
}

// The program's texts in `language` for the life of the object, Chinese
// again after.
struct Speaking {
  explicit Speaking(Language language) { InstallLanguage(*qApp, language); }
  ~Speaking() { InstallLanguage(*qApp, Language::Chinese); }
};

TEST(CommandLine, HelpVersionAndWhatTheToolDoesNotKnow) {
  const Speaking english(Language::English);
  struct Case {
    QStringList arguments;
    std::optional<int> before;  // before the window: the exit code, if it ends there
    const char* out;            // what stdout starts with
    const char* err;            // what stderr starts with
    std::optional<int> after;   // once Qt has taken its options
  };
  const Case cases[] = {
      {{"k9t-tool"}, {}, "", "", {}},
      {{"/usr/bin/k9t-tool", "--help"}, 0, "Usage: k9t-tool [options]\n", "", {}},
      {{"k9t-tool", "-h"}, 0, "Usage: k9t-tool [options]\n", "", {}},
      {{"k9t-tool", "--version"}, 0, "k9t-tool " K9T_VERSION "\nQt ", "", {}},
      {{"k9t-tool", "-v"}, 0, "k9t-tool " K9T_VERSION "\n", "", {}},
      // Help wins over anything else on the line.
      {{"k9t-tool", "scan", "--help"}, 0, "Usage: k9t-tool", "", {}},
      // "help" is --help, "help scan" the care tools' usage.
      {{"k9t-tool", "help"}, 0, "Usage: k9t-tool [options]\n", "", {}},
      {{"k9t-tool", "help", "scan"}, 0, "usage: k9t-tool scan    --port P", "", {}},
      {{"k9t-tool", "help", "restore", "--lang", "en"}, 0, "usage: k9t-tool scan", "", {}},
      {{"k9t-tool", "help", "frobnicate"}, 2, "", "k9t-tool: unknown command \"frobnicate\"\n", {}},
      {{"k9t-tool", "help", "scan", "backup"},
       2,
       "",
       "k9t-tool: unknown command \"scan backup\"\n",
       {}},
      // Qt's own options, one dash and a word, are not -r -e -v ...: the
      // window starts.
      {{"k9t-tool", "-reverse"}, {}, "", "", {}},
      {{"k9t-tool", "-style", "fusion"}, {}, "", "", {}},
      // A word alone cannot be an option's value: refused at once.
      {{"k9t-tool", "frobnicate"}, 2, "", "k9t-tool: unknown command \"frobnicate\"\n", {}},
      // Qt's documented options are known here: anything else is refused
      // before the window, with or without a display.
      {{"k9t-tool", "--frobnicate"}, 2, "", "k9t-tool: Unknown option 'frobnicate'.\n", {}},
      {{"k9t-tool", "-style=fusion", "-platform", "offscreen"}, {}, "", "", {}},
      {{"k9t-tool", "-platform"}, 2, "", "k9t-tool: Missing value after '-platform'.\n", {}},
      // A care command's option without its command.
      {{"k9t-tool", "--port", "4"}, 2, "", "k9t-tool: --port belongs to a command", {}},
      {{"k9t-tool", "--save"}, 2, "", "k9t-tool: --save belongs to a command", {}},
      // --lang is the tool's own, with zh or en only.
      {{"k9t-tool", "--lang", "en"}, {}, "", "", {}},
      {{"k9t-tool", "--lang=zh", "-platform", "offscreen"}, {}, "", "", {}},
      {{"k9t-tool", "--lang", "fr"}, 2, "", "k9t-tool: --lang takes zh or en\nTry 'k9t-tool --help'.\n", {}},
      {{"k9t-tool", "--lang"}, 2, "", "k9t-tool: --lang takes zh or en\n", {}},
      {{"k9t-tool", "--lang", "english"}, 2, "", "k9t-tool: --lang takes zh or en\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(AnswerCommandLine(c.arguments, outStream, errStream), c.before);
    EXPECT_TRUE(Starts(out, c.out)) << out.toStdString();
    EXPECT_TRUE(Starts(err, c.err)) << err.toStdString();
    if (c.before) continue;
    // What QApplication leaves of these (none holds a Qt option it takes).
    QStringList left = c.arguments;
    left.removeAll("-reverse");
    if (left.contains("-style") || left.contains("-platform")) left = {left.first()};
    QString lateErr;
    QTextStream lateStream(&lateErr);
    EXPECT_EQ(RefuseUnknownArguments(left, lateStream), c.after);
    if (c.after) {
      EXPECT_TRUE(lateErr.contains("k9t-tool --help")) << lateErr.toStdString();
    } else {
      EXPECT_EQ(lateErr, "");
    }
  }
}

// The same answers in Chinese: the tool's own texts and Qt's parser's.
TEST(CommandLine, SpeaksChineseWhenChineseIsInstalled) {
  const Speaking chinese(Language::Chinese);
  const struct {
    QStringList arguments;
    int code;
    const char* out;   // what stdout starts with
    const char* err;   // what stderr starts with
    const char* also;  // what stdout or stderr contains besides
  } cases[] = {
      {{"k9t-tool", "--help"}, 0, "用法：k9t-tool [选项]\n", "", "--lang <zh|en>"},
      {{"k9t-tool", "--help"}, 0, "用法：", "", "显示本帮助，然后退出。"},
      {{"k9t-tool", "--help"}, 0, "用法：", "", "\n  scan     在一个串口上查找控制器\n"},
      {{"k9t-tool", "help"}, 0, "用法：k9t-tool [选项]\n", "", "“k9t-tool help <命令>”"},
      {{"k9t-tool", "help", "scan"}, 0, "用法：k9t-tool scan", "", "可用的波特率："},
      {{"k9t-tool", "help", "scna"}, 2, "", "k9t-tool: 未知命令“scna”\n", ""},
      {{"k9t-tool", "--version"},
       0,
       "k9t-tool " K9T_VERSION "\nQt ",
       "",
       "许可证：GPL-3.0-or-later"},
      {{"k9t-tool", "frobnicate"},
       2,
       "",
       "k9t-tool: 未知命令“frobnicate”\n",
       "请运行“k9t-tool --help”"},
      {{"k9t-tool", "--frobnicate"}, 2, "", "k9t-tool: ", "frobnicate"},
      {{"k9t-tool", "--port", "4"}, 2, "", "k9t-tool: --port 属于某个命令：k9t-tool scan", ""},
      {{"k9t-tool", "--lang", "fr"}, 2, "", "k9t-tool: --lang 取 zh 或 en\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(AnswerCommandLine(c.arguments, outStream, errStream), c.code);
    EXPECT_TRUE(Starts(out, c.out)) << out.toStdString();
    EXPECT_TRUE(Starts(err, c.err)) << err.toStdString();
    EXPECT_TRUE((out + err).contains(QString::fromUtf8(c.also))) << (out + err).toStdString();
    for (const char* english : {"Usage:", "Shows", "Licence", "unknown command", "belongs to", "Try '"})
      EXPECT_FALSE((out + err).contains(QLatin1String(english))) << (out + err).toStdString();
  }
}

// --help lists every command, one line each, in the language installed;
// "help <command>" prints what "<command> --help" prints.
TEST(CommandLine, HelpListsEveryCommandAndHelpOfACommandIsItsUsage) {
  const struct {
    Language language;
    std::vector<const char*> lines;
  } languages[] = {
      {Language::Chinese,
       {"  scan     在一个串口上查找控制器\n", "  backup   把一台控制器的参数存入文件\n",
        "  compare  把一台控制器与文件比较，或比较两个文件\n",
        "  restore  把文件中的参数写回一台控制器\n"}},
      {Language::English,
       {"  scan     find controllers on a port\n",
        "  backup   save a controller's parameters to a file\n",
        "  compare  compare a controller with a file, or two files\n",
        "  restore  write a file's parameters back to a controller\n"}},
  };
  for (const auto& l : languages) {
    const Speaking speaking(l.language);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(AnswerCommandLine({"k9t-tool", "--help"}, outStream, errStream), 0);
    qsizetype at = 0;
    for (const char* line : l.lines) {  // in this order, after the options
      const qsizetype found = out.indexOf(QString::fromUtf8(line), at);
      EXPECT_GT(found, out.indexOf(u"--lang")) << line << "\n" << out.toStdString();
      at = std::max(at, found);
    }
    for (const char* command : {"scan", "backup", "compare", "restore"}) {
      SCOPED_TRACE(command);
      QString usage;
      QTextStream usageStream(&usage);
      EXPECT_EQ(AnswerCommandLine({"k9t-tool", "help", command}, usageStream, errStream), 0);
      EXPECT_EQ(usage, care::UsageText());
      EXPECT_TRUE(care::IsCareCommand({"k9t-tool", "help", command}));
    }
    EXPECT_FALSE(care::IsCareCommand({"k9t-tool", "help"}));
    EXPECT_FALSE(care::IsCareCommand({"k9t-tool", "help", "frobnicate"}));
    EXPECT_EQ(err, "");
  }
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// Qt's verdicts on the runtime directory, caught while it looks it up.
QStringList g_messages;
void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
  g_messages.append(text);
}

struct RuntimeDirFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", savedTemp);
    if (savedTemp.isNull()) qunsetenv("TMPDIR");
  }
  // Where Qt finds its runtime directory now, and what it says about it.
  QString QtRuntime() {
    g_messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(Catch);
    const QString path = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(before);
    return path;
  }
  static mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  QTemporaryDir temp;
  QByteArray savedRuntime, savedTemp;
};

TEST_F(RuntimeDirFixture, AStartWithoutASessionGetsOneQtTakesSilently) {
  const QString shared = QDir(temp.path())
                             .filePath(QStringLiteral("runtime-") +
                                       QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
  struct Case {
    const char* what;
    int existingMode;  // 0: the folder is not there yet
    bool shared;       // the shared folder is taken, not a private one
  };
  const Case cases[] = {
      {"first start", 0, true},
      {"a later start", 0700, true},
      {"a folder others can read", 0755, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(shared).removeRecursively();
    if (c.existingMode) {
      ASSERT_TRUE(QDir().mkpath(shared));
      ::chmod(QFile::encodeName(shared).constData(), c.existingMode);
    }
    qunsetenv("XDG_RUNTIME_DIR");
    const auto own = ProvideRuntimeDir();
    const QString given = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (c.shared) {
      EXPECT_EQ(own, nullptr);
      EXPECT_EQ(given, shared);
    } else {
      ASSERT_NE(own, nullptr);
      EXPECT_EQ(given, own->path());
      EXPECT_EQ(Mode(shared), static_cast<mode_t>(c.existingMode));  // not touched
    }
    EXPECT_EQ(Mode(given), 0700u);
    EXPECT_EQ(QtRuntime(), given);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(u'\n').toStdString();
  }
}

TEST_F(RuntimeDirFixture, ASessionsOwnIsLeftAsItIs) {
  const QString session = QDir(temp.path()).filePath("session");
  ASSERT_TRUE(QDir().mkpath(session));
  ::chmod(QFile::encodeName(session).constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session));
  EXPECT_EQ(ProvideRuntimeDir(), nullptr);
  EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(session));
}
#else
// Windows has no runtime directory to provide: nothing is made or set.
TEST(RuntimeDir, NoneIsProvidedWhereTheSystemHasNone) {
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(ProvideRuntimeDir(), nullptr);
  EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), before);
}
#endif

struct AboutEntry : ::testing::Test {
  testing::ScreenRig rig;
  Form1& Open() {
    RegisterForms(rig.host);
    rig.host.Show(Form1::kNumber);
    return *static_cast<Form1*>(rig.host.current());
  }
};

TEST_F(AboutEntry, SpeaksTheInstalledLanguage) {
  const Speaking english(Language::English);
  Form1& form = Open();
  auto* about = form.findChild<QAction*>("AboutAction");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "About");
  about->trigger();
  ASSERT_EQ(rig.dialogs.told.size(), 1);
  const QString told = rig.dialogs.told.first();
  EXPECT_TRUE(told.startsWith("About|K9T sample changer commissioning tool\nVersion " K9T_VERSION "\n"))
      << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("Qt version %1").arg(qVersion())));
  EXPECT_EQ(VersionText().section(u'\n', 2, 2),
            "Licence: GPL-3.0-or-later. This program comes with ABSOLUTELY NO WARRANTY.");
}

TEST_F(AboutEntry, TellsTheVersionTheLicenceAndTheQtVersion) {
  Form1& form = Open();
  auto* about = form.findChild<QAction*>("AboutAction");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->text(), "关于");
  about->trigger();
  ASSERT_EQ(rig.dialogs.told.size(), 1);
  const QString told = rig.dialogs.told.first();
  EXPECT_TRUE(told.startsWith("关于|"));
  EXPECT_TRUE(told.contains("版本 " K9T_VERSION "\n"));
  EXPECT_TRUE(told.contains("GPL-3.0-or-later"));
  EXPECT_TRUE(told.contains(QStringLiteral("Qt 版本 %1").arg(qVersion())));
}

// The box itself, as the program shows it: the program's icon, not a
// warning's, and where the manual is; a message of a screen stays a warning.
TEST(AboutBox, ShowsTheProgramsIconAndNamesTheManualsKey) {
  for (const Language language : {Language::Chinese, Language::English}) {
    const Speaking speaking(language);
    Module1 link;
    QtDialogs dialogs;
    Host host(link, dialogs, [] { return std::make_unique<MemoryLine>(); });
    RegisterForms(host);
    host.Show(Form1::kNumber);
    Screen& form = *host.current();
    form.findChild<QAction*>("AboutAction")->trigger();
    auto* box = form.findChild<QMessageBox*>("MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    ASSERT_FALSE(box->iconPixmap().isNull());
    const QImage shown = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, ProgramIcon()
                         .pixmap(QSize(kInformIconSize, kInformIconSize), box->devicePixelRatioF())
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32));
    EXPECT_TRUE(box->text().endsWith(language == Language::English ? "\n\nPress F1 for the manual."
                                                                   : "\n\n按 F1 打开使用说明。"))
        << box->text().toStdString();
    box->close();
    delete box;
    host.Tell(Screen::NoticeTitle(), QStringLiteral("?"));
    box = form.findChild<QMessageBox*>("MessageBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    delete box;
  }
}

// The icon built into the program is the one the package installs.
// --help and a command's usage name what applies on the system they run on:
// on Windows the COM port and the display language, elsewhere the device
// paths, K9T_PORT_<n> and the locale variables; in both languages.
TEST(CommandLine, TheHelpNamesWhatAppliesOnThisSystem) {
  for (Language language : {Language::Chinese, Language::English}) {
    SCOPED_TRACE(int(language));
    const Speaking speaking(language);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(AnswerCommandLine({"k9t-tool", "--help"}, outStream, errStream), 0);
    const QString all = out + care::UsageText();
#ifdef Q_OS_WIN
    EXPECT_TRUE(all.contains(u"COM3")) << all.toStdString();
    EXPECT_TRUE(all.contains(u"Windows")) << all.toStdString();
    for (const char* elsewhere : {"LC_ALL", "LANG", "K9T_PORT_"})
      EXPECT_FALSE(all.contains(QLatin1String(elsewhere))) << elsewhere << "\n" << all.toStdString();
#else
    for (const char* here : {"LC_ALL", "LANG", "K9T_PORT_"})
      EXPECT_TRUE(all.contains(QLatin1String(here))) << here << "\n" << all.toStdString();
    EXPECT_FALSE(all.contains(u"COM3")) << all.toStdString();
#endif
  }
}

// The About box names the folder of the licences when the installation has
// one, with the system's separators.
TEST(AboutBox, NamesTheLicencesFolderOfTheInstallation) {
  // As on Windows: the folder beside the program.
  const QDir program(QCoreApplication::applicationDirPath());
  const QString beside = program.filePath(QStringLiteral("licenses"));
  const bool made = !QFileInfo(beside).exists() && program.mkdir(QStringLiteral("licenses"));
  const QString folder = LicenceFolder();
  EXPECT_EQ(folder, QDir::toNativeSeparators(QDir::cleanPath(beside)));
  EXPECT_TRUE(AboutText().contains(folder)) << AboutText().toStdString();
  if (made) program.rmdir(QStringLiteral("licenses"));
  // A run from the build tree has none, and says nothing of it.
  if (made) {
    EXPECT_EQ(LicenceFolder(), QString());
    EXPECT_FALSE(AboutText().contains(QDir::toNativeSeparators(beside)));
  }
}

TEST(AboutBox, TheBuiltInIconIsTheOneThePackageInstalls) {
#ifndef K9T_DRAWN_ICONS
  GTEST_SKIP() << "the packaging draws no icon on this system";
#else
  for (const int size : {64, 128}) {
    SCOPED_TRACE(size);
    const QImage drawn(QStringLiteral(K9T_DRAWN_ICONS "/%1x%1/apps/k9t-tool.png").arg(size));
    ASSERT_FALSE(drawn.isNull());
    const QImage built = ProgramIcon().pixmap(QSize(size, size), 1.0).toImage();
    EXPECT_EQ(built.convertToFormat(QImage::Format_ARGB32),
              drawn.convertToFormat(QImage::Format_ARGB32));
  }
#endif
}

TEST_F(AboutEntry, SitsInTheTopLeftCornerClearOfTheScreensControls) {
  Form1& form = Open();
  auto* bar = form.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pos(), QPoint(0, 0));
  // The design size, and the status strip under it.
  EXPECT_EQ(form.size(), QSize(960, 640 + StatusStrip::kHeight));
  for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == bar || w->isHidden()) continue;
    EXPECT_FALSE(bar->geometry().intersects(w->geometry())) << w->objectName().toStdString();
  }
  // Every entry readable: the bar is as wide as they need.
  EXPECT_GE(bar->width(), bar->sizeHint().width());
}

TEST(AboutEntryBar, JoinsAMenuBarTheWindowHasAlready) {
  testing::ScriptedDialogs dialogs;
  QWidget window;
  auto* tools = new QMenuBar(&window);
  tools->addMenu(QStringLiteral("工具"));
  struct NoHost : ScreenHost {
    void Show(int) override {}
    bool CanShow(int) const override { return false; }
    bool Ask(const QString&, const QString&) override { return false; }
    void Tell(const QString& title, const QString&, const QString& = {}) override { told.append(title); }
    void Quit() override {}
    std::unique_ptr<SerialLine> NewLine() override { return nullptr; }
    QStringList told;
  } host;
  AddAboutEntry(window, host);
  EXPECT_EQ(window.findChildren<QMenuBar*>().size(), 1);
  // The manual's entry, then "关于".
  ASSERT_EQ(tools->actions().size(), 3);
  EXPECT_EQ(tools->actions().at(1)->text(), "使用说明");
  EXPECT_EQ(tools->actions().at(2)->text(), "关于");
  tools->actions().at(2)->trigger();
  EXPECT_EQ(host.told, QStringList{"关于"});
}

}  // namespace
}  // namespace k9t
