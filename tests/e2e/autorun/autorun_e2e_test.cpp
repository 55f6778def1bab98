// The auto-run monitor over the real serial path: the program's own forms and
// host on QSerialPort, against the virtual controller on a pseudo-terminal
// with a stored project of two steps. From the main screen to the monitor,
// start the project and watch it run, stop it, clear a coordinate, and
// overwrite the run count.
#include <gtest/gtest.h>

#include <QTest>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "tests/support/program_over_pty.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

QStringList RunningProjectArgs(const QTemporaryDir& dir) {
  testing::WriteRunningProject(dir.filePath("state"));
  return {"--dump", dir.filePath("registers"), "--state", dir.filePath("state")};
}

class MonitorOverPty : public testing::ProgramOverPty {
 protected:
  MonitorOverPty() : ProgramOverPty(RunningProjectArgs) {}

  void SetUp() override {
    ProgramOverPty::SetUp();
    if (HasFatalFailure()) return;
    Press("Command5");  // "自动运行界面"
    ASSERT_NE(monitor(), nullptr);
    ASSERT_EQ(link.ActiveScreen, 5);
    // A first whole cycle has been shown.
    ASSERT_TRUE(WaitFor([this] { return !monitor()->Plot->points(1).isEmpty(); }));
  }

  Form5* monitor() { return qobject_cast<Form5*>(host.current()); }
  bool Shows(const char* box, const QString& text) {
    return WaitFor([&] { return Text(box) == text; });
  }
};

TEST_F(MonitorOverPty, TheProjectRunsIsWatchedStopsAndACoordinateIsCleared) {
  EXPECT_EQ(Text("Text2"), "0");
  EXPECT_EQ(Text("Text3"), "0");
  EXPECT_EQ(Text("Text1"), "0");

  Press("Command2");  // "工程启动00009"
  EXPECT_TRUE(Shows("Text2", "1"));
  EXPECT_TRUE(Shows("Text4", "ON"));   // motor 1 moves
  EXPECT_TRUE(Shows("Text13", "ON"));  // and motor 2
  EXPECT_TRUE(WaitFor([this] { return Text("Text1").toDouble() > 10; }));
  EXPECT_TRUE(WaitFor([this] { return Text("Text14").toDouble() > 5; }));
  EXPECT_TRUE(Shows("Text2", "2"));
  EXPECT_TRUE(Shows("Text3", "1"));  // one run done
  EXPECT_TRUE(Shows("Text3", "2"));  // and it goes on
  // The plot has followed both motors out and back.
  double highest1 = 0, highest2 = 0;
  for (const QPointF& p : monitor()->Plot->points(1)) highest1 = std::max(highest1, p.y());
  for (const QPointF& p : monitor()->Plot->points(2)) highest2 = std::max(highest2, p.y());
  EXPECT_GT(highest1, 45);
  EXPECT_GT(highest2, 20);

  Press("Command3");  // "工程停止00004"
  EXPECT_TRUE(Holds({{40042, 0}}));
  EXPECT_TRUE(Shows("Text2", "0"));
  EXPECT_TRUE(Shows("Text4", "OFF"));
  EXPECT_TRUE(Shows("Text13", "OFF"));
  const QString stoppedAt = Text("Text1");
  QTest::qWait(600);
  EXPECT_EQ(Text("Text1"), stoppedAt);  // it stays where it stopped

  Press("Command5");  // "坐标清零1 00011"
  EXPECT_TRUE(Holds({{40023, 0}, {40024, 0}}));
  EXPECT_TRUE(Shows("Text1", "0"));

  Press("Command1");  // "返回"
  EXPECT_TRUE(Connected());
  EXPECT_EQ(link.ActiveScreen, 1);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(MonitorOverPty, ATypedRunCountReachesTheControllerAndThePollResumes) {
  Form5& f = *monitor();
  QTest::mouseClick(f.Text3, Qt::LeftButton);
  QTest::keyClick(f.Text3, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f.Text3, "100000");
  EXPECT_TRUE(Holds({{40020, 34464}, {40021, 1}}));
  EXPECT_TRUE(f.WriteHint->isVisible());

  // A click on the box ends the write; the poll shows the controller's count.
  QTest::mouseClick(f.Text3, Qt::LeftButton);
  EXPECT_FALSE(f.WriteHint->isVisible());
  Press("Command2");
  EXPECT_TRUE(Shows("Text3", "100001"));
  Press("Command3");
  EXPECT_TRUE(Holds({{40042, 0}}));
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

}  // namespace
}  // namespace k9t
