// A soak of the auto-run monitor over the real serial path: the project runs
// on the virtual controller without end while one reply in a hundred meets a
// line fault of some kind, and the monitor polls it for K9T_SOAK_SECONDS
// (two minutes by default; `make soak` runs an hour). Every value shown must
// be one the running project can hold, the monitor must keep following it,
// and the resident memory at the start and at the end is printed.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

#include "dialogs.h"
#include "form1.h"
#include "form5.h"
#include "forms.h"
#include "host.h"
#include "module1.h"
#include "running_project.h"
#include "screen_rig.h"
#include "serial_line.h"
#include "sim_process.h"
#include "wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

long ResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"),
                               QRegularExpression::MultilineOption);
  const auto m = rss.match(QString::fromLatin1(status.readAll()));
  return m.hasMatch() ? m.captured(1).toLong() : -1;
}

int SoakSeconds() {
  bool ok = false;
  const int s = qEnvironmentVariableIntValue("K9T_SOAK_SECONDS", &ok);
  return ok && s > 0 ? s : 120;
}

QStringList SimArgs(const QTemporaryDir& dir) {
  testing::WriteRunningProject(dir.filePath("state"));
  QStringList args{"--state", dir.filePath("state"), "--seed", "15"};
  // About 1 % of the replies in all: each kind at 0.15 %. The delay and the
  // split reach past the monitor's tick.
  for (const char* rule : {"drop,rate=0.0015", "crc,rate=0.0015", "split,rate=0.0015,ms=700",
                           "delay,rate=0.0015,ms=700", "garbage,rate=0.0015,count=3",
                           "exception,rate=0.0015", "other-slave,rate=0.0015"})
    args << "--fault" << rule;
  return args;
}

TEST(AutoRunSoak, TheMonitorFollowsARunningProjectThroughLineFaults) {
  QTemporaryDir dir;
  SimProcess sim(SimArgs(dir));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  Module1 link;
  testing::ScriptedDialogs dialogs;
  Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  RegisterForms(host);
  host.Show(1);
  auto press = [&](const char* name) {
    auto* b = host.current()->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  press("Command4");  // "设定"
  ASSERT_TRUE(WaitFor([&] {
    auto* main = qobject_cast<Form1*>(host.current());
    return main && main->Label4->isVisible();
  }));
  press("Command5");  // to the monitor
  Form5* monitor = qobject_cast<Form5*>(host.current());
  ASSERT_NE(monitor, nullptr);
  // Started; a start whose echo a fault took is pressed again.
  ASSERT_TRUE(WaitFor(
      [&] {
        if (monitor->Text2->text() != u"0" && !monitor->Text2->text().isEmpty()) return true;
        if (!monitor->Command2->isEnabled()) return false;
        QTest::mouseClick(monitor->Command2, Qt::LeftButton);
        QTest::qWait(1500);
        return false;
      },
      20000));

  const long rssStart = ResidentKb();
  QElapsedTimer clock;
  clock.start();
  long lastCount = -1, samples = 0, countChanges = 0, coordinateChanges = 0;
  QString lastCoordinate;
  QStringList wrong;
  const qint64 soakMs = qint64{SoakSeconds()} * 1000;
  while (clock.elapsed() < soakMs) {
    QTest::qWait(50);
    ++samples;
    // The project turns motor 1 between 0 and 90 and motor 2 between 0 and
    // 45 degrees, in steps 1 and 2, and counts its runs upwards.
    bool ok1 = false, ok2 = false, okCount = false;
    const double c1 = monitor->Text1->text().toDouble(&ok1);
    const double c2 = monitor->Text14->text().toDouble(&ok2);
    const long count = monitor->Text3->text().toLong(&okCount);
    const QString step = monitor->Text2->text();
    if (!ok1 || c1 < 0 || c1 > 90) wrong << "coordinate 1 " + monitor->Text1->text();
    if (!ok2 || c2 < 0 || c2 > 45) wrong << "coordinate 2 " + monitor->Text14->text();
    if (step != u"1" && step != u"2") wrong << "step " + step;
    if (!okCount || count < lastCount) wrong << "run count " + monitor->Text3->text();
    if (count != lastCount) ++countChanges;
    if (monitor->Text1->text() != lastCoordinate) ++coordinateChanges;
    lastCount = count;
    lastCoordinate = monitor->Text1->text();
    if (wrong.size() > 20) break;
  }
  const long rssEnd = ResidentKb();
  std::printf(
      "soak: %d s, %ld samples, run count %ld (%ld changes), coordinate 1 changed %ld times; "
      "resident memory at start %ld kB, at end %ld kB\n",
      SoakSeconds(), samples, lastCount, countChanges, coordinateChanges, rssStart, rssEnd);
  std::fflush(stdout);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
  // It kept following the project: the runs went on being counted.
  EXPECT_GT(countChanges, 1);
  EXPECT_GT(coordinateChanges, 10);
  // The line faults are at most reported; nothing else.
  for (const QString& told : dialogs.told)
    EXPECT_TRUE(told.contains(u"未确认")) << told.toStdString();
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t
