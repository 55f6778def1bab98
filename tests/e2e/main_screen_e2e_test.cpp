// The main screen through the real program path: the program's host and
// forms, QSerialPort on the virtual controller's pseudo-terminal.
#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <functional>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/widgets.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

// Clicks through the main screen as a user would, against a simulated controller in its own
// process, and checks both ends: the form's CommState and widgets, and the registers the simulator
// writes to the dump file. StartProgram builds the host on the given device path, Command4
// connects, and Connected has to hold before further commands mean anything. The steps run
// asynchronously, so the tests poll for a state instead of reading it once. The link, the dialogs
// and the host are shared by the fixture's helpers and the test bodies.
class MainScreenOverPty : public ::testing::Test {
 protected:
  void StartProgram(const QString& device) {
    // Set before the host and its lines are created, so the path is in place whenever they look it
    // up.
    qputenv("K9T_PORT_4", device.toUtf8());
    // The factory owns its Lines by value, so it stays usable for as long as the host keeps the
    // factory.
    host =
        std::make_unique<Host>(link, dialogs, [lines = Lines(QString())] { return lines.New(); });
    RegisterForms(*host);
    host->Show(1);
  }
  ~MainScreenOverPty() override {
    // The host goes explicitly, so that the forms are gone before the port variable is.
    host.reset();
    qunsetenv("K9T_PORT_4");
  }
  // The cast is unchecked: valid only while the main screen is the current one.
  Form1& form() { return *static_cast<Form1*>(host->current()); }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  bool Connected() {
    // CommState is 100 after a dial's write too, so the label is needed to recognise a connection.
    return WaitFor([&] { return form().Label4->isVisible() && form().CommState == 100; });
  }
  // The controller's registers once `done` holds for them.
  bool WaitRegisters(SimProcess& sim, const std::function<bool(const QMap<int, int>&)>& done) {
    return WaitFor([&] { return done(sim.registers(dump)); });
  }

  QTemporaryDir dir;
  QString dump = dir.filePath("registers");
  Module1 link;
  testing::ScriptedDialogs dialogs;
  // Declared last and so destroyed first: it was given link and dialogs, which must outlive it.
  std::unique_ptr<Host> host;
};

TEST_F(MainScreenOverPty, ConnectChooseHomeAndStartMoveTheMotors) {
  SimProcess sim({"--dump", dump});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(form().Command4);
  ASSERT_TRUE(Connected()) << "CommState " << int(form().CommState);
  EXPECT_EQ(form().Label4->text(), "连接成功！");
  EXPECT_TRUE(form().Command7->isEnabled());

  Click(form().Frame1->option(3));  // "90"
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 100; }));
  Click(form().Frame2->option(6));  // "180"
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 100; }));
  // Angles are held in hundredths of a degree: 90 becomes 9000 and 180 becomes 18000. As 9000 fits
  // in 16 bits, the high word in 40011 stays 0.
  ASSERT_TRUE(WaitRegisters(sim, [](const QMap<int, int>& r) {
    return r.value(40010) == 9000 && r.value(40011) == 0 && r.value(40088) == 18000;
  }));

  Click(form().Command14);  // "回零"
  // Homing is awaited as 32, so the 100 left by the dials cannot satisfy this wait.
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 32; }));
  Click(form().Command12);  // "启动"
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 100; }));
  EXPECT_EQ(BackColour(form().Command12), ButtonFace());
  // Both motors run to their targets: 90 and 180 degrees in hundredths.
  EXPECT_TRUE(WaitRegisters(sim,
                            [](const QMap<int, int>& r) {
                              // The state registers 40049 and 40105 must be 0 as well: a
                              // coordinate that only passes through its target does not count.
                              return r.value(40023) == 9000 && r.value(40024) == 0 &&
                                     r.value(40097) == 18000 && r.value(40098) == 0 &&
                                     r.value(40049) == 0 && r.value(40105) == 0;
                            }))
      << "coordinates " << sim.registers(dump).value(40023) << ", "
      << sim.registers(dump).value(40097);

  // The dials show what the controller holds after the next connection.
  Click(form().Command4);
  ASSERT_TRUE(Connected());
  EXPECT_TRUE(form().Frame1->option(3)->isChecked());
  EXPECT_EQ(form().Combo2->currentText(), "180");
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(MainScreenOverPty, ANewDeviceIdTakesEffectWhenTheControllerRestarts) {
  const QString state = dir.filePath("controller.state");
  SimProcess sim({"--dump", dump, "--state", state});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(form().Command4);
  ASSERT_TRUE(Connected());
  form().Text2->setText("7");
  Click(form().Command7);
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 7; }));
  EXPECT_EQ(link.SlaveId, 7);
  EXPECT_EQ(form().Timer1.interval(), 300);
  EXPECT_TRUE(WaitRegisters(sim, [](const QMap<int, int>& r) { return r.value(40017) == 7; }));

  // Until the restart the controller still answers as 1: a command repeats.
  Click(form().Command13);
  // Longer than two periods of the 300 ms timer, so an unanswered command has had time to repeat.
  QTest::qWait(700);
  EXPECT_EQ(form().CommState, 50);

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGHUP);  // power cycle
  // No new click is made: the stop still being repeated is what the restarted controller answers.
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 100; })) << "the stop went unanswered";
  Click(form().Command4);  // "设定" with 7
  ASSERT_TRUE(Connected());
  EXPECT_EQ(form().Text2->text(), "7");
}

TEST_F(MainScreenOverPty, ClearingParametersRunsTheConnectionAgain) {
  SimProcess sim({"--dump", dump});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(form().Command4);
  ASSERT_TRUE(Connected());
  Click(form().Frame1->option(2));
  ASSERT_TRUE(WaitFor([&] { return form().CommState == 100; }));
  // Gives the clearing something to erase: option 2 stands for 60 degrees, 6000 hundredths.
  ASSERT_TRUE(WaitRegisters(sim, [](const QMap<int, int>& r) { return r.value(40010) == 6000; }));
  form().Label4->setVisible(false);  // to see it announced again
  Click(form().Command8);
  ASSERT_TRUE(Connected());
  EXPECT_EQ(BackColour(form().Command8), ButtonFace());
  // The cleared controller holds 0: the dial shows "00" again.
  EXPECT_TRUE(form().Frame1->option(0)->isChecked());
  EXPECT_EQ(sim.registers(dump).value(40001), 0);
}

TEST_F(MainScreenOverPty, AMissingControllerIsReportedAndTheProgramGoesOn) {
  StartProgram(dir.filePath("no-controller-here"));
  Click(form().Command4);
  // Checked without waiting: the failure has to be reported within the click itself.
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("no-controller-here"));
  EXPECT_EQ(BackColour(form().Command4), ButtonFace());
  EXPECT_FALSE(form().Label4->isVisible());

  // The controller appears; "设定" again connects.
  SimProcess sim({"--link", dir.filePath("no-controller-here")});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  // The port variable still names this path, so the second attempt needs no new host.
  Click(form().Command4);
  ASSERT_TRUE(Connected());
}

}  // namespace
}  // namespace k9t
