// The care operations at the wire's pace: k9t-sim with --wire-timing holds
// a 24-step project; the tool's runner backs it up, restores a file into it
// and compares it, and libmodbus replays the very requests the tool wrote
// (recorded off its line) on the same controller, in turns with it. Both
// keep the line's rule between frames: 3.5 characters of silence after a
// reply before the next request (libmodbus leaves that to its caller, and
// the replay sleeps it). The wire limit is every byte at 10 bits and the
// controller's turnaround per exchange.
#include <modbus/modbus.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cerrno>
#include <ctime>

#include "bench/figures.h"
#include "care/jobs.h"
#include "care/parameters.h"
#include "care/runner.h"
#include "link/line/serial_line.h"
#include "link/rtu/modbus.h"
#include "tests/support/sim_process.h"

namespace k9t::bench {
namespace {

using care::Runner;

// The serial line the program uses, keeping a copy of every frame written.
class RecordingLine : public SerialPortLine {
 public:
  explicit RecordingLine(std::vector<QByteArray>* frames) : frames_(frames) {
    static const bool debug = qEnvironmentVariableIsSet("K9T_BENCH_DEBUG");
    if (debug)
      connect(this, &SerialLine::received, this, [this](const QByteArray& b) {
        QTextStream(stderr) << "r " << nowNs() / 1000 << " " << b.toHex() << "\n";
      });
  }
  qint64 write(const QByteArray& bytes) override {
    frames_->push_back(bytes);
    static const bool debug = qEnvironmentVariableIsSet("K9T_BENCH_DEBUG");
    if (debug) QTextStream(stderr) << "w " << nowNs() / 1000 << " " << bytes.toHex() << "\n";
    return SerialPortLine::write(bytes);
  }

 private:
  std::vector<QByteArray>* frames_;
};

constexpr int kSteps = 24;
constexpr int kSlave = 1;
const int kStepFields[] = {40027, 40028, 40029, 40030, 40031, 40032, 40033, 40034, 40035,
                           40036, 40051, 40099, 40100, 40101, 40102, 40103, 40104};

bool WriteState(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QTextStream out(&f);
  out << "# k9t-sim saved parameters v1\n";
  out << "40001=90\n40002=16\n40026=" << kSteps << "\n40040=3\n40050=1\n";
  for (int s = 1; s <= kSteps; ++s)
    for (int n : kStepFields) out << "step" << s << "." << n << "=" << (s * 7 + n % 97) << "\n";
  return true;
}

struct Run {
  double seconds = 0;
  std::vector<QByteArray> frames;
  quint64 discarded = 0;  // received bytes that answered nothing the runner sent
  bool ok = false;
  care::Snapshot snapshot;
};

// One job on the tool's line, timed from the start to its end.
Run ToolRun(const QString& device, int baud, care::Job& job) {
  Run run;
  Runner runner(std::make_unique<RecordingLine>(&run.frames));
  QEventLoop loop;
  QObject::connect(&runner, &Runner::finished, &loop, &QEventLoop::quit);
  QString error;
  const double start = MonotonicSeconds();
  if (!runner.Start({device, kSlave, baud}, &job, &error)) {
    QTextStream(stderr) << "care: " << error << "\n";
    return run;
  }
  loop.exec();
  run.seconds = MonotonicSeconds() - start;
  run.discarded = runner.control().Figures().bytesDiscarded;
  run.ok = true;
  return run;
}

void SleepFor(double seconds) {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const auto ns = static_cast<long>(seconds * 1e9);
  at.tv_nsec += ns % 1'000'000'000;
  at.tv_sec += ns / 1'000'000'000 + at.tv_nsec / 1'000'000'000;
  at.tv_nsec %= 1'000'000'000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// The same requests through libmodbus, each after the 3.5 characters of
// silence the line asks for. Bytes already waiting before a request (an
// answer the last round left behind) are counted in `stale`.
bool ModbusReplay(const QString& device, int baud, const std::vector<QByteArray>& frames,
                  double* seconds, int* stale) {
  modbus_t* ctx = modbus_new_rtu(device.toLocal8Bit().constData(), baud, 'N', 8, 1);
  if (!ctx) return false;
  modbus_set_slave(ctx, kSlave);
  modbus_set_response_timeout(ctx, 1, 0);
  if (modbus_connect(ctx) != 0) {
    QTextStream(stderr) << "libmodbus cannot open " << device << ": " << modbus_strerror(errno)
                        << "\n";
    modbus_free(ctx);
    return false;
  }
  modbus_flush(ctx);
  const int fd = modbus_get_socket(ctx);
  const double gap = std::max(3.5 * modbus::WireSeconds(1, baud), 0.00175);
  std::uint8_t reply[MODBUS_RTU_MAX_ADU_LENGTH];
  bool ok = true;
  const double start = MonotonicSeconds();
  for (std::size_t i = 0; i < frames.size() && ok; ++i) {
    if (i > 0) SleepFor(gap);
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) ++*stale;
    const QByteArray& f = frames[i];
    const auto* raw = reinterpret_cast<const std::uint8_t*>(f.constData());
    ok = modbus_send_raw_request(ctx, raw, static_cast<int>(f.size()) - 2) > 0 &&
         modbus_receive_confirmation(ctx, reply) > 0;
  }
  *seconds = MonotonicSeconds() - start;
  if (!ok) QTextStream(stderr) << "libmodbus replay: " << modbus_strerror(errno) << "\n";
  modbus_close(ctx);
  modbus_free(ctx);
  return ok;
}

// The silence the line owes between the two masters' turns: the last
// reply's last byte still on the wire (the controller hears the line busy
// until it has gone), then 3.5 characters. Without it the next master's
// first request could go into the end of the other's last reply, and the
// controller never hears it.
void QuietLine(int baud) {
  SleepFor(modbus::WireSeconds(1, baud) + std::max(3.5 * modbus::WireSeconds(1, baud), 0.00175));
}

// Every byte of the requests and their replies at 10 bits, and the
// controller's turnaround for each exchange.
double WireLimit(const std::vector<QByteArray>& frames, int baud, double turnaroundS) {
  double s = 0;
  for (const QByteArray& f : frames)
    s += modbus::WireSeconds(static_cast<int>(f.size()) + modbus::ReplyLength(f), baud) +
         turnaroundS;
  return s;
}

// The file a restore writes: one field of every step changed, so that each
// step is paged to, written and read back.
care::Snapshot RestoreFile(const care::Snapshot& controller, int round) {
  care::Snapshot file = controller;
  for (auto it = file.steps.begin(); it != file.steps.end(); ++it)
    it.value()[40031] = static_cast<quint16>(1000 + round * 100 + it.key());
  return file;
}

}  // namespace

bool CareOperations(const Options& options, Figures* figures) {
  Q_UNUSED(options);
  QTemporaryDir dir;
  const QString state = dir.filePath("controller.state");
  if (!WriteState(state)) return false;
  struct Line {
    int baud;
    int turnaroundMs;
    const char* key;
  };
  const Line lines[] = {{9600, 5, "9600"}, {115200, 5, "115200"}, {115200, 1, "115200t1"}};
  int stale = 0;
  quint64 discarded = 0;
  for (const Line& l : lines) {
    testing::SimProcess sim({"--wire-timing", "--baud", QString::number(l.baud), "--turnaround",
                             QString::number(l.turnaroundMs), "--state", state});
    if (!sim.running()) {
      QTextStream(stderr) << sim.error() << "\n";
      return false;
    }
    // What the controller holds, for the restore's plan.
    care::ReadJob first(kSlave);
    if (!ToolRun(sim.device(), l.baud, first).ok || !first.error().isEmpty()) {
      QTextStream(stderr) << "care: the first backup failed: " << first.error() << "\n";
      return false;
    }
    care::Snapshot controller = first.snapshot();
    const int rounds = l.baud >= 115200 ? 5 : 3;
    for (const char* op : {"backup", "restore", "compare"}) {
      std::vector<double> tool, master, wire;
      double exchanges = 0;
      for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<care::QueueJob> job;
        care::Snapshot file;
        if (QByteArrayView(op) == "restore") {
          file = RestoreFile(controller, round);
          QSet<care::Key> ticked;
          for (const care::Difference& d : care::Compare(file, controller))
            if (d.differs()) ticked.insert({d.step, d.number});
          job = std::make_unique<care::RestoreJob>(file, controller, ticked);
        } else {
          job = std::make_unique<care::ReadJob>(kSlave);
        }
        QuietLine(l.baud);
        const Run run = ToolRun(sim.device(), l.baud, *job);
        if (!run.ok || !job->error().isEmpty()) {
          QTextStream(stderr) << "care " << op << ": " << job->error() << "\n";
          return false;
        }
        if (QByteArrayView(op) == "restore") {
          controller = file;
        } else if (QByteArrayView(op) == "compare") {
          // What a compare does with what it read: the table of differences.
          const auto rows = care::Compare(controller,
                                          static_cast<care::ReadJob*>(job.get())->snapshot());
          if (care::AnyDifference(rows)) QTextStream(stderr) << "care compare: differences\n";
        }
        discarded += run.discarded;
        double replay = 0;
        QuietLine(l.baud);
        if (!ModbusReplay(sim.device(), l.baud, run.frames, &replay, &stale)) return false;
        tool.push_back(run.seconds);
        master.push_back(replay);
        wire.push_back(WireLimit(run.frames, l.baud, l.turnaroundMs / 1000.0));
        exchanges = static_cast<double>(run.frames.size());
      }
      const QString key = QStringLiteral("care.%1.%2").arg(l.key, op);
      (*figures)[key + ".tool"] = Percentile(tool, 0.5);
      (*figures)[key + ".modbus"] = Percentile(master, 0.5);
      (*figures)[key + ".wire"] = Percentile(wire, 0.5);
      (*figures)[key + ".exchanges"] = exchanges;
      (*figures)[key + ".rounds"] = rounds;
    }
  }
  (*figures)["care.stale"] = stale;
  (*figures)["care.discarded"] = static_cast<double>(discarded);
  return true;
}

}  // namespace k9t::bench
