// A soak of the auto-run monitor over the real serial path: the project runs
// on the virtual controller without end while replies meet line faults of
// every kind, and the monitor polls it. Every value shown must be one the
// running project can hold, the monitor must keep following it, and the
// resident memory at the start and at the end is printed.
//
// With K9T_SOAK_SECONDS (`make soak`: an hour) it runs that long, one reply
// in a hundred meeting a fault. Without (make test) it runs until every kind
// of fault has struck the monitor twice, each kind meeting one reply in a
// hundred, and the project has been followed through two runs, at most two
// minutes.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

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

// The seconds K9T_SOAK_SECONDS asks for; 0 when it asks for none.
int SoakSeconds() {
  bool ok = false;
  const int s = qEnvironmentVariableIntValue("K9T_SOAK_SECONDS", &ok);
  return ok && s > 0 ? s : 0;
}
constexpr int kShortSoakLimitS = 120;
constexpr int kStrikesOfEachKind = 2;

// The kinds of fault, by the names k9t-sim logs them with. The delay and the
// split reach past the monitor's tick.
const char* const kKinds[] = {"drop", "crc", "split", "delay", "garbage", "exception", "other-slave"};

QStringList SimArgs(const QTemporaryDir& dir, bool timed) {
  testing::WriteRunningProject(dir.filePath("state"));
  QStringList args{"--state", dir.filePath("state"), "--seed", "15", "--verbose"};
  // Timed: about 1 % of the replies in all, each kind at 0.15 %. Else each
  // kind at 1 %.
  const QString rate = timed ? QStringLiteral("0.0015") : QStringLiteral("0.01");
  for (const char* kind : kKinds) {
    QString rule = QStringLiteral("%1,rate=%2").arg(QLatin1String(kind), rate);
    if (kind == std::string_view("split") || kind == std::string_view("delay")) rule += ",ms=700";
    if (kind == std::string_view("garbage")) rule += ",count=3";
    args << "--fault" << rule;
  }
  return args;
}

// Counts the faults k9t-sim --verbose logs ("tx (crc) ...", "tx none (drop)",
// "tx (crc, delay) ...") by kind, and the replies it sent, from the lines
// that have come in whole.
class Strikes {
 public:
  void Take(const QByteArray& more) {
    pending_ += more;
    const qsizetype end = pending_.lastIndexOf('\n');
    if (end < 0) return;
    for (const QByteArray& line : pending_.left(end).split('\n')) {
      if (!line.startsWith("k9t-sim: tx")) continue;
      ++replies_;
      const qsizetype open = line.indexOf('(');
      const qsizetype close = line.indexOf(')');
      if (open < 0 || close < open) continue;
      for (const QByteArray& kind : line.mid(open + 1, close - open - 1).split(','))
        ++byKind_[QString::fromLatin1(kind.trimmed())];
    }
    pending_ = pending_.mid(end + 1);
  }
  int Of(const char* kind) const { return byKind_.value(QLatin1String(kind)); }
  bool EveryKind(int times) const {
    return std::all_of(std::begin(kKinds), std::end(kKinds),
                       [&](const char* k) { return Of(k) >= times; });
  }
  long Replies() const { return replies_; }
  QString Summary() const {
    QStringList parts;
    for (const char* k : kKinds) parts << QStringLiteral("%1 %2").arg(QLatin1String(k)).arg(Of(k));
    return parts.join(QStringLiteral(", "));
  }

 private:
  QByteArray pending_;
  QMap<QString, int> byKind_;
  long replies_ = 0;
};

TEST(AutoRunSoak, TheMonitorFollowsARunningProjectThroughLineFaults) {
  QTemporaryDir dir;
  const int seconds = SoakSeconds();
  SimProcess sim(SimArgs(dir, seconds > 0));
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
  const auto running = [&] {
    return monitor->Text2->text() != u"0" && !monitor->Text2->text().isEmpty();
  };
  ASSERT_TRUE(WaitFor(
      [&] {
        if (running()) return true;
        if (!monitor->Command2->isEnabled()) return false;
        QTest::mouseClick(monitor->Command2, Qt::LeftButton);
        WaitFor(running, 1500);
        return false;
      },
      20000));

  const long rssStart = ResidentKb();
  QElapsedTimer clock;
  clock.start();
  long lastCount = -1, samples = 0, countChanges = 0, coordinateChanges = 0;
  QString lastCoordinate;
  QStringList wrong;
  Strikes strikes;
  strikes.Take(sim.process().readAllStandardError());
  const Strikes before = strikes;
  const qint64 soakMs = qint64{seconds > 0 ? seconds : kShortSoakLimitS} * 1000;
  const auto done = [&] {
    if (clock.elapsed() >= soakMs) return true;
    // Followed through two runs (the first change is the first value seen).
    return seconds == 0 && strikes.EveryKind(kStrikesOfEachKind) && countChanges > 2 &&
           coordinateChanges > 10;
  };
  while (!done()) {
    // The boxes as the operator reads them, twenty times a second.
    QTest::qWait(50);
    strikes.Take(sim.process().readAllStandardError());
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
      "soak: %.1f s, %ld samples, %ld replies, faults struck: %s; run count %ld (%ld changes), "
      "coordinate 1 changed %ld times; resident memory at start %ld kB, at end %ld kB\n",
      clock.elapsed() / 1000.0, samples, strikes.Replies() - before.Replies(),
      strikes.Summary().toUtf8().constData(), lastCount, countChanges, coordinateChanges,
      rssStart, rssEnd);
  std::fflush(stdout);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join("\n").toStdString();
  if (seconds == 0) {
    EXPECT_TRUE(strikes.EveryKind(kStrikesOfEachKind))
        << "not every kind of fault struck twice in " << kShortSoakLimitS
        << " s: " << strikes.Summary().toStdString();
  }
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
