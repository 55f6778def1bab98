// The reply path over a pseudo-terminal against k9t-sim, next to a plain
// blocking master: libmodbus's modbus_read_registers of the same register
// from the same controller at the same cadence. The tool's figure is the
// control's own: from the request written to the reply event. The tick
// period of the polling form is kept as well.
//
// Fair by construction: each side's round starts on a flushed line and ends
// only once its last reply is in (the controller keeps its end of the line
// open, so a reply left unread would answer the other side's first request
// and keep it one reply behind for its whole round). Before every request
// each side looks for bytes already waiting; any found are counted, and a
// run that found some is refused.
#include <modbus/modbus.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cerrno>
#include <ctime>

#include "app/dialogs.h"
#include "app/host.h"
#include "bench/figures.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "tests/support/sim_process.h"

namespace k9t::bench {
namespace {

// Polls 40017 on every tick and keeps the timings. The control measures
// each accepted reply from the request written to the reply event; the next
// tick collects the figure.
int BytesWaiting(qintptr fd) {
  int waiting = 0;
  return fd >= 0 && ::ioctl(static_cast<int>(fd), FIONREAD, &waiting) == 0 ? waiting : 0;
}

class PollForm : public Screen {
 public:
  PollForm(Module1& link, ScreenHost& host) : Screen(2, link, host) { clock_.start(); }

  std::vector<double> responseMs;
  std::vector<double> tickMs;
  int stale = 0;  // requests that found bytes waiting unread

 protected:
  void OnTick() override {
    const qint64 now = clock_.nsecsElapsed();
    if (lastTick_ >= 0) tickMs.push_back(static_cast<double>(now - lastTick_) / 1e6);
    lastTick_ = now;
    const LinkFigures& f = MSComm1.Figures();
    if (f.accepted > seenAccepted_) responseMs.push_back(f.lastResponseMs);
    seenAccepted_ = f.accepted;
    auto* line = dynamic_cast<SerialPortLine*>(&MSComm1.line());
    if (line && BytesWaiting(line->handle()) > 0) ++stale;
    ReadRegisters(reg::DeviceId, 1);
    ReplyTag = 1;
  }
  // Taking the reply enters the state again, as every screen's rule does.
  void OnReply(const Reply& r) override {
    if (ReplyTag == 1 && r.Is(modbus::kReadHoldingRegisters, 5)) CommState = 0;
  }

 private:
  QElapsedTimer clock_;
  qint64 lastTick_ = -1;
  quint64 seenAccepted_ = 0;
};

class NoDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString&, const QString&) override { return false; }
  void Tell(QWidget*, const QString& title, const QString& text, const QString& = {}) override {
    QTextStream(stderr) << title << ": " << text << "\n";
  }
};

void SleepUntil(const timespec& at) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// libmodbus as the master: one blocking read of 40017 every interval.
bool ModbusMaster(const QString& device, int polls, int intervalMs, std::vector<double>* ms,
                  double* cpuUs, int* stale) {
  modbus_t* ctx = modbus_new_rtu(device.toLocal8Bit().constData(), 9600, 'N', 8, 1);
  if (!ctx) return false;
  modbus_set_slave(ctx, 1);
  if (modbus_connect(ctx) != 0) {
    QTextStream(stderr) << "libmodbus cannot open " << device << ": " << modbus_strerror(errno)
                        << "\n";
    modbus_free(ctx);
    return false;
  }
  modbus_flush(ctx);  // nothing left over from the round before
  const int fd = modbus_get_socket(ctx);
  const double cpu = ProcessCpuSeconds();
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (int i = 0; i <= polls; ++i) {
    next.tv_nsec += static_cast<long>(intervalMs) * 1'000'000;
    next.tv_sec += next.tv_nsec / 1'000'000'000;
    next.tv_nsec %= 1'000'000'000;
    SleepUntil(next);
    std::uint16_t value = 0;
    if (BytesWaiting(fd) > 0) ++*stale;
    const double start = MonotonicSeconds();
    const int n = modbus_read_registers(ctx, 16, 1, &value);
    const double end = MonotonicSeconds();
    if (n == 1 && i > 0) ms->push_back((end - start) * 1e3);  // the first one opens the way
  }
  *cpuUs += (ProcessCpuSeconds() - cpu) * 1e6;
  modbus_close(ctx);
  modbus_free(ctx);
  return true;
}

// The tool's real serial path: a form polling through QSerialPort.
bool ToolPoll(const QString& device, int polls, int intervalMs, std::vector<double>* replyMs,
              std::vector<double>* tickMs, LinkFigures* link, double* cpuUs, int* stale) {
  qputenv("K9T_PORT_4", device.toUtf8());
  Module1 module;
  module.PortNumber = 4;
  module.PortSettings = QStringLiteral("9600,N,8,1");
  module.SlaveId = 1;
  NoDialogs dialogs;
  Host host(module, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  host.RegisterForm(2, [](Module1& m, ScreenHost& h) { return std::make_unique<PollForm>(m, h); });
  host.Show(2);
  module.ActiveScreen = 2;
  auto* form = static_cast<PollForm*>(host.current());
  if (!form->MSComm1.PortOpen()) return false;
  form->Timer1.setInterval(intervalMs);
  // The round ends once the last request is answered (or given up after
  // the response timeout), so that its reply is not left on the line.
  QTimer lastReply;
  lastReply.setTimerType(Qt::PreciseTimer);
  lastReply.setInterval(0);
  QElapsedTimer ending;
  QObject::connect(&lastReply, &QTimer::timeout, qApp, [&] {
    if (form->MSComm1.Kept() == 0 || ending.elapsed() > 1500) qApp->quit();
  });
  QObject::connect(&form->Timer1, &QTimer::timeout, qApp, [&] {
    if (static_cast<int>(form->tickMs.size()) < polls + 1 || lastReply.isActive()) return;
    form->Timer1.stop();
    ending.start();
    lastReply.start();
  });
  const double cpu = ProcessCpuSeconds();
  qApp->exec();
  *cpuUs += (ProcessCpuSeconds() - cpu) * 1e6;
  *stale += form->stale;
  *replyMs = form->responseMs;
  // The first period runs from the tick that opened the way.
  *tickMs = std::vector<double>(form->tickMs.begin() + 1, form->tickMs.end());
  *link = form->MSComm1.Figures();
  return true;
}

}  // namespace

bool ReplyPath(const Options& options, Figures* figures) {
  testing::SimProcess sim;
  if (!sim.running()) {
    QTextStream(stderr) << sim.error() << "\n";
    return false;
  }
  // Rounds of each, taken in turn, so that a passing load on the machine
  // falls on both alike; a short first round of each warms up and is not
  // counted (the first exchanges of a run are slower for either).
  constexpr int kRounds = 6;
  std::vector<double> tool, master, ticks;
  LinkFigures link;
  double toolCpuUs = 0, masterCpuUs = 0;
  int toolStale = 0, masterStale = 0;
  {
    std::vector<double> m, t, k;
    double unused = 0;
    int warm = 0;
    if (!ModbusMaster(sim.device(), 20, options.intervalMs, &m, &unused, &warm) ||
        !ToolPoll(sim.device(), 20, options.intervalMs, &t, &k, &link, &unused, &warm))
      return false;
  }
  const int share = std::max(1, options.polls / kRounds);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<double> m, t, k;
    if (!ModbusMaster(sim.device(), share, options.intervalMs, &m, &masterCpuUs, &masterStale))
      return false;
    if (!ToolPoll(sim.device(), share, options.intervalMs, &t, &k, &link, &toolCpuUs, &toolStale))
      return false;
    master.insert(master.end(), m.begin(), m.end());
    tool.insert(tool.end(), t.begin(), t.end());
    ticks.insert(ticks.end(), k.begin(), k.end());
  }
  std::vector<double> deviation;
  for (double t : ticks) deviation.push_back(std::abs(t - options.intervalMs));
  Figures& f = *figures;
  f["reply.tool.p50"] = Percentile(tool, 0.5);
  f["reply.tool.p99"] = Percentile(tool, 0.99);
  f["reply.tool.n"] = static_cast<double>(tool.size());
  f["reply.modbus.p50"] = Percentile(master, 0.5);
  f["reply.modbus.p99"] = Percentile(master, 0.99);
  f["reply.modbus.n"] = static_cast<double>(master.size());
  // CPU per exchange: what the machine's load does not change.
  f["reply.tool.cpu"] = toolCpuUs / (share * kRounds);
  f["reply.modbus.cpu"] = masterCpuUs / (share * kRounds);
  f["reply.rejected"] = static_cast<double>(link.rejectedCrc + link.rejectedLength);
  f["tick.interval"] = options.intervalMs;
  f["tick.deviation.p50"] = Percentile(deviation, 0.5);
  f["tick.deviation.p99"] = Percentile(deviation, 0.99);
  f["tick.mean"] = Mean(ticks);
  f["tick.n"] = static_cast<double>(ticks.size());
  f["reply.stale.tool"] = toolStale;
  f["reply.stale.modbus"] = masterStale;
  if (toolStale + masterStale > 0) {
    QTextStream(stderr) << "reply path: refused, " << toolStale + masterStale
                        << " requests found bytes already waiting\n";
    return false;
  }
  return true;
}

}  // namespace k9t::bench
