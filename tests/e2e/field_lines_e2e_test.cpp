// Lines as they are in the field, over the real serial path against the
// virtual controller: an adapter that hands every request back, and a
// controller that goes silent (powered off, the cable cut behind the
// adapter) while the line stays, then answers again. K9T_SILENCE_SECONDS
// sets how long it stays silent (15 s unless set; 300 for five minutes).
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "commands/outcome.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/traffic.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "tests/support/program_on_line.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

class FieldLines : public testing::ProgramOnLine {
 protected:
  QString Settings() {
    auto* strip = host->current()->findChild<StatusStrip*>(QStringLiteral("StatusStrip"));
    strip->refresh();
    return strip->settings()->text();
  }
  QStringList Told() const {
    QStringList told;
    for (const QString& t : dialogs.told)
      if (t.startsWith(u"提示|")) told << t.mid(3);
    return told;
  }
  static int SilenceMs() {
    const int s = qEnvironmentVariableIntValue("K9T_SILENCE_SECONDS");
    return 1000 * (s > 0 ? s : 15);
  }

};

// The probe's own bytes come back first: the strip says the echo is taken
// off. "急停" the controller never hears is told still sending, and goes on;
// "回零", which it hears, is confirmed by its answer alone.
TEST_F(FieldLines, BehindAnEchoingAdapterOnlyTheControllersAnswerConfirms) {
  SimProcess sim({"--fault", "echo", "--fault", "drop,coil=4", "--verbose"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click("Command4");
  ASSERT_TRUE(Connected());
  EXPECT_EQ(Settings(), QStringLiteral("9600,N,8,1  适配器回显：已去除"));

  QByteArray log;
  Click("Command13");  // 急停
  ASSERT_TRUE(WaitFor([&] { return !Told().isEmpty(); }, 5000));
  EXPECT_EQ(Told(), QStringList{StillSendingText(QStringLiteral("急停"))});
  EXPECT_TRUE(WaitFor([&] { return Heard(sim, &log, 4) >= 3; }, 5000)) << log.toStdString();

  // While the stop has no answer of the controller's, nothing else goes:
  // "回零" is refused and told why; the controller never hears it.
  dialogs.told.clear();
  const int stops = Heard(sim, &log, 4);
  Click("Command14");  // 回零
  EXPECT_EQ(Told(), QStringList{StopFirstText(QStringLiteral("急停"), QStringLiteral("回零"))});
  QTest::qWait(1500);
  EXPECT_EQ(Heard(sim, &log, 10), 0) << log.toStdString();
  // The stop goes on being written.
  EXPECT_GT(Heard(sim, &log, 4), stops);
}

// Silent from the start of "设定" (SIGUSR1 before the press), answering again
// on SIGUSR2: the main screen shows "连接成功！" and both dials within 2 s.
TEST_F(FieldLines, AfterASilenceTheMainScreenConnectsAndReadsWithinTwoSeconds) {
  SimProcess sim({"--fault", "drop", "--fault-switch"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR1);
  QTest::qWait(200);
  Click("Command4");
  QTest::qWait(SilenceMs());
  EXPECT_FALSE(main().Label4->isVisible());
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR2);
  QElapsedTimer back;
  back.start();
  ASSERT_TRUE(Connected(10000));
  const qint64 ms = back.elapsed();
  std::printf("silent %d s: connected and read %lld ms after the controller came back\n",
              SilenceMs() / 1000, static_cast<long long>(ms));
  EXPECT_LE(ms, 2000);
  EXPECT_LE(main().MSComm1.Kept(), 16);
}

// The auto-run monitor polling when the controller goes silent: its next
// two replies are decoded within 2 s of the return.
TEST_F(FieldLines, AfterASilenceTheAutoRunMonitorPollsOnWithinTwoSeconds) {
  SimProcess sim({"--fault", "drop", "--fault-switch"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click("Command4");
  ASSERT_TRUE(Connected());
  Click("Command5");
  ASSERT_NE(qobject_cast<Form5*>(host->current()), nullptr);
  QTest::qWait(1000);
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR1);
  QTest::qWait(SilenceMs());
  const quint64 before = host->Tap()->figures().accepted;
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGUSR2);
  QElapsedTimer back;
  back.start();
  ASSERT_TRUE(WaitFor([&] { return host->Tap()->figures().accepted >= before + 2; }, 10000));
  const qint64 ms = back.elapsed();
  std::printf("silent %d s: two poll replies %lld ms after the controller came back\n",
              SilenceMs() / 1000, static_cast<long long>(ms));
  EXPECT_LE(ms, 2000);
}

}  // namespace
}  // namespace k9t
