// The auto-run monitor's fast capture at the wire's pace: k9t-sim with
// --wire-timing at 9600, 38400 and 115200 baud runs a three-step project;
// the monitor, shown and polling, arms a capture that never fires (only by
// hand), so that it reads both coordinates back to back for the whole run,
// and the samples it takes per second (pairs of coordinates, each timed at
// its reply's arrival) are counted from the plot's history. CPU time of the
// process meanwhile, against the time passed.
//
// The wire limit of the plotted reads: a sample is two reads (40022-40024
// and 40097-40098, 8 bytes each and 11 and 9 back), each exchange its bytes
// at 10 bits, the controller's turnaround before its answer and the 3.5
// characters of silence (at least 1.75 ms) the master keeps after it. The
// design cycle read about once a second takes part of each second: its own
// limit (the schedule's) is printed beside it.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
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
#include "link/rtu/modbus.h"
#include "link/traffic.h"
#include "screens/autorun/capture_panel.h"
#include "screens/autorun/coordinate_plot.h"
#include "screens/autorun/form5.h"
#include "tests/support/running_project.h"
#include "tests/support/sim_process.h"

namespace k9t::bench {
namespace {

constexpr int kTurnaroundMs = 5;

class QuietDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString&, const QString&) override { return false; }
  void Tell(QWidget*, const QString& title, const QString& text, const QString& = {}) override {
    QTextStream(stderr) << title << ": " << text << "\n";
  }
};

void Run(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// One exchange of a read of `quantity` registers on the wire.
double ExchangeSeconds(int quantity, int baud) {
  const double gap = std::max(3.5 * modbus::WireSeconds(1, baud), 0.00175);
  return modbus::WireSeconds(8 + modbus::ReadReplyLength(quantity), baud) + kTurnaroundMs / 1000.0 +
         gap;
}

}  // namespace

bool CaptureRate(const Options& options, Figures* figures) {
  QTemporaryDir dir;
  const QString state = dir.filePath("state");
  if (!testing::WriteThreeStepProject(state)) return false;
  const double seconds = std::max(5.0, options.minutes * 20);
  for (int baud : {9600, 38400, 115200}) {
    testing::SimProcess sim({"--wire-timing", "--baud", QString::number(baud), "--turnaround",
                             QString::number(kTurnaroundMs), "--state", state});
    if (!sim.running()) {
      QTextStream(stderr) << sim.error() << "\n";
      return false;
    }
    qputenv("K9T_PORT_4", sim.device().toUtf8());
    Module1 link;
    QuietDialogs dialogs;
    Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
    link.PortNumber = 4;
    link.PortSettings = QStringLiteral("%1,N,8,1").arg(baud);
    link.BaudText = QString::number(baud);
    link.SlaveId = 1;
    RegisterForms(host);
    host.Show(Form5::kNumber);
    link.ActiveScreen = Form5::kNumber;
    auto* monitor = static_cast<Form5*>(host.current());
    if (!monitor->MSComm1.PortOpen() || !QTest::qWaitForWindowExposed(monitor)) return false;
    monitor->Command2->click();  // "工程启动00009"
    Run(2000);
    // Armed on "仅手动": the fast cycle runs and nothing ends it.
    monitor->Panel->TriggerSource->setCurrentIndex(static_cast<int>(TriggerSource::Manual));
    monitor->Panel->Arm->click();
    Run(1000);
    const std::deque<PlotHistory::Sample>& rows = monitor->Record().history.samples();
    const double from = rows.empty() ? 0 : rows.back().t;
    const double cpu0 = ProcessCpuSeconds();
    const double t0 = MonotonicSeconds();
    Run(static_cast<int>(seconds * 1000));
    const double passed = MonotonicSeconds() - t0;
    const double cpu = 100.0 * (ProcessCpuSeconds() - cpu0) / passed;
    // The samples (a coordinate 2 ends each pair) and the breaks since.
    qint64 pairs = 0, breaks = 0;
    for (const PlotHistory::Sample& s : rows) {
      if (s.t <= from) continue;
      pairs += !std::isnan(s.c2);
      breaks += s.isBreak();
    }
    if (qEnvironmentVariableIsSet("K9T_BENCH_DEBUG"))
      QTextStream(stderr) << "capture " << baud << ": rows " << rows.size() << " from " << from
                          << " accepted " << monitor->MSComm1.Figures().accepted << " state "
                          << int(monitor->CommState) << " capturing " << monitor->Capturing() << "\n";
    // Where the time of an exchange goes: the controller's answer later
    // than its wire time and turnaround, and the tool's gap before the next
    // request beyond the 3.5 characters it owes.
    std::vector<double> late, gap;
    {
      auto exchange = [&](int replyBytes) {
        return modbus::WireSeconds(8 + replyBytes, baud) + kTurnaroundMs / 1000.0;
      };
      const double owed = std::max(3.5 * modbus::WireSeconds(1, baud), 0.00175);
      qint64 written = -1, accepted = -1;
      for (const TrafficEntry& e : host.Tap()->entries()) {
        if (e.kind == TrafficKind::Written) {
          if (accepted >= 0) gap.push_back((e.monotonicNs - accepted) / 1e9 - owed);
          // The fast reads: 40022-40024 and 40097-40098.
          const bool fast = e.bytes.size() == 8 && (e.bytes.startsWith(QByteArray("\x01\x03\x00\x15\x00\x03", 6)) ||
                                                    e.bytes.startsWith(QByteArray("\x01\x03\x00\x60\x00\x02", 6)));
          written = fast ? e.monotonicNs : -1;
          accepted = -1;
        } else if (e.kind == TrafficKind::Accepted && written >= 0) {
          late.push_back((e.monotonicNs - written) / 1e9 - exchange(int(e.bytes.size())));
          accepted = e.monotonicNs;
        }
      }
    }
    monitor->Panel->StopCapture->click();
    monitor->Command3->click();  // "工程停止00004"
    Run(500);

    const double pair = ExchangeSeconds(3, baud) + ExchangeSeconds(2, baud);
    double design = 0;
    for (int quantity : {5, 8, 2, 2, 1}) design += ExchangeSeconds(quantity, baud);
    const QString key = QStringLiteral("capture.%1").arg(baud);
    (*figures)[key + ".rate"] = static_cast<double>(pairs) / passed;
    (*figures)[key + ".limit"] = 1 / pair;
    // A second holds one design cycle (itself a sample) and pairs in the rest.
    (*figures)[key + ".schedule"] = (1 - design) / pair + 1;
    (*figures)[key + ".cpu"] = cpu;
    (*figures)[key + ".seconds"] = passed;
    (*figures)[key + ".breaks"] = static_cast<double>(breaks);
    (*figures)[key + ".late"] = Percentile(late, 0.5) * 1000;
    (*figures)[key + ".gap"] = Percentile(gap, 0.5) * 1000;
    (*figures)[key + ".design"] = design * 1000;
    (*figures)[key + ".accepted"] = static_cast<double>(monitor->MSComm1.Figures().accepted);
  }
  qunsetenv("K9T_PORT_4");
  return true;
}

}  // namespace k9t::bench
