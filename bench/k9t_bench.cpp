// The tool's figures side by side, in one run: the reply path next to a
// libmodbus master on the same virtual controller, the tick period, CPU and
// memory while the auto-run monitor polls and while a screen idles, the
// traffic monitor's cost beside that poll (open against closed, in turns), the
// cost of the growing displays early and late, and the start to the first
// window. Each part runs in a process of its own; the report prints them
// with the goal each is held to. Figures only: nothing here fails a build.
//
//   k9t_bench [--polls N] [--interval MS] [--minutes M] [--idle S] [--starts N]
//             [--parts reply,care,capture,widgets,running,traffic,start]
#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QSysInfo>
#include <QTextStream>
#include <QThread>
#include <functional>
#include <optional>

#include "bench/figures.h"

namespace k9t::bench {
namespace {

// These names are the default for --parts, so their order here is the order in which a plain run
// starts its processes. Each string must match a branch of RunPart, and a new part needs an entry
// in both places.
const QStringList kParts = {"reply", "care", "capture", "widgets", "running", "traffic", "start"};

// Runs in the child process, where main calls it for --part. The result becomes the exit code:
// false from a measurement, or a name that matches no branch, ends the child with 1, and the
// parent reports that part as failed.
bool RunPart(const QString& part, const Options& options, Figures* figures) {
  if (part == "reply") return ReplyPath(options, figures);
  if (part == "running") return RunningCost(options, figures);
  if (part == "traffic") return TrafficMonitorCost(options, figures);
  if (part == "widgets") return WidgetCost(figures);
  if (part == "start") return StartTime(options, figures);
  if (part == "care") return CareOperations(options, figures);
  if (part == "capture") return CaptureRate(options, figures);
  return false;
}

// One line of the table, already formatted as text. Report works out the verdict from the
// unrounded numbers; PrintTable only lays the strings out, so it needs no knowledge of units or
// goals.
struct Row {
  QString what;
  QString tool;
  QString reference;  // what the tool's figure is held against, if anything
  QString goal;
  std::optional<bool> met;  // nothing: no goal, or the figure is missing
};

// The 'f' format keeps to plain digits and never switches to an exponent. Counts are held as
// doubles too, so they are printed with 0 decimals.
QString Fixed(double v, int decimals = 3) {
  return QString::number(v, 'f', decimals);
}

// Two passes: the first finds the widest text of the first three columns, the second pads to it.
// The tool's figures are aligned right so that their digits line up. The goal column has a fixed
// width, and a longer text there would push the verdict to the right, not be cut.
void PrintTable(QTextStream& out, const std::vector<Row>& rows) {
  int w[3] = {0, 0, 0};
  for (const Row& r : rows) {
    // The cast is needed because std::max wants both arguments of one type, and in Qt 6 a
    // QString's size is wider than int.
    w[0] = std::max(w[0], int(r.what.size()));
    w[1] = std::max(w[1], int(r.tool.size()));
    w[2] = std::max(w[2], int(r.reference.size()));
  }
  for (const Row& r : rows) {
    out << r.what.leftJustified(w[0] + 2) << r.tool.rightJustified(w[1]) << "   "
        << r.reference.leftJustified(w[2] + 2) << r.goal.leftJustified(24)
        << (r.met ? (*r.met ? "met" : "NOT MET") : "") << '\n';
  }
}

// Turns the merged figures into rows, one block for each part. Each block first checks that its
// key figures are present, so a part that was not run or brought nothing back leaves no rows
// instead of rows with made-up numbers. The options are needed only for the count of warm starts.
std::vector<Row> Report(const Figures& f, const Options& o) {
  std::vector<Row> rows;
  auto has = [&](std::initializer_list<const char*> keys) {
    for (const char* k : keys)
      if (!f.contains(k)) return false;
    return true;
  };
  auto v = [&](const char* key) { return f.value(key); };
  if (has({"reply.tool.p50", "reply.modbus.p50"})) {
    const double r50 = v("reply.tool.p50") / v("reply.modbus.p50");
    const double r99 = v("reply.tool.p99") / v("reply.modbus.p99");
    // A run that found bytes waiting before a request compared a reply
    // left over, not a round trip: its ratios stand for nothing.
    const double stale = v("reply.stale.tool") + v("reply.stale.modbus");
    // The counts must have been reported as well as add up to zero; a run without them is not
    // taken as fair.
    const bool fair = f.contains("reply.stale.tool") && stale == 0;
    // An unfair run yields false and not an empty verdict, so its ratios print NOT MET and cannot
    // be mistaken for rows without a goal.
    auto held = [&](bool met) { return fair ? std::optional<bool>(met) : std::optional<bool>(false); };
    // The verdict uses the exact ratio and the text a rounded one: 1.004 is shown as 1.00 but is
    // still NOT MET.
    rows.push_back({"request written to reply event, p50 (ms)", Fixed(v("reply.tool.p50")),
                    "libmodbus " + Fixed(v("reply.modbus.p50")) + ", ratio " + Fixed(r50, 2),
                    "ratio <= 1.0", held(r50 <= 1.0)});
    rows.push_back({"request written to reply event, p99 (ms)", Fixed(v("reply.tool.p99")),
                    "libmodbus " + Fixed(v("reply.modbus.p99")) + ", ratio " + Fixed(r99, 2),
                    "ratio <= 1.2", held(r99 <= 1.2)});
    rows.push_back({"  requests that found bytes waiting (tool / libmodbus)",
                    Fixed(v("reply.stale.tool"), 0) + " / " + Fixed(v("reply.stale.modbus"), 0),
                    fair ? "each round flushed first, its last reply awaited"
                         : "REFUSED: a reply left over, not a round trip",
                    "0", fair});
    rows.push_back({"  CPU per exchange (us)", Fixed(v("reply.tool.cpu"), 1),
                    "libmodbus " + Fixed(v("reply.modbus.cpu"), 1), "", std::nullopt});
    rows.push_back({"  samples (tool / libmodbus), rejected",
                    Fixed(v("reply.tool.n"), 0) + " / " + Fixed(v("reply.modbus.n"), 0),
                    "rejected " + Fixed(v("reply.rejected"), 0), "", std::nullopt});
    const double interval = v("tick.interval");
    rows.push_back({"tick period deviation, p50 (ms)", Fixed(v("tick.deviation.p50")),
                    "interval " + Fixed(interval, 0) + " ms", "", std::nullopt});
    rows.push_back({"tick period deviation, p99 (ms)", Fixed(v("tick.deviation.p99")), "",
                    "<= 1 (idle machine)", v("tick.deviation.p99") <= 1});
    // The mean catches a steady drift that the deviation rows do not single out. With an interval
    // of 20 ms, a mean of 20.04 meets the goal and 20.06 does not.
    rows.push_back({"tick period, mean (ms)", Fixed(v("tick.mean")),
                    Fixed(v("tick.n"), 0) + " periods", "= interval +- 0.05",
                    std::abs(v("tick.mean") - interval) <= 0.05});
  }
  if (has({"care.stale"})) {
    // The first field is the middle of the figure's key, the second the label in the table. With
    // the operation added, the keys read like care.9600.backup.tool.
    const struct {
      const char* key;
      const char* what;
    } lines[] = {{"9600", "9600 baud, 5 ms turnaround"},
                 {"115200", "115200 baud, 5 ms turnaround"},
                 {"115200t1", "115200 baud, 1 ms turnaround"}};
    for (const auto& l : lines)
      for (const char* op : {"backup", "restore", "compare"}) {
        const QString key = QStringLiteral("care.%1.%2").arg(l.key, op);
        auto at = [&](const char* what) { return f.value(key + what); };
        // Each combination is checked by itself, so one that was not measured drops only its own
        // row and never reaches the divisions below.
        if (!f.contains(key + ".tool")) continue;
        // Only the ratio to the libmodbus replay is judged: 2.08 s against 2.00 s gives 1.04 and
        // passes, 2.12 s gives 1.06 and does not. The ratio to the wire time is printed for
        // information.
        const double ratio = at(".tool") / at(".modbus");
        rows.push_back({QStringLiteral("care %1, %2 (s)").arg(op, l.what), Fixed(at(".tool")),
                        "libmodbus replay " + Fixed(at(".modbus")) + ", ratio " + Fixed(ratio, 2) +
                            "; wire " + Fixed(at(".wire")) + ", tool/wire " +
                            Fixed(at(".tool") / at(".wire"), 2) + "; " +
                            Fixed(at(".exchanges"), 0) + " exchanges, median of " +
                            Fixed(at(".rounds"), 0),
                        "ratio <= 1.05", ratio <= 1.05});
      }
    // Both counts must be zero for this row to be met. It has a verdict of its own; the ratios
    // above are judged without it.
    rows.push_back({"  care: bytes waiting before a replayed request / stray at the tool",
                    Fixed(v("care.stale"), 0) + " / " + Fixed(v("care.discarded"), 0), "",
                    "0 / 0", v("care.stale") == 0 && v("care.discarded") == 0});
  }
  // The same three rates are listed again in main for the one-line figures, so a rate added here
  // has to be added there as well.
  for (int baud : {9600, 38400, 115200}) {
    const QString key = QStringLiteral("capture.%1").arg(baud);
    if (!f.contains(key + ".rate")) continue;
    auto at = [&](const char* what) { return f.value(key + what); };
    // The goal is held against .schedule, not .limit: 19 samples a second where the schedule
    // allows 20 gives 0.95 and passes. The ratio to .limit is only shown beside it.
    const double ratio = at(".rate") / at(".schedule");
    rows.push_back({QStringLiteral("fast capture at %1 baud (samples/s)").arg(baud),
                    Fixed(at(".rate"), 2),
                    "wire limit " + Fixed(at(".schedule"), 2) + ", ratio " + Fixed(ratio, 3) +
                        "; pairs alone " + Fixed(at(".limit"), 2) + ", ratio " +
                        Fixed(at(".rate") / at(".limit"), 3),
                    "ratio >= 0.9", ratio >= 0.9});
    rows.push_back({QStringLiteral("  where an exchange's time goes at %1 baud (ms, p50)").arg(baud),
                    Fixed(at(".late"), 2) + " / " + Fixed(at(".gap"), 2),
                    "controller's answer past its wire time / tool's gap past 3.5 characters; "
                    "design cycle " + Fixed(at(".design"), 1) + " ms a second; " +
                        Fixed(at(".breaks"), 0) + " dropouts in " + Fixed(at(".seconds"), 0) + " s",
                    "", std::nullopt});
    rows.push_back({QStringLiteral("  CPU while capturing fast at %1 baud (% core)").arg(baud),
                    Fixed(at(".cpu"), 2), "", "<= 2", at(".cpu") <= 2});
  }
  if (has({"cpu.monitor", "memory.start"})) {
    rows.push_back(
        {"CPU, auto-run monitor polling + chart (% core)", Fixed(v("cpu.monitor"), 2),
         Fixed(v("memory.minutes"), 1) + " min, " + Fixed(v("monitor.accepted"), 0) + " replies",
         "<= 1", v("cpu.monitor") <= 1});
    rows.push_back({"CPU, main screen connected and idle (% core)", Fixed(v("cpu.idle"), 2),
                    Fixed(v("cpu.idle.seconds"), 0) + " s", "<= 0.2", v("cpu.idle") <= 0.2});
    rows.push_back({"resident memory at start (MiB)", Fixed(v("memory.start"), 1), "", "<= 60",
                    v("memory.start") <= 60});
    // The figure shown is the memory at the end, but the verdict is on the peak. A run that ends
    // at 55 MiB after touching 63 MiB is NOT MET.
    rows.push_back({"resident memory after the run (MiB)", Fixed(v("memory.end"), 1),
                    "peak " + Fixed(v("memory.peak"), 1) + ", growth " +
                        Fixed(v("memory.end") - v("memory.start"), 1) + ", chart " +
                        Fixed(v("monitor.points"), 0) + " points",
                    "<= 60", v("memory.peak") <= 60});
    // Bounded stores fill first; flat means no growth once they are full.
    if (v("memory.fullAt") >= 0) {
      // Growth counts from the moment the stores were full, not from the start, so their filling
      // is not mistaken for a leak. The moment is kept in seconds: 90 prints as 1.5 min. A
      // negative growth also passes.
      const double growth = v("memory.end") - v("memory.full");
      rows.push_back({"  growth once the tap's ring and the chart's window are full (MiB)",
                      Fixed(growth, 1),
                      "full at " + Fixed(v("memory.fullAt") / 60, 1) + " min, " +
                          Fixed(v("memory.full"), 1) + " MiB then",
                      "flat (< 1 MiB)", growth < 1});
    } else {
      // A negative fullAt means the stores never filled during the run. Flatness cannot be judged
      // then, so the row has no verdict, and its text says how far the tap got.
      rows.push_back({"  growth once the tap's ring and the chart's window are full (MiB)", "—",
                      "not full yet: tap " + Fixed(v("memory.tapEntries"), 0) + " of " +
                          Fixed(v("memory.tapCapacity"), 0) + " entries; run longer",
                      "flat (< 1 MiB)", std::nullopt});
    }
  }
  if (has({"traffic.cpu.open", "traffic.cpu.closed"})) {
    // The goal is on the difference between the two states, in points of one core: 1.9 open and
    // 1.2 closed adds 0.7 and passes, however high both figures are.
    const double extra = v("traffic.cpu.open") - v("traffic.cpu.closed");
    rows.push_back({"CPU, auto-run monitor polling, traffic monitor open (% core)",
                    Fixed(v("traffic.cpu.open"), 2),
                    "closed " + Fixed(v("traffic.cpu.closed"), 2) + ", open adds " +
                        Fixed(extra, 2) + " (" + Fixed(v("traffic.seconds"), 0) + " s each, " +
                        Fixed(v("traffic.lines"), 0) + " lines)",
                    "adds <= 1", extra <= 1});
  }
  if (has({"echo.1k", "chart.hour"})) {
    // Compares the cost of the same step on a small and on a large store. Only the ratio is
    // judged: 4 us early and 7 us late gives 1.75 and passes, while 4 and 9 gives 2.25 and does
    // not.
    auto pair = [&](const QString& what, const char* early, const char* late, const QString& unit,
                    const QString& where) {
      const double ratio = v(late) / v(early);
      rows.push_back({what + " (" + unit + ")", Fixed(v(early)) + " / " + Fixed(v(late)),
                      where + ", ratio " + Fixed(ratio, 2), "ratio <= 2", ratio <= 2});
    };
    pair("receive display, one reply appended + painted", "echo.1k", "echo.100k", "us",
         "at 1,000 / 100,000 replies");
    pair("traffic tap, one frame noted", "traffic.1k", "traffic.100k", "us",
         "at 1,000 / 100,000 frames");
    pair("chart, one poll cycle's update + paint", "chart.minute", "chart.hour", "ms",
         "1 min / 1 h fed (" + Fixed(v("chart.minute.points"), 0) + " / " +
             Fixed(v("chart.hour.points"), 0) + " points)");
  }
  if (has({"start.warm.p50"})) {
    const QString where = v("start.x") > 0 ? "Xvfb" : "offscreen";
    // The number of starts comes from this process's options. It agrees with what the child ran
    // because main forwards the same value.
    rows.push_back(
        {"start to first window painted, warm p50 (ms)", Fixed(v("start.warm.p50"), 1),
         where + ", max " + Fixed(v("start.warm.max"), 1) + ", " + Fixed(o.starts, 0) + " starts",
         "< 150", v("start.warm.p50") < 150});
    rows.push_back({"start to first window painted, cold p50 (ms)", Fixed(v("start.cold.p50"), 1),
                    "max " + Fixed(v("start.cold.max"), 1) + ", " + Fixed(v("start.files"), 0) +
                        " files dropped from the cache",
                    "", std::nullopt});
  }
  return rows;
}

}  // namespace
}  // namespace k9t::bench

// Works in two roles. With --part it measures in this process and prints raw figures to standard
// output; without it, it starts itself once for each part, gathers those figures and prints the
// report.
int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when it is constructed.
  // Child processes inherit the setting.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("The tool's benchmark figures side by side.");
  parser.addOption({"polls", "requests on the reply path", "N", "300"});
  parser.addOption({"interval", "tick interval of the reply path's poll, ms", "MS", "20"});
  parser.addOption({"minutes", "how long the auto-run monitor polls", "M", "1"});
  parser.addOption({"idle", "how long the idle screen is watched, s", "S", "20"});
  parser.addOption({"starts", "warm starts timed", "N", "10"});
  parser.addOption({"parts", "the parts to run", "LIST", k9t::bench::kParts.join(',')});
  parser.addOption({"part", "run one part here and print its figures", "NAME"});
  parser.addHelpOption();
  parser.process(app);
  k9t::bench::Options options;
  options.polls = parser.value("polls").toInt();
  options.intervalMs = parser.value("interval").toInt();
  options.minutes = parser.value("minutes").toDouble();
  options.idleSeconds = parser.value("idle").toInt();
  // Text that is no number converts to 0, so this also turns a mistyped value into one start.
  options.starts = std::max(1, parser.value("starts").toInt());
  QTextStream out(stdout);

  if (parser.isSet("part")) {
    k9t::bench::Figures figures;
    const bool ok = k9t::bench::RunPart(parser.value("part"), options, &figures);
    // The figures are printed even when the part failed, so the parent still receives whatever was
    // measured before that.
    k9t::bench::Print(out, figures);
    return ok ? 0 : 1;
  }

  k9t::bench::Figures figures;
  // The option texts are passed on as they were given, for example --polls 300 --interval 20, so
  // each child converts and limits them in the same way as this process.
  QStringList forwarded;
  for (const char* o : {"polls", "interval", "minutes", "idle", "starts"})
    forwarded << QStringLiteral("--%1").arg(o) << parser.value(o);
  for (const QString& part : parser.value("parts").split(',', Qt::SkipEmptyParts)) {
    QTextStream(stderr) << "k9t_bench: " << part << " ...\n";
    QProcess child;
    // The child's messages go straight to the terminal, while its standard output is kept for
    // Parse. Progress is written to stderr for the same reason: stdout carries only figures or the
    // report.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--part", part} + forwarded);
    // Waits without a time limit, since a part may run for many minutes. Waiting here also keeps
    // the parts one after another, so that none loads the machine while another is measured.
    child.waitForFinished(-1);
    k9t::bench::Parse(child.readAllStandardOutput(), &figures);
    // A failed part is only reported; the loop goes on, and the report shows what the other parts
    // brought.
    if (child.exitCode() != 0) QTextStream(stderr) << "k9t_bench: " << part << " failed\n";
  }
  out << "k9t benchmark report (" << QSysInfo::prettyProductName() << ", "
      << QThread::idealThreadCount() << " cores)\n";
  PrintTable(out, k9t::bench::Report(figures, options));
  // The fast capture's figures, one line a baud rate.
  for (int baud : {9600, 38400, 115200}) {
    const QString key = QStringLiteral("capture.%1").arg(baud);
    if (!figures.contains(key + ".rate")) continue;
    // The limit of the capture's reads: the plotted pairs, and the design
    // cycle once a second, every exchange at its wire time.
    const double rate = figures.value(key + ".rate"), limit = figures.value(key + ".schedule");
    // A rate of 18 against a limit of 20 at 9600 baud prints: capture 9600 18.00 limit 20.00 ratio
    // 0.900. The ratio is the same one the table judges.
    out << "capture " << baud << ' ' << QString::number(rate, 'f', 2) << " limit "
        << QString::number(limit, 'f', 2) << " ratio " << QString::number(rate / limit, 'f', 3)
        << '\n';
  }
  return 0;
}
