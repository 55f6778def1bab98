// The line test's and the listener's real windows under a private X server with a window
// manager, reached as the operator reaches it: "工具" → "线路测试…" clicked
// through the X server, the count typed, "开始测试" clicked; on a clean line
// and on one that drops a third of the frames; captured
// (build/artifacts/line_test_*.png).
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include "screens/main/form1.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "tests/support/private_display.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "care/tools_menu.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_input.h"

namespace k9t::care {
namespace {

using k9t::testing::WaitFor;
using k9t::testing::XClick;
using k9t::testing::XClickAt;
using k9t::testing::XDo;

bool g_haveDisplay = false;
bool g_haveWindowManager = false;

QString Screenshot(const QString& name) {
  QDir().mkpath(QStringLiteral(K9T_ARTIFACT_DIR));
  const QString file = QDir(QStringLiteral(K9T_ARTIFACT_DIR)).filePath(name);
  QTest::qWait(200);
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", file});
  import.waitForFinished(20000);
  return import.exitCode() == 0 ? file : QString();
}

// "工具" → the action named `action`, clicked; the window it opens.
template <class Window>
Window* OpenFromMenu(Form1& main, const char* action) {
  QMenu* tools = main.findChild<QMenu*>("MenuTools");
  QAction* item = main.findChild<QAction*>(action);
  if (!tools || !item) return nullptr;
  const QRect title = main.MenuBar1->actionGeometry(tools->menuAction());
  if (!XClickAt(main.MenuBar1->mapToGlobal(title.center()))) return nullptr;
  if (!WaitFor([&] { return tools->isVisible(); }, 5000)) return nullptr;
  QTest::qWait(100);
  if (!XClickAt(tools->mapToGlobal(tools->actionGeometry(item).center()))) return nullptr;
  Window* w = nullptr;
  WaitFor([&] { return (w = main.findChild<Window*>()) && w->isVisible(); }, 5000);
  if (w && !QTest::qWaitForWindowExposed(w)) return nullptr;
  return w;
}

// The count typed into its box, then "开始测试": the result shown.
bool RunTest(LineTestWindow& w, const QString& count) {
  if (!XClick(w.CountBox) || !XDo({"key", "ctrl+a"}) || !XDo({"type", count})) return false;
  if (w.CountBox->text() != count) return false;
  if (!XClick(w.StartButton)) return false;
  return WaitFor([&] { return !w.running() && !w.Verdict->text().isEmpty(); }, 60000);
}

TEST(LineTestWindow, ClickedFromTheMenuItTellsACleanLineAndADroppingOne) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (!g_haveWindowManager) GTEST_SKIP() << "openbox is not installed";
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "no xdotool";
  if (QStandardPaths::findExecutable("import").isEmpty()) GTEST_SKIP() << "no import";
  // The faults wait for SIGUSR1: the main screen connects on a clean line.
  k9t::testing::SimProcess sim({"--verbose", "--fault-switch", "--fault", "drop,rate=0.35",
                                "--seed", "9"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  Module1 link;
  k9t::testing::ScriptedDialogs dialogs;
  Host host(link, dialogs, [lines = Lines(QString())] { return lines.New(); });
  RegisterForms(host);
  host.Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host.current());
  main.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  ASSERT_TRUE(XClick(main.Command4));  // "设定": the design's port 4, ID 1, 9600
  ASSERT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));

  auto* w = OpenFromMenu<LineTestWindow>(main, "LineTestAction");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->IdBox->text(), "1");
  sim.process().readAllStandardError();  // what the main screen asked so far
  ASSERT_TRUE(RunTest(*w, "30"));
  EXPECT_EQ(w->Verdict->text(), QStringLiteral("线路良好"));
  ASSERT_EQ(w->Table->rowCount(), 1);
  EXPECT_EQ(w->Table->item(0, 0)->text(), "9600");
  EXPECT_EQ(w->Table->item(0, 2)->text(), "30");
  EXPECT_EQ(w->Table->item(0, 4)->text(), "0");
  EXPECT_TRUE(w->Details->toPlainText().contains(QStringLiteral("不是 USB 适配器（伪终端）")));
  const QString clean = Screenshot("line_test_clean.png");
  EXPECT_FALSE(clean.isEmpty());

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR1);
  ASSERT_TRUE(RunTest(*w, "40"));
  EXPECT_EQ(w->Verdict->text(), QStringLiteral("线路有问题"));
  const int lost = w->Table->item(0, 4)->text().toInt();
  EXPECT_GT(lost, 0);
  EXPECT_EQ(w->Table->item(0, 2)->text().toInt() + w->Table->item(0, 3)->text().toInt() + lost, 40);
  EXPECT_TRUE(w->Details->toPlainText().contains(QStringLiteral("次没有任何应答")))
      << w->Details->toPlainText().toStdString();
  EXPECT_FALSE(Screenshot("line_test_drops.png").isEmpty());
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR2);

  // Nothing but reads went out while the window had the line.
  const QString heard = QString::fromUtf8(sim.process().readAllStandardError());
  int reads = 0;
  for (const QString& line : heard.split(u'\n')) {
    if (!line.contains(QLatin1String(": rx "))) continue;
    EXPECT_TRUE(line.contains(QLatin1String("rx 01 03 "))) << line.toStdString();
    ++reads;
  }
  EXPECT_GE(reads, 70);
  w->close();
  // The main screen has its line back.
  EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  qunsetenv("K9T_PORT_4");
}

// "工具" → "只监听…": the main screen's polls stop, the port typed into the
// window is only read, and mbpoll's traffic through the bus relay is shown
// pair by pair with the figures; the main screen connects again after.
TEST(ListenWindow, ClickedFromTheMenuItShowsAnotherMastersTrafficAndSendsNothing) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (!g_haveWindowManager) GTEST_SKIP() << "openbox is not installed";
  for (const char* tool : {"xdotool", "import", "mbpoll"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool;
  // The main screen's own controller, and the one another master polls.
  k9t::testing::SimProcess own({"--verbose"}), other;
  ASSERT_TRUE(own.running() && other.running());
  QProcess relay;
  relay.start(QStringLiteral(K9T_RELAY_PATH), {"--sim", other.pty()});
  ASSERT_TRUE(relay.waitForStarted(5000));
  QByteArray said;
  ASSERT_TRUE(WaitFor([&] { return (said += relay.readAllStandardOutput()).count('\n') >= 2; }, 5000));
  const QString master = QString::fromUtf8(said.split('\n')[0].mid(7));
  const QString wire = QString::fromUtf8(said.split('\n')[1].mid(9));
  qputenv("K9T_PORT_4", own.device().toUtf8());
  Module1 link;
  k9t::testing::ScriptedDialogs dialogs;
  Host host(link, dialogs, [lines = Lines(QString())] { return lines.New(); });
  RegisterForms(host);
  host.Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host.current());
  main.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  ASSERT_TRUE(XClick(main.Command4));
  ASSERT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));

  auto* w = OpenFromMenu<ListenWindow>(main, "ListenAction");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(XClick(w->PortBox) && XDo({"key", "ctrl+a"}) && XDo({"type", wire}));
  ASSERT_EQ(w->PortBox->text(), wire);
  ASSERT_TRUE(XClick(w->StartButton));
  ASSERT_TRUE(WaitFor([&] { return w->listening(); }, 5000)) << w->Status->text().toStdString();
  EXPECT_EQ(w->Status->text(), QStringLiteral("只监听：不发送"));
  EXPECT_TRUE(link.ListenOnly);
  own.process().readAllStandardError();  // what the main screen asked before

  const auto poll = [&](const QStringList& what) {
    QProcess p;
    p.start("mbpoll", QStringList{"-m", "rtu", "-b", "9600", "-P", "none", "-1", "-o", "0.5"} + what +
                          QStringList{master});
    WaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
  };
  for (int i = 0; i < 3; ++i) poll({"-a", "1", "-t", "4", "-r", "1", "-c", "10"});
  poll({"-a", "9", "-t", "4", "-r", "1", "-c", "2"});
  ASSERT_TRUE(WaitFor([&] { return w->Heard->toPlainText().count(QStringLiteral("  ← ")) == 3; }, 5000))
      << w->Heard->toPlainText().toStdString();
  QTest::qWait(300);
  EXPECT_EQ(w->Heard->toPlainText().count(QStringLiteral("  → ")), 4);
  EXPECT_TRUE(WaitFor([&] {
    return w->Figures->text().startsWith(QStringLiteral("帧 7，请求 4，应答 3，CRC 错误 0，缺少应答 1"));
  }, 3000)) << w->Figures->text().toStdString();
  EXPECT_TRUE(w->Heard->toPlainText().contains(QStringLiteral("地址 40001 步距角，数量 10")));
  EXPECT_FALSE(Screenshot("listen_window.png").isEmpty());
  // The main screen's controller heard nothing meanwhile: its polls stopped.
  EXPECT_FALSE(own.process().readAllStandardError().contains("rx "));

  ASSERT_TRUE(XClick(w->StopButton));
  EXPECT_EQ(w->Status->text(), QStringLiteral("已停止监听"));
  EXPECT_FALSE(link.ListenOnly);
  w->close();
  EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  relay.terminate();
  relay.waitForFinished(5000);
  EXPECT_FALSE(relay.readAllStandardError().contains("the listener wrote"));
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t::care

int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x1024x24"),
                                              &k9t::care::g_haveDisplay,
                                              &k9t::care::g_haveWindowManager);
}
