// A lost port over the real serial path: the virtual controller is killed
// while the auto-run monitor polls it and started again on the same path.
// The strip says so, the screen tells it once, and the monitor carries on
// by itself when the controller is back. The processor time the program
// takes while the device is gone is measured and reported.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

// Processor time this process has used, user and system, in milliseconds.
double CpuMs() {
#ifdef Q_OS_UNIX
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
#else
  return 0;
#endif
}

TEST(LostPort, TheMonitorShowsTheLossAndCarriesOnWhenTheControllerIsBack) {
  QTemporaryDir dir;
  const QString port = dir.filePath("port4");
  auto sim = std::make_unique<SimProcess>(QStringList{"--link", port});
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  qputenv("K9T_PORT_4", port.toUtf8());

  Module1 link;
  testing::ScriptedDialogs dialogs;
  Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  RegisterForms(host);
  host.Show(1);
  auto* main = static_cast<Form1*>(host.current());
  QTest::mouseClick(main->Command4, Qt::LeftButton);  // "设定", port 4
  ASSERT_TRUE(WaitFor([&] { return main->Label4->isVisible(); }));
  QTest::mouseClick(main->Command5, Qt::LeftButton);  // "自动运行界面"
  auto* monitor = qobject_cast<Form5*>(host.current());
  ASSERT_NE(monitor, nullptr);
  StatusStrip* strip = monitor->findChild<StatusStrip*>();
  ASSERT_NE(strip, nullptr);
  auto state = [&] { return strip->state()->text(); };
  ASSERT_TRUE(WaitFor([&] { return state() == "通信正常"; })) << state().toStdString();
  const auto& figures = host.Tap()->figures();
  ASSERT_TRUE(WaitFor([&] { return figures.accepted >= 10; }));

  sim->kill();  // as a power cut: the device goes away
  // An unplugged adapter's device node goes too; the link left behind by a
  // killed controller could otherwise lead to another test's terminal.
  QFile::remove(port);
  ASSERT_TRUE(WaitFor([&] { return state() == "串口已断开" || state().startsWith("无应答"); }))
      << state().toStdString();
  ASSERT_TRUE(WaitFor([&] { return state() == "串口已断开"; })) << state().toStdString();
  const auto written = figures.written;

  // Gone for three seconds: quiet retries, nothing written, one message.
  const double cpuBefore = CpuMs();
  QTest::qWait(3000);
  const double cpuPercent = (CpuMs() - cpuBefore) / 3000 * 100;
  std::cout << "processor time while the device is gone: " << cpuPercent << " %\n";
  ::testing::Test::RecordProperty("cpu_percent_while_gone", std::to_string(cpuPercent));
  EXPECT_EQ(state(), "串口已断开");
  EXPECT_EQ(figures.written, written);
  ASSERT_EQ(dialogs.told.size(), 1) << dialogs.told.join("\n").toStdString();
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|")) << dialogs.told[0].toStdString();
  EXPECT_TRUE(dialogs.told[0].contains(port)) << dialogs.told[0].toStdString();

  // Back on the same path: the monitor polls again by itself.
  const auto accepted = figures.accepted;
  sim = std::make_unique<SimProcess>(QStringList{"--link", port});
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  EXPECT_TRUE(WaitFor([&] { return figures.accepted >= accepted + 10; }));
  EXPECT_TRUE(WaitFor([&] { return state() == "通信正常"; })) << state().toStdString();
  EXPECT_EQ(host.current(), monitor);
  EXPECT_EQ(dialogs.told.size(), 1) << dialogs.told.join("\n").toStdString();
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t
