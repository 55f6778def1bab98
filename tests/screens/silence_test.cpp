// A controller silent for five minutes (powered off, the cable cut behind
// the adapter), then prompt again, on the manual clock: on every screen,
// once it is back, the request it comes back to and the next one are
// answered and their values shown within 2 s. From the start of a visit (the
// main screen's "设定", the other screens' read-back) and, on the auto-run
// monitor, in the middle of its poll cycle where the next read has the
// silent one's reply shape.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "form1.h"
#include "forms.h"
#include "screen_rig.h"
#include "sim/model.h"
#include "sim/responder.h"
#include "traffic.h"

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

class Silence : public ::testing::Test, public ScreenRig {
 protected:
  Silence() : model_(Quiet()), responder_(model_) { RegisterForms(host); }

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
      const sim::Bytes reply = responder_.Answer(
          {reinterpret_cast<const std::uint8_t*>(f.constData()), static_cast<std::size_t>(f.size())});
      if (!reply.empty())
        due_.emplace(clock.ns + kAnswerMs * kMs,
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
};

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
}

TEST_F(Silence, EveryScreensReadBackGoesOnWithinTwoSecondsOfTheControllersReturn) {
  const struct {
    int screen;
    const char* button;  // on the main screen
  } screensToVisit[] = {
      {screens::kMotor1Params, "Command1"}, {screens::kMotor1Jog, "Command2"},
      {screens::kProject, "Command3"},      {screens::kAutoRun, "Command5"},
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

}  // namespace
}  // namespace k9t
