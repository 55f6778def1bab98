// Controllers as they are in the field, on the manual clock. One silent for
// five minutes (powered off, the cable cut behind the adapter), then prompt
// again: on every screen, once it is back, the request it comes back to and
// the next one are answered and their values shown within 2 s; from the
// start of a visit (the main screen's "设定", the other screens' read-back)
// and, on the auto-run monitor, in the middle of its poll cycle where the
// next read has the silent one's reply shape. And one that takes its
// requests one at a time, 2 s each: it is not fed faster than it answers, a
// stop still goes within a second of the press, and a command sent once is
// confirmed, its verdict following the pace.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <map>

#include "app/forms.h"
#include "commands/outcome.h"
#include "link/comm_control.h"
#include "link/traffic.h"
#include "screens/main/form1.h"
#include "sim/model.h"
#include "sim/responder.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::ScreenRig;

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kStepMs = 5;
constexpr qint64 kAnswerMs = 20;  // the controller's round trip when it answers
constexpr qint64 kSilentMs = 300'000;

sim::ModelConfig Quiet() {
  sim::ModelConfig c;
  c.warn = [](const std::string&) {};
  return c;
}

class FieldController : public ::testing::Test, public ScreenRig {
 protected:
  FieldController() : model_(Quiet()), responder_(model_) { RegisterForms(host); }

  Screen& form() { return *static_cast<Screen*>(host.current()); }
  quint64 Decoded() { return host.Tap()->figures().accepted; }

  // Time passes in steps of 5 ms: the form ticks at its interval, the
  // controller answers what it heard 20 ms later, unless it is off. Stops
  // early once `until` holds; the time it took, or -1.
  qint64 Run(qint64 ms, const std::function<bool()>& until = nullptr) {
    for (qint64 t = 0; t < ms; t += kStepMs) {
      Advance(static_cast<int>(kStepMs));
      sinceTick_ += kStepMs;
      if (sinceTick_ >= form().Timer1.interval()) {
        sinceTick_ = 0;
        form().Tick();
      }
      Hear();
      Deliver();
      if (until && until()) return t + kStepMs;
    }
    return -1;
  }
  void Hear() {
    MemoryLine* l = &line();
    if (l != heardOn_) {  // another screen's line: the last one's answers went with it
      heardOn_ = l;
      heard_ = 0;
      due_.clear();
    }
    const auto& written = l->written();
    for (; heard_ < written.size(); ++heard_) {
      const QByteArray& f = written[heard_];
      if (goesOffAt_ && goesOffAt_(f)) {
        goesOffAt_ = nullptr;
        off_ = true;
      }
      if (off_) continue;
      const sim::Bytes reply =
          responder_.Answer({reinterpret_cast<const std::uint8_t*>(f.constData()),
                             static_cast<std::size_t>(f.size())});
      // One at a time, each taking its time from the end of the last.
      qint64 at = clock.ns + kAnswerMs * kMs;
      if (queueMs_ > 0) at = queueFreeNs_ = std::max(clock.ns, queueFreeNs_) + queueMs_ * kMs;
      if (!reply.empty())
        due_.emplace(at,
                     QByteArray(reinterpret_cast<const char*>(reply.data()),
                                static_cast<qsizetype>(reply.size())));
    }
  }
  void Deliver() {
    while (!due_.empty() && due_.begin()->first <= clock.ns) {
      const QByteArray bytes = due_.begin()->second;
      due_.erase(due_.begin());
      line().deliver(bytes);
    }
  }

  void Connect() {
    host.Show(screens::kMain);
    Settle();
    ClickOn(form(), "Command4");
    Run(2000, [&] { return static_cast<Form1&>(form()).CommState == 100; });
    ASSERT_EQ(static_cast<Form1&>(form()).CommState, 100);
  }
  // Five minutes off, then back: the time until `replies` more replies are
  // decoded into the screen (the request it comes back to and the next).
  qint64 SilentThenBack(quint64 replies = 2) {
    Run(kSilentMs);
    EXPECT_GT(form().MSComm1.Expired(), 200u);
    EXPECT_LE(form().MSComm1.Kept(), 16);
    off_ = false;
    const quint64 before = Decoded();
    return Run(10'000, [&] { return Decoded() >= before + replies; });
  }

  sim::Model model_;
  sim::Responder responder_;
  MemoryLine* heardOn_ = nullptr;
  qsizetype heard_ = 0;
  std::multimap<qint64, QByteArray> due_;
  qint64 sinceTick_ = 0;
  bool off_ = false;
  std::function<bool(const QByteArray&)> goesOffAt_;
  qint64 queueMs_ = 0;  // a controller that takes its requests one at a time
  qint64 queueFreeNs_ = 0;
};

using Silence = FieldController;
using SlowQueue = FieldController;

TEST_F(Silence, TheMainScreenConnectsAndReadsWithinTwoSecondsOfTheControllersReturn) {
  host.Show(screens::kMain);
  Settle();
  off_ = true;
  ClickOn(form(), "Command4");
  const qint64 back = SilentThenBack();
  EXPECT_GE(back, 0);
  EXPECT_LE(back, 2000);
  Run(2000 - back);
  auto& main = static_cast<Form1&>(form());
  EXPECT_TRUE(main.Label4->isVisible());  // "连接成功！"
  EXPECT_EQ(main.CommState, 100);         // and both dials read
  // The strip's mean response time is the controller's, not the silence's.
  const TrafficFigures& f = host.Tap()->figures();
  ASSERT_GT(f.accepted, 0u);
  EXPECT_LT(f.responseMsSum / static_cast<double>(f.accepted), 100.0);
}

TEST_F(Silence, EveryScreensReadBackGoesOnWithinTwoSecondsOfTheControllersReturn) {
  const struct {
    int screen;
    const char* button;  // on the main screen
  } screensToVisit[] = {
      {screens::kMotor1Params, "Command1"},  {screens::kMotor1Jog, "Command2"},
      {screens::kProject, "Command3"},       {screens::kAutoRun, "Command5"},
      {screens::kMotor2Params, "Command10"}, {screens::kMotor2Jog, "Command11"},
  };
  for (const auto& s : screensToVisit) {
    SCOPED_TRACE(s.button);
    // A visit with the controller there: how many replies its read-back
    // decodes (the manual screens of motor 2 read one block only).
    Connect();
    if (HasFatalFailure()) return;
    ClickOn(form(), s.button);
    Settle();
    ASSERT_EQ(form().number(), s.screen);
    const quint64 start = Decoded();
    Run(3000);
    const quint64 readBack = std::min<quint64>(Decoded() - start, 2);
    ASSERT_GE(readBack, 1u);
    // And one with the controller off for five minutes from the start.
    Connect();
    off_ = true;
    ClickOn(form(), s.button);
    Settle();
    const qint64 back = SilentThenBack(readBack);
    EXPECT_GE(back, 0);
    EXPECT_LE(back, 2000);
    off_ = false;
  }
}

// In the middle of the auto-run monitor's poll cycle: off at its read of
// outputs 2 and 3 (40056, two registers), whose next read, coordinate 2
// (40097, two registers), has the same reply shape.
TEST_F(Silence, TheAutoRunMonitorPollsOnWithinTwoSecondsOfTheControllersReturn) {
  Connect();
  ClickOn(form(), "Command5");
  Settle();
  ASSERT_EQ(form().number(), screens::kAutoRun);
  Run(2000);
  const QByteArray outputs = testing::ReadRequest(40056, 2);
  goesOffAt_ = [outputs](const QByteArray& f) { return f == outputs; };
  Run(1000, [&] { return off_; });
  ASSERT_TRUE(off_);
  const qint64 back = SilentThenBack();
  EXPECT_GE(back, 0);
  EXPECT_LE(back, 2000);
  // And the poll cycle goes round as before.
  const quint64 before = Decoded();
  Run(5000);
  EXPECT_GE(Decoded() - before, 30u);
}

// Two seconds a request, one at a time: once the pace has seen it, the
// main screen's and the auto-run monitor's requests wait for its answers
// (a backlog of a few, not one that grows); "急停" pressed while the pace
// holds the line is written within a second of the press, and the auto-run
// monitor's "工程停止00004" within its wait for the start of its poll cycle
// (a coil write's response timeout, then its next tick); "启动", sent once,
// is confirmed by its answer however long the queue made it wait.
TEST_F(SlowQueue, AControllerSlowerThanASecondARequestIsNotFedFasterThanItAnswers) {
  queueMs_ = 2000;
  host.Show(screens::kMain);
  Settle();
  ClickOn(form(), "Command4");
  ASSERT_GE(Run(60'000, [&] { return static_cast<Form1&>(form()).CommState == 100; }), 0);
  EXPECT_GT(form().MSComm1.Pace().Ceiling(), 2000 * kMs);

  ClickOn(form(), "Command5");
  Settle();
  ASSERT_EQ(form().number(), screens::kAutoRun);
  int most = 0;
  const quint64 written = host.Tap()->figures().written;
  for (int s = 0; s < 60; ++s) {
    Run(1000);
    most = std::max(most, form().MSComm1.Kept());
  }
  EXPECT_LE(most, 4);
  // Fed no faster than it answers: about one request each 2 s.
  EXPECT_LE(host.Tap()->figures().written - written, 40u);

  // "工程停止00004" pressed just after a poll read went out, while the pace
  // holds the line for 3 s: written within a second of the press.
  ASSERT_GE(Run(10'000,
                [&] {
                  const QByteArray last = line().lastWritten();
                  return last.size() > 1 && last.at(1) == 0x03 && form().MSComm1.PaceHolds();
                }),
            0);
  dialogs.told.clear();
  const QByteArray stop = testing::CoilRequest(4);
  ClickOn(form(), "Command3");
  const qint64 pressed = clock.ns;
  ASSERT_GE(Run(2000, [&] { return line().lastWritten() == stop; }), 0);
  EXPECT_LE(clock.ns - pressed, 1100 * kMs);
  Run(20'000);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join(" / ").toStdString();

  // Back on the main screen: "急停" pressed just after a dial's target went
  // out, while the pace holds the line for its answer.
  ClickOn(form(), "Command1");
  Settle();
  ASSERT_GE(Run(60'000, [&] { return static_cast<Form1&>(form()).CommState == 100; }), 0);
  auto& main = static_cast<Form1&>(form());
  QTest::mouseClick(main.Frame1->option(3), Qt::LeftButton);
  ASSERT_GE(Run(1000, [&] { return form().MSComm1.PaceHolds(); }), 0);
  Run(100);
  dialogs.told.clear();
  ClickOn(form(), "Command13");
  const qint64 pressedMain = clock.ns;
  ASSERT_GE(Run(2000, [&] { return line().lastWritten() == stop; }), 0);
  EXPECT_LE(clock.ns - pressedMain, 1000 * kMs);
  Run(20'000);
  // The stop is confirmed; the dial's chain it cut short is told so.
  EXPECT_EQ(dialogs.told,
            QStringList{Screen::NoticeTitle() + u'|' +
                        CutText(QStringLiteral("设置电机1角度"), QStringLiteral("急停"))})
      << dialogs.told.join(" / ").toStdString();

  // "启动", sent once, after "回零".
  link.HomePressed = 1;
  const QByteArray start = testing::CoilRequest(8);
  ClickOn(form(), "Command12");
  ASSERT_GE(Run(2000, [&] { return line().written().contains(start); }), 0);
  Run(20'000);
  EXPECT_EQ(std::count(line().written().begin(), line().written().end(), start), 1);
  for (const QString& t : dialogs.told)
    EXPECT_FALSE(t.contains(NotConfirmedText(QStringLiteral("启动")))) << t.toStdString();
}

}  // namespace
}  // namespace k9t
