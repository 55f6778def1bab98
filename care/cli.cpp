/*
 * Turns a care command's arguments into work on a controller or on files, and the outcome into an
 * exit status. RunCareArguments strips Qt's and the language options, then hands the rest to the
 * handler of the first word. A handler has Parse check its options before a line is opened; those
 * that run a job do it through RunJob, which waits in an event loop while Report prints progress.
 * Findings go to stdout, progress and errors to stderr, so a script can capture the first alone.
 * One Lines object serves the whole command. The language must be installed first, because texts
 * are translated as they are built.
 */
#include "care/cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>

#include "care/jobs.h"
#include "care/line_test.h"
#include "care/listen.h"
#include "care/program_jobs.h"
#include "files/safe_file.h"
#include "lines/lines.h"
#include "link/line/line_address.h"
#include "link/line/serial_line.h"
#include "screens/port_text.h"
#include "translations/language.h"

namespace k9t::care {
namespace {

// Scripts see these numbers, so they must stay as they are. The compare commands use 1 for
// "different" and 2 for "could not compare".
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// One stream for the whole process, made at first use. It buffers, so whoever writes something
// that must appear at once has to flush it.
QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}
// Kept apart from Out(): the two buffers are independent, and the order in which they show on a
// terminal depends on the flushes.
QTextStream& Err() {
  static QTextStream err(stderr);
  return err;
}

// What the command line says.
struct Cli {
  // Gives the free functions here a tr(). The name in brackets is the translation context: if it
  // changes, lookups no longer match the translated entries and the source text is shown.
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Cli)
};

}  // namespace

namespace {

// The step program's command.
QString ProgramUsageText() {
  // Built at each call, not kept in a constant, so that it comes out in the language installed by
  // then.
  return Cli::tr(
      "      k9t-tool program read|write|compare --port P --id N [--baud B] 文件 [--save]\n"
      "program read 把整个工程（工程头和每一步）读入工程文件；program write 只写入与控制器\n"
      "不同的步和寄存器，逐个读回校验，加 --save 则让控制器保存参数；program compare\n"
      "比较工程文件与控制器（相同为 0，不同为 1）。write 先检查文件，有问题则什么也不写。\n");
}


// The line test's command.
QString LineTestUsageText() {
  // The two .arg calls bind to the first text only, before the + joins the second; a %1 added to
  // the listen text would need an .arg of its own.
  return Cli::tr(
             "      k9t-tool linetest --port P --id N [--baud 9600,19200,...] [--count N]\n"
             "linetest 在每种波特率下定时读取 N 次（默认 %1 次，最多 %2 次；波特率默认 9600），\n"
             "列出应答、丢失、CRC 和长度错误、往返时间（中位、99%、最长和分布）、适配器的回显\n"
             "和 USB 转换器的延迟计时器，并说明线路的问题和解决办法。只读取，不写入控制器。\n"
             "线路良好为 0，有问题为 1。\n")
      .arg(LineTestJob::kDefaultCount)
      .arg(LineTestJob::kMostCount) +
         Cli::tr("      k9t-tool listen --port P [--baud B] [--log FILE]\n"
                 "listen 只监听线路上另一台主站的通信，不发送任何字节（DTR 和 RTS 保持关闭）：\n"
                 "每个请求和它的应答按寄存器表显示，--log 同时写入文件；按 Ctrl+C 停止。\n"
                 "可用于串口和 tcp://（透明传输的串口服务器），不能用于 mbtcp://。\n");
}

// What --port takes, as it is on this system.
QString PortText() {
#ifdef Q_OS_WIN
  return Cli::tr(
      "--port 的写法与串口号输入框相同：端口号 n 即 COMn（如 --port 3 或 --port COM3，\n"
      "见设备管理器的“端口 (COM 和 LPT)”）、tcp://主机:端口（串口服务器）、\n"
      "mbtcp://主机:端口/单元标识符（Modbus TCP 网关）或 sim（程序内置的虚拟控制器）。\n");
#else
  return Cli::tr(
      "--port 的写法与串口号输入框相同：端口号（见 K9T_PORT_<n>）、设备路径、\n"
      "tcp://主机:端口（串口服务器）、mbtcp://主机:端口/单元标识符（Modbus TCP 网关）\n"
      "或 sim（程序内置的虚拟控制器）。\n");
#endif
}
// Where the language comes from without --lang.
QString LanguageDefaultText() {
#ifdef Q_OS_WIN
  return Cli::tr("--lang zh|en：输出所用的语言（默认按 Windows 的显示语言）。\n");
#else
  return Cli::tr("--lang zh|en：输出所用的语言（默认按 LC_ALL、LC_MESSAGES、LANG 中最先设置的一个）。\n");
#endif
}

}  // namespace

QString UsageText() {
  // The text is joined from pieces so that the parts that depend on the system can be translated
  // apart, and so that %1 is filled in its own piece only.
  return Cli::tr(
             "用法：k9t-tool scan    --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS] [--all]\n"
             "      k9t-tool backup  --port P --id N [--baud B] 文件\n"
             "      k9t-tool compare --port P --id N [--baud B] 文件\n"
             "      k9t-tool compare 文件1 文件2\n"
             "      k9t-tool restore --port P --id N [--baud B] 文件 [--save] [--link-settings]\n") +
         PortText() +
         Cli::tr(
             "--baud：主界面波特率框中的一种，见下面的列表。\n"
             "scan 依次用每种常用波特率（9600 19200 38400 57600 115200）探测，用 --baud\n"
             "可以指定其中几种（按给出的顺序）；--wait 是每次探测在传输时间之外多等的时间\n"
             "（默认 100 毫秒）。scan 找到第一个控制器就停止，加 --all 则查找全部。\n"
             "在网络线路（tcp://、mbtcp://）和 sim 上波特率不传到控制器，每个 ID 只询问一次。\n"
             "restore 写入不同的寄存器，逐个读回校验，加 --save 则让控制器保存参数；\n"
             "设备ID号和波特率只在加 --link-settings 时写入。\n") +
         LanguageDefaultText() +
         Cli::tr("可用的波特率：%1\n").arg(StandardBaudList(" ")) + ProgramUsageText() +
         LineTestUsageText();
}

namespace {

// Returns the usage status, so a handler can leave with "return Usage(...)". The reason stands
// before the long usage text.
int Usage(const QString& why) {
  Err() << "k9t-tool: " << why << "\n" << UsageText();
  Err().flush();
  return kUsage;
}

// Progress on stderr, a line at every tenth of the work.
void Report(const QString& what, int done, int total, int* lastTenth) {
  // A total of zero would divide by zero below; there is nothing to report then.
  if (total <= 0) return;
  // Integer division gives the step: with a total of 247, done 24 gives 0 and done 25 gives 1, so
  // a new line is printed at 25.
  const int tenth = done * 10 / total;
  if (tenth == *lastTenth) return;
  *lastTenth = tenth;
  Err() << "k9t-tool: " << what << " " << done << "/" << total << "\n";
  Err().flush();
}

// Runs a job to its end on a serial line of its own; false when the line
// could not be opened. `describe`, when given, says more in each progress line.
bool RunJob(const Lines& lines, const Target& target, Job& job, const QString& what,
            QString* error, const std::function<QString()>& describe = nullptr) {
  // The runner gets a new line for this one job and is destroyed on return. The job belongs to the
  // caller and must outlive this call.
  Runner runner(lines.New());
  int lastTenth = -1;
  // `describe` is called at the moment of the progress signal, so it can show the job's present
  // state. Since lastTenth starts at -1, the first report is printed even at tenth 0.
  QObject::connect(&runner, &Runner::progress, [&](int done, int total) {
    Report(describe ? Cli::tr("%1（%2）").arg(what, describe()) : what, done, total, &lastTenth);
  });
  QEventLoop loop;
  // Connected before Start, so that an end that comes early is not missed.
  QObject::connect(&runner, &Runner::finished, &loop, &QEventLoop::quit);
  if (!runner.Start(target, &job, error)) return false;
  // A job may have ended within Start already. Its quit() would then have reached a loop not yet
  // running, and exec() would wait for a signal that never comes.
  if (runner.Running()) loop.exec();
  // True means only that the line was opened and the run is over. Whether the work succeeded is in
  // job.error(), which callers must check as well.
  return true;
}

// Filled in place through a pointer, since QCommandLineParser cannot be copied. The parser stays
// here so that a handler can still ask for the options that only it knows.
struct Parsed {
  Target target;
  QStringList files;
  QCommandLineParser parser;
  // Tells a given --id from the target's initial value; NeedLine relies on it.
  bool haveId = false;
};

// The commands whose options differ from the others'.
enum class Form { Scan, LineTest, Listen, Other };

// The options every command takes; false with a usage error printed.
std::optional<int> Parse(const QStringList& args, Form form, Parsed* p) {
  // An empty result means go on; a number is the exit status to return at once, with the error
  // already printed. A missing --port or --id is not refused here, because comparing two files
  // needs neither.
  const bool scan = form == Form::Scan;
  QCommandLineParser& cl = p->parser;
  // A single dash works as two do: "-port 3" is "--port 3", not a row of one-letter options.
  cl.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // An option with a third entry takes a value; the others are plain switches. All commands share
  // this one list, so an option that does not belong to the command is known here and gets its own
  // message below.
  cl.addOptions({{"port", "", "P"},
                 {"id", "", "N"},
                 {"baud", "", "B"},
                 {"ids", "", "A-B"},
                 {"wait", "", "MS"},
                 {"save", ""},
                 {"all", ""},
                 {"link-settings", ""},
                 {"count", "", "N"},
                 {"log", "", "FILE"}});
  if (!cl.parse(args)) return Usage(cl.errorText());
  // Given twice, an option would be taken at its last value unseen.
  const QStringList given = cl.optionNames();
  // optionNames() holds a name once for each time it was given, which is what makes the count
  // work.
  for (const QString& name : given)
    if (given.count(name) > 1) return Usage(Cli::tr("--%1 只能给出一次").arg(name));
  for (const char* only : {"ids", "wait", "all"})
    if (!scan && cl.isSet(only)) return Usage(Cli::tr("--%1 只用于 scan").arg(only));
  if (scan && cl.isSet("id")) return Usage(Cli::tr("scan 用 --ids，不用 --id"));
  if (form != Form::LineTest && cl.isSet("count"))
    return Usage(Cli::tr("--count 只用于 linetest"));
  if (form == Form::LineTest)
    for (const char* other : {"save", "link-settings"})
      if (cl.isSet(other)) return Usage(Cli::tr("--%1 不用于 linetest").arg(other));
  if (form != Form::Listen && cl.isSet("log")) return Usage(Cli::tr("--log 只用于 listen"));
  if (form == Form::Listen)
    for (const char* other : {"id", "save", "link-settings"})
      if (cl.isSet(other)) return Usage(Cli::tr("--%1 不用于 listen：监听时不发送任何请求").arg(other));
  p->target.port = cl.value("port");
  // isSet tells "--port" with an empty value from no --port at all, and each gets its own message.
  if (cl.isSet("port")) {
    int number = 0;
    QString name, why;
    if (p->target.port.trimmed().isEmpty())
      return Usage(Cli::tr("--port 为空：请给出端口号或串口设备"));
    // For the kinds that are not serial, the parser's own reason is shown, as it can say which
    // part is wrong. For a serial port the general list of accepted forms helps more.
    if (KindOfPortText(p->target.port) != LineKind::Serial) {
      if (!ParsePortText(p->target.port, &number, &name, &why)) return Usage(why);
    } else if (!ParsePortText(p->target.port, &number, &name, &why)) {
      return Usage(
          Cli::tr("--port 应为 0 到 255 之间的端口号、串口设备、tcp://主机:端口、"
                  "mbtcp://主机:端口/单元标识符 或 sim"));
    }
  }
  if (cl.isSet("id")) {
    bool ok = false;
    p->target.id = cl.value("id").toInt(&ok);
    // 1 to 247 are the addresses Modbus gives to single devices; 0 is broadcast, which no device
    // answers.
    if (!ok || p->target.id < 1 || p->target.id > 247)
      return Usage(Cli::tr("--id 必须是 1 到 247 之间的设备ID号"));
    p->haveId = true;
  }
  // Scan and linetest accept a list of rates here and parse it themselves. Without --baud the
  // target keeps its initial rate.
  if ((form == Form::Other || form == Form::Listen) && cl.isSet("baud")) {
    const auto baud = ParseStandardBaud(cl.value("baud"));
    if (!baud) return Usage(Cli::tr("--baud 必须是以下之一：%1").arg(StandardBaudList(", ")));
    p->target.baud = *baud;
  }
  p->files = cl.positionalArguments();
  return std::nullopt;
}

// Names one missing option at a time, the port first, and leaves `why` alone when both are there.
bool NeedLine(const Parsed& p, QString* why) {
  if (!p.parser.isSet("port"))
    *why = Cli::tr("缺少 --port");
  else if (!p.haveId)
    *why = Cli::tr("缺少 --id");
  else
    return true;
  return false;
}

int Scan(const Lines& lines, const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, Form::Scan, &p)) return *rc;
  if (!p.parser.isSet("port")) return Usage(Cli::tr("缺少 --port"));
  if (!p.files.isEmpty()) return Usage(Cli::tr("scan 不接受文件"));
  int first = 1, last = 247;
  if (p.parser.isSet("ids")) {
    // "1-20" gives first 1 and last 20, and "5" alone gives 5 to 5. "1-" fails because its second
    // part is empty, "1-5-9" because it has three parts, and "20-1" because the first is above the
    // last.
    const QStringList range = p.parser.value("ids").split(u'-');
    bool a = false, b = true;
    first = range.value(0).toInt(&a);
    last = range.size() == 2 ? range[1].toInt(&b) : first;
    if (!a || !b || range.size() > 2 || first < 1 || last > 247 || first > last)
      return Usage(Cli::tr("--ids 应为 1-247 之内的一个ID号或一个范围，例如 1-20"));
  }
  std::vector<int> bauds = ScanJob::UsualBauds();
  if (p.parser.isSet("baud")) {
    QString why;
    if (!ParseBaudList(p.parser.value("baud"), true, &bauds, &why)) return Usage(why);
  }
  // On a network line, or the built-in controller, no rate reaches the
  // controller's wire: each ID is asked once.
  const bool baudOnWire = ScanJob::BaudOnWire(p.target.port);
  if (!baudOnWire) {
    // The note is only for someone who asked for several rates; the usual list is cut down
    // silently.
    if (bauds.size() > 1 && p.parser.isSet("baud"))
      Err() << "k9t-tool: "
            << Cli::tr("%1 线路上波特率不传到控制器：每个 ID 只询问一次（按 %2 计算传输时间）")
                   .arg(p.target.port)
                   .arg(bauds.front())
            << "\n";
    // The one rate left still matters: it is used to reckon the transmission time.
    bauds.resize(1);
  }
  int wait = ScanJob::kDefaultWaitMs;
  if (p.parser.isSet("wait")) {
    bool ok = false;
    wait = p.parser.value("wait").toInt(&ok);
    if (!ok || wait < 0 || wait > 60000) return Usage(Cli::tr("--wait 取毫秒数，0 到 60000"));
  }
  ScanJob job(first, last, bauds, wait, p.parser.isSet("all"));
  // Flushed for each controller found, so that it shows during a long scan and also when stdout is
  // a pipe, which would otherwise hold it back.
  job.onFound = [baudOnWire](const ScanJob::Found& f) {
    Out() << (baudOnWire ? Cli::tr("ID %1 波特率 %2").arg(f.id).arg(f.baud)
                         : Cli::tr("ID %1").arg(f.id))
          << "\n";
    Out().flush();
  };
  QString error;
  // The line is opened at the first ID and rate of the scan.
  p.target.id = first;
  p.target.baud = bauds.front();
  QElapsedTimer clock;
  clock.start();
  const auto describe = [&] { return ScanProgress(job, clock.nsecsElapsed()); };
  // job.error() has meaning only after a run, hence the order. An empty `error` afterwards means
  // that the line opened and the job itself failed.
  if (!RunJob(lines, p.target, job, Cli::tr("查找"), &error, describe) || !job.error().isEmpty()) {
    Err() << "k9t-tool: " << (error.isEmpty() ? job.error() : error) << "\n";
    return kFailed;
  }
  // Finding nothing counts as failure, so a script can test the status without reading the output.
  if (job.found().empty()) {
    Err() << "k9t-tool: " << Cli::tr("没有控制器应答") << "\n";
    return kFailed;
  }
  return kOk;
}

// Reads the controller; the error in words when it could not.
std::optional<Snapshot> ReadController(const Lines& lines, const Target& target, QString* error) {
  // Joins the two ways to fail, a line that does not open and a read that stops, into one: no
  // snapshot and the reason in `error`. A partly read controller is never returned.
  ReadJob job(target.id);
  if (!RunJob(lines, target, job, Cli::tr("读取"), error)) return std::nullopt;
  if (!job.error().isEmpty()) {
    *error = job.error();
    return std::nullopt;
  }
  return job.snapshot();
}

int Backup(const Lines& lines, const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, Form::Other, &p)) return *rc;
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (p.files.size() != 1) return Usage(Cli::tr("backup 需要一个文件"));
  QString error;
  const auto snapshot = ReadController(lines, p.target, &error);
  // The file is written only after a complete read, so a failed read does not touch an existing
  // backup.
  if (!snapshot || !SaveFile(p.files[0], *snapshot, &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  Err() << "k9t-tool: "
        << Cli::tr("%1 个寄存器和 %2 步工程已写入 %3")
               .arg(snapshot->registers.size())
               .arg(snapshot->steps.size())
               .arg(p.files[0])
        << "\n";
  return kOk;
}

int Compare(const Lines& lines, const QStringList& args) {
  // Kept apart from 1, which here means that the two sides differ.
  constexpr int kCannot = 2;
  Parsed p;
  if (auto rc = Parse(args, Form::Other, &p)) return *rc;
  QString error;
  std::optional<Snapshot> left, right;
  QString leftName = Cli::tr("文件"), rightName = Cli::tr("控制器");
  // Two files are compared without a controller only when no --port is given. With --port, two
  // files end in the usage error below.
  if (p.files.size() == 2 && !p.parser.isSet("port")) {
    left = LoadFile(p.files[0], &error);
    // The second side is fetched only when the first loaded, so `error` keeps the first reason,
    // and in the other form a bad file is refused before the line is opened.
    if (left) right = LoadFile(p.files[1], &error);
    leftName = p.files[0];
    rightName = p.files[1];
  } else {
    QString why;
    if (!NeedLine(p, &why)) return Usage(why);
    if (p.files.size() != 1)
      return Usage(Cli::tr("compare 需要一个文件和一台控制器，或者两个文件"));
    left = LoadFile(p.files[0], &error);
    if (left) right = ReadController(lines, p.target, &error);
  }
  if (!left || !right) {
    Err() << "k9t-tool: " << error << "\n";
    return kCannot;
  }
  // The namespace is needed: the handler of the same name in the unnamed namespace would hide the
  // comparing function.
  const auto rows = care::Compare(*left, *right);
  for (const ShownRow& r : ShownRows(rows))
    if (r.differs)
      Out() << Cli::tr("%1：%2 %3，%4 %5").arg(r.describe(), leftName, r.left, rightName, r.right)
            << "\n";
  Out().flush();
  return AnyDifference(rows) ? kFailed : kOk;
}

// "--save": the controller stores what was written (coil 00001); false, and
// why told, when it did not.
bool Save(const Lines& lines, const Target& target) {
  // A run of its own after the writing one, so the line is opened again.
  SaveJob save;
  QString error;
  if (!RunJob(lines, target, save, Cli::tr("保存"), &error) || !save.error().isEmpty()) {
    Err() << "k9t-tool: " << (error.isEmpty() ? save.error() : error) << "\n";
    return false;
  }
  Err() << "k9t-tool: " << Cli::tr("控制器已保存参数") << "\n";
  return true;
}

// What a write job (a restore, a program write) wrote and could not verify,
// a register a line, and why it stopped, with how far it got; false when
// it did not write and verify everything.
template <class WriteJob>
bool ReportWrites(const WriteJob& job, QString (*describe)(int step, int number)) {
  // The lists are printed even when the job stopped with an error, as the user must know which
  // registers have changed by then.
  for (const Key& k : job.written())
    Out() << Cli::tr("已写入 %1").arg(describe(k.step, k.number)) << "\n";
  for (const auto& [k, reason] : job.unverified())
    Out() << Cli::tr("未通过校验 %1：%2").arg(describe(k.step, k.number), reason) << "\n";
  Out().flush();
  if (!job.error().isEmpty()) {
    Err() << "k9t-tool: " << job.error() << "\n";
    // With 12 of 40 planned registers written, this says 12 of 40. It is left out when all were
    // written before the error came.
    if (job.written().size() < job.planned().size())
      Err() << "k9t-tool: "
            << Cli::tr("中断前已写入 %1 个寄存器（共 %2 个）")
                   .arg(job.written().size())
                   .arg(job.planned().size())
            << "\n";
    return false;
  }
  // Without an error, a single unverified register is still enough to fail the command.
  return job.unverified().isEmpty();
}

int Restore(const Lines& lines, const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, Form::Other, &p)) return *rc;
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (p.files.size() != 1) return Usage(Cli::tr("restore 需要一个文件"));
  QString error;
  const auto file = LoadFile(p.files[0], &error);
  // The controller is read even though the file holds all the values: only registers that differ
  // are written, so its present values are needed.
  const auto controller = file ? ReadController(lines, p.target, &error) : std::nullopt;
  if (!file || !controller) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  QSet<Key> ticked;
  for (const Difference& d : care::Compare(*file, *controller))
    if (d.differs() && (p.parser.isSet("link-settings") || !IsLinkSetting(d.number)))
      ticked.insert({d.step, d.number});
  RestoreJob job(*file, *controller, ticked);
  // The job can refuse already when it is built. It is then not run, and ReportWrites prints its
  // error.
  if (job.error().isEmpty() && !RunJob(lines, p.target, job, Cli::tr("写入"), &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  if (!ReportWrites(job, Describe)) return kFailed;
  // Saving is asked for only after every write was verified; after a failure the controller gets
  // no save command.
  if (p.parser.isSet("save") && !Save(lines, p.target)) return kFailed;
  Err() << "k9t-tool: " << Cli::tr("%1 个寄存器已写入并校验").arg(job.written().size()) << "\n";
  return kOk;
}

// "program read|write|compare": the step program between a file and the
// controller.
int ProgramCommand(const Lines& lines, const QStringList& args) {
  constexpr int kCannot = 2;
  Parsed p;
  if (auto rc = Parse(args, Form::Other, &p)) return *rc;
  // The action is the first plain word and the file the second: "program write a" gives "write"
  // and "a". value(0) is empty when there is none, which fails the check below.
  const QString action = p.files.value(0);
  if (action != "read" && action != "write" && action != "compare")
    return Usage(Cli::tr("program 后面应为 read、write 或 compare"));
  if (p.parser.isSet("link-settings")) return Usage(Cli::tr("--link-settings 不用于 program"));
  if (p.parser.isSet("save") && action != "write") return Usage(Cli::tr("--save 只用于 program write"));
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (p.files.size() != 2) return Usage(Cli::tr("program %1 需要一个工程文件").arg(action));
  const QString path = p.files[1];
  QString error;
  std::optional<Program> file;
  if (action != "read") {
    // A program that cannot be sent is refused before the line is opened.
    file = LoadProgram(path, &error);
    if (!file) {
      Err() << "k9t-tool: " << error << "\n";
      return action == "compare" ? kCannot : kFailed;
    }
  }
  // All three actions read the controller first; write needs its present state to find what
  // differs.
  ProgramReadJob read;
  const bool opened = RunJob(lines, p.target, read, Cli::tr("读取"), &error);
  if (!opened || !read.error().isEmpty()) {
    Err() << "k9t-tool: " << (opened ? read.error() : error) << "\n";
    // The count of steps says something only if the line was opened and the read broke off midway.
    if (opened)
      Err() << "k9t-tool: "
            << Cli::tr("已读取 %1 步（共 %2 步）").arg(read.stepsRead()).arg(read.totalSteps())
            << "\n";
    return action == "compare" ? kCannot : kFailed;
  }
  const Program controller = read.program();
  if (action == "read") {
    if (!files::WriteFile(path, ProgramToJson(controller, p.target.id), &error)) {
      Err() << "k9t-tool: " << error << "\n";
      return kFailed;
    }
    Err() << "k9t-tool: " << Cli::tr("%1 步工程已写入 %2").arg(controller.total()).arg(path) << "\n";
    // Problems in a program read from the controller are only noted: the file is already written
    // and the status stays 0.
    for (const ProgramProblem& problem : CheckProgram(controller))
      Err() << "k9t-tool: " << Cli::tr("注意：%1").arg(problem.text) << "\n";
    return kOk;
  }
  const auto differences = CompareProgram(*file, controller);
  if (action == "compare") {
    for (const ProgramDifference& d : differences)
      Out() << Cli::tr("%1：%2 %3，%4 %5")
                   .arg(DescribeDifference(d), Cli::tr("文件"), ShownValue(*file, d),
                        Cli::tr("控制器"), ShownValue(controller, d))
            << "\n";
    Out().flush();
    return differences.empty() ? kOk : kFailed;
  }
  ProgramWriteJob job(*file, controller);
  // With nothing to write no line is opened for the job, yet --save below is still carried out.
  if (!job.nothingToDo() && !RunJob(lines, p.target, job, Cli::tr("写入工程"), &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  if (!ReportWrites(job, DescribeRegister)) return kFailed;
  if (p.parser.isSet("save") && !Save(lines, p.target)) return kFailed;
  Err() << "k9t-tool: "
        << (job.nothingToDo() ? Cli::tr("控制器的工程与文件相同，无需写入")
                              : Cli::tr("%1 个寄存器已写入并校验").arg(job.written().size()))
        << "\n";
  return kOk;
}

// "linetest": timed reads at each rate, the table and what it shows.
int LineTest(const Lines& lines, const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, Form::LineTest, &p)) return *rc;
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (!p.files.isEmpty()) return Usage(Cli::tr("linetest 不接受文件"));
  std::vector<int> bauds = {p.target.baud};
  // Without --baud the list keeps the target's single rate from the line above.
  if (p.parser.isSet("baud") && !ParseBaudList(p.parser.value("baud"), false, &bauds, &why))
    return Usage(why);
  // An explicit --baud is the rate the line opens at, as for the other commands.
  int count = LineTestJob::kDefaultCount;
  if (p.parser.isSet("count")) {
    bool ok = false;
    count = p.parser.value("count").toInt(&ok);
    if (!ok || count < 1 || count > LineTestJob::kMostCount)
      return Usage(Cli::tr("--count 取每种波特率的读取次数，1 到 %1").arg(LineTestJob::kMostCount));
  }
  if (!ScanJob::BaudOnWire(p.target.port) && bauds.size() > 1) {
    Err() << "k9t-tool: "
          << Cli::tr("%1 线路上波特率不传到控制器：只测试一次（按 %2 计算传输时间）")
                 .arg(p.target.port)
                 .arg(bauds.front())
          << "\n";
    bauds.resize(1);
  }
  p.target.baud = bauds.front();
  LineTestJob job(p.target.port, p.target.id, bauds, count, SysfsRoot());
  int baud = bauds.front();
  // The job tells each change of rate, and `describe` reads the same variable, so progress lines
  // name the rate under test. Both live until RunJob returns.
  job.onBaud = [&baud](int b) { baud = b; };
  QString error;
  const auto describe = [&] { return Cli::tr("%1 波特").arg(baud); };
  if (!RunJob(lines, p.target, job, Cli::tr("线路测试"), &error, describe)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  Out() << ReportText(job.result());
  Out().flush();
  // A cancelled test fails even if its figures look good, as they cover only part of the reads.
  return LineIsGood(job.result()) && !job.result().cancelled ? kOk : kFailed;
}

// Set by SIGINT or SIGTERM: the listener stops and tells its figures.
volatile std::sig_atomic_t g_stop = 0;
// Sets a flag and no more: little else is allowed in a signal handler, and quitting a Qt event
// loop is not.
extern "C" void AskedToStop(int) { g_stop = 1; }

// "listen": every frame another master and its controllers put on the line,
// until Ctrl+C (or SIGTERM).
int Listen(const Lines& lines, const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, Form::Listen, &p)) return *rc;
  if (!p.parser.isSet("port")) return Usage(Cli::tr("缺少 --port"));
  if (!p.files.isEmpty()) return Usage(Cli::tr("listen 不接受文件"));
  Listening listening(lines.New());
  QObject::connect(&listening, &Listening::heard, [](const QString& line) {
    Out() << line << "\n";
    Out().flush();
  });
  QEventLoop loop;
  QString lostWhy;
  // A lost line ends the loop just as Ctrl+C does; lostWhy tells the two apart afterwards.
  QObject::connect(&listening, &Listening::lost, [&](const QString& why) {
    lostWhy = why;
    loop.quit();
  });
  QString error;
  if (!listening.Start(p.target.port, p.target.baud, p.parser.value("log"), &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  // Cleared for each run, because a process can run several commands through RunCareArguments and
  // an old stop would end this one at once.
  g_stop = 0;
  std::signal(SIGINT, AskedToStop);
  std::signal(SIGTERM, AskedToStop);
  QTimer poll;
  // Carries the handler's flag into the event loop; at 50 ms a stop is noticed quickly with hardly
  // any load.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (g_stop) loop.quit();
  });
  poll.start(50);
  loop.exec();
  // The default actions are put back before the line is closed, so a second Ctrl+C can end the
  // process if stopping takes long.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  listening.Stop();
  if (!lostWhy.isEmpty()) {
    Err() << "k9t-tool: " << lostWhy << "\n";
    return kFailed;
  }
  // Trouble with the log does not end the listening; it is told here and makes the status 1.
  if (!listening.logTrouble().isEmpty()) {
    Err() << "k9t-tool: " << listening.logTrouble() << "\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace

namespace {

// Must name the same words as the chain in RunCareArguments: a command missing here is not
// recognised as a care command by IsCareCommand.
bool IsCareWord(const QString& word) {
  for (const char* c : {"scan", "backup", "compare", "restore", "program", "linetest", "listen"})
    if (word == QLatin1String(c)) return true;
  return false;
}

// "help scan" is "scan --help".
bool IsHelpFor(const QStringList& plain) {
  return plain.size() == 3 && plain.at(1) == QLatin1String("help") && IsCareWord(plain.at(2));
}

}  // namespace

const std::vector<QtOption>& QtOptions() {
  static const std::vector<QtOption> options = {
      {"style", true},           {"stylesheet", true},      {"qmljsdebugger", true},
      {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true},
      {"plugin", true},          {"qwindowgeometry", true}, {"qwindowicon", true},
      {"qwindowtitle", true},    {"session", true},         {"display", true},
      {"geometry", true},        {"dialogs", true},         {"fontengine", true},
      {"widgetcount", false},    {"reverse", false}};
  return options;
}

QStringList WithoutLeadingQtOptions(const QStringList& arguments) {
  // The program name is kept; mid() gives an empty list when there are no arguments at all.
  QStringList kept = arguments.mid(0, 1);
  qsizetype i = 1;
  for (; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // Stops at the first plain word, the command, or at "--". From there on nothing is removed, so
    // a command's own options are never mistaken for Qt's.
    if (!a.startsWith(u'-') || a == QLatin1String("--")) break;
    // One or two dashes are cut off, and anything from "=" on: "-style=fusion" gives "style".
    const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
    const auto qt = std::find_if(QtOptions().begin(), QtOptions().end(),
                                 [&](const QtOption& o) { return name == QLatin1String(o.name); });
    // The value of --lang is copied along with it; otherwise "zh" would pass for the first plain
    // word and end the loop too early.
    if (qt == QtOptions().end()) {
      kept << a;  // --lang and its value, or anything else: the parser's to judge
      if ((a == QLatin1String("--lang") || a == QLatin1String("-lang")) && i + 1 < arguments.size())
        kept << arguments[++i];
      continue;
    }
    // "-platform offscreen" takes up two arguments, "-style=fusion" one. If the value is missing
    // at the end, i goes one past the size and mid() below returns an empty list.
    if (qt->takesValue && !a.contains(u'=')) ++i;  // and its value
  }
  return kept + arguments.mid(i);
}

bool IsCareCommand(const QStringList& arguments) {
  const QStringList plain = WithoutLanguageOption(WithoutLeadingQtOptions(arguments));
  return IsCareWord(plain.value(1)) || IsHelpFor(plain);
}

int RunCareArguments(const QStringList& given) {
  // Qt's options before the command are Qt's: a care command opens no window.
  const QStringList args = WithoutLeadingQtOptions(given);
  // --lang has chosen the language already, before the command or after.
  const QStringList plain = WithoutLanguageOption(args);
  // Empty when no command is given, which ends in the unknown command error below.
  const QString command = plain.value(1);
  // QCommandLineParser takes the first word as the program name.
  const QStringList rest = QStringList{plain.value(0)} + plain.mid(2);
  // One set of lines for the whole run: every step reaches the same
  // built-in controller, whose save is then the one the next step reads.
  const Lines lines;
  lines.setBuiltinTrouble([](const QString& why) {
    Err() << "k9t-tool: " << why << "\n";
    Err().flush();
  });
  int rc = kUsage;
  // Looked up in `args`, since `plain` no longer has the option. A language that is not known is
  // refused before any command runs.
  if (const LanguageOption lang = FindLanguageOption(args); lang.given && !lang.language) {
    rc = Usage(Cli::tr("--lang 取 zh 或 en"));
  } else if (rest.contains("--help") || rest.contains("-h") || IsHelpFor(plain)) {
    // Help is looked for among all the words, so it wins over other mistakes in the line and
    // nothing is sent to a controller.
    Out() << UsageText();
    rc = kOk;
  } else if (command == "scan")
    rc = Scan(lines, rest);
  else if (command == "backup")
    rc = Backup(lines, rest);
  else if (command == "compare")
    rc = Compare(lines, rest);
  else if (command == "restore")
    rc = Restore(lines, rest);
  else if (command == "program")
    rc = ProgramCommand(lines, rest);
  else if (command == "linetest")
    rc = LineTest(lines, rest);
  else if (command == "listen")
    rc = Listen(lines, rest);
  else
    rc = Usage(Cli::tr("未知命令“%1”").arg(command));
  // Both streams are emptied before returning, so a caller inside a living application sees the
  // whole output too.
  Out().flush();
  Err().flush();
  return rc;
}

int RunCareCommand(int argc, char* argv[]) {
  // A core application needs no display. Its arguments() is used instead of argv, because on
  // Windows it keeps characters outside the local code page, as in file names.
  QCoreApplication app(argc, argv);
  InstallLanguage(app, CommandLineLanguage(app.arguments()));
  return RunCareArguments(app.arguments());
}

}  // namespace k9t::care
