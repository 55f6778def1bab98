/*
 * Runs the acceptance test from a terminal or a script: arguments become settings, the settings a
 * job, and a runner carries the job out while a local event loop turns. Progress and questions go
 * to stderr, the usage text and the results to stdout. Signal and console handlers count stop
 * requests; a timer in the loop reads the count and tells the runner to cancel, so no handler
 * touches the job. Arguments, reference, consent and the report's path are settled before the
 * runner starts, and a refusal up to there ends with status 2.
 */
#include "care/commission_cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "care/cli.h"
#include "care/commission.h"
#include "care/commission_line.h"
#include "care/commission_report.h"
#include "lines/lines.h"
#include "link/line/line_address.h"
#include "link/line/serial_line.h"
#include "screens/port_text.h"
#include "translations/language.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace k9t::care {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

struct Cli {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::CommissionCli)
};

// One buffered stream for the whole process, built on first use. Text may stay in the buffer until
// a flush, so callers flush before they wait.
QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}
QTextStream& Err() {
  static QTextStream err(stderr);
  return err;
}

// Set by a signal; the event loop looks at it and stops the machine.
std::atomic<int> gStopAsked{0};
// Set once the loop has ended or the runner did not start; it releases a console handler still
// waiting in OnConsoleEvent.
std::atomic<bool> gStopped{false};

// A signal can interrupt any code, so this does no more than an atomic increment and leaves
// printing and Qt calls to the timer.
extern "C" void OnStopSignal(int) {
  ++gStopAsked;
}

#ifdef Q_OS_WIN
// Windows calls this on a thread of its own, so the event loop can go on writing the stops while
// it sleeps. The wait is 100 times 50 ms, about 5 seconds at most.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  ++gStopAsked;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the program when this returns: the stops go first.
    for (int i = 0; i < 100 && !gStopped; ++i) Sleep(50);
  }
  // TRUE keeps handlers registered earlier from running too, the C runtime's own for Ctrl+C among
  // them, so one key press is not counted twice and taken for the second request that gives up
  // waiting.
  return TRUE;
}
#endif

void CatchStops() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef Q_OS_WIN
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  // Closing the terminal raises SIGHUP, which by default would end the process before the stops
  // are written.
  std::signal(SIGHUP, OnStopSignal);
#endif
}

bool InputIsTerminal() {
#ifdef Q_OS_WIN
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

// A usage error: what is wrong on one line, and where the usage is.
int Usage(const QString& why) {
  Err() << "k9t-tool: " << CommandLineText(why) << "\n"
        << CommandLineText(QCoreApplication::translate("k9t::care::Cli", "请运行“%1 --help”查看用法。")
                               .arg(QStringLiteral("k9t-tool commission")))
        << "\n";
  Err().flush();
  return kUsage;
}

// For a command that is well formed but cannot go ahead. It tells the user that nothing was sent,
// so it may be called only before the runner starts.
int Refuse(const QString& why) {
  Err() << "k9t-tool: " << why << "\n" << Cli::tr("没有发送任何命令。") << "\n";
  Err().flush();
  return kUsage;
}

QString StepNames() {
  QStringList names;
  for (CommissionStep s : CommissionSteps()) names << StepName(s);
  return names.join(u' ');
}

}  // namespace

QString CommissionUsageText() {
  return Cli::tr(
             "用法：k9t-tool commission --port P --id N [--baud B] [--reference 备份文件]\n"
             "      [--cycles N] [--skip 步骤]... [--yes] --report 报告.html|报告.pdf\n"
             "调试验收：按顺序检查线路、控制器与参数（与参考备份比较）、两个电机的回零、\n"
             "十二个角度、正反转和停止、运行工程 N 次（默认 3 次，1 到 %1）、读取工程步，\n"
             "并写出报告。步骤：%2；--skip 可以给出多次，或以逗号分隔。\n"
             "回零、角度、正反转和工程会让机器运动：在终端上程序先问一次，脚本中须加 --yes。\n"
             "Ctrl+C 或 SIGTERM 先写停止 00004、00027、00023，再写出已完成部分的报告。\n"
             "运行结束时改写过的寄存器（40010/40011、40088/40089 及方向）写回原值；\n"
             "不写参数保存 00001。全部通过退出码为 0，有步骤未通过为 1，用法错误为 2。\n")
      .arg(CommissionJob::kCyclesMax)
      .arg(StepNames());
}

// value() gives an empty string past the end, so short lists need no check. One more word after
// "help commission" makes the size 4 and the answer false.
bool IsCommissionCommand(const QStringList& arguments) {
  const QStringList plain = WithoutLanguageOption(WithoutLeadingQtOptions(arguments));
  return plain.value(1) == QLatin1String("commission") ||
         (plain.value(1) == QLatin1String("help") &&
          plain.value(2) == QLatin1String("commission") && plain.size() == 3);
}

namespace {

int Run(const QStringList& given) {
  const QStringList args = WithoutLeadingQtOptions(given);
  const QStringList plain = WithoutLanguageOption(args);
  // The parser below does not know --lang, so a bad value is reported here.
  if (const LanguageOption lang = FindLanguageOption(args); lang.given && !lang.language)
    return Usage(Cli::tr("--lang 取 zh 或 en"));
  if (plain.value(1) == QLatin1String("help")) {
    Out() << CommissionUsageText();
    return kOk;
  }
  QCommandLineParser cl;
  // Makes -port mean --port instead of the four letters p, o, r and t.
  cl.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  cl.addOptions({{"port", "", "P"},
                 {"id", "", "N"},
                 {"baud", "", "B"},
                 {"reference", "", "FILE"},
                 {"cycles", "", "N"},
                 {"skip", "", "STEP"},
                 {"report", "", "FILE"},
                 {"yes", ""},
                 {{"h", "help"}, ""}});
  // The parser takes its first entry for the program's name, so that one is kept and the command
  // word dropped: "k9t-tool commission --id 5" goes in as "k9t-tool --id 5".
  if (!cl.parse(QStringList{plain.value(0)} + plain.mid(2))) return Usage(cl.errorText());
  if (cl.isSet("help")) {
    Out() << CommissionUsageText();
    return kOk;
  }
  // optionNames() lists a name once for each time it was given, which shows up a second --id;
  // value() alone would quietly take the last.
  const QStringList names = cl.optionNames();
  for (const QString& name : names)
    if (name != QLatin1String("skip") && names.count(name) > 1)
      return Usage(Cli::tr("--%1 只能给出一次").arg(name));
  if (!cl.positionalArguments().isEmpty())
    return Usage(Cli::tr("commission 不接受“%1”").arg(cl.positionalArguments().first()));

  CommissionSettings settings;
  if (!cl.isSet("port")) return Usage(Cli::tr("缺少 --port"));
  settings.target.port = cl.value("port");
  {
    int number = 0;
    QString name, why;
    if (settings.target.port.trimmed().isEmpty())
      return Usage(Cli::tr("--port 为空：请给出端口号或串口设备"));
    if (!ParsePortText(settings.target.port, &number, &name, &why)) return Usage(why);
  }
  if (!cl.isSet("id")) return Usage(Cli::tr("缺少 --id"));
  // Text that is no number leaves ok false; 0 and 248 are refused as well, 1 and 247 pass.
  bool ok = false;
  settings.target.id = cl.value("id").toInt(&ok);
  if (!ok || settings.target.id < 1 || settings.target.id > 247)
    return Usage(Cli::tr("--id 必须是 1 到 247 之间的设备ID号"));
  if (cl.isSet("baud")) {
    const auto baud = ParseStandardBaud(cl.value("baud"));
    if (!baud) return Usage(Cli::tr("--baud 必须是以下之一：%1").arg(StandardBaudList(", ")));
    settings.target.baud = *baud;
  }
  if (cl.isSet("cycles")) {
    const QString text = cl.value("cycles").trimmed();
    const int cycles = text.toInt(&ok);
    if (!ok || cycles < 1 || cycles > CommissionJob::kCyclesMax)
      return Usage(Cli::tr("--cycles 取 1 到 %1 之间的整数，“%2”不行")
                       .arg(CommissionJob::kCyclesMax)
                       .arg(text));
    settings.cycles = cycles;
  }
  // Repeats and commas add up in a set and empty parts are dropped: "--skip line,,controller
  // --skip line" leaves two steps.
  for (const QString& value : cl.values("skip")) {
    for (const QString& name : value.split(u',', Qt::SkipEmptyParts)) {
      const auto step = StepFromName(name);
      if (!step)
        return Usage(Cli::tr("--skip：没有“%1”这个步骤；步骤有 %2").arg(name, StepNames()));
      settings.skipped.insert(*step);
    }
  }
  if (!cl.isSet("report")) return Usage(Cli::tr("缺少 --report"));
  const QString report = cl.value("report");
  if (!ReportKindOf(report)) return Usage(Cli::tr("--report 的文件名应以 .html 或 .pdf 结尾"));
  if (cl.isSet("reference")) {
    QString error;
    settings.reference = LoadFile(cl.value("reference"), &error);
    if (!settings.reference) return Refuse(Cli::tr("参考备份不能用：%1").arg(error));
    settings.referenceName = cl.value("reference");
  }
  // When each moving step is skipped, no question is asked and goAhead stays false, with or
  // without --yes.
  bool moves = false;
  for (CommissionStep s : CommissionSteps())
    if (StepMoves(s) && !settings.skipped.contains(s)) moves = true;
  if (moves && cl.isSet("yes")) {
    settings.goAhead = true;
  } else if (moves) {
    if (!InputIsTerminal())
      return Refuse(
          Cli::tr("机器将要运动：在脚本中请加 --yes 表示同意，或用 --skip 跳过会运动的步骤"));
    Err() << Cli::tr(
                 "机器将要运动：电机回零、转到十二个角度、正转和反转，工程运行 %n 次。\n"
                 "确认机器周围安全后输入 yes 继续：",
                 nullptr, int(settings.cycles));
    Err().flush();
    QTextStream in(stdin);
    // At the end of the input readLine() gives a null string, which is refused like any other
    // answer than yes.
    const QString answer = in.readLine().trimmed().toLower();
    if (answer != QLatin1String("yes") && answer != QLatin1String("y") &&
        answer != QStringLiteral("是"))
      return Refuse(Cli::tr("没有得到同意"));
    settings.goAhead = true;
  }

  const Lines lines;
  CommissionJob job(settings, LineTestStep());
  // The time is taken once, so the final report carries the moment before the run. The last field
  // is false for the trial write only.
  ReportInfo info{settings.target.port, QStringLiteral(K9T_VERSION), QDateTime::currentDateTime(),
                  false};
  // The report's place is tried first, through the file writer: a target
  // that cannot be written is refused before anything moves.
  {
    QString error;
    if (!WriteReport(report, job, info, &error)) return Refuse(error);
  }
  info.finished = true;
  job.onStepStarted = [](const StepResult& r) {
    Err() << "k9t-tool: " << Cli::tr("%1……").arg(StepTitle(r)) << "\n";
    Err().flush();
  };
  job.onStepDone = [](const StepResult& r) {
    Err() << "k9t-tool: " << StepTitle(r) << Cli::tr("：") << StatusText(r.status)
          << (r.reason.isEmpty() ? QString() : Cli::tr("（%1）").arg(r.reason)) << "\n";
    Err().flush();
  };

  Runner runner(lines.New());
  QEventLoop loop;
  QObject::connect(&runner, &Runner::finished, &loop, &QEventLoop::quit);
  CatchStops();
  QTimer watch;
  bool told = false;
  bool abandoned = false;
  // The first request cancels but keeps the loop turning, because the stops still have to be
  // written and answered; a second one leaves the loop. Two presses within one 20 ms tick still
  // cancel first and give up on the next tick.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (gStopAsked == 0) return;
    if (!told) {
      told = true;
      Err() << "k9t-tool: "
            << Cli::tr("正在停止机器（00004、00027、00023）……再按一次 Ctrl+C 则不再等待应答")
            << "\n";
      Err().flush();
      runner.Cancel();
      return;
    }
    if (gStopAsked > 1 && !abandoned) {
      // Asked again: the stops not answered yet are not waited for.
      abandoned = true;
      Err() << "k9t-tool: " << Cli::tr("不再等待：没有得到应答的停止命令请在机器上确认") << "\n";
      Err().flush();
      loop.quit();
    }
  });
  watch.start(20);
  QString error;
  // A run that cannot start still gets a report with the reason. An error in writing it is
  // dropped, since the status is 1 either way.
  if (!runner.Start(settings.target, &job, &error)) {
    gStopped = true;
    Err() << "k9t-tool: " << error << "\n";
    QString ignored;
    job.LineLost(error);
    WriteReport(report, job, info, &ignored);
    return kFailed;
  }
  // A run that is already over has emitted finished before the loop began. quit() does nothing to
  // a loop that is not running, so exec() would then wait without end.
  if (runner.Running()) loop.exec();
  gStopped = true;
  watch.stop();
  if (abandoned) job.LineLost(Cli::tr("运行被再次中断，没有等到全部应答"));

  // One line a step, separated by tabs: status, title and, when there is one, the reason.
  for (const StepResult& r : job.results())
    Out() << QStringLiteral("%1\t%2").arg(StatusText(r.status), StepTitle(r))
          << (r.reason.isEmpty() ? QString() : QStringLiteral("\t") + r.reason) << "\n";
  for (const QString& s : job.stops()) Out() << s << "\n";
  for (const PutBack& p : job.putBacks())
    if (!p.done) Out() << Cli::tr("没有恢复 %1：%2").arg(p.number).arg(p.note) << "\n";
  Out().flush();
  if (!WriteReport(report, job, info, &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  Err() << "k9t-tool: " << Cli::tr("报告已写入 %1").arg(report) << "\n";
  return job.allPassed() ? kOk : kFailed;
}

}  // namespace

int RunCommissionCommand(int argc, char* argv[]) {
#ifndef Q_OS_WIN
  // No window: the report's pages and its picture are drawn off screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  // The constructor reads the platform variable, so that is set above. The language goes in before
  // Run, which translates its messages as it makes them.
  QGuiApplication app(argc, argv);
  InstallLanguage(app, CommandLineLanguage(app.arguments()));
  const int rc = Run(app.arguments());
  Out().flush();
  Err().flush();
  return rc;
}

}  // namespace k9t::care
