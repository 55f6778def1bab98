// The care tools through the real serial path against the virtual
// controller: a scan finds it at its own ID and baud rate only, a backup
// holds what the controller holds, a restore after a clear brings it all
// back across a power cycle, a cancelled backup writes nothing and leaves
// the controller on its step, "使用" connects the main screen, and
// k9t-tool's subcommands exit as scripts expect.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <iostream>
#include <map>

#include "app/forms.h"
#include "care/jobs.h"
#include "care/tools_menu.h"
#include "lines/lines.h"
#include "link/line/serial_line.h"
#include "screens/captions.h"
#include "screens/main/form1.h"
#include "tests/support/network_controller.h"
#include "tests/support/saved_state.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "translations/language.h"

namespace k9t::care {
namespace {

using k9t::testing::ScratchMount;
using k9t::testing::SimProcess;
using k9t::testing::WaitFor;

// A controller prepared with motor parameters of its own and a three-step
// project, standing on step 2.
const QStringList kPrepared = {
    "40001=90",         "40002=16",        "40005=65535",      "40006=1",       "40017=7",
    "40018=3",          "40026=3",         "40040=2",          "40050=5",       "40058=4",
    "40080=360",        "40096=2",         "40107=1",          "step1.40027=1", "step1.40031=120",
    "step1.40032=9000", "step2.40031=200", "step2.40035=1500", "step2.40051=2", "step2.40103=18000",
    "step3.40034=3",    "step3.40099=400", "step3.40104=1",
};

class Care : public ::testing::Test {
 protected:
  // The environment belongs to the whole process. Without this, a test that points port 4 at its
  // simulator would leave the next one with the path of a device that has gone.
  ~Care() override { qunsetenv("K9T_PORT_4"); }

  QStringList WithState(const QStringList& lines) {
    const QString state = dir.filePath("controller.state");
    EXPECT_TRUE(testing::WriteSavedState(state, lines));
    return {"--state", state, "--dump", dump()};
  }
  QString dump() const { return dir.filePath("registers"); }

  // Runs a job to its end on a line of its own.
  void Run(const QString& device, Job& job, int id = 7, int baud = 9600,
           const std::function<void(Runner&, int)>& onProgress = nullptr) {
    Runner runner(Lines(QString()).New());
    if (onProgress)
      QObject::connect(&runner, &Runner::progress,
                       [&](int done, int) { onProgress(runner, done); });
    QString error;
    ASSERT_TRUE(runner.Start({device, id, baud}, &job, &error)) << error.toStdString();
    ASSERT_TRUE(WaitFor([&] { return !runner.Running(); }, 60000));
  }
  Snapshot Backup(const QString& device) {
    ReadJob job(7);
    Run(device, job);
    EXPECT_TRUE(job.error().isEmpty()) << job.error().toStdString();
    EXPECT_FALSE(job.cancelled());
    return job.snapshot();
  }

  QTemporaryDir dir;
};

// The program's main screen, shown, on serial lines as the program's.
struct MainScreen {
  MainScreen() { main.show(); }
  k9t::testing::ScriptedDialogs dialogs;
  Module1 link;
  Host host{link, dialogs, [lines = Lines(QString())] { return lines.New(); }};
  Form1& main = Shown();

 private:
  Form1& Shown() {
    // The forms must be registered before one can be shown, and current() is read only after Show.
    // The cast is unchecked, so kMain has to stay the screen that Form1 implements.
    RegisterForms(host);
    host.Show(screens::kMain);
    return *static_cast<Form1*>(host.current());
  }
};

// A single command coil, as the main screen's "参数清零00003" sends it.
class CoilJob : public QueueJob {
 public:
  // Queues a single request. Its label is the name that error texts quote, as in "（线圈：非法功能（01））"
  // in the exception test below.
  explicit CoilJob(int coil) { Push({{Request::Kind::Coil, coil}, QStringLiteral("线圈")}); }
};

// The sweep stops at the first controller (the probes up to it, and the
// progress whole), or with "查找全部" goes on to the end; a controller that
// refuses the read is found all the same.
TEST_F(Care, ScanFindsTheControllerAtItsOwnIdAndBaudOnly) {
  const struct {
    QStringList sim;
    int baud;
    bool all;
    int probes;
    int value = 7;
  } cases[] = {{{"--slave", "7"}, 9600, false, 7},
               {{"--slave", "7", "--baud", "19200"}, 19200, false, 17},
               {{"--slave", "7"}, 9600, true, 20},
               {{"--slave", "7", "--baud", "19200"}, 19200, true, 20},
               {{"--slave", "7", "--fault", "exception,code=2"}, 9600, false, 7, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.baud << (c.all ? " all" : " first"));
    SimProcess sim(c.sim);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    ScanJob job(1, 10, {9600, 19200}, ScanJob::kDefaultWaitMs, c.all);
    int asked = 0;
    job.onAsking = [&] { ++asked; };
    Run(sim.device(), job, 1);
    EXPECT_TRUE(job.error().isEmpty()) << job.error().toStdString();
    ASSERT_EQ(job.found().size(), 1u);
    EXPECT_EQ(job.found()[0].id, 7);
    EXPECT_EQ(job.found()[0].baud, c.baud);
    EXPECT_EQ(job.found()[0].value, c.value);
    EXPECT_EQ(job.Done(), c.probes);
    EXPECT_EQ(asked, c.probes);
    EXPECT_EQ(job.Total(), c.all ? 20 : c.probes);
    EXPECT_EQ(job.LeftNs(0), 0);
  }
}

TEST_F(Care, BackupHoldsWhatTheControllerHolds) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const Snapshot s = Backup(sim.device());
  const QMap<int, int> registers = sim.registers(dump());
  // The size is checked first because value() gives 0 for a missing key: a register the backup
  // left out would otherwise pass wherever the controller holds 0.
  ASSERT_EQ(s.registers.size(), int(ControllerParameters().size()));
  for (const Parameter& p : ControllerParameters())
    EXPECT_EQ(s.registers.value(p.number), registers.value(p.number)) << p.number;
  // The highest 16-bit value. Read as a signed number it would come back as -1.
  EXPECT_EQ(s.registers.value(40005), 65535);
  // The steps as the state file gave them; every other field 0.
  ASSERT_EQ(s.steps.keys(), (QList<int>{1, 2, 3}));
  for (int step = 1; step <= 3; ++step)
    for (const Parameter& p : StepParameters()) {
      // The "=" is part of the key, so that cutting the key off leaves just the number. For step 1
      // and 40031 the key is "step1.40031=" and the value 120; for step 2 the same register gives
      // 200.
      const QString key = QStringLiteral("step%1.%2=").arg(step).arg(p.number);
      // A field that kPrepared doesn't name must read 0. This catches values carried over from one
      // step to the next, such as 40032, which is 9000 in step 1 and not given for step 2.
      int expected = 0;
      for (const QString& l : kPrepared)
        if (l.startsWith(key)) expected = l.mid(key.size()).toInt();
      EXPECT_EQ(s.steps[step].value(p.number), expected) << step << " " << p.number;
    }
  // Back on the step it stood on.
  EXPECT_TRUE(WaitFor([&] { return sim.registers(dump()).value(40040) == 2; }));
}

// Takes a snapshot, clears the controller, restores the differences, saves, cycles the power and
// compares a last snapshot with the first.
TEST_F(Care, RestoreAfterAClearBringsEverythingBackAcrossAPowerCycle) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const Snapshot before = Backup(sim.device());
  CoilJob clear(3);
  Run(sim.device(), clear);
  ASSERT_TRUE(clear.error().isEmpty()) << clear.error().toStdString();
  const Snapshot cleared = Backup(sim.device());
  // Proves that the clear took effect. If it had done nothing, there would be no differences to
  // restore and the final comparison would pass without testing the restore.
  ASSERT_EQ(cleared.totalSteps(), 0);

  QSet<Key> ticked;
  // Link settings are not ticked, but the last comparisons don't filter them out, so the test also
  // relies on the clear leaving them as they were.
  for (const Difference& d : Compare(before, cleared))
    if (d.differs() && !IsLinkSetting(d.number)) ticked.insert({d.step, d.number});
  RestoreJob restore(before, cleared, ticked);
  // The constructor already plans the writes and can fail, so its error is looked at before
  // anything goes to the controller.
  ASSERT_TRUE(restore.error().isEmpty()) << restore.error().toStdString();
  Run(sim.device(), restore);
  EXPECT_TRUE(restore.error().isEmpty()) << restore.error().toStdString();
  EXPECT_TRUE(restore.unverified().isEmpty());
  // Equal to the plan, not just as long: nothing skipped and nothing extra written.
  EXPECT_EQ(restore.written(), restore.planned());
  // Saving is a job apart from restoring and has to come before the power cycle, since the
  // snapshot after it is to show what the controller kept.
  SaveJob save;
  Run(sim.device(), save);
  ASSERT_TRUE(save.error().isEmpty()) << save.error().toStdString();

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGHUP);  // power off and on
  // kill() returns before the simulator has dealt with the signal, so it gets a moment to restart
  // before the next backup talks to it.
  QTest::qWait(300);
  const Snapshot after = Backup(sim.device());
  EXPECT_FALSE(AnyDifference(Compare(before, after)));
  EXPECT_EQ(after, before);
}

// A care write answered by an exception: 05 (taken, still working) is done
// with, 06 (busy) is tried again within the request's attempts, anything
// else is a refusal told with the code's name.
TEST_F(Care, ACareWriteTakesEachExceptionAsItsCodeSays) {
  struct Case {
    const char* fault;
    const char16_t* error;  // empty: done
  };
  // The two rows for code 6 differ only in nth=1. With it just the first request is answered busy
  // and the retry succeeds; without it every attempt is, until they are used up and the job
  // reports the controller as busy.
  const Case cases[] = {
      {"exception,code=2,coil=3", u"控制器拒绝了请求（线圈：非法数据地址（02））"},
      {"exception,code=1,coil=3", u"控制器拒绝了请求（线圈：非法功能（01））"},
      {"exception,code=5,coil=3", u""},
      {"exception,code=6,coil=3,nth=1", u""},  // busy once: the second copy goes through
      {"exception,code=6,coil=3", u"控制器一直忙，没有执行（线圈）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The state file is written anew for each case, so a clear that went through in one doesn't
    // change the controller of the next.
    SimProcess sim(WithState(kPrepared) + QStringList{"--fault", c.fault});
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    CoilJob clear(3);
    Run(sim.device(), clear);
    const QString want = QString::fromUtf16(c.error);
    // An empty text needs a check of its own: every string starts with the empty string, so
    // startsWith would accept any error as success.
    if (want.isEmpty()) {
      EXPECT_TRUE(clear.error().isEmpty()) << clear.error().toStdString();
    } else {
      EXPECT_TRUE(clear.error().startsWith(want)) << clear.error().toStdString();
    }
  }
}

TEST_F(Care, ALineLostMidwayStopsTheRestoreAndSaysWhatWasWritten) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  Snapshot file = Backup(sim.device());
  // Only values of 0 change, and these become the differences to restore. A register that already
  // holds something, such as 40001 with 90, stays equal to the controller's and is not ticked.
  for (auto& v : file.registers) v = v == 0 ? 1 : v;  // every register to write but the ID
  // Keeps the ID at the 7 the controller already has, so it never counts as a difference and the
  // restore doesn't move the controller to another address.
  file.registers[40017] = 7;
  QSet<Key> ticked;
  const Snapshot controller = Backup(sim.device());
  for (const Difference& d : Compare(file, controller))
    if (d.differs()) ticked.insert({d.step, d.number});
  RestoreJob restore(file, controller, ticked);
  // With more than ten writes planned, a line lost at progress 6 falls in the middle of the run
  // and not after its end.
  ASSERT_GT(restore.planned().size(), 10);
  Run(sim.device(), restore, 7, 9600, [&](Runner&, int done) {
    // Called from within the running job, so the simulator dies between two requests of the
    // restore. The running() test keeps a repeated report of 6 from killing it twice.
    if (done == 6 && sim.running()) sim.kill();  // the adapter pulled
  });
  EXPECT_TRUE(restore.error().contains(QStringLiteral("通信中断")))
      << restore.error().toStdString();
  EXPECT_FALSE(restore.written().isEmpty());
  // Together with the check above this pins both sides: what was written before the loss is
  // reported, and what came after it is not claimed.
  EXPECT_LT(restore.written().size(), restore.planned().size());
}

TEST_F(Care, ACancelledBackupWritesNothingAndPutsTheStepBack) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  // Points port 4 of the program at the simulator's device. It is set before the screen is built,
  // so it is in place whenever the program looks the port up.
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  MainScreen screen;
  Form1& main = screen.main;
  // The controller's ID, 7 as in 40017 of kPrepared, goes into the main screen before the backup
  // window is opened from it.
  main.Text2->setText("7");
  main.BackupAction->trigger();
  auto* w = main.findChild<BackupWindow*>();
  ASSERT_NE(w, nullptr);
  const QString file = dir.filePath("cancelled.json");
  w->FileBox->setText(file);
  // Once the project is being paged.
  QObject::connect(w->Progress, &QProgressBar::valueChanged, w, [w](int v) {
    // The match is exact: if the bar never stood at 12, nothing would be cancelled and the check
    // for "已取消" would fail. Cancelling from the signal itself hits the same point of the run each
    // time, which a timed wait would not.
    if (v == 12 && w->CancelButton->isEnabled()) w->CancelButton->click();
  });
  w->StartButton->click();
  ASSERT_TRUE(w->running());
  // Waits for both, the run being over and the window being ready to start again, before the
  // status and the file are looked at.
  ASSERT_TRUE(WaitFor([&] { return !w->running() && w->StartButton->isEnabled(); }, 20000));
  EXPECT_TRUE(w->Status->text().contains(QStringLiteral("已取消")))
      << w->Status->text().toStdString();
  EXPECT_FALSE(QFile::exists(file));
  // Paging through the project moves the controller off step 2. The check waits because the
  // simulator writes its dump in its own time.
  EXPECT_TRUE(WaitFor([&] { return sim.registers(dump()).value(40040) == 2; }))
      << sim.registers(dump()).value(40040);
  w->close();
}

// A backup's file is named by the device ID and the time, in the last
// folder (the home folder before any), and a second backup goes to a new
// file; a name the operator typed stays as typed.
TEST_F(Care, ABackupGoesToANewFileNamedByTheIdAndTheTime) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  QDir(dir.path()).mkdir("home");
  struct HomeAt {  // the home folder for the test's life
    QByteArray was = qgetenv("HOME");
    explicit HomeAt(const QString& path) { qputenv("HOME", QFile::encodeName(path)); }
    ~HomeAt() { qputenv("HOME", was); }
  } home(dir.filePath("home"));
  MainScreen screen;
  Form1& main = screen.main;
  main.Text2->setText("12");
  main.BackupAction->trigger();
  auto* w = main.findChild<BackupWindow*>();
  ASSERT_NE(w, nullptr);
  const QRegularExpression named(
      QStringLiteral("^%1[/\\\\]K9T-ID(\\d+)-\\d{8}-\\d{4}(-2)?\\.json$")
          .arg(QRegularExpression::escape(QDir::toNativeSeparators(dir.filePath("home")))));
  const auto id = [&] { return named.match(w->FileBox->text()).captured(1); };
  EXPECT_EQ(id(), "12") << w->FileBox->text().toStdString();
  w->IdBox->setText("7");  // the name follows the ID
  EXPECT_EQ(id(), "7") << w->FileBox->text().toStdString();
  QStringList files;
  for (int i = 0; i < 2; ++i) {
    w->StartButton->click();
    ASSERT_TRUE(WaitFor([&] { return !w->running() && w->StartButton->isEnabled(); }, 20000));
    ASSERT_TRUE(w->Status->text().startsWith(QStringLiteral("备份完成")))
        << w->Status->text().toStdString();
    files << w->FileBox->text();
  }
  EXPECT_NE(files[0], files[1]);  // the first is not written over
  for (const QString& f : files) {
    QString error;
    EXPECT_TRUE(LoadFile(f, &error)) << f.toStdString() << ": " << error.toStdString();
  }
  const QString own = dir.filePath("mine.json");
  w->FileBox->setText(own);
  w->IdBox->setText("8");
  EXPECT_EQ(w->FileBox->text(), own);
  w->close();
}

// After a restore the controller is read again: the table shows what it
// holds now. A new device ID the controller answers the read-back of at the
// old one (it takes it on the next power-up) is read at the old one.
TEST_F(Care, ARestoreReadsTheControllerAgainWhereItNowIs) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  Snapshot file = Backup(sim.device());
  file.registers[40001] = 180;
  file.registers[40017] = 9;
  file.steps[2][40031] = 250;
  const QString path = dir.filePath("restore.json");
  QString error;
  ASSERT_TRUE(SaveFile(path, file, &error)) << error.toStdString();
  MainScreen screen;
  Form1& main = screen.main;
  main.Text2->setText("7");
  main.RestoreAction->trigger();
  auto* w = main.findChild<RestoreWindow*>();
  ASSERT_NE(w, nullptr);
  w->FileBox->setText(path);
  w->ReadButton->click();
  ASSERT_TRUE(WaitFor([&] { return !w->running() && w->WriteButton->isEnabled(); }, 20000))
      << w->Status->text().toStdString();
  EXPECT_EQ(w->Table->differences(), 3);
  w->Table->setTicked({0, 40017}, true);  // the device ID too
  w->WriteButton->click();
  ASSERT_TRUE(WaitFor(
      [&] {
        return !w->running() && w->Status->text().contains(QStringLiteral("控制器已保存参数"));
      },
      30000))
      << w->Status->text().toStdString();
  EXPECT_TRUE(w->Status->text().contains(QStringLiteral("重新读取控制器：0 项不同")))
      << w->Status->text().toStdString();
  EXPECT_EQ(w->Table->differences(), 0);
  EXPECT_TRUE(w->Table->summary()->text().startsWith(QStringLiteral("全部相同（共 ")));
  const auto cell = [&](const QString& numbers, int step, int column) {
    QTableWidget* t = w->Table->table();
    for (int r = 0; r < t->rowCount(); ++r)
      if (t->item(r, 1)->text() == numbers &&
          t->item(r, 0)->text() == (step ? QString::number(step) : QString()))
        return t->item(r, column)->text();
    return QString();
  };
  EXPECT_EQ(cell("40001", 0, 4), QStringLiteral("1.8（180）"));
  EXPECT_EQ(cell("40017", 0, 4), "9");
  EXPECT_EQ(cell("40031", 2, 4), "250");
  const QMap<int, int> registers = sim.registers(dump());
  EXPECT_EQ(registers.value(40017), 9);
  EXPECT_EQ(registers.value(40001), 180);
  w->close();
}

// A controller at an ID and a baud rate nobody told the tool: the sweep asks
// the main screen's rate first, says which ID and rate it asks, stops at the
// controller, and "使用" connects the main screen to it.
TEST_F(Care, TheScanFindsAnUnknownIdAndUseConnectsTheMainScreen) {
  SimProcess sim({"--slave", "7", "--baud", "19200"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  MainScreen screen;
  Form1& main = screen.main;
  // The design ID 1: nobody answers, the probe goes on and on.
  QTest::mouseClick(main.Command4, Qt::LeftButton);
  QTest::qWait(300);
  ASSERT_FALSE(main.Label4->isVisible());

  main.FindAction->trigger();
  auto* w = main.findChild<ScanWindow*>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->PortBox->text(), "4");
  EXPECT_FALSE(w->AllBox->isChecked());
  EXPECT_EQ(w->BaudChoice->currentIndex(), 0);  // every usual rate, 9600 first
  w->LastIdBox->setText("10");
  w->StartButton->click();
  ASSERT_TRUE(w->running());
  // The main screen's requests pause: its port is closed for the run.
  EXPECT_FALSE(main.MSComm1.PortOpen());
  EXPECT_FALSE(main.Timer1.isActive());
  QStringList said;
  ASSERT_TRUE(WaitFor(
      [&] {
        if (said.isEmpty() || said.last() != w->Status->text()) said << w->Status->text();
        return !w->running() && w->StartButton->isEnabled();
      },
      20000));
  EXPECT_TRUE(main.MSComm1.PortOpen());  // and resume
  // Each probe named as it went (a silent one shows for its wait), with the
  // controllers found and the time left: 9600 first, then 19200 up to the
  // controller and no further.
  const QString all = said.join(u'\n');
  EXPECT_TRUE(all.contains(QStringLiteral("正在询问 ID 3（9600 波特）；已找到 0 个控制器；最多还需约 ")))
      << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("正在询问 ID 6（19200 波特）"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("正在询问 ID 8（19200 波特）")));
  // Stopped at the controller: 10 probes at 9600, 7 at 19200.
  EXPECT_EQ(w->Progress->value(), 17);
  EXPECT_EQ(w->Progress->maximum(), 17);
  EXPECT_TRUE(w->Status->text().startsWith(QStringLiteral("找到控制器：ID 7，19200 波特，查找已停止")))
      << w->Status->text().toStdString();
  ASSERT_EQ(w->Found->rowCount(), 1);
  EXPECT_EQ(w->Found->item(0, 0)->text(), "7");
  EXPECT_EQ(w->Found->item(0, 1)->text(), "19200");
  ASSERT_TRUE(w->UseButton->isEnabled());
  w->UseButton->click();
  EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  EXPECT_EQ(main.Text2->text(), "7");
  EXPECT_EQ(main.Text1->text(), "19200");
  EXPECT_EQ(screen.link.SlaveId, 7);
  EXPECT_TRUE(screen.dialogs.told.isEmpty()) << screen.dialogs.told.join("\n").toStdString();
}

// With "查找全部" the sweep goes on past the controller; "使用" on the row
// found stops it there and connects, without waiting for the rest.
TEST_F(Care, UseDuringASweepForAllStopsItAndConnects) {
  SimProcess sim({"--slave", "3"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  MainScreen screen;
  Form1& main = screen.main;
  main.FindAction->trigger();
  QPointer<ScanWindow> w = main.findChild<ScanWindow*>();
  ASSERT_NE(w, nullptr);
  w->AllBox->setChecked(true);
  w->StartButton->click();
  ASSERT_TRUE(w->running());
  ASSERT_TRUE(WaitFor([&] { return w->Found->rowCount() == 1; }, 20000));
  ASSERT_TRUE(w->running());  // sweeping on
  ASSERT_TRUE(w->UseButton->isEnabled());
  QElapsedTimer clock;
  clock.start();
  w->UseButton->click();
  EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  EXPECT_LT(clock.elapsed(), 5000);  // not the sweep's minutes
  EXPECT_EQ(main.Text2->text(), "3");
  EXPECT_EQ(main.Text1->text(), "9600");
  EXPECT_EQ(screen.link.SlaveId, 3);
  EXPECT_TRUE(WaitFor([&] { return w.isNull(); }));  // the window is gone
}

// The program's English texts for the life of the object, Chinese again
// after.
struct InEnglish {
  // Switches the whole application. Objects of this type must not be nested, because the inner
  // one's destructor sets Chinese while the outer one still counts on English.
  InEnglish() { InstallLanguage(*qApp, Language::English); }
  ~InEnglish() { InstallLanguage(*qApp, Language::Chinese); }
};

// Every text a window shows: its title, labels, buttons, boxes' hints,
// choices and table headers and cells, but for the register captions,
// which the shared caption table translates.
QStringList VisibleTexts(QWidget& window) {
  QStringList texts = {window.windowTitle()};
  for (auto* w : window.findChildren<QWidget*>()) {
    // Judged relative to the window, so a widget counts unless it, or a parent below the window,
    // is hidden. Texts kept for another state are left out.
    if (!w->isVisibleTo(&window)) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
      // In a table that sits in a ComparisonTable, column 2 holds the register captions and is
      // skipped. Its header is still collected.
      const bool captions = qobject_cast<ComparisonTable*>(t->parentWidget()) != nullptr;
      for (int c = 0; c < t->columnCount(); ++c) {
        // Header items and cells that were never set are null, here and in the loop below.
        if (auto* h = t->horizontalHeaderItem(c)) texts << h->text();
        for (int r = 0; r < t->rowCount(); ++r)
          if (t->item(r, c) && !(captions && c == 2)) texts << t->item(r, c)->text();
      }
    }
  }
  return texts;
}

// A character of Chinese text or its punctuation.
bool HasCjk(const QString& text) {
  // Looks at single UTF-16 units: 用 (U+7528) falls in the first range and the full-width colon
  // (U+FF1A) in the second. Curly quotes (U+201C, U+201D) lie outside all of them and don't count
  // as Chinese.
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF) ||
           (u >= 0x3000 && u <= 0x303F);
  });
}

// With English installed, each window says all it says in English: as
// opened, and with what its first step says.
TEST_F(Care, EachWindowSpeaksEnglishWhenEnglishIsInstalled) {
  // Declared before the screen, so English is installed before any window is built and stays until
  // the last one has gone.
  const InEnglish english;
  const QString file = dir.filePath("a.json"), other = dir.filePath("b.json");
  {
    Snapshot a;
    a.registers = {{40002, 16}, {40017, 7}, {40026, 1}};
    a.steps[1] = {{40031, 120}};
    // The two files differ in 40002 alone, 16 against 32, which is the one difference the
    // comparison window has to count below.
    Snapshot b = a;
    b.registers[40002] = 32;
    QString error;
    ASSERT_TRUE(SaveFile(file, a, &error) && SaveFile(other, b, &error)) << error.toStdString();
  }
  MainScreen screen;
  Form1& main = screen.main;
  const auto check = [](QWidget& w) {
    for (const QString& text : VisibleTexts(w))
      EXPECT_FALSE(HasCjk(text)) << w.objectName().toStdString() << ": " << text.toStdString();
  };
  for (QAction* action :
       {main.FindAction, main.BackupAction, main.CompareAction, main.RestoreAction}) {
    action->trigger();
    auto* w = main.findChild<CareWindow*>();
    ASSERT_NE(w, nullptr);
    SCOPED_TRACE(w->objectName().toStdString());
    w->show();
    check(*w);
    // No simulator runs in this test, so each window is given a first step that needs no
    // controller: a range from 9 to 5, a backup with nothing filled in, two files to compare, an
    // ID of 0. Each must still put a message in Status.
    if (auto* scan = qobject_cast<ScanWindow*>(w)) {
      scan->FirstIdBox->setText("9");
      scan->LastIdBox->setText("5");
      scan->StartButton->click();
    } else if (auto* backup = qobject_cast<BackupWindow*>(w)) {
      backup->StartButton->click();
    } else if (auto* compare = qobject_cast<CompareWindow*>(w)) {
      compare->FileBox->setText(file);
      compare->OtherFileBox->setText(other);
      // Switches the comparison to the second file, instead of a controller.
      compare->Against->button(1)->click();
      compare->StartButton->click();
      EXPECT_EQ(compare->Table->differences(), 1);
    } else if (auto* restore = qobject_cast<RestoreWindow*>(w)) {
      restore->FileBox->setText(file);
      restore->IdBox->setText("0");
      restore->ReadButton->click();
    }
    // With an empty status the second check would only repeat the first.
    EXPECT_FALSE(w->Status->text().isEmpty());
    check(*w);
    w->close();
    // Deleted at once, since findChild takes any CareWindow under main: a closed one left there
    // could be found in place of the next.
    delete w;
  }
}

// --- k9t-tool's subcommands ----------------------------------------------------

// The tool's output in English: the captions, as the tool translates
// them, where the text has the Chinese ones.
QString English(const char* text) {
  const InEnglish english;
  return QString::fromUtf8(text)
      .replace(QStringLiteral("40002 电机1驱动器细分"), Describe(0, 40002))
      .replace(QStringLiteral("40001 电机1步距角"), Describe(0, 40001))
      .replace(QStringLiteral("40005/40006 电机1螺距"), "40005/40006 " + PairCaption(40005));
}

struct ToolRun {
  int rc;
  QString out, err;
};
// The tool's environment: the locale variables as given (a null value: not
// set), and settings of its own, so that the user's stay as they are.
QProcessEnvironment Environment(const QTemporaryDir& dir,
                                std::initializer_list<std::pair<const char*, const char*>> locale) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Cleared first, so the locale of whoever runs the tests can't decide the outcome.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
    env.remove(QString::fromLatin1(name));
  for (const auto& [name, value] : locale)
    if (value) env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  return env;
}

ToolRun Tool(const QStringList& args,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(K9T_TOOL_PATH), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  // A crash gives -1, which none of the expected exit codes equals, so it can't pass for an
  // ordinary failure.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// A port on the loopback address that nothing listens on.
quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST_F(Care, TheCommandLineReachesTheBuiltInControllerAndTellsABadNetworkAddress) {
  // The built-in controller's saved parameters go with the settings, here
  // in a folder of the test's own.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  const QString backup = dir.filePath("sim.json");
  const ToolRun r = Tool({"backup", "--port", "sim", "--id", "1", backup}, env);
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("已写入")) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(backup));
  const ToolRun other = Tool({"compare", "--port", "SIM", "--id", "1", backup}, env);
  EXPECT_EQ(other.rc, 0) << other.err.toStdString();

  const quint16 closed = ClosedPort();
  const struct {
    QString port;
    int rc;
    const char* says;
  } cases[] = {
      {"tcp://127.0.0.1", 2, "缺少端口号"},
      {"mbtcp://127.0.0.1:502/300", 2, "1 到 255"},
      {"mbtcp://127.0.0.1:502/0", 2, "广播地址"},
      {QStringLiteral("tcp://127.0.0.1:%1").arg(closed), 1, "连接被拒绝"},
      {QStringLiteral("mbtcp://127.0.0.1:%1").arg(closed), 1, "连接被拒绝"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port.toStdString());
    const ToolRun bad =
        Tool({"backup", "--port", c.port, "--id", "1", dir.filePath("x.json")}, env);
    EXPECT_EQ(bad.rc, c.rc);
    EXPECT_TRUE(bad.err.contains(QString::fromUtf8(c.says))) << bad.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.json")));
  }
}

// A command-line run's steps reach one built-in controller: what a restore
// or a program write had it save is in its file for the next run, and a
// save that cannot reach the file (a full disk) is a failed save, said so,
// never "saved".
TEST_F(Care, TheBuiltInControllerKeepsWhatARunSavedAndSaysWhenItCannot) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  const QString backup = dir.filePath("sim.json"), edited = dir.filePath("edited.json");
  ASSERT_EQ(Tool({"backup", "--port", "sim", "--id", "1", backup}, env).rc, 0);
  {
    QFile in(backup), out(edited);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
    QByteArray text = in.readAll();
    ASSERT_TRUE(text.contains("\"value\": 180"));  // the step angles
    out.write(text.replace("\"value\": 180", "\"value\": 90"));
  }
  const ToolRun restored = Tool({"restore", "--port", "sim", "--id", "1", edited, "--save"}, env);
  ASSERT_EQ(restored.rc, 0) << restored.err.toStdString();
  EXPECT_TRUE(restored.err.contains("控制器已保存参数")) << restored.err.toStdString();
  const ToolRun compared = Tool({"compare", "--port", "sim", "--id", "1", edited}, env);
  EXPECT_EQ(compared.rc, 0) << compared.out.toStdString() << compared.err.toStdString();

  // The step program the same way.
  const QString program = dir.filePath("program.json");
  ASSERT_EQ(Tool({"program", "read", "--port", "sim", "--id", "1", program}, env).rc, 0);
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray text = f.readAll();
    // The project loops, 40050, from 1 to 3.
    QString changed = QString::fromUtf8(text);
    const QRegularExpressionMatch loops =
        QRegularExpression("\"number\": 40050,\\s*\"value\": (1)").match(changed);
    ASSERT_TRUE(loops.hasMatch());
    changed.replace(loops.capturedStart(1), 1, "3");
    f.resize(0);
    f.write(changed.toUtf8());
  }
  const ToolRun written =
      Tool({"program", "write", "--port", "sim", "--id", "1", program, "--save"}, env);
  ASSERT_EQ(written.rc, 0) << written.err.toStdString();
  EXPECT_EQ(Tool({"program", "compare", "--port", "sim", "--id", "1", program}, env).rc, 0);

  // A disk that is full: the save fails and says why.
  ScratchMount disk(dir.filePath("full"), "size=16k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of the test's own can be mounted here";
  env.insert("XDG_CONFIG_HOME", dir.filePath("full"));
  {
    QFile filler(dir.filePath("full/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  const ToolRun full = Tool({"restore", "--port", "sim", "--id", "1", edited, "--save"}, env);
  EXPECT_EQ(full.rc, 1) << full.err.toStdString();
  EXPECT_TRUE(full.err.contains("参数保存失败")) << full.err.toStdString();
  EXPECT_TRUE(full.err.contains("磁盘已满")) << full.err.toStdString();
  EXPECT_FALSE(full.err.contains("控制器已保存参数")) << full.err.toStdString();
}

// A FIFO where the settings file or the built-in controller's state file
// should be is said in words and passed over: no command waits on it.
TEST_F(Care, AFifoForTheSettingsOrTheStateFileHangsNoCommand) {
  const QString config = dir.filePath("config/k9t");
  QDir().mkpath(config);
  for (const char* name : {"k9t-tool.ini", "virtual-controller.txt"})
    ASSERT_EQ(::mkfifo(QFile::encodeName(config + "/" + name).constData(), 0600), 0);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  const quint16 closed = ClosedPort();
  const struct {
    QStringList args;
    int rc;
  } cases[] = {
      {{"scan", "--port", "sim", "--ids", "1-3"}, 0},
      {{"backup", "--port", "sim", "--id", "1", dir.filePath("b.json")}, 0},
      {{"backup", "--port", QStringLiteral("tcp://127.0.0.1:%1").arg(closed), "--id", "1",
        dir.filePath("c.json")},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(K9T_TOOL_PATH), c.args);
    const bool ended = p.waitForFinished(15000);
    if (!ended) {
      p.kill();
      p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the command hangs";
    EXPECT_EQ(p.exitCode(), c.rc);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (c.args[2] == "sim") {
      EXPECT_TRUE(err.contains("FIFO")) << err.toStdString();
    }
  }
}

// The tool run while this process plays the controller on the loopback
// address: its event loop goes on while the tool runs.
ToolRun ToolBeside(const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  p.start(QStringLiteral(K9T_TOOL_PATH), args);
  loop.exec();
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
    return {-1, {}, QStringLiteral("the command hangs")};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// Over a network line the command line asks each ID once and finds the
// controller that answers late at the ID it answers; a Modbus TCP answer
// from another unit is no answer.
TEST_F(Care, TheCommandLineScansANetworkLineOnceAnIdAndRefusesAnotherUnit) {
  const QProcessEnvironment env = Environment(dir, {});
  {
    k9t::testing::NetworkController server(k9t::testing::NetworkController::Protocol::Rtu, {1000});
    const ToolRun r = ToolBeside({"scan", "--port", server.Address(), "--ids", "1-20"}, env);
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "ID 1\n");
    std::map<int, int> probes;
    for (const QByteArray& frame : server.heard()) ++probes[quint8(frame[0])];
    for (const auto& [id, count] : probes) EXPECT_EQ(count, 1) << "ID " << id;
  }
  {
    k9t::testing::NetworkController gateway(k9t::testing::NetworkController::Protocol::ModbusTcp,
                                            {0, 1});
    const ToolRun r =
        ToolBeside({"backup", "--port", gateway.Address(), "--id", "1", dir.filePath("u.json")}, env);
    EXPECT_EQ(r.rc, 1) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("u.json")));
  }
}

// Qt's options before a command are Qt's; an option given twice is a usage
// error, not its last value taken unseen.
TEST_F(Care, QtOptionsBeforeACommandAreTakenAndAnOptionTwiceIsRefused) {
  const QProcessEnvironment env = Environment(dir, {{"LANG", "en_US.UTF-8"}});
  const ToolRun qt = Tool({"-platform", "offscreen", "scan", "--port", "sim", "--ids", "1"}, env);
  EXPECT_EQ(qt.rc, 0) << qt.err.toStdString();
  EXPECT_EQ(qt.out, "id 1\n");
  const ToolRun style = Tool({"-style=fusion", "--lang", "zh", "scan", "--port", "sim", "--ids", "1"}, env);
  EXPECT_EQ(style.rc, 0) << style.err.toStdString();
  EXPECT_EQ(style.out, "ID 1\n");
  for (const QStringList& twice :
       {QStringList{"backup", "--port", "sim", "--id", "1", "--id", "2", dir.filePath("t.json")},
        QStringList{"scan", "--port", "sim", "--port", "4"},
        QStringList{"restore", "--port", "sim", "--id", "1", "--save", "--save", dir.filePath("t.json")}}) {
    SCOPED_TRACE(twice.join(u' ').toStdString());
    const ToolRun r = Tool(twice, env);
    EXPECT_EQ(r.rc, 2);
    EXPECT_TRUE(r.err.contains("may be given only once")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("t.json")));
  }
}

TEST_F(Care, TheCommandLineExitsAsScriptsExpect) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString port = sim.device();
  const QString backup = dir.filePath("backup.json"), edited = dir.filePath("edited.json"),
                broken = dir.filePath("broken.json"), newer = dir.filePath("newer.json");
  {
    const ToolRun r = Tool({"backup", "--port", port, "--id", "7", backup});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile in(backup);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    QFile out(edited);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.replace("\"value\": 16", "\"value\": 32"));  // 40002
    QFile b(broken), n(newer);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly) && n.open(QIODevice::WriteOnly));
    b.write(text.left(text.size() / 2));
    n.write(QByteArray(text).replace("\"version\": 1", "\"version\": 2"));
  }
  // A step angle and a lead as the screens show them: 40001 90 is 0.9, the
  // pair 40005/40006 (65535, 1) is 131071 hundredths.
  const QString units = dir.filePath("units.json");
  {
    QString error;
    auto s = LoadFile(backup, &error);
    ASSERT_TRUE(s) << error.toStdString();
    s->registers[40001] = 180;
    s->registers[40006] = 2;
    ASSERT_TRUE(SaveFile(units, *s, &error)) << error.toStdString();
  }
  // A scan that should find the controller waits 400 ms a probe: on a busy
  // test machine the virtual controller may answer later than the 100 ms a
  // probe waits by default, and these cases are about exit codes and words.
  const struct {
    const char* name;
    QStringList args;
    int rc;
    const char* out;  // all of stdout; nullptr: not looked at
  } cases[] = {
      {"scan finds",
       {"scan", "--port", port, "--ids", "5-9", "--baud", "9600", "--wait", "400"},
       0,
       "id 7 baud 9600\n"},
      {"scan finds nothing", {"scan", "--port", port, "--ids", "1-3", "--baud", "9600"}, 1, ""},
      {"scan finds all",
       {"scan", "--port", port, "--ids", "5-9", "--baud", "19200,9600", "--all", "--wait", "400"},
       0,
       "id 7 baud 9600\n"},
      {"--all only for scan", {"backup", "--port", port, "--id", "7", "--all", backup}, 2, ""},
      {"--lang before the command",
       {"--lang", "en", "scan", "--port", port, "--ids", "5-9", "--baud", "9600", "--wait", "400"},
       0,
       "id 7 baud 9600\n"},
      {"scan without a port", {"scan", "--ids", "1-3"}, 2, ""},
      {"scan with a bad range", {"scan", "--port", port, "--ids", "9-5"}, 2, ""},
      {"compare equal", {"compare", "--port", port, "--id", "7", backup}, 0, ""},
      {"compare different",
       {"compare", "--port", port, "--id", "7", edited},
       1,
       "40002 电机1驱动器细分: file 32, controller 16\n"},
      {"compare in the screens' units",
       {"compare", "--port", port, "--id", "7", units},
       1,
       "40001 电机1步距角: file 1.8 (180), controller 0.9 (90)\n"
       "40005/40006 电机1螺距: file 1966.07 (low 65535, high 2), controller 1310.71 (low 65535, "
       "high 1)\n"},
      {"two files equal", {"compare", backup, backup}, 0, ""},
      {"two files different", {"compare", backup, edited}, 1, nullptr},
      {"compare a broken file", {"compare", "--port", port, "--id", "7", broken}, 2, ""},
      {"compare without a file", {"compare", "--port", port, "--id", "7"}, 2, ""},
      {"restore another version", {"restore", "--port", port, "--id", "7", newer}, 1, ""},
      {"restore with an unknown option", {"restore", "--port", port, "--bogus", backup}, 2, ""},
      {"backup without an ID", {"backup", "--port", port, backup}, 2, ""},
      {"restore and save",
       {"restore", "--port", port, "--id", "7", edited, "--save"},
       0,
       "written 40002 电机1驱动器细分\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = Tool(c.args + QStringList{"--lang", "en"});
    EXPECT_EQ(r.rc, c.rc) << r.err.toStdString();
    if (c.out) {
      EXPECT_EQ(r.out, English(c.out));
    }
  }
  ::kill(static_cast<pid_t>(sim.process().processId()), SIGHUP);
  QTest::qWait(300);
  EXPECT_EQ(Tool({"compare", "--port", port, "--id", "7", edited}).rc, 0);
}

// The care commands, --help and a usage error speak --lang, else the
// language of the first of LC_ALL, LC_MESSAGES and LANG that is set, else
// Chinese; the window's remembered choice does not count.
TEST_F(Care, TheCommandLineSpeaksTheLanguageOfItsArgumentsOrItsLocale) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString port = sim.device(), newer = dir.filePath("newer.json");
  {
    const ToolRun r = Tool({"backup", "--port", port, "--id", "7", newer, "--lang", "en"});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile f(newer);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray text = f.readAll().replace("\"version\": 1", "\"version\": 2");
    f.resize(0);
    f.write(text);
  }
  // The window remembers English: the command line pays no heed.
  {
    QProcess window;
    window.setProcessEnvironment(Environment(dir, {}));
    window.start(QStringLiteral(K9T_TOOL_PATH), {"--lang", "en", "-platform", "offscreen"});
    ASSERT_TRUE(window.waitForStarted(10000));
    QTest::qWait(1500);
    window.terminate();
    window.waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(dir.filePath("config/k9t/k9t-tool.ini")));
  }
  struct Says {
    QStringList args;
    int rc;
    const char* chinese;  // in stdout or stderr
    const char* english;
  };
  // Scans wait 400 ms a probe, as in the exit-code table above.
  const Says commands[] = {
      {{"--help"}, 0, "用法：k9t-tool [选项]\n", "Usage: k9t-tool [options]\n"},
      {{"--help"}, 0, "显示本帮助，然后退出。", "Shows this help and exits."},
      {{"scan", "--help"}, 0, "可用的波特率：", "baud rates: "},
      {{"help", "scan"}, 0, "可用的波特率：", "baud rates: "},
      {{"--help"},
       0,
       "  scan     在一个串口上查找控制器\n",
       "  scan     find controllers on a port\n"},
      {{"--port", "4"}, 2, "请运行“k9t-tool --help”查看用法。", "Try 'k9t-tool --help'."},
      {{"scan", "--ids", "1-3"}, 2, "k9t-tool: 缺少 --port\n", "k9t-tool: --port is needed\n"},
      {{"scan", "--port", port, "--ids", "5-9", "--baud", "9600", "--wait", "400"},
       0,
       "ID 7 波特率 9600\n",
       "id 7 baud 9600\n"},
      {{"scan", "--port", port, "--ids", "1-3", "--baud", "9600"},
       1,
       "k9t-tool: 没有控制器应答\n",
       "k9t-tool: no controller answered\n"},
      {{"restore", "--port", port, "--id", "7", newer},
       1,
       "文件格式版本 2 不受支持",
       "File format version 2 is not supported"},
  };
  // What the English output says and the Chinese must not.
  const char* const english[] = {"Usage",     "usage",         "Shows",     "baud rates",   "Try '",
                                 "is needed", "no controller", "id 7 baud", "not supported"};
  const struct {
    const char* name;
    std::initializer_list<std::pair<const char*, const char*>> locale;
    QStringList lang;
    bool chinese;
  } speakers[] = {
      {"nothing set", {}, {}, true},
      {"LANG=C", {{"LANG", "C"}}, {}, true},
      {"--lang zh over LANG", {{"LANG", "en_US.UTF-8"}}, {"--lang", "zh"}, true},
      {"LC_ALL over LANG", {{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {}, true},
      {"--lang en", {}, {"--lang", "en"}, false},
      {"--lang=en", {{"LANG", "zh_CN.UTF-8"}}, {"--lang=en"}, false},
      {"LANG=en_US.UTF-8", {{"LANG", "en_US.UTF-8"}}, {}, false},
      {"LC_MESSAGES over LANG, LC_ALL empty",
       {{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}},
       {},
       false},
  };
  for (const auto& s : speakers) {
    const QProcessEnvironment env = Environment(dir, s.locale);
    std::vector<Says> said(std::begin(commands), std::end(commands));
    // A bad --lang is a usage error in the locale's language.
    if (s.lang.isEmpty()) {
      said.push_back({{"scan", "--lang", "fr"}, 2, "--lang 取 zh 或 en", "--lang takes zh or en"});
      said.push_back({{"--lang", "fr"}, 2, "--lang 取 zh 或 en", "--lang takes zh or en"});
      said.push_back({{"backup", "--lang"}, 2, "--lang 取 zh 或 en", "--lang takes zh or en"});
    }
    for (const Says& c : said) {
      SCOPED_TRACE(std::string(s.name) + ": " + c.args.join(u' ').toStdString());
      const ToolRun r = Tool(c.args + s.lang, env);
      EXPECT_EQ(r.rc, c.rc) << r.err.toStdString();
      const QString all = r.out + r.err;
      EXPECT_TRUE(all.contains(QString::fromUtf8(s.chinese ? c.chinese : c.english)))
          << all.toStdString();
      if (s.chinese) {
        for (const char* e : english) EXPECT_FALSE(all.contains(QLatin1String(e))) << e;
      } else {
        EXPECT_FALSE(HasCjk(all)) << all.toStdString();
      }
    }
    // "help scan" is "scan --help", word for word.
    const ToolRun help = Tool(QStringList{"help", "scan"} + s.lang, env);
    EXPECT_EQ(help.out, Tool(QStringList{"scan", "--help"} + s.lang, env).out);
    EXPECT_FALSE(help.out.isEmpty());
  }
}

// A backup that cannot be written whole keeps the previous one byte for
// byte, replaces no device, leaves no temporary and says why, exit 1; a
// file to restore from that is no regular file, too large or names a key
// twice is refused at once, exit 1, nothing written to the controller.
TEST_F(Care, WhatCannotBeWrittenOrReadIsRefusedAndTheOldBackupStays) {
  SimProcess sim(WithState(kPrepared));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString port = sim.device();
  const QByteArray previous = "{\"previous\": \"backup\"}\n";
  const auto put = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
  };
  k9t::testing::ScratchMount full(dir.filePath("full"), "size=64k");
  // Mounting can fail for lack of rights; the cases that need it are then skipped, not failed. The
  // previous backup goes in before the filler, while there is still room for it.
  if (full.mounted()) {
    put(dir.filePath("full/prev.json"), previous);
    QFile filler(dir.filePath("full/filler"));
    // Unbuffered, so that write() itself meets the full disk and ends the loop. Buffered writes
    // could go on succeeding for a while after the space had run out.
    EXPECT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'x')) > 0) {
    }
  }
  k9t::testing::ScratchMount readOnly(dir.filePath("ro"), "size=64k");
  if (readOnly.mounted()) {
    // Has to be written before the mount is made read-only.
    put(dir.filePath("ro/prev.json"), previous);
    readOnly.makeReadOnly();
  }
  const QString node = dir.filePath("full-device");
  // Making a device node takes privileges an ordinary user lacks, so a failure only skips its
  // case. A FIFO needs none, which is why its creation below is asserted.
  const bool haveNode =
      ::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir(dir.path()).mkdir("folder");

  const struct {
    const char* name;
    bool possible;
    QString target;
    const char* says;
    bool previousThere;
  } backups[] = {
      {"a full disk", full.mounted(), dir.filePath("full/prev.json"), "磁盘已满", true},
      {"a read-only disk", readOnly.mounted(), dir.filePath("ro/prev.json"), "只读", true},
      {"a device node", haveNode, node, "设备", false},
      {"a FIFO", true, fifo, "FIFO", false},
      {"a folder", true, dir.filePath("folder"), "文件夹", false},
      {"a missing folder", true, dir.filePath("no/such/b.json"), "不存在", false},
  };
  for (const auto& b : backups) {
    SCOPED_TRACE(b.name);
    if (!b.possible) {
      std::cout << "[ skipped  ] " << b.name << ": not to be made here (root may mount)\n";
      continue;
    }
    const ToolRun r = Tool({"backup", "--port", port, "--id", "7", b.target, "--lang", "zh"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.says))) << r.err.toStdString();
    if (b.previousThere) {
      QFile f(b.target);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), previous);
      // The user is also told that the old file is unchanged, besides its bytes being compared
      // above.
      EXPECT_TRUE(r.err.contains("原有文件保持不变")) << r.err.toStdString();
    }
  }
  if (haveNode) {
    struct stat st {};
    // lstat doesn't follow links, so the node itself must still be a character device and not a
    // link or file put in its place.
    ASSERT_EQ(::lstat(QFile::encodeName(node).constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // Hidden and system entries are included, since a leftover with a leading dot, or a special
  // file, would not be listed otherwise.
  QDirIterator left(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
  while (left.hasNext()) EXPECT_FALSE(left.next().contains(".k9t-"));

  // Files to restore from that are none.
  const QString large = dir.filePath("large.json"), doubled = dir.filePath("doubled.json");
  // 5 << 20 is 5,242,880 bytes, above the limit of 4 MB that the refusal names.
  put(large, QByteArray(5 << 20, ' '));
  {
    const ToolRun r = Tool({"backup", "--port", port, "--id", "7", dir.filePath("good.json")});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QFile good(dir.filePath("good.json"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray json = good.readAll();
    // Puts a second "registers" key ahead of the real one, with a value of 99999 that no 16-bit
    // register can hold. A reader that quietly kept one of the two would not give the error
    // expected below.
    json.insert(json.indexOf("\"registers\""),
                "\"registers\": [{\"number\": 40001, \"value\": 99999}],");
    put(doubled, json);
  }
  const struct {
    QStringList args;
    int rc;
    const char* says;
  } reads[] = {
      {{"restore", "--port", port, "--id", "7", "/dev/zero"}, 1, "设备"},
      {{"restore", "--port", port, "--id", "7", fifo}, 1, "FIFO"},
      {{"restore", "--port", port, "--id", "7", large}, 1, "超过 4 MB"},
      {{"restore", "--port", port, "--id", "7", doubled}, 1, "键“registers”"},
      {{"compare", doubled, dir.filePath("good.json")}, 2, "键“registers”"},
      {{"backup", "--port", "..", "--id", "7", dir.filePath("b.json")}, 1, "不是串口设备"},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    QElapsedTimer clock;
    clock.start();
    const ToolRun r = Tool(c.args + QStringList{"--lang", "zh"});
    // /dev/zero never ends, and opening a FIFO for reading normally blocks until somebody writes
    // to it. A tool that tried either would hang, and the clock tells that from a prompt refusal.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("written")) << r.out.toStdString();
  }
}

}  // namespace
}  // namespace k9t::care
