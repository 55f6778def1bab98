// The program over the lines beyond the serial port, on the loopback
// address only: k9t-sim behind a TCP relay (a serial device server,
// tcp://) and k9t-sim as a Modbus TCP gateway (mbtcp://); and the
// controller built into the program (sim). A cut connection is told and
// the screen carries on when it is back; a gateway that cannot reach the
// controller is told in words while a stop goes on being sent; the traffic
// monitor decodes the MBAP header; a project of three steps runs on the
// built-in controller with the plot following it.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/frames.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::SimRoute;
using testing::WaitFor;

// The program's host, its forms and its lines, with port 4 the text given.
class Program {
 public:
  explicit Program(const QString& port4, const QString& statePath = {})
      : host(link, dialogs, [lines = Lines(statePath)] { return lines.New(); }) {
    qputenv("K9T_PORT_4", port4.toUtf8());
    RegisterForms(host);
    host.Show(1);
  }
  ~Program() { qunsetenv("K9T_PORT_4"); }

  Form1* main() { return qobject_cast<Form1*>(host.current()); }
  StatusStrip* strip() { return host.current()->findChild<StatusStrip*>(); }
  QString state() { return strip()->state()->text(); }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  bool Connect() {
    Click(main()->Command4);  // "设定"
    return WaitFor([&] {
      return main() && main()->Label4->isVisible() && main()->Label4->text() == "连接成功！";
    });
  }
  Form5* ToMonitor() {
    Click(main()->Command5);  // "自动运行界面"
    return qobject_cast<Form5*>(host.current());
  }
  // Requests written with these bytes.
  int Written(const QByteArray& frame) {
    const auto& e = host.Tap()->entries();
    return static_cast<int>(std::count_if(e.begin(), e.end(), [&](const TrafficEntry& t) {
      return t.kind == TrafficKind::Written && t.bytes == frame;
    }));
  }

  Module1 link;
  testing::ScriptedDialogs dialogs;
  Host host;
};

const char* RouteName(SimRoute route) {
  return route == SimRoute::TcpRelay ? "tcp" : "mbtcp";
}

TEST(NetworkLines, ACutConnectionIsToldAndTheMonitorCarriesOnWhenItIsBack) {
  for (SimRoute route : {SimRoute::TcpRelay, SimRoute::ModbusTcp}) {
    SCOPED_TRACE(RouteName(route));
    SimProcess sim({}, route);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    ASSERT_TRUE(sim.device().startsWith(QStringLiteral("%1://127.0.0.1:").arg(RouteName(route))));
    Program program(sim.device());
    ASSERT_TRUE(program.Connect());
    // The strip names the line.
    EXPECT_TRUE(WaitFor([&] {
      return program.strip()->port()->toolTip() == "线路 " + sim.device();
    })) << program.strip()->port()->toolTip().toStdString();
    Form5* monitor = program.ToMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(WaitFor([&] { return program.state() == "通信正常"; }))
        << program.state().toStdString();

    // The device server goes away, or the gateway with the controller.
    if (route == SimRoute::TcpRelay)
      sim.cutRelay();
    else
      sim.kill();
    ASSERT_TRUE(WaitFor([&] { return program.state() == "连接已断开"; }))
        << program.state().toStdString();
    ASSERT_FALSE(program.dialogs.told.isEmpty());
    EXPECT_TRUE(program.dialogs.told.last().contains(sim.device() + " 的连接已断开"))
        << program.dialogs.told.last().toStdString();
    const int told = program.dialogs.told.size();

    // Back on the same port: the monitor reads on by itself, and says
    // nothing more about it.
    if (route == SimRoute::TcpRelay)
      ASSERT_TRUE(sim.restoreRelay()) << sim.error().toStdString();
    else
      ASSERT_TRUE(sim.start({})) << sim.error().toStdString();
    const quint64 accepted = program.host.Tap()->figures().accepted;
    ASSERT_TRUE(WaitFor([&] {
      return program.state() == "通信正常" && program.host.Tap()->figures().accepted > accepted + 5;
    })) << program.state().toStdString();
    EXPECT_EQ(program.dialogs.told.size(), told);
    EXPECT_EQ(program.host.current(), monitor);
  }
}

TEST(NetworkLines, AGatewayThatCannotReachTheControllerIsToldAndAStopIsSentAgain) {
  // The gateway gets no answer to the stop coil (00004) while the faults
  // are on, and answers 0B after 200 ms.
  SimProcess sim({"--fault", "drop,coil=4", "--fault-switch", "--gateway-timeout", "200"},
                 SimRoute::ModbusTcp);
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  Program program(sim.device());
  ASSERT_TRUE(program.Connect());
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR1);
  QTest::qWait(100);

  const QByteArray stop = testing::WithCrc(testing::Hex("01050003ff00"));  // coil 00004
  program.Click(program.main()->Command13);                                // "急停"
  ASSERT_TRUE(WaitFor([&] { return program.state().contains("0B"); }))
      << program.state().toStdString();
  EXPECT_TRUE(program.state().contains(sim.device()));
  const TrafficFigures& f = program.host.Tap()->figures();
  EXPECT_TRUE(f.lastNoticeAlarm);
  // The command is not taken as refused: the gateway's answer is no
  // controller's. It goes on being sent until it is answered.
  ASSERT_TRUE(WaitFor([&] { return program.Written(stop) >= 3; }));
  for (const QString& t : program.dialogs.told) EXPECT_FALSE(t.contains("拒绝")) << t.toStdString();
  EXPECT_EQ(f.refused, 0u);

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR2);  // the path is back
  ASSERT_TRUE(WaitFor([&] { return program.main()->CommState == 100; }))
      << int(program.main()->CommState);
}

TEST(NetworkLines, AConnectionRefusedIsToldAndNothingIsSent) {
  const quint16 closed = testing::FreeLoopbackPort();
  for (const char* scheme : {"tcp", "mbtcp"}) {
    SCOPED_TRACE(scheme);
    const QString address = QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(closed);
    Program program(address);
    program.Click(program.main()->Command4);  // "设定"
    ASSERT_EQ(program.dialogs.told.size(), 1);
    EXPECT_TRUE(program.dialogs.told[0].contains(address + "：连接被拒绝"))
        << program.dialogs.told[0].toStdString();
    EXPECT_FALSE(program.main()->Label4->isVisible());
    EXPECT_EQ(program.host.Tap()->figures().written, 0u);
  }
}

TEST(NetworkLines, TheTrafficMonitorDecodesTheMbapHeader) {
  SimProcess sim({}, SimRoute::ModbusTcp);
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  Program program(sim.device());
  ASSERT_TRUE(program.Connect());
  program.host.ShowMonitor();
  TrafficMonitor* traffic = program.host.monitor();
  ASSERT_NE(traffic, nullptr);
  ASSERT_TRUE(WaitFor([&] {
    const QStringList lines = traffic->lines();
    return std::any_of(lines.begin(), lines.end(), [](const QString& l) {
      return l.contains("→") && l.contains("MBAP 事务 1 协议 0 长度 6 单元 1");
    });
  })) << traffic->lines().join("\n").toStdString();
  const QStringList lines = traffic->lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.contains("←") && l.contains("MBAP 事务 1 协议 0 长度 5 单元 1");
  }));
  traffic->close();
}

TEST(BuiltInController, ConnectsWithTheDesignValuesAndRunsAThreeStepProjectThePlotFollows) {
  // Motor 1: forward 30.00, forward 30.00, then back 60.00; 10 RPM, 100 ms
  // after each step; again and again.
  QTemporaryDir dir;
  const QString state = dir.filePath("virtual-controller.txt");
  {
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "# k9t-sim saved parameters v1\n"
        "40026=3\n40050=0\n"
        "step1.40031=10\nstep1.40032=3000\nstep1.40035=100\n"
        "step2.40031=10\nstep2.40032=3000\nstep2.40035=100\n"
        "step3.40030=1\nstep3.40031=10\nstep3.40032=6000\nstep3.40035=100\n");
  }
  Program program(QString(), state);
  program.main()->Text5->setText("sim");
  ASSERT_TRUE(program.Connect());
  EXPECT_TRUE(WaitFor([&] { return program.strip()->port()->toolTip() == "线路 虚拟控制器"; }))
      << program.strip()->port()->toolTip().toStdString();
  Form5* monitor = program.ToMonitor();
  ASSERT_NE(monitor, nullptr);
  program.Click(monitor->Command2);  // "工程启动00009"
  QSet<QString> steps;
  ASSERT_TRUE(WaitFor(
      [&] {
        steps.insert(monitor->Text2->text());
        return steps.contains("1") && steps.contains("2") && steps.contains("3") &&
               monitor->Text3->text().toInt() >= 2;
      },
      20000))
      << "steps seen " << QStringList(steps.values()).join(",").toStdString() << ", runs "
      << monitor->Text3->text().toStdString();
  // The plot went up to 60 degrees and back with motor 1.
  const QList<QPointF> points = monitor->Plot->points(1);
  ASSERT_FALSE(points.isEmpty());
  const auto top = std::max_element(points.begin(), points.end(),
                                    [](QPointF a, QPointF b) { return a.y() < b.y(); });
  EXPECT_NEAR(top->y(), 60.0, 1.0) << points.size() << " points";
  for (const QPointF& p : points) EXPECT_GE(p.y(), -1.0);
  program.Click(monitor->Command3);  // "工程停止00004"
  ASSERT_TRUE(WaitFor([&] { return monitor->Text4->text() == "OFF"; }));
  EXPECT_TRUE(program.dialogs.told.isEmpty()) << program.dialogs.told.join("\n").toStdString();
}

}  // namespace
}  // namespace k9t
