// The care jobs over network lines against controllers the test plays on
// the loopback address: a scan asks each ID once (the baud never reaches the
// wire), and a late answer is matched only to the probe it answers; a Modbus
// TCP answer from another unit answers nothing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <map>

#include "care/jobs.h"
#include "care/runner.h"
#include "lines/lines.h"
#include "tests/support/network_controller.h"

namespace k9t::care {
namespace {

using testing::NetworkController;

// Runs `job` to its end (at most `limitMs`) on a line of its own.
bool RunJob(const QString& port, Job& job, int id = 1, int baud = 9600, int limitMs = 30000) {
  Runner runner(Lines(QString()).New());
  QEventLoop loop;
  QObject::connect(&runner, &Runner::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  QString error;
  if (!runner.Start({port, id, baud}, &job, &error)) {
    ADD_FAILURE() << error.toStdString();
    return false;
  }
  if (runner.Running()) loop.exec();
  return !runner.Running();
}

// How often each device ID was probed (function 03 of 40017).
std::map<int, int> Probes(const NetworkController& controller) {
  std::map<int, int> count;
  for (const QByteArray& frame : controller.heard())
    if (frame.size() >= 2 && frame[1] == 0x03) ++count[quint8(frame[0])];
  return count;
}

TEST(NetworkScan, EachIdIsAskedOnceAndALateAnswerFindsTheIdItAnswers) {
  const struct {
    const char* what;
    NetworkController::Protocol protocol;
    int delayMs;
    int last, waitMs;
    bool found;  // ID 1 found, at the first rate
  } cases[] = {
      // Answers a second late, while later IDs are asked: ID 1 all the same.
      {"device server, 1 s late", NetworkController::Protocol::Rtu, 1000, 20, 100, true},
      {"gateway, 1 s late", NetworkController::Protocol::ModbusTcp, 1000, 20, 100, true},
      // The sweep is over before the answer comes: nothing found, and
      // never ID 1 "at 57600" for an answer to its probe at 9600.
      {"device server, later than the sweep", NetworkController::Protocol::Rtu, 1000, 1, 300, false},
      {"device server, prompt", NetworkController::Protocol::Rtu, 0, 20, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkController controller(c.protocol, {c.delayMs});
    const QString port = controller.Address();
    ASSERT_FALSE(ScanJob::BaudOnWire(port));
    // As the window and the command line build it for a network line.
    ScanJob job(1, c.last, {9600}, c.waitMs);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(RunJob(port, job));
    if (c.found) {
      ASSERT_EQ(job.found().size(), 1u);
      EXPECT_EQ(job.found()[0].id, 1);
      EXPECT_EQ(job.found()[0].baud, 9600);
      EXPECT_EQ(job.found()[0].value, 1);  // 40017, the device ID
    } else {
      EXPECT_TRUE(job.found().empty());
    }
    for (const auto& [id, count] : Probes(controller)) EXPECT_EQ(count, 1) << "ID " << id;
    EXPECT_EQ(controller.connections(), 1);
  }
}

// The serial port: every rate is asked, as before.
TEST(NetworkScan, OnlyASerialPortIsAskedAtEveryRate) {
  EXPECT_TRUE(ScanJob::BaudOnWire("4"));
  EXPECT_TRUE(ScanJob::BaudOnWire("/dev/ttyUSB0"));
  for (const char* port : {"sim", "tcp://127.0.0.1:4001", "mbtcp://127.0.0.1:502/1"})
    EXPECT_FALSE(ScanJob::BaudOnWire(port)) << port;
}

TEST(ModbusTcpUnit, AnAnswerFromAnotherUnitAnswersNothing) {
  for (int shift : {0, 1}) {
    SCOPED_TRACE(shift);
    NetworkController gateway(NetworkController::Protocol::ModbusTcp, {0, shift});
    ReadJob job(1);
    ASSERT_TRUE(RunJob(gateway.Address(), job));
    if (shift == 0) {
      EXPECT_TRUE(job.error().isEmpty()) << job.error().toStdString();
      EXPECT_EQ(job.snapshot().registers.value(40017), 1);
    } else {
      EXPECT_TRUE(job.error().contains(QStringLiteral("没有应答"))) << job.error().toStdString();
      EXPECT_TRUE(job.snapshot().registers.isEmpty());
    }
  }
}

}  // namespace
}  // namespace k9t::care
