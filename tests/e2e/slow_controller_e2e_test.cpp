// The program over the real serial path against a virtual controller that
// answers seconds late, and one that goes away and comes back: the values
// shown are the controller's, a command it carried out is confirmed, a
// command pressed while the line is away never starts the machine later,
// and a field edited on the project screen keeps the strip's figures honest.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/traffic.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/project/form4.h"
#include "screens/status/status_strip.h"
#include "tests/support/program_on_line.h"
#include "tests/support/saved_state.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

class SlowController : public testing::ProgramOnLine {
 protected:
  QStringList WithState(const QStringList& lines) {
    const QString state = dir.filePath("controller.state");
    EXPECT_TRUE(testing::WriteSavedState(state, lines));
    return {"--state", state, "--verbose"};
  }
  bool Connected(int ms = 30000) { return ProgramOnLine::Connected(ms); }
  // How often the tap noted `kind` with exactly `bytes`.
  int Tapped(TrafficKind kind, const QByteArray& bytes) const {
    const auto& entries = host->Tap()->entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const TrafficEntry& e) {
      return e.kind == kind && e.bytes == bytes;
    }));
  }
  // The reply the controller sent to the last `request` it heard, from its
  // log ("rx 01 03 00 60 00 02 ..." then "tx (delay) 01 03 04 ...").
  static QByteArray ReplyTo(const QByteArray& log, const QByteArray& request) {
    const qsizetype rx = log.lastIndexOf("rx " + request);
    if (rx < 0) return {};
    qsizetype tx = log.indexOf("k9t-sim: tx ", rx);
    if (tx < 0) return {};
    const qsizetype end = log.indexOf('\n', tx);
    if (end < 0) return {};
    QByteArray bytes = log.mid(tx + 12, end - tx - 12);
    if (bytes.startsWith('(')) bytes = bytes.mid(bytes.indexOf(')') + 1);
    return QByteArray::fromHex(bytes.replace(' ', ""));
  }
  QStringList Told() const {
    QStringList told;
    for (const QString& t : dialogs.told)
      if (t.startsWith(u"提示|")) told << t;
    return told;
  }

  QTemporaryDir dir;
};

// A controller (or a gateway before it) that answers every request 2.5 s
// late: the motor-2 dial shows its own target, never the late answer to
// motor 1's read of the same shape.
TEST_F(SlowController, TheDialsShowTheirOwnTargetsWhenEveryAnswerIsLate) {
  SimProcess sim(WithState({"40010=9000", "40088=0"}) + QStringList{"--fault", "delay,ms=2500"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(main().Command4);
  const bool connected = Connected(60000);
  ASSERT_TRUE(connected) << "CommState " << int(main().CommState) << " kept "
                         << main().MSComm1.Kept() << " rto " << main().MSComm1.Pace().Rto() << " srtt "
                         << main().MSComm1.Pace().Srtt() << " figures "
                         << host->Tap()->figures().written << "/" << host->Tap()->figures().answered
                         << " sim: "
                         << sim.process().readAllStandardError().right(3000).toStdString();
  EXPECT_TRUE(main().Frame1->option(3)->isChecked());  // 90
  EXPECT_TRUE(main().Frame2->option(0)->isChecked());  // 0, not motor 1's 90
  EXPECT_TRUE(Told().isEmpty()) << Told().join("\n").toStdString();
}

// The auto-run poll against the same late controller: coordinate 2 shows
// what 40097-40098 hold, never output 2's state read from 40056.
TEST_F(SlowController, TheAutoRunCoordinatesAreTheirOwnWhenEveryAnswerIsLate) {
  SimProcess sim(WithState({"40097=0", "40098=32768", "40056=1"}) +
                 QStringList{"--fault", "delay,ms=2500"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(main().Command4);
  ASSERT_TRUE(Connected(60000));
  Click(main().Command5);
  auto* f5 = qobject_cast<Form5*>(host->current());
  ASSERT_NE(f5, nullptr);
  QStringList shown;
  const auto watch = [&] {
    if (shown.isEmpty() || shown.last() != f5->Text14->text()) shown << f5->Text14->text();
  };
  ASSERT_TRUE(WaitFor(
      [&] {
        watch();
        return f5->Text14->text() == u"-21474836.48";
      },
      60000))
      << shown.join(", ").toStdString();
  // Until the late answers to every copy of that read have come back, and
  // the screen has taken in the answer to the read after it (of the same
  // shape): the moments a late answer could be taken for the wrong read.
  QByteArray log = sim.process().readAllStandardError();
  const QByteArray request = QByteArray::fromHex("010300600002");
  const QByteArray answer = ReplyTo(log, "01 03 00 60 00 02");
  ASSERT_FALSE(answer.isEmpty()) << log.right(2000).toStdString();
  const auto copies = [&] {
    const auto& entries = host->Tap()->entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const TrafficEntry& e) {
      return e.kind == TrafficKind::Written && e.bytes.startsWith(request);
    }));
  };
  int accepted = -1;
  EXPECT_TRUE(WaitFor(
      [&] {
        watch();
        const int taken = Tapped(TrafficKind::Accepted, answer) + Tapped(TrafficKind::Stale, answer);
        if (accepted < 0 && taken >= copies()) accepted = int(host->Tap()->figures().accepted);
        return accepted >= 0 && host->Tap()->figures().accepted > quint64(accepted);
      },
      20000))
      << "the late answers to the read of coordinate 2 did not all come back";
  EXPECT_EQ(shown, (QStringList{"0", "-21474836.48"}));
}

// A controller that answers in 1.5 s: once the pace has learnt it, "启动"
// makes each single run once and is confirmed, not told "未确认".
TEST_F(SlowController, AStartOnA1500MsControllerIsConfirmed) {
  SimProcess sim(WithState({"40010=0", "40088=0"}) + QStringList{"--fault", "delay,ms=1500"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  QByteArray log;
  StartProgram(sim.device());
  Click(main().Command4);
  ASSERT_TRUE(Connected(60000));
  link.HomePressed = 1;
  Click(main().Command12);  // "启动"
  ASSERT_TRUE(WaitFor([&] { return Heard(sim, &log, 20) == 1; }, 60000))
      << Told().join("\n").toStdString() << " CommState " << int(main().CommState);
  ASSERT_TRUE(WaitFor([&] { return main().CommState == 100; }, 30000));
  // Until both runs' echoes are taken in and every copy written has reached
  // the controller.
  const auto echo = [](int coil) {
    QByteArray frame = QByteArray::fromHex(QByteArray::number(coil - 1, 16).rightJustified(4, '0'));
    return QByteArray::fromHex("0105") + frame + QByteArray::fromHex("FF00");
  };
  const auto written = [&](int coil) {
    const auto& entries = host->Tap()->entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const TrafficEntry& e) {
      return e.kind == TrafficKind::Written && e.bytes.startsWith(echo(coil));
    }));
  };
  const auto echoed = [&](int coil) {
    const auto& entries = host->Tap()->entries();
    return std::any_of(entries.begin(), entries.end(), [&](const TrafficEntry& e) {
      return e.kind == TrafficKind::Accepted && e.bytes.startsWith(echo(coil));
    });
  };
  EXPECT_TRUE(WaitFor(
      [&] {
        return echoed(8) && echoed(20) && written(8) == Heard(sim, &log, 8) &&
               written(20) == Heard(sim, &log, 20);
      },
      10000));
  EXPECT_EQ(Heard(sim, &log, 8), 1);
  EXPECT_EQ(Heard(sim, &log, 20), 1);
  EXPECT_TRUE(Told().isEmpty()) << Told().join("\n").toStdString();
}

// "工程启动00009" pressed while the controller is away is refused at the
// press, and never written when the line is back.
TEST_F(SlowController, AProjectStartPressedWhileTheLineIsAwayNeverGoesOutLater) {
  const QString device = dir.filePath("controller");
  const QStringList args = WithState({}) + QStringList{"--link", device};
  auto sim = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  StartProgram(device);
  Click(main().Command4);
  ASSERT_TRUE(Connected());
  Click(main().Command5);
  auto* f5 = qobject_cast<Form5*>(host->current());
  ASSERT_NE(f5, nullptr);
  f5->MSComm1.setReopenInterval(50);
  {
    // The monitor polls.
    QByteArray log;
    ASSERT_TRUE(WaitFor([&] {
      log += sim->process().readAllStandardError();
      return log.count("rx 01 03") >= 3;
    }, 5000));
  }
  sim->kill();
  QFile::remove(device);
  ASSERT_TRUE(WaitFor([&] { return f5->MSComm1.Lost(); }, 5000));
  dialogs.told.clear();
  Click(f5->Command2);  // "工程启动00009"
  EXPECT_EQ(Told(), QStringList{"提示|串口已断开，“工程启动00009”没有发送。请等通信恢复后再按。"});
  sim = std::make_unique<SimProcess>(args);
  ASSERT_TRUE(sim->running()) << sim->error().toStdString();
  ASSERT_TRUE(WaitFor([&] { return f5->MSComm1.PortOpen(); }, 10000));
  QByteArray log;
  ASSERT_TRUE(WaitFor([&] {
    log += sim->process().readAllStandardError();
    return log.count("rx 01 03") >= 5;  // the poll is back
  }, 10000));
  // A command of the monitor goes out at the start of a poll cycle: a few
  // cycles more.
  ASSERT_TRUE(WaitFor([&] {
    log += sim->process().readAllStandardError();
    return log.count("rx 01 03") >= 15;
  }, 10000));
  EXPECT_EQ(Heard(*sim, &log, 9), 0);
}

// Three seconds of typing into a field of the project screen, each key a
// new value the register takes: every write is answered and counted, so
// the strip says the line is sound.
TEST_F(SlowController, EditingAProjectFieldKeepsTheStripSound) {
  SimProcess sim(WithState({}));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  StartProgram(sim.device());
  Click(main().Command4);
  ASSERT_TRUE(Connected());
  Click(main().Command3);
  auto* f4 = qobject_cast<Form4*>(host->current());
  ASSERT_NE(f4, nullptr);
  ASSERT_TRUE(WaitFor([&] { return f4->CommState == Form4::kReadBackDone; }, 10000));
  QLineEdit* box = f4->box(QStringLiteral("Text6"));
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box, Qt::LeftButton);
  for (int i = 0; i < 10; ++i) {
    box->selectAll();
    QTest::keyClicks(box, QString::number(i % 10));
    QTest::qWait(300);
  }
  QTest::qWait(200);
  const TrafficFigures& f = host->Tap()->figures();
  EXPECT_LE(f.written - f.answered, 1u) << f.written << " requests, " << f.answered << " answers";
  EXPECT_GT(f.written, 20u);
  auto* strip = f4->findChild<StatusStrip*>(QStringLiteral("StatusStrip"));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->state()->text(), u"通信正常");
}

}  // namespace
}  // namespace k9t
