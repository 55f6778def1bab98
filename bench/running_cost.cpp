// What the tool costs while it runs: the auto-run monitor polling a running
// project with its live chart, for minutes, and the main screen connected
// and idle. CPU time of the whole process against the time passed, and
// resident memory as the monitor starts and as it goes on; and the same
// polling with the traffic monitor open beside it, in turns with it closed.
// Each part runs in a process of its own, so that nothing else measured
// before counts.
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "bench/figures.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/traffic.h"
#include "screens/autorun/coordinate_plot.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/running_project.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::bench {
namespace {

class NoDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString&, const QString&) override { return false; }
  void Tell(QWidget*, const QString& title, const QString& text, const QString& = {}) override {
    QTextStream(stderr) << title << ": " << text << "\n";
  }
};

// Runs the event loop for `ms` as the program does: asleep until an event
// comes (QTest::qWait would wake every 10 ms and count itself).
void Run(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop for `seconds`; returns the share of one core the
// process used meanwhile, in percent.
double CorePercent(double seconds) {
  const double cpu0 = ProcessCpuSeconds();
  const double t0 = MonotonicSeconds();
  Run(static_cast<int>(seconds * 1000));
  return 100.0 * (ProcessCpuSeconds() - cpu0) / (MonotonicSeconds() - t0);
}

// The program on k9t-sim running its project: the auto-run monitor shown
// and polling, the project started so that the chart moves.
class RunningProgram {
 public:
  RunningProgram()
      : sim_({QStringLiteral("--state"), state()}),
        host(link, dialogs_, [] { return std::make_unique<SerialPortLine>(); }) {}

  bool start() {
    if (!sim_.running()) {
      QTextStream(stderr) << sim_.error() << "\n";
      return false;
    }
    qputenv("K9T_PORT_4", sim_.device().toUtf8());
    link.PortNumber = 4;
    link.PortSettings = QStringLiteral("9600,N,8,1");
    link.BaudText = QStringLiteral("9600");
    link.SlaveId = 1;
    RegisterForms(host);
    host.Show(Form5::kNumber);
    link.ActiveScreen = Form5::kNumber;
    monitor = static_cast<Form5*>(host.current());
    if (!monitor->MSComm1.PortOpen()) return false;
    if (!QTest::qWaitForWindowExposed(monitor)) return false;
    monitor->Command2->click();  // "工程启动00009"
    Run(3000);                   // the first cycles, the chart's first points
    return true;
  }

 private:
  QString state() {
    const QString path = dir_.filePath(QStringLiteral("state"));
    return testing::WriteRunningProject(path) ? path : QString();
  }
  QTemporaryDir dir_;
  testing::SimProcess sim_;
  NoDialogs dialogs_;

 public:
  Module1 link;
  Host host;
  Form5* monitor = nullptr;
};

}  // namespace

bool RunningCost(const Options& options, Figures* figures) {
  RunningProgram program;
  if (!program.start()) return false;
  Host& host = program.host;
  Form5* monitor = program.monitor;
  Figures& f = *figures;
  f["memory.start"] = ResidentMiB();
  const double total = options.minutes * 60;
  const double cpu0 = ProcessCpuSeconds();
  const double t0 = MonotonicSeconds();
  double peak = 0;
  // The tap's ring and the chart's window are bounded, but fill first: the
  // memory counts as flat when it does not grow once both are full.
  const Traffic& tap = *host.Tap();
  double fullAt = -1;
  for (double passed = 0; passed < total; passed = MonotonicSeconds() - t0) {
    Run(static_cast<int>(std::min(10.0, total - passed) * 1000));
    peak = std::max(peak, ResidentMiB());
    if (fullAt < 0 && tap.entries().size() >= tap.capacity() &&
        MonotonicSeconds() - t0 >= CoordinatePlot::kWindowSeconds) {
      fullAt = MonotonicSeconds() - t0;
      f["memory.full"] = ResidentMiB();
    }
  }
  f["memory.fullAt"] = fullAt;
  f["memory.tapEntries"] = static_cast<double>(tap.entries().size());
  f["memory.tapCapacity"] = static_cast<double>(tap.capacity());
  f["cpu.monitor"] = 100.0 * (ProcessCpuSeconds() - cpu0) / (MonotonicSeconds() - t0);
  f["memory.end"] = ResidentMiB();
  f["memory.peak"] = peak;
  f["memory.minutes"] = options.minutes;
  f["monitor.points"] = monitor->Plot->points(1).size();
  f["monitor.accepted"] = static_cast<double>(monitor->MSComm1.Figures().accepted);

  // The main screen reconnects and then waits for the operator.
  host.Show(Form1::kNumber);
  auto* main = static_cast<Form1*>(host.current());
  if (!testing::WaitFor([&] { return main->CommState == 100; })) {
    QTextStream(stderr) << "the main screen did not connect\n";
    return false;
  }
  Run(1000);
  f["cpu.idle"] = CorePercent(options.idleSeconds);
  f["cpu.idle.seconds"] = options.idleSeconds;
  return true;
}

bool TrafficMonitorCost(const Options& options, Figures* figures) {
  RunningProgram program;
  if (!program.start()) return false;
  Host& host = program.host;
  // The traffic monitor made, shown once and closed, so that both halves
  // start from a program that has one.
  host.ShowMonitor();
  TrafficMonitor* traffic = host.monitor();
  if (!QTest::qWaitForWindowExposed(traffic)) return false;
  traffic->close();
  Run(1000);
  // In turns, so that a slow drift of the machine falls on both alike: the
  // poll alone, then the poll with the monitor open and following.
  constexpr int kRounds = 4;
  const double phase = options.minutes * 60 / (2 * kRounds);
  double closed = 0, open = 0;
  for (int round = 0; round < kRounds; ++round) {
    closed += CorePercent(phase);
    host.ShowMonitor();
    Run(500);  // it takes in what the tap kept while it was closed
    open += CorePercent(phase);
    traffic->close();
    Run(500);
  }
  Figures& f = *figures;
  f["traffic.cpu.closed"] = closed / kRounds;
  f["traffic.cpu.open"] = open / kRounds;
  f["traffic.seconds"] = phase * kRounds;
  f["traffic.lines"] = traffic->lines().size();
  f["traffic.accepted"] = static_cast<double>(program.monitor->MSComm1.Figures().accepted);
  return true;
}

}  // namespace k9t::bench
