#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdlib>

#include "app/about.h"
#include "care/cli.h"
#include "translations/language.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#endif

namespace k9t {
namespace {

constexpr int kUsageError = 2;

// What the command line says.
struct CommandLine {
  Q_DECLARE_TR_FUNCTIONS(k9t::CommandLine)
};

using KnownOption = care::QtOption;
// The care commands' options: on their own they are a command left out.
const KnownOption kCareOptions[] = {{"port", true}, {"id", true},    {"baud", true},
                                    {"ids", true},  {"wait", true},  {"save", false},
                                    {"link-settings", false}, {"count", true},
                                    {"log", true},  {"reference", true},
                                    {"cycles", true},  {"skip", true},  {"report", true},
                                    {"yes", false}};

struct Parser {
  Parser() {
    // "-reverse" is Qt's option, not -r -e -v ...: one dash, one word, as Qt
    // spells its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(CommandLine::tr(
        "K9T 自动换样系统调试工具：一条串口线上两轴步进电机控制器的 Modbus RTU 主站。\n"
        "不带选项时打开窗口。"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(lang);
    const auto add = [this](const auto& list) {
      for (const KnownOption& known : list) {
        QCommandLineOption o(QString::fromLatin1(known.name), QString(),
                             known.takesValue ? QStringLiteral("value") : QString());
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
      }
    };
    add(care::QtOptions());
    add(kCareOptions);
  }
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          CommandLine::tr("显示本帮助，然后退出。")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             CommandLine::tr("显示版本、Qt 版本和许可证，然后退出。")};
  QCommandLineOption lang{QStringLiteral("lang"),
#ifdef Q_OS_WIN
                          CommandLine::tr("程序所用的语言：zh 中文，en 英文。不给出时，命令行按 "
                                          "Windows 的显示语言决定，窗口用上次选定的语言。"),
#else
                          CommandLine::tr("程序所用的语言：zh 中文，en 英文。不给出时，命令行按 "
                                          "LANGUAGE、LC_ALL、LC_MESSAGES、LANG 中最先设置的一个决定"
                                          "（zh 开头为中文，其余为英文），窗口用上次选定的语言。"),
#endif
                          QStringLiteral("zh|en")};
};

QString ProgramName(const QStringList& arguments) {
  if (arguments.isEmpty()) return QStringLiteral("k9t-tool");
#ifdef Q_OS_WIN
  // k9t-tool.exe or k9t-tool.com: a prompt runs either as "k9t-tool".
  return QFileInfo(arguments.first()).completeBaseName();
#else
  return QFileInfo(arguments.first()).fileName();
#endif
}

// The care commands, each with what it does, as --help lists them.
struct CareForm {
  const char* name;
  const char* what;
};
const CareForm kCareForms[] = {
    {"scan", QT_TRANSLATE_NOOP("k9t::CommandLine", "在一个串口上查找控制器")},
    {"backup", QT_TRANSLATE_NOOP("k9t::CommandLine", "把一台控制器的参数存入文件")},
    {"compare", QT_TRANSLATE_NOOP("k9t::CommandLine", "把一台控制器与文件比较，或比较两个文件")},
    {"restore", QT_TRANSLATE_NOOP("k9t::CommandLine", "把文件中的参数写回一台控制器")},
    {"program", QT_TRANSLATE_NOOP("k9t::CommandLine", "在工程文件与控制器之间读取、写入或比较工程")},
    {"linetest", QT_TRANSLATE_NOOP("k9t::CommandLine", "测试线路：定时读取，统计丢失、错误和往返时间")},
    {"listen", QT_TRANSLATE_NOOP("k9t::CommandLine", "只监听线路上另一台主站的通信，不发送")},
    {"commission", QT_TRANSLATE_NOOP("k9t::CommandLine", "调试验收：检查并运行机器，写出报告")},
};

// The whole help: the usage lines, the parser's description and options,
// then the commands.
QString HelpText(const QCommandLineParser& parser, const QString& program) {
  // The parser names the program from a QCoreApplication, which does not
  // exist yet; its usage line is written here.
  QString text = parser.helpText();
  const qsizetype end = text.indexOf(u'\n');
  text.replace(0, end,
               CommandLine::tr("用法：%1 [选项]\n      %1 <命令> [命令的选项]").arg(program));
  text += u'\n' + CommandLine::tr("命令（控制器维护工具，不开窗口）：") + u'\n';
  // The names in a column as wide as the longest, "linetest".
  for (const CareForm& form : kCareForms)
    text += QStringLiteral("  %1 %2\n")
                .arg(QString::fromLatin1(form.name), -9)
                .arg(CommandLine::tr(form.what));
  text +=
      CommandLine::tr("“%1 help <命令>”与“%1 <命令> --help”显示命令的用法。").arg(program) + u'\n';
  return text;
}

// A usage error: what is wrong, and where to look.
int Refuse(const QStringList& arguments, const QString& problem, QTextStream& err) {
  const QString program = ProgramName(arguments);
  err << program << ": " << CommandLineText(problem) << "\n"
      << CommandLineText(CommandLine::tr("请运行“%1 --help”查看用法。").arg(program)) << "\n";
  err.flush();
  return kUsageError;
}

}  // namespace

void UseParentConsole([[maybe_unused]] int argc) {
#ifdef Q_OS_WIN
  if (argc < 2) return;
  const auto missing = [](DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
  };
  const bool out = missing(STD_OUTPUT_HANDLE), err = missing(STD_ERROR_HANDLE);
  if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* reopened = nullptr;
  if (out) freopen_s(&reopened, "CONOUT$", "w", stdout);
  if (err) freopen_s(&reopened, "CONOUT$", "w", stderr);
#endif
}

void HoldRunningMark() {
#ifdef Q_OS_WIN
  // Never closed: it goes with the process, however that ends.
  static const HANDLE mark = CreateMutexW(nullptr, FALSE, kRunningMark);
  (void)mark;
#endif
}

int StartWindowProgram(const QStringList& arguments, QTextStream& err) {
  const QString window =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("k9t-tool.exe"));
  if (QProcess::startDetached(window, arguments.mid(1))) return 0;
  err << ProgramName(arguments) << ": "
      << CommandLineText(
             CommandLine::tr("无法启动窗口程序“%1”").arg(QDir::toNativeSeparators(window)))
      << "\n";
  err.flush();
  return 1;
}

QStringList Arguments(int argc, char* argv[]) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list.append(QString::fromLocal8Bit(argv[i]));
  return list;
}

std::optional<int> AnswerCommandLine(const QStringList& arguments, QTextStream& out,
                                     QTextStream& err) {
  if (const LanguageOption lang = FindLanguageOption(arguments); lang.given && !lang.language)
    return Refuse(arguments, CommandLine::tr("--lang 取 zh 或 en"), err);
  Parser p;
  // Unknown options are not an error yet: Qt's own are still among them.
  const bool onlyOurs = p.parser.parse(arguments);
  // "help" alone is --help; "help scan" is "scan --help" (main hands a care
  // command's help to the care tools before this, tests ask here).
  const QStringList words = p.parser.positionalArguments();
  const bool helpWord = !words.isEmpty() && words.first() == QLatin1String("help");
  if (p.parser.isSet(p.help) || (helpWord && words.size() == 1)) {
    out << CommandLineText(HelpText(p.parser, ProgramName(arguments)));
    out.flush();
    return 0;
  }
  if (helpWord && words.size() == 2 && care::IsCareCommand({arguments.first(), words.at(1)})) {
    out << CommandLineText(care::UsageText(words.at(1)));
    out.flush();
    return 0;
  }
  if (helpWord)
    return Refuse(arguments, CommandLine::tr("未知命令“%1”").arg(words.mid(1).join(u' ')), err);
  if (p.parser.isSet(p.version)) {
    out << VersionText();
    out.flush();
    return 0;
  }
  // Every option is known here, Qt's too: what is left is a usage error,
  // refused whether or not a display is there.
  for (const KnownOption& care : kCareOptions) {
    if (!p.parser.isSet(QString::fromLatin1(care.name))) continue;
    return Refuse(arguments,
                  CommandLine::tr("--%1 属于某个命令：%2 scan|backup|compare|restore|program --%1 ...")
                      .arg(QString::fromLatin1(care.name), ProgramName(arguments)),
                  err);
  }
  if (!onlyOurs || !p.parser.positionalArguments().isEmpty())
    return RefuseUnknownArguments(arguments, err);
  return std::nullopt;
}

std::optional<int> RefuseUnknownArguments(const QStringList& arguments, QTextStream& err) {
  Parser p;
  QString problem;
  if (!p.parser.parse(arguments)) {
    problem = p.parser.errorText();
    // Qt quotes the option as 'x'; the tool's texts quote “x”.
    if (CurrentLanguage() == Language::English)
      problem.replace(QRegularExpression(QStringLiteral("'([^'\\s]*)'")),
                      QStringLiteral("\u201C\\1\u201D"));
  } else if (!p.parser.positionalArguments().isEmpty()) {
    problem = CommandLine::tr("未知命令“%1”").arg(p.parser.positionalArguments().first());
  } else {
    return std::nullopt;
  }
  return Refuse(arguments, problem, err);
}

namespace {

QtMessageHandler g_earlierHandler = nullptr;
// Said when the window cannot open: in words chosen before Qt gives up.
QString g_noDisplay;

void FatalMeansNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    if (g_earlierHandler) {
      g_earlierHandler(type, context, text);
    } else {
      QTextStream err(stderr);
      err << qFormatLogMessage(type, context, text) << "\n";
    }
    return;
  }
  // Qt cannot continue here; it would abort. What it said goes first.
  QTextStream err(stderr);
  err << text << "\n" << g_noDisplay << "\n";
  err.flush();
  std::_Exit(kUsageError);
}

}  // namespace

void RefuseToStartWithoutDisplay(bool on) {
  if (on) {
    // Qt's fatal message comes from inside QApplication's constructor,
    // where no translator can be installed yet: the text is had now.
    g_noDisplay = CommandLine::tr(
        "k9t-tool: 无法打开窗口：没有可用的图形显示（DISPLAY 未设置或无法连接）。"
        "不需要窗口的命令见 k9t-tool --help。");
    g_earlierHandler = qInstallMessageHandler(FatalMeansNoDisplay);
  } else {
    qInstallMessageHandler(g_earlierHandler);
  }
}

}  // namespace k9t
