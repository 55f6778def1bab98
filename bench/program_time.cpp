// How long the step-program editor takes to read and to write a 24-step
// program over a pty against k9t-sim with --wire-timing, next to the wire
// time of the very requests and replies it exchanged (10 bits a byte) and the
// controller's turnaround for each. Prints one line per baud rate and job:
//   baud  job    requests  wire ms  turnaround ms  took ms  took / (wire + turnaround)
// Run: build/bench/program_time [turnaround-ms]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "care/program_jobs.h"
#include "link/line/serial_line.h"
#include "link/rtu/modbus.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::care {
namespace {

// Passes a job's requests on and adds up their frames.
class Tally : public Job {
 public:
  Tally(Job& job, int baud) : job_(job), baud_(baud) {}
  std::optional<Request> Next() override {
    auto r = job_.Next();
    if (r) {
      ++requests;
      const int request = r->kind == Request::Kind::Write ? 9 + 2 * r->quantity : 8;
      const int reply = r->kind == Request::Kind::Read ? modbus::ReadReplyLength(r->quantity)
                                                       : modbus::kWriteReplyLength;
      wireSeconds += modbus::WireSeconds(request + reply, baud_);
    }
    return r;
  }
  void Took(const Request& r, const Outcome& o) override { job_.Took(r, o); }
  void LineLost(const QString& why) override { job_.LineLost(why); }
  void Cancel() override { job_.Cancel(); }
  int Done() const override { return job_.Done(); }
  int Total() const override { return job_.Total(); }
  int requests = 0;
  double wireSeconds = 0;

 private:
  Job& job_;
  int baud_;
};

double Run(const QString& device, int baud, Job& job) {
  Runner runner(std::make_unique<SerialPortLine>());
  QString error;
  QElapsedTimer clock;
  clock.start();
  if (!runner.Start({device, 1, baud}, &job, &error)) {
    std::fprintf(stderr, "program_time: %s\n", qPrintable(error));
    return -1;
  }
  k9t::testing::WaitFor([&] { return !runner.Running(); }, 120000);
  return clock.nsecsElapsed() / 1e9;
}

void Line(int baud, const char* what, const Tally& t, double took, int turnaroundMs) {
  const double turn = t.requests * turnaroundMs / 1000.0;
  std::printf("%6d  %-5s  %8d  %7.0f  %13.0f  %7.0f  %5.2f\n", baud, what, t.requests,
              t.wireSeconds * 1000, turn * 1000, took * 1000, took / (t.wireSeconds + turn));
}

}  // namespace
}  // namespace k9t::care

int main(int argc, char** argv) {
  using namespace k9t::care;
  QCoreApplication app(argc, argv);
  const int turnaround = argc > 1 ? std::atoi(argv[1]) : 5;
  std::printf("  baud  job    requests  wire ms  turnaround ms  took ms  took / (wire + turnaround)\n");
  for (const int baud : {9600, 115200}) {
    QTemporaryDir dir;
    QFile state(dir.filePath("state"));
    if (!state.open(QIODevice::WriteOnly)) return 1;
    state.write("# k9t-sim saved parameters v1\n40026=24\n40040=2\n");
    for (int s = 1; s <= 24; ++s)
      state.write(QStringLiteral("step%1.40031=%2\nstep%1.40032=%3\n").arg(s).arg(100 + s).arg(s * 999).toUtf8());
    state.close();
    k9t::testing::SimProcess sim({"--state", state.fileName(), "--baud", QString::number(baud),
                                  "--wire-timing", "--turnaround", QString::number(turnaround)});
    if (!sim.running()) {
      std::fprintf(stderr, "program_time: %s\n", qPrintable(sim.error()));
      return 1;
    }
    ProgramReadJob read;
    Tally readTally(read, baud);
    const double readTook = Run(sim.device(), baud, readTally);
    if (!read.error().isEmpty() || read.program().total() != 24) return 1;
    Line(baud, "read", readTally, readTook, turnaround);
    // Every field of every step differs: the whole program goes out.
    Program changed = read.program();
    for (auto& step : changed.steps)
      for (std::size_t c = 0; c < step.size(); ++c) step[c] += 1;
    ProgramWriteJob write(changed, read.program());
    Tally writeTally(write, baud);
    const double writeTook = Run(sim.device(), baud, writeTally);
    if (!write.error().isEmpty() || !write.unverified().isEmpty()) return 1;
    Line(baud, "write", writeTally, writeTook, turnaround);
  }
  return 0;
}
