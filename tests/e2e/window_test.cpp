// The program's real windows under Xvfb against the virtual controller: the
// main screen connects, the motor parameter, manual debugging and project
// screens read back, each with its status strip, the traffic monitor
// shows the line, the care tools scan, back up, compare and read the step
// program, and a screenshot of each is kept as an artefact of the test run
// (build/artifacts/).
// The Windows build runs the same tour against the controller built into
// the program, on the display it is started on (under wine: Xvfb and Qt's
// Windows platform plugin), its screenshots taken of the screen by Qt and
// kept in artifacts/ beside the test program, named "wine_...".
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "care/backup_window.h"
#include "care/compare_window.h"
#include "care/program_window.h"
#include "care/scan_window.h"
#include "lines/lines.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params.h"
#include "screens/project/form4.h"
#include "screens/status/status_strip.h"
#include "tests/support/painted.h"
#include "tests/support/private_display.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_capture.h"
#include "tests/support/wait_for.h"
#ifdef Q_OS_WIN
#include "tests/support/settings_home.h"
#else
#include "tests/support/sim_process.h"
#endif

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;

// K9T_TEST_LINE=sim: the whole tour against the controller built into the
// program instead of k9t-sim, its pictures kept apart ("sim_main_screen.png").
bool BuiltIn() {
#ifdef Q_OS_WIN
  return true;  // k9t-sim is a Linux program
#else
  return qgetenv("K9T_TEST_LINE") == "sim";
#endif
}

#ifdef Q_OS_WIN
// The whole screen as the system shows it, taken by Qt.
QString Screenshot(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
  QDir().mkpath(dir);
  const QString file = QDir(dir).filePath(QStringLiteral("wine_") + name);
  QTest::qWait(100);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  return !shot.isNull() && shot.save(file) ? file : QString();
}
#else
// Captures the whole X screen with ImageMagick, as an operator's screenshot.
QString Screenshot(const QString& name) {
  return k9t::testing::CaptureScreen(QStringLiteral(K9T_ARTIFACT_DIR),
                                     BuiltIn() ? QStringLiteral("sim_") + name : name);
}
#endif

// The capture holds the window: it is at least as large and not one flat
// colour.
void ExpectCaptured(const QString& shot, const QWidget& window) {
  ASSERT_FALSE(shot.isEmpty()) << "import failed";
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), window.width());
  const QPoint origin = window.geometry().topLeft();
  const QRgb first = image.pixel(origin);
  bool varied = false;
  for (int y = 0; y < window.height() && !varied; y += 7)
    for (int x = 0; x < window.width() && !varied; x += 7)
      varied = image.pixel(origin + QPoint(x, y)) != first;
  EXPECT_TRUE(varied);
}

// The care tool a menu entry of the main screen opens.
template <class Tool>
Tool* OpenTool(QAction* action) {
  action->trigger();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* tool = qobject_cast<Tool*>(w); tool && tool->isVisible()) return tool;
  return nullptr;
}

// Runs a care tool's job to its end; the window is captured.
template <class Tool>
void RunTool(Tool& tool, const char* file) {
  tool.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
  QTest::mouseClick(tool.StartButton, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !tool.running(); }, 30000)) << tool.Status->text().toStdString();
  ASSERT_TRUE(testing::Repainted(&tool));
  ExpectCaptured(Screenshot(QString::fromLatin1(file)), tool);
}

TEST(RealWindow, TheScreensConnectAndAreCaptured) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
#ifndef Q_OS_WIN
  if (QStandardPaths::findExecutable("import").isEmpty())
    GTEST_SKIP() << "ImageMagick's import is not installed: no screenshot";
#endif
  // The controller holds a project, so that the monitor has a run to show.
  QTemporaryDir dir;
  ASSERT_TRUE(testing::WriteRunningProject(dir.filePath("state")));
#ifdef Q_OS_WIN
  // Port 4 is the built-in controller, with the project in its state file.
  qputenv("K9T_PORT_4", "sim");
#else
  std::optional<testing::SimProcess> sim;
  if (BuiltIn()) {
    qputenv("K9T_PORT_4", "sim");
  } else {
    sim.emplace(QStringList{"--state", dir.filePath("state")});
    ASSERT_TRUE(sim->running()) << sim->error().toStdString();
    qputenv("K9T_PORT_4", sim->device().toUtf8());
  }
#endif

  Module1 link;
  QtDialogs dialogs;
  Host host(link, dialogs,
            [lines = Lines(BuiltIn() ? dir.filePath("state") : QString())] { return lines.New(); });
  RegisterForms(host);
  host.Show(1);
  auto& form = *static_cast<Form1*>(host.current());
  form.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.Command4, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.Label4->isVisible() && form.CommState == 100; }));
  ASSERT_TRUE(testing::Repainted(&form));  // the notice painted

  ExpectCaptured(Screenshot(QStringLiteral("main_screen.png")), form);

  // Each motor parameter screen from the main screen, read back, captured,
  // and back again.
  const std::pair<const char*, const char*> screens[] = {{"Command1", "form2.png"},
                                                         {"Command10", "form6.png"}};
  for (auto [button, file] : screens) {
    SCOPED_TRACE(file);
    QTest::mouseClick(host.current()->findChild<QPushButton*>(button), Qt::LeftButton);
    auto* params = qobject_cast<MotorParams*>(host.current());
    ASSERT_NE(params, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(params));
    ASSERT_TRUE(
        WaitFor([&] { return params->CommState == params->design().readBack.back().next; }));
    ASSERT_TRUE(testing::Repainted(params));
    ExpectCaptured(Screenshot(QString::fromLatin1(file)), *params);
    QTest::mouseClick(params->Command1, Qt::LeftButton);  // "返回"
    auto* back = qobject_cast<Form1*>(host.current());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(WaitFor([&] { return back->Label4->isVisible() && back->CommState == 100; }));
  }

  // The same for the manual debugging screens.
  const std::pair<const char*, const char*> manualScreens[] = {{"Command2", "form3.png"},
                                                               {"Command11", "form7.png"}};
  for (auto [button, file] : manualScreens) {
    SCOPED_TRACE(file);
    QTest::mouseClick(host.current()->findChild<QPushButton*>(button), Qt::LeftButton);
    auto* manual = qobject_cast<ManualDebug*>(host.current());
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manual));
    ASSERT_TRUE(
        WaitFor([&] { return manual->CommState == manual->design().readBack.back().next; }));
    ASSERT_TRUE(testing::Repainted(manual));
    ExpectCaptured(Screenshot(QString::fromLatin1(file)), *manual);
    QTest::mouseClick(manual->Command1, Qt::LeftButton);  // "返回"
    auto* back = qobject_cast<Form1*>(host.current());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(WaitFor([&] { return back->Label4->isVisible() && back->CommState == 100; }));
  }
  // The project screen, its window read back.
  {
    QTest::mouseClick(host.current()->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    auto* project = qobject_cast<Form4*>(host.current());
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(project));
    ASSERT_TRUE(WaitFor([&] { return project->CommState == Form4::kReadBackDone; }));
    ASSERT_TRUE(testing::Repainted(project));
    ExpectCaptured(Screenshot(QStringLiteral("form4.png")), *project);
    QTest::mouseClick(project->Command1, Qt::LeftButton);
    auto* back = qobject_cast<Form1*>(host.current());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(WaitFor([&] { return back->Label4->isVisible() && back->CommState == 100; }));
  }
  // The auto-run monitor with the project running: the boxes and the plot
  // follow the machine for a few runs before the capture.
  QTest::mouseClick(host.current()->findChild<QPushButton*>("Command5"), Qt::LeftButton);
  auto* monitor = qobject_cast<Form5*>(host.current());
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor));
  ASSERT_TRUE(WaitFor([&] { return !monitor->Plot->points(1).isEmpty(); }));
  QTest::mouseClick(monitor->Command2, Qt::LeftButton);  // "工程启动00009"
  ASSERT_TRUE(WaitFor([&] { return monitor->Text3->text().toInt() >= 2; }, 20000));
  ASSERT_TRUE(WaitFor([&] { return monitor->Text4->text() == "ON"; }));
  // Into the move, so the boxes show it under way: coordinate 1 changes.
  const QString at = monitor->Text1->text();
  WaitFor([&] { return monitor->Text1->text() != at; }, 3000);
  ASSERT_TRUE(testing::Repainted(monitor));
  ExpectCaptured(Screenshot(QStringLiteral("form5.png")), *monitor);
  // Zoomed in on the newest seconds, with the plot's menu open.
  const double newest = monitor->Plot->history().samples().back().t;
  monitor->Plot->zoom(0.5, newest - 2);
  QMenu* menu = monitor->Plot->makeMenu();
  menu->popup(monitor->Plot->mapToGlobal(QPoint(200, 200)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  ASSERT_TRUE(testing::Repainted(menu));
  ASSERT_TRUE(testing::Repainted(monitor));
  ExpectCaptured(Screenshot(QStringLiteral("form5_plot_zoomed.png")), *monitor);
  menu->close();
  delete menu;
  QTest::mouseClick(monitor->Plot->Reset, Qt::LeftButton);
  const qsizetype samplesBefore = qsizetype(monitor->Plot->history().samples().size());
  QTest::mouseClick(monitor->Command3, Qt::LeftButton);  // "工程停止00004"
  ASSERT_TRUE(WaitFor([&] { return monitor->Text2->text() == "0"; }));
  QTest::mouseClick(monitor->Command1, Qt::LeftButton);  // "返回"
  auto* main = qobject_cast<Form1*>(host.current());
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitFor([&] { return main->Label4->isVisible() && main->CommState == 100; }));

  // The traffic monitor from the main screen's status strip, with what the
  // line carried on every screen above.
  auto* strip = main->findChild<StatusStrip*>();
  ASSERT_NE(strip, nullptr);
  QTest::mouseClick(strip->monitorButton(), Qt::LeftButton);
  TrafficMonitor* traffic = host.monitor();
  ASSERT_NE(traffic, nullptr);
  traffic->move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(traffic));
  ASSERT_TRUE(WaitFor([&] { return traffic->lines().size() > 20; }));
  ASSERT_TRUE(testing::Repainted(traffic));
  ExpectCaptured(Screenshot(QStringLiteral("traffic_monitor.png")), *traffic);
  // Finding a coil by its short name among the writes only.
  traffic->DirectionFilter->setCurrentIndex(1);
  traffic->showFind();
  traffic->FindText->setText(QStringLiteral("急停"));
  traffic->find(traffic->FindText->text());
  ASSERT_TRUE(testing::Repainted(traffic));
  ExpectCaptured(Screenshot(QStringLiteral("traffic_monitor_find.png")), *traffic);
  traffic->DirectionFilter->setCurrentIndex(0);
  traffic->close();

  // The care tools from the main screen's menu, each on the borrowed line:
  // a scan that finds the controller, a backup, a compare with the
  // controller, the program editor reading the project.
  {
    auto* scan = OpenTool<care::ScanWindow>(main->FindAction);
    ASSERT_NE(scan, nullptr);
    RunTool(*scan, "tool_scan.png");
    EXPECT_EQ(scan->Found->rowCount(), 1) << scan->Status->text().toStdString();
    scan->close();
  }
  const QString backupFile = dir.filePath("backup.json");
  {
    auto* backup = OpenTool<care::BackupWindow>(main->BackupAction);
    ASSERT_NE(backup, nullptr);
    backup->FileBox->setText(backupFile);
    RunTool(*backup, "tool_backup.png");
    EXPECT_GT(QFileInfo(backupFile).size(), 0) << backup->Status->text().toStdString();
    backup->close();
  }
  {
    auto* compare = OpenTool<care::CompareWindow>(main->CompareAction);
    ASSERT_NE(compare, nullptr);
    compare->FileBox->setText(backupFile);
    RunTool(*compare, "tool_compare.png");
    EXPECT_TRUE(compare->Status->text().contains(QStringLiteral("完全相同")))
        << compare->Status->text().toStdString();
    compare->close();
  }
  {
    auto* tools = main->findChild<QAction*>(QStringLiteral("ProgramAction"));
    ASSERT_NE(tools, nullptr);
    auto* program = OpenTool<care::ProgramWindow>(tools);
    ASSERT_NE(program, nullptr);
    program->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program));
    QTest::mouseClick(program->ReadButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !program->running() && program->Model->rowCount() == 2; },
                        30000))
        << program->Status->text().toStdString();
    ASSERT_TRUE(testing::Repainted(program));
    ExpectCaptured(Screenshot(QStringLiteral("tool_program.png")), *program);
    program->close();
  }
  ASSERT_TRUE(WaitFor([&] { return main->CommState == 100 && main->MSComm1.PortOpen(); }));

  // Back on the auto-run monitor: the plot shows what it had before the
  // visit to the main screen, and goes on.
  QTest::mouseClick(main->findChild<QPushButton*>("Command5"), Qt::LeftButton);
  auto* again = qobject_cast<Form5*>(host.current());
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
  EXPECT_GE(qsizetype(again->Plot->history().samples().size()), samplesBefore);
  EXPECT_GE(again->Plot->points(1).size(), 2);
  // And goes on: a few more samples plotted.
  const qsizetype samplesNow = qsizetype(again->Plot->history().samples().size());
  WaitFor([&] { return qsizetype(again->Plot->history().samples().size()) >= samplesNow + 3; }, 5000);
  ASSERT_TRUE(testing::Repainted(again));
  ExpectCaptured(Screenshot(QStringLiteral("form5_history.png")), *again);
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t

#ifdef Q_OS_WIN
// On the display it is started on; its settings in a folder of its own.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  k9t::testing::WriteSettings(QByteArray());
  k9t::g_haveDisplay = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                       QGuiApplication::platformName() != QLatin1String("minimal");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#else
// Starts a private X server for the test, on a display it picks itself.
int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x800x24"),
                                              &k9t::g_haveDisplay);
}
#endif
