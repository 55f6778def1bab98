#include "cli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <cstring>

#include "jobs.h"
#include "serial_line.h"

namespace k9t::care {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

QTextStream& Out() {
  static QTextStream out(stdout);
  return out;
}
QTextStream& Err() {
  static QTextStream err(stderr);
  return err;
}

const char* const kUsageText =
    "usage: k9t-tool scan    --port P [--ids 1-247] [--baud 9600,19200,...] [--wait MS]\n"
    "       k9t-tool backup  --port P --id N [--baud B] FILE\n"
    "       k9t-tool compare --port P --id N [--baud B] FILE\n"
    "       k9t-tool compare FILE1 FILE2\n"
    "       k9t-tool restore --port P --id N [--baud B] FILE [--save] [--link-settings]\n"
    "--port takes what the port box takes: a number (see K9T_PORT_<n>) or a device path.\n"
    "--baud: one of the baud rates of the main screen's box, listed below.\n"
    "scan probes at each usual baud rate (9600 19200 38400 57600 115200) unless --baud\n"
    "names some; --wait adds to the wire time of each probe (default 100 ms).\n"
    "restore writes the differing registers, reads each back, and with --save has the\n"
    "controller store them; the device ID and baud rate only with --link-settings.\n";

QString UsageText() {
  return QString::fromUtf8(kUsageText) + "baud rates: " + StandardBaudList(" ") + "\n";
}

int Usage(const QString& why) {
  Err() << "k9t-tool: " << why << "\n" << UsageText();
  Err().flush();
  return kUsage;
}

// Progress on stderr, a line at every tenth of the work.
void Report(const char* what, int done, int total, int* lastTenth) {
  if (total <= 0) return;
  const int tenth = done * 10 / total;
  if (tenth == *lastTenth) return;
  *lastTenth = tenth;
  Err() << "k9t-tool: " << what << " " << done << "/" << total << "\n";
  Err().flush();
}

// Runs a job to its end on a serial line of its own; false when the line
// could not be opened.
bool RunJob(const Target& target, Job& job, const char* what, QString* error) {
  Runner runner(std::make_unique<SerialPortLine>());
  int lastTenth = -1;
  QObject::connect(&runner, &Runner::progress,
                   [&](int done, int total) { Report(what, done, total, &lastTenth); });
  QEventLoop loop;
  QObject::connect(&runner, &Runner::finished, &loop, &QEventLoop::quit);
  if (!runner.Start(target, &job, error)) return false;
  if (runner.Running()) loop.exec();
  return true;
}

struct Parsed {
  Target target;
  QStringList files;
  QCommandLineParser parser;
  bool haveId = false;
};

// The options every command takes; false with a usage error printed.
std::optional<int> Parse(const QStringList& args, bool scan, Parsed* p) {
  QCommandLineParser& cl = p->parser;
  cl.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  cl.addOptions({{"port", "", "P"},
                 {"id", "", "N"},
                 {"baud", "", "B"},
                 {"ids", "", "A-B"},
                 {"wait", "", "MS"},
                 {"save", ""},
                 {"link-settings", ""}});
  if (!cl.parse(args)) return Usage(cl.errorText());
  for (const char* only : {"ids", "wait"})
    if (!scan && cl.isSet(only)) return Usage(QStringLiteral("--%1 is for scan only").arg(only));
  if (scan && cl.isSet("id")) return Usage("scan takes --ids, not --id");
  p->target.port = cl.value("port");
  if (cl.isSet("port")) {
    int number = 0;
    QString name, why;
    if (p->target.port.trimmed().isEmpty())
      return Usage("--port is empty: give a port number or a serial device");
    if (!ParsePortText(p->target.port, &number, &name, &why))
      return Usage("--port takes a port number from 0 to 255 or a serial device");
  }
  if (cl.isSet("id")) {
    bool ok = false;
    p->target.id = cl.value("id").toInt(&ok);
    if (!ok || p->target.id < 1 || p->target.id > 247)
      return Usage("--id must be a device ID from 1 to 247");
    p->haveId = true;
  }
  if (!scan && cl.isSet("baud")) {
    const auto baud = ParseStandardBaud(cl.value("baud"));
    if (!baud) return Usage("--baud must be one of " + StandardBaudList(", "));
    p->target.baud = *baud;
  }
  p->files = cl.positionalArguments();
  return std::nullopt;
}

bool NeedLine(const Parsed& p, QString* why) {
  if (!p.parser.isSet("port"))
    *why = "--port is needed";
  else if (!p.haveId)
    *why = "--id is needed";
  else
    return true;
  return false;
}

int Scan(const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, true, &p)) return *rc;
  if (!p.parser.isSet("port")) return Usage("--port is needed");
  if (!p.files.isEmpty()) return Usage("scan takes no file");
  int first = 1, last = 247;
  if (p.parser.isSet("ids")) {
    const QStringList range = p.parser.value("ids").split(u'-');
    bool a = false, b = true;
    first = range.value(0).toInt(&a);
    last = range.size() == 2 ? range[1].toInt(&b) : first;
    if (!a || !b || range.size() > 2 || first < 1 || last > 247 || first > last)
      return Usage("--ids takes an ID or a range within 1-247, e.g. 1-20");
  }
  std::vector<int> bauds = ScanJob::UsualBauds();
  if (p.parser.isSet("baud")) {
    bauds.clear();
    for (const QString& b : p.parser.value("baud").split(u',')) {
      const auto baud = ParseStandardBaud(b);
      if (!baud)
        return Usage("--baud takes baud rates separated by commas, each one of " +
                     StandardBaudList(", "));
      bauds.push_back(*baud);
    }
  }
  int wait = ScanJob::kDefaultWaitMs;
  if (p.parser.isSet("wait")) {
    bool ok = false;
    wait = p.parser.value("wait").toInt(&ok);
    if (!ok || wait < 0 || wait > 60000) return Usage("--wait takes milliseconds, 0 to 60000");
  }
  ScanJob job(first, last, bauds, wait);
  job.onFound = [](const ScanJob::Found& f) {
    Out() << "id " << f.id << " baud " << f.baud << "\n";
    Out().flush();
  };
  QString error;
  p.target.id = first;
  p.target.baud = bauds.front();
  if (!RunJob(p.target, job, "scan", &error) || !job.error().isEmpty()) {
    Err() << "k9t-tool: " << (error.isEmpty() ? job.error() : error) << "\n";
    return kFailed;
  }
  if (job.found().empty()) {
    Err() << "k9t-tool: no controller answered\n";
    return kFailed;
  }
  return kOk;
}

// Reads the controller; the error in words when it could not.
std::optional<Snapshot> ReadController(const Target& target, QString* error) {
  ReadJob job(target.id);
  if (!RunJob(target, job, "read", error)) return std::nullopt;
  if (!job.error().isEmpty()) {
    *error = job.error();
    return std::nullopt;
  }
  return job.snapshot();
}

int Backup(const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, false, &p)) return *rc;
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (p.files.size() != 1) return Usage("backup takes one file");
  QString error;
  const auto snapshot = ReadController(p.target, &error);
  if (!snapshot || !SaveFile(p.files[0], *snapshot, &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  Err() << "k9t-tool: " << snapshot->registers.size() << " registers and " << snapshot->steps.size()
        << " steps written to " << p.files[0] << "\n";
  return kOk;
}

QString Shown(const std::optional<quint16>& v) {
  return v ? QString::number(*v) : QStringLiteral("-");
}

int Compare(const QStringList& args) {
  constexpr int kCannot = 2;
  Parsed p;
  if (auto rc = Parse(args, false, &p)) return *rc;
  QString error;
  std::optional<Snapshot> left, right;
  QString leftName = "file", rightName = "controller";
  if (p.files.size() == 2 && !p.parser.isSet("port")) {
    left = LoadFile(p.files[0], &error);
    if (left) right = LoadFile(p.files[1], &error);
    leftName = p.files[0];
    rightName = p.files[1];
  } else {
    QString why;
    if (!NeedLine(p, &why)) return Usage(why);
    if (p.files.size() != 1) return Usage("compare takes one file and a controller, or two files");
    left = LoadFile(p.files[0], &error);
    if (left) right = ReadController(p.target, &error);
  }
  if (!left || !right) {
    Err() << "k9t-tool: " << error << "\n";
    return kCannot;
  }
  const auto rows = care::Compare(*left, *right);
  for (const Difference& d : rows)
    if (d.differs())
      Out() << Describe(d.step, d.number) << ": " << leftName << " " << Shown(d.left) << ", "
            << rightName << " " << Shown(d.right) << "\n";
  Out().flush();
  return AnyDifference(rows) ? kFailed : kOk;
}

int Restore(const QStringList& args) {
  Parsed p;
  if (auto rc = Parse(args, false, &p)) return *rc;
  QString why;
  if (!NeedLine(p, &why)) return Usage(why);
  if (p.files.size() != 1) return Usage("restore takes one file");
  QString error;
  const auto file = LoadFile(p.files[0], &error);
  const auto controller = file ? ReadController(p.target, &error) : std::nullopt;
  if (!file || !controller) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  QSet<Key> ticked;
  for (const Difference& d : care::Compare(*file, *controller))
    if (d.differs() && (p.parser.isSet("link-settings") || !IsLinkSetting(d.number)))
      ticked.insert({d.step, d.number});
  RestoreJob job(*file, *controller, ticked);
  if (job.error().isEmpty() && !RunJob(p.target, job, "restore", &error)) {
    Err() << "k9t-tool: " << error << "\n";
    return kFailed;
  }
  for (const Key& k : job.written()) Out() << "written " << Describe(k.step, k.number) << "\n";
  for (const auto& [k, reason] : job.unverified())
    Out() << "not verified " << Describe(k.step, k.number) << ": " << reason << "\n";
  Out().flush();
  if (!job.error().isEmpty()) {
    Err() << "k9t-tool: " << job.error() << "\n";
    if (job.written().size() < job.planned().size())
      Err() << "k9t-tool: " << job.written().size() << " of " << job.planned().size()
            << " registers written before it stopped\n";
    return kFailed;
  }
  if (!job.unverified().isEmpty()) return kFailed;
  if (p.parser.isSet("save")) {
    SaveJob save;
    if (!RunJob(p.target, save, "save", &error) || !save.error().isEmpty()) {
      Err() << "k9t-tool: " << (error.isEmpty() ? save.error() : error) << "\n";
      return kFailed;
    }
    Err() << "k9t-tool: saved\n";
  }
  Err() << "k9t-tool: " << job.written().size() << " registers written and verified\n";
  return kOk;
}

}  // namespace

bool IsCareCommand(const char* word) {
  for (const char* c : {"scan", "backup", "compare", "restore"})
    if (std::strcmp(word, c) == 0) return true;
  return false;
}

int RunCareArguments(const QStringList& args) {
  const QString command = args.value(1);
  // QCommandLineParser takes the first word as the program name.
  const QStringList rest = QStringList{args.value(0)} + args.mid(2);
  int rc = kUsage;
  if (rest.contains("--help") || rest.contains("-h")) {
    Out() << UsageText();
    rc = kOk;
  } else if (command == "scan")
    rc = Scan(rest);
  else if (command == "backup")
    rc = Backup(rest);
  else if (command == "compare")
    rc = Compare(rest);
  else if (command == "restore")
    rc = Restore(rest);
  else
    rc = Usage(QStringLiteral("unknown command '%1'").arg(command));
  Out().flush();
  Err().flush();
  return rc;
}

int RunCareCommand(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  return RunCareArguments(app.arguments());
}

}  // namespace k9t::care
