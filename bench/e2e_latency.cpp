// End-to-end figures over a pseudo-terminal against k9t-sim: a form polls the
// device-ID register on every tick through the real serial path, and the
// harness prints the median and 99th percentile of request-to-reply-event
// time and of the tick period against its interval. Figures only.
//
//   e2e_latency [--ticks N] [--interval MS] [--fault RULE]
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "dialogs.h"
#include "host.h"
#include "module1.h"
#include "serial_line.h"
#include "sim_process.h"

namespace k9t {
namespace {

// Polls 40017 on every tick and keeps the timings. The control measures
// each accepted reply from the request written to the reply event; the next
// tick collects the figure.
class PollForm : public Screen {
 public:
  PollForm(Module1& link, ScreenHost& host) : Screen(2, link, host) { clock_.start(); }

  std::vector<double> responseMs;
  std::vector<double> tickMs;

 protected:
  void OnTick() override {
    const qint64 now = clock_.nsecsElapsed();
    if (lastTick_ >= 0) tickMs.push_back(static_cast<double>(now - lastTick_) / 1e6);
    lastTick_ = now;
    const LinkFigures& f = MSComm1.Figures();
    if (f.accepted > seenAccepted_) responseMs.push_back(f.lastResponseMs);
    seenAccepted_ = f.accepted;
    ReadRegisters(reg::DeviceId, 1);
    ReplyTag = 1;
  }
  void OnReply(const Reply& r) override { (void)r.Is(3, 5); }

 private:
  QElapsedTimer clock_;
  qint64 lastTick_ = -1;
  quint64 seenAccepted_ = 0;
};

class NoDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString&, const QString&) override { return false; }
  void Tell(QWidget*, const QString& title, const QString& text) override {
    QTextStream(stderr) << title << ": " << text << "\n";
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace
}  // namespace k9t

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser options;
  options.addOption({"ticks", "ticks to measure", "N", "200"});
  options.addOption({"interval", "tick interval in ms", "MS", "100"});
  options.addOption({"fault", "line fault for k9t-sim", "RULE"});
  options.addHelpOption();
  options.process(app);
  const int ticks = options.value("ticks").toInt();
  const int interval = options.value("interval").toInt();

  QStringList simArgs;
  if (options.isSet("fault")) simArgs << "--fault" << options.value("fault");
  k9t::testing::SimProcess sim(simArgs);
  QTextStream out(stdout);
  if (!sim.running()) {
    QTextStream(stderr) << sim.error() << "\n";
    return 1;
  }
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  k9t::Module1 link;
  link.PortNumber = 4;
  link.PortSettings = "9600,N,8,1";
  link.SlaveId = 1;
  k9t::NoDialogs dialogs;
  k9t::Host host(link, dialogs, [] { return std::make_unique<k9t::SerialPortLine>(); });
  host.RegisterForm(
      2, [](k9t::Module1& m, k9t::ScreenHost& h) { return std::make_unique<k9t::PollForm>(m, h); });
  host.Show(2);
  link.ActiveScreen = 2;
  auto* form = static_cast<k9t::PollForm*>(host.current());
  form->Timer1.setInterval(interval);
  QObject::connect(&form->Timer1, &QTimer::timeout, &app, [&] {
    if (static_cast<int>(form->tickMs.size()) >= ticks) app.quit();
  });
  app.exec();

  const k9t::LinkFigures& f = form->MSComm1.Figures();
  out << "k9t e2e over a pty against k9t-sim (" << sim.device() << ")\n";
  out << "requests " << f.framesSent << ", accepted " << f.accepted << ", rejected crc "
      << f.rejectedCrc << ", rejected length " << f.rejectedLength << ", bytes discarded "
      << f.bytesDiscarded << "\n";
  out << QString("request to reply event: median %1 ms, p99 %2 ms (%3 samples)\n")
             .arg(k9t::Percentile(form->responseMs, 0.5), 0, 'f', 3)
             .arg(k9t::Percentile(form->responseMs, 0.99), 0, 'f', 3)
             .arg(form->responseMs.size());
  out << QString("tick period: median %1 ms, p99 %2 ms against an interval of %3 ms (%4 ticks)\n")
             .arg(k9t::Percentile(form->tickMs, 0.5), 0, 'f', 3)
             .arg(k9t::Percentile(form->tickMs, 0.99), 0, 'f', 3)
             .arg(interval)
             .arg(form->tickMs.size());
  return 0;
}
