#include "command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "about.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#endif

namespace k9t {
namespace {

constexpr int kUsageError = 2;

struct Parser {
  Parser() {
    // "-reverse" is Qt's option, not -r -e -v ...: one dash, one word, as Qt
    // spells its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "K9T sample changer commissioning tool: a Modbus RTU master for the two-axis\n"
        "stepper-motor controller on one serial line. Without options it opens its window."));
    parser.addOption(help);
    parser.addOption(version);
  }
  QCommandLineParser parser;
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Shows this help and exits.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Shows the version, the Qt version and the licence, "
                                            "and exits.")};
};

QString ProgramName(const QStringList& arguments) {
  return arguments.isEmpty() ? QStringLiteral("k9t-tool") : QFileInfo(arguments.first()).fileName();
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

QStringList Arguments(int argc, char* argv[]) {
  QStringList list;
  for (int i = 0; i < argc; ++i) list.append(QString::fromLocal8Bit(argv[i]));
  return list;
}

std::optional<int> AnswerCommandLine(const QStringList& arguments, QTextStream& out,
                                     QTextStream& err) {
  Parser p;
  // Unknown options are not an error yet: Qt's own are still among them.
  const bool onlyOurs = p.parser.parse(arguments);
  if (p.parser.isSet(p.help)) {
    // The parser names the program from a QCoreApplication, which does not
    // exist yet; its usage line is written here.
    QString text = p.parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    text.replace(0, end, QStringLiteral("Usage: %1 [options]").arg(ProgramName(arguments)));
    out << text;
    out.flush();
    return 0;
  }
  if (p.parser.isSet(p.version)) {
    out << VersionText();
    out.flush();
    return 0;
  }
  if (onlyOurs && !p.parser.positionalArguments().isEmpty())
    return RefuseUnknownArguments(arguments, err);
  return std::nullopt;
}

std::optional<int> RefuseUnknownArguments(const QStringList& arguments, QTextStream& err) {
  Parser p;
  QString problem;
  if (!p.parser.parse(arguments)) {
    problem = p.parser.errorText();
  } else if (!p.parser.positionalArguments().isEmpty()) {
    problem = QStringLiteral("unknown command \"%1\"").arg(p.parser.positionalArguments().first());
  } else {
    return std::nullopt;
  }
  const QString program = ProgramName(arguments);
  err << program << ": " << problem << "\nTry '" << program << " --help'.\n";
  err.flush();
  return kUsageError;
}

}  // namespace k9t
