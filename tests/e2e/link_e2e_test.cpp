// The link layer over the real serial path: QSerialPort on the virtual
// controller's pseudo-terminal, libmodbus answering on the other side.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/protocol/registers.h"
#include "link/reply.h"
#include "tests/support/sim_process.h"

namespace k9t {
namespace {

using testing::SimProcess;

QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

// The tool's side of the line as a screen uses it: Module1 sends through the
// control registered as screen 1.
struct PtyLink {
  explicit PtyLink(const QString& device) : control(std::make_unique<SerialPortLine>()) {
    QProcessEnvironment env;
    env.insert("K9T_PORT_4", device);
    control.setEnvironment(env);
    control.setCommPort(4);
    control.setSettings("9600,N,8,1");
    link.RegisterControl(1, &control);
    link.ActiveScreen = 1;
    link.SlaveId = 1;
    QObject::connect(&control, &CommControl::OnComm, [this] {
      if (control.CommEvent() == CommControl::kReceiveEvent) batches.append(control.Input());
    });
  }

  // Sends one request and waits for the first receive event; empty when none
  // came in time.
  QByteArray Exchange(int threshold, const std::function<RequestHandle(Module1&)>& send,
                      int timeoutMs = 2000) {
    batches.clear();
    control.setRThreshold(threshold);
    if (!send(link)) return {};
    QElapsedTimer clock;
    clock.start();
    while (batches.isEmpty() && clock.elapsed() < timeoutMs) QTest::qWait(2);
    return batches.value(0);
  }
  bool Accepted(const QByteArray& batch, int function, int decoded = 2) {
    const Reply reply(batch, link.SlaveId);
    const bool ok = reply.Is(function, decoded);
    if (ok) control.NoteAccepted();
    return ok;
  }

  Module1 link;
  CommControl control;
  QList<QByteArray> batches;
};

auto ReadDeviceId = [](Module1& m) {
  return m.SendReadRegisters(m.SlaveId, reg::DeviceId.wire(), 1);
};

// The serial line on a pseudo-terminal whose other end the test reads.
class SerialPortLineOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ASSERT_TRUE(line.open(QString::fromLocal8Bit(::ptsname(master)), LineSettings{}))
        << line.errorText().toStdString();
  }
  void TearDown() override {
    line.close();
    if (master >= 0) ::close(master);
  }
  int master = -1;
  SerialPortLine line;
};

// A request is on the line when the control stamps it, not a round of the
// event loop later: the other end can read it before the loop runs again.
TEST_F(SerialPortLineOnPty, AFrameWrittenIsOnTheLineAtOnce) {
  const QByteArray frame = Hex("010300100001 85CF");
  line.write(frame);
  QByteArray seen;
  pollfd fd{master, POLLIN, 0};
  // No event loop runs while this waits; the limit only ends a failing test.
  while (seen.size() < frame.size() && ::poll(&fd, 1, 2000) == 1) {
    char buf[64];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, n);
  }
  EXPECT_EQ(seen.toHex(' '), frame.toHex(' '));
}

// What the driver cannot take at once (nobody reads the other end, its
// buffer is full) waits in the port and follows in order: nothing is lost,
// nothing overtakes, also when more is written while some still waits.
TEST_F(SerialPortLineOnPty, WhatTheDriverCannotTakeAtOnceFollowsInOrder) {
  QByteArray sent;
  for (int i = 0; i < 3; ++i) {
    // Far more than a pseudo-terminal holds (a few kB).
    QByteArray block(96 * 1024, '\0');
    for (int k = 0; k < block.size(); ++k) block[k] = char((k * 7 + i) & 0xff);
    EXPECT_EQ(line.write(block), block.size());
    sent += block;
  }
  QByteArray seen;
  QElapsedTimer waited;
  waited.start();
  while (seen.size() < sent.size() && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) seen.append(buf, n);
  }
  EXPECT_EQ(seen.size(), sent.size());
  EXPECT_TRUE(seen == sent) << "the bytes arrived out of order or changed";
}

TEST(LinkOverPty, TheWorkedFramesAreAnsweredByTheVirtualController) {
  SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  PtyLink pty(sim.device());
  ASSERT_TRUE(pty.control.setPortOpen(true)) << pty.control.LastError().toStdString();

  QByteArray reply = pty.Exchange(7, ReadDeviceId);
  EXPECT_EQ(pty.link.TxFrame, Hex("01030010000185CF"));
  EXPECT_EQ(reply, Hex("01030200017984"));
  EXPECT_TRUE(pty.Accepted(reply, 3, 5));

  reply = pty.Exchange(8, [](Module1& m) { return m.SendWriteCoil(1, coil::MechZero1.wire()); });
  EXPECT_EQ(pty.link.TxFrame, Hex("01050009FF005C38"));
  EXPECT_EQ(reply, Hex("01050009FF005C38"));  // a coil write is echoed

  pty.link.TxWords = {3000, 0};
  reply = pty.Exchange(
      8, [](Module1& m) { return m.SendWriteRegisters(1, reg::RunDistance1Low.wire(), 2); });
  EXPECT_EQ(pty.link.TxFrame, Hex("011000090002040BB80000B1C4"));
  EXPECT_TRUE(pty.Accepted(reply, 16));
  EXPECT_EQ(reply.left(6), Hex("011000090002"));

  pty.link.TxWords = {9000, 0};
  reply = pty.Exchange(
      8, [](Module1& m) { return m.SendWriteRegisters(1, reg::RunDistance2Low.wire(), 2); });
  EXPECT_EQ(pty.link.TxFrame, Hex("01100057000204232800003CF9"));
  EXPECT_TRUE(pty.Accepted(reply, 16));

  // Read both targets back: the pairs hold what was written.
  reply = pty.Exchange(
      9, [](Module1& m) { return m.SendReadRegisters(1, reg::RunDistance1Low.wire(), 2); });
  ASSERT_TRUE(pty.Accepted(reply, 3, 7));
  EXPECT_EQ(Reply(reply, pty.link.SlaveId).Pair(3), 3000u);
  reply = pty.Exchange(
      9, [](Module1& m) { return m.SendReadRegisters(1, reg::RunDistance2Low.wire(), 2); });
  ASSERT_TRUE(pty.Accepted(reply, 3, 7));
  EXPECT_EQ(Reply(reply, pty.link.SlaveId).Pair(3), 9000u);

  // A single register write, and 40107 at the end of the block.
  reply =
      pty.Exchange(8, [](Module1& m) { return m.SendWriteRegister(1, reg::RunMode2.wire(), 2); });
  EXPECT_TRUE(pty.Accepted(reply, 6));
  reply =
      pty.Exchange(7, [](Module1& m) { return m.SendReadRegisters(1, reg::RunMode2.wire(), 1); });
  ASSERT_TRUE(pty.Accepted(reply, 3, 5));
  EXPECT_EQ(Reply(reply, pty.link.SlaveId).Word(3), 2);
  EXPECT_EQ(sim.stop(), 0);
}

TEST(LinkOverPty, BeyondTheMapTheControllerAnswersWithAnExceptionThatMatchesNothing) {
  SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  PtyLink pty(sim.device());
  ASSERT_TRUE(pty.control.setPortOpen(true));
  const QByteArray reply =
      pty.Exchange(5, [](Module1& m) { return m.SendReadRegisters(1, 107, 1); });
  ASSERT_EQ(reply.size(), 5);
  EXPECT_EQ(static_cast<std::uint8_t>(reply[1]), 0x83);
  EXPECT_EQ(static_cast<std::uint8_t>(reply[2]), 0x02);  // illegal data address
  EXPECT_FALSE(pty.Accepted(reply, 3, 5));
}

// The faulty reply raises an event only when a whole reply to the request
// is in it (an exception, or the reply behind noise); the repeat is answered.
TEST(LinkOverPty, LineFaultsAreRejectedAndTheRepeatedRequestIsAnswered) {
  struct Case {
    const char* fault;
    bool event;     // a whole reply to the request was found in what came
    bool accepted;  // and it is the reply the screen takes
  };
  const Case cases[] = {
      {"crc,nth=1", false, false},         {"exception,nth=1", true, false},
      {"other-slave,nth=1", false, false}, {"garbage,nth=1,count=3", true, true},
      {"drop,nth=1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SimProcess sim({"--fault", c.fault});
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    PtyLink pty(sim.device());
    ASSERT_TRUE(pty.control.setPortOpen(true));
    const QByteArray first = pty.Exchange(7, ReadDeviceId, c.event ? 2000 : 300);
    EXPECT_EQ(first.isEmpty(), !c.event);
    EXPECT_EQ(pty.Accepted(first, 3, 5), c.accepted);
    // The repeat (what the next tick does) is answered; bytes of the faulty
    // reply still waiting are dropped before it goes out.
    QByteArray second = pty.Exchange(7, ReadDeviceId);
    if (!pty.Accepted(second, 3, 5)) second = pty.Exchange(7, ReadDeviceId);
    EXPECT_TRUE(pty.Accepted(second, 3, 5)) << second.toHex().toStdString();
  }
}

TEST(LinkOverPty, ASplitReplyRaisesOneEventAndADelayedOneStillArrives) {
  for (const char* fault : {"split,ms=60", "delay,ms=150"}) {
    SCOPED_TRACE(fault);
    SimProcess sim({"--fault", fault});
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    PtyLink pty(sim.device());
    ASSERT_TRUE(pty.control.setPortOpen(true));
    const QByteArray reply = pty.Exchange(7, ReadDeviceId);
    EXPECT_TRUE(pty.Accepted(reply, 3, 5)) << reply.toHex().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(pty.batches.size(), 1);
  }
}

TEST(LinkOverPty, PortsThatCannotBeOpenedAreReportedInWordsAndNothingIsSent) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("no-such-port");
  QFile plain(dir.filePath("plain-file"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  for (const QString& device : {missing, QStringLiteral("/dev/null"), plain.fileName()}) {
    SCOPED_TRACE(device.toStdString());
    PtyLink pty(device);
    QSignalSpy faults(&pty.control, &CommControl::Fault);
    EXPECT_FALSE(pty.control.setPortOpen(true));
    ASSERT_EQ(faults.count(), 1);
    const QString message = faults.at(0).at(0).toString();
    EXPECT_TRUE(message.contains(device)) << message.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法打开串口"))) << message.toStdString();
    EXPECT_TRUE(pty.Exchange(7, ReadDeviceId, 50).isEmpty());
    EXPECT_EQ(pty.control.Figures().framesSent, 0u);
  }
}

TEST(LinkOverPty, APortInUseByAnotherProgramIsReported) {
  SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  PtyLink first(sim.device());
  ASSERT_TRUE(first.control.setPortOpen(true));
  PtyLink second(sim.device());
  QSignalSpy faults(&second.control, &CommControl::Fault);
  EXPECT_FALSE(second.control.setPortOpen(true));
  ASSERT_EQ(faults.count(), 1);
  EXPECT_TRUE(faults.at(0).at(0).toString().contains(sim.device()));
  // Busy, not forbidden: no advice about the serial group.
  EXPECT_FALSE(faults.at(0).at(0).toString().contains("usermod"));
}

TEST(LinkOverPty, ALineThatDisappearsIsReportedAndReopenedWhenItIsBack) {
  QTemporaryDir dir;
  const QString port = dir.filePath("port4");
  auto sim = std::make_unique<SimProcess>(QStringList{"--link", port});
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  PtyLink pty(port);
  pty.control.setReopenInterval(100);
  ASSERT_TRUE(pty.control.setPortOpen(true));
  ASSERT_TRUE(pty.Accepted(pty.Exchange(7, ReadDeviceId), 3, 5));

  QSignalSpy faults(&pty.control, &CommControl::Fault);
  QSignalSpy restored(&pty.control, &CommControl::Restored);
  sim.reset();  // the device goes away
  ASSERT_TRUE(faults.wait(3000)) << "the lost line was not noticed";
  EXPECT_TRUE(faults.at(0).at(0).toString().contains(port))
      << faults.at(0).at(0).toString().toStdString();
  EXPECT_FALSE(pty.control.PortOpen());

  QTest::qWait(300);  // while it is missing: quiet retries, no new reports
  EXPECT_EQ(faults.count(), 1);

  sim = std::make_unique<SimProcess>(QStringList{"--link", port});
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  ASSERT_TRUE(restored.count() > 0 || restored.wait(3000));
  EXPECT_TRUE(pty.Accepted(pty.Exchange(7, ReadDeviceId), 3, 5));
}

}  // namespace
}  // namespace k9t
