// The screens against a virtual controller that answers late or splits its
// replies, through the real program path: every box shows what the
// controller holds, and "启动" makes one single run.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <functional>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/motor_params/motor_params.h"
#include "screens/widgets.h"
#include "tests/support/program_on_line.h"
#include "tests/support/saved_state.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

class LateController : public testing::ProgramOnLine {
 protected:
  // A controller whose saved registers hold `lines` ("40076=0" ...).
  QStringList WithState(const QStringList& lines) {
    EXPECT_TRUE(testing::WriteSavedState(state, lines));
    return {"--state", state, "--dump", dump};
  }

  QTemporaryDir dir;
  QString dump = dir.filePath("registers");
  QString state = dir.filePath("controller.state");
};

TEST_F(LateController, EveryBoxShowsTheControllersValueHoweverLateOrSplitTheReplies) {
  for (const char* fault : {"delay,ms=130", "delay,ms=150", "split,every=2,ms=150"}) {
    SCOPED_TRACE(fault);
    SimProcess sim(WithState({"40010=9000", "40088=18000", "40002=8", "40015=0", "40016=0"}) +
                   QStringList{"--fault", fault});
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    StartProgram(sim.device());
    Click(main().Command4);
    ASSERT_TRUE(Connected()) << "CommState " << int(main().CommState);
    EXPECT_TRUE(main().Frame1->option(3)->isChecked());  // 90
    EXPECT_TRUE(main().Frame2->option(6)->isChecked());  // 180, not motor 1's 90

    Click(main().Command1);
    auto& f2 = *static_cast<MotorParams*>(host->current());
    ASSERT_TRUE(WaitFor([&] { return f2.CommState == 201; }, 20000))
        << "CommState " << int(f2.CommState);
    EXPECT_EQ(f2.Text1->text(), "1.8");
    EXPECT_EQ(f2.Text2->text(), "8");
    EXPECT_EQ(f2.Text7->text(), "0");  // 40015: not the step angle of a late reply
    EXPECT_EQ(f2.Text8->text(), "0");  // 40016: not the microstep
    EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
    host.reset();
  }
}

TEST_F(LateController, StartMakesOneSingleRunWithRelativePositioning) {
  // Relative positioning: a single run sent twice would travel twice.
  SimProcess sim(WithState({"40076=0", "40094=0", "40010=0", "40088=0"}) +
                 QStringList{"--fault", "delay,ms=150"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(main().Command4);
  ASSERT_TRUE(Connected());
  Click(main().Command14);  // "回零"
  ASSERT_TRUE(WaitFor([&] { return main().CommState == 32; }));
  Click(main().Frame1->option(3));  // 90 degrees: 9000 hundredths
  ASSERT_TRUE(WaitFor([&] { return main().CommState == 100; }));
  ASSERT_TRUE(WaitFor([&] { return sim.registers(dump).value(40049) == 0; }));  // homed
  Click(main().Command12);                                                      // "启动"
  ASSERT_TRUE(WaitFor([&] { return main().CommState == 100; }));
  ASSERT_TRUE(WaitFor([&] {
    const auto r = sim.registers(dump);
    return r.value(40023) == 9000 && r.value(40049) == 0;
  })) << "coordinate "
      << sim.registers(dump).value(40023);
  QTest::qWait(500);  // a second run, if one had been sent, would show by now
  EXPECT_EQ(sim.registers(dump).value(40023), 9000);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(LateController, ADownloadCutByAControllerRestartIsWrittenWholeOnceTheLineIsBack) {
  const QString device = dir.filePath("controller");
  const QStringList args = WithState({}) + QStringList{"--link", device, "--fault", "delay,ms=60"};
  auto sim = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  StartProgram(device);
  Click(main().Command4);
  ASSERT_TRUE(Connected());
  Click(main().Command1);
  auto* f2 = static_cast<MotorParams*>(host->current());
  ASSERT_TRUE(WaitFor([&] { return f2->CommState == 201; }));
  f2->Text2->setText("32");
  Click(f2->Command2);
  ASSERT_TRUE(WaitFor([&] { return f2->CommState == 101; }));
  // The controller loses power after the first block: what it was given
  // without a save is gone when it comes back.
  sim->kill();
  QFile::remove(device);  // its link could lead to another test's terminal meanwhile
  sim = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  ASSERT_TRUE(WaitFor([&] { return f2->CommState == 105; }, 20000))
      << "CommState " << int(f2->CommState);
  EXPECT_EQ(BackColour(f2->Command2), colour::LightBlue);
  EXPECT_TRUE(WaitFor([&] { return sim->registers(dump).value(40002) == 32; }));
  ASSERT_FALSE(dialogs.told.isEmpty());  // the loss was reported
  EXPECT_TRUE(dialogs.told.first().contains(device)) << dialogs.told.first().toStdString();
}

}  // namespace
}  // namespace k9t
