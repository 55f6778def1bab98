// The project screen over the real serial path: the program's own forms and
// host on QSerialPort, against the virtual controller on a pseudo-terminal.
// A three-step project is set up, step 2 edited field by field and saved,
// and after the controller has been power-cycled the next visit pages back
// to step 2 and finds what was kept.
#include <gtest/gtest.h>

#include <QTest>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/project/form4.h"
#include "screens/widgets.h"
#include "tests/support/program_over_pty.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

class ProjectScreenOverPty : public testing::ProgramOverPty {
 protected:
  ProjectScreenOverPty() : ProgramOverPty(DumpAndStateArgs) {}

  Form4& project() { return *static_cast<Form4*>(host.current()); }
  // A click into the box arms it; the typing then is written as it goes.
  void Type(const char* box, const char* text) {
    auto* t = current()->findChild<QLineEdit*>(box);
    ASSERT_NE(t, nullptr) << box;
    QTest::mouseClick(t, Qt::LeftButton);
    t->selectAll();
    QTest::keyClicks(t, text);
  }
  // The project screen from the main screen, its window read back.
  bool OpenProject() {
    Press("Command3");  // "工程参数界面"
    return qobject_cast<Form4*>(current()) && link.ActiveScreen == Form4::kNumber && ReadBack();
  }
  bool ReadBack() {
    return WaitFor([this] { return project().CommState == Form4::kReadBackDone; });
  }
  // Pages with a step button and waits for the window of the step reached.
  bool PageTo(const char* button, const char* step) {
    Press(button);
    return WaitFor(
        [&] { return project().CommState == Form4::kReadBackDone && Text("Text3") == step; });
  }
};

TEST_F(ProjectScreenOverPty, AStepEditedAndSavedIsFoundAgainOnTheNextVisit) {
  ASSERT_TRUE(OpenProject());
  EXPECT_EQ(Text("Text1"), "1");
  EXPECT_EQ(Text("Text2"), "1");
  EXPECT_EQ(Text("Text3"), "1");

  Type("Text2", "3");
  ASSERT_TRUE(Holds({{40026, 3}}));
  ASSERT_TRUE(PageTo("Command3", "2"));  // "下一步00019"
  EXPECT_EQ(Text("Text2"), "3");
  EXPECT_TRUE(Holds({{40040, 2}}));

  Type("Text6", "150");
  ASSERT_TRUE(Holds({{40031, 150}}));
  Type("Text13", "12.5");
  ASSERT_TRUE(Holds({{40032, 1250}, {40033, 0}}));

  Press("Command5");  // "参数保存00001"
  EXPECT_EQ(BackColour(project().Command5), colour::Red);
  ASSERT_TRUE(ReadBack());
  EXPECT_EQ(BackColour(project().Command5), ButtonFace());
  EXPECT_EQ(project().Timer1.interval(), Form4::kIntervalMs);

  Press("Command1");  // "返回"
  ASSERT_TRUE(Connected());
  EXPECT_EQ(link.ActiveScreen, 1);
  ASSERT_TRUE(PowerCycle());  // only what was saved survives

  ASSERT_TRUE(OpenProject());
  EXPECT_EQ(Text("Text2"), "3");
  ASSERT_TRUE(PageTo("Command2", "1"));  // "上一步00018": step 1 was not edited
  EXPECT_EQ(Text("Text6"), "0");
  EXPECT_EQ(Text("Text13"), "0");
  ASSERT_TRUE(PageTo("Command3", "2"));
  EXPECT_EQ(Text("Text6"), "150");
  EXPECT_EQ(Text("Text13"), "12.5");
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(ProjectScreenOverPty, ACurrentStepBeyondTheTotalIsRefusedAndNeverReachesTheController) {
  ASSERT_TRUE(OpenProject());
  Type("Text3", "4");
  EXPECT_EQ(dialogs.told, QStringList{"提示|" + Form4::CurrentAboveSteps()});
  QTest::qWait(300);  // some ticks of the armed, silent screen
  EXPECT_TRUE(Holds({{40040, 1}}));
  EXPECT_EQ(project().CommState, 62);
}

}  // namespace
}  // namespace k9t
