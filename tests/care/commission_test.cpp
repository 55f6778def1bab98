// The commissioning run's commands on the in-memory line, on the test's
// clock: a command that moves the machine goes once, whatever becomes of
// its echo; a failed move is followed by its motor's stop; a cancel writes
// the three stops before anything else and then puts back what the run
// overwrote; the save coil is never written.
#include "care/commission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "care/runner.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"
#include "tests/support/runner_rig.h"

namespace k9t::care {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::ExceptionReply;
using testing::ReadReply;

// A controller that answers every read with zeros (motors standing at 0,
// in relative mode), echoes every write, and does with coil `odd` what the
// case asks.
struct Rig : testing::RunnerRig {
  enum class Odd { Answer, Silent, Refuse };
  // Steps the run until `until` holds or it ends; answers as it goes.
  void Run(const std::function<bool()>& until = nullptr) {
    for (int i = 0; i < 20000 && runner->Running(); ++i) {
      if (until && until()) return;
      runner->Tick();
      while (answered < line->written().size()) {
        const QByteArray frame = line->written()[answered++];
        const int function = static_cast<quint8>(frame[1]);
        const int address = (static_cast<quint8>(frame[2]) << 8) | static_cast<quint8>(frame[3]);
        if (function == 3) {
          const int quantity = (static_cast<quint8>(frame[4]) << 8) | static_cast<quint8>(frame[5]);
          clock.advanceMs(5);
          line->deliver(
              ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), 0)));
        } else if (function == 5 && address + 1 == oddCoil && odd != Odd::Answer) {
          if (odd == Odd::Refuse) line->deliver(ExceptionReply(5, 4));
        } else {
          clock.advanceMs(5);
          line->deliver(EchoOf(frame));
        }
      }
      clock.advanceMs(10);
    }
  }
  int Count(const QByteArray& frame) const {
    return static_cast<int>(std::count(line->written().begin(), line->written().end(), frame));
  }
  qsizetype IndexOf(const QByteArray& frame, qsizetype from = 0) const {
    return line->written().indexOf(frame, from);
  }

  qsizetype answered = 0;
  int oddCoil = 0;
  Odd odd = Odd::Answer;
};

CommissionSettings Homing() {
  CommissionSettings s;
  s.target = {"4", 1, 9600};
  s.goAhead = true;
  for (CommissionStep step : CommissionSteps())
    if (step != CommissionStep::Home) s.skipped.insert(step);
  return s;
}

const StepResult& Result(const CommissionJob& job, CommissionStep step, int motor) {
  for (const StepResult& r : job.results())
    if (r.step == step && r.motor == motor) return r;
  static const StepResult none;
  return none;
}

TEST(CommissionCommands, AMoveWithoutItsEchoGoesOnceAndItsMotorIsStopped) {
  const struct {
    Rig::Odd odd;
    const char* says;
  } cases[] = {{Rig::Odd::Silent, "命令可能已经执行，没有再发送"}, {Rig::Odd::Refuse, "拒绝"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Rig rig;
    rig.oddCoil = 10;  // motor 1's homing
    rig.odd = c.odd;
    CommissionJob job(Homing());
    job.setClock([&rig] { return rig.clock.ns; });
    QString error;
    ASSERT_TRUE(rig.runner->Start({"4", 1, 9600}, &job, &error)) << error.toStdString();
    rig.Run();
    EXPECT_FALSE(rig.runner->Running());
    EXPECT_EQ(rig.Count(CoilRequest(10)), 1) << "the homing of motor 1 went again";
    const StepResult& one = Result(job, CommissionStep::Home, 1);
    EXPECT_EQ(one.status, StepResult::Status::Failed);
    EXPECT_TRUE(one.reason.contains(QString::fromUtf8(c.says))) << one.reason.toStdString();
    // Its stop next, then motor 2's homing, once.
    const qsizetype home = rig.IndexOf(CoilRequest(10));
    EXPECT_EQ(rig.IndexOf(CoilRequest(27), home), home + 1);
    EXPECT_EQ(rig.Count(CoilRequest(24)), 1);
    EXPECT_EQ(Result(job, CommissionStep::Home, 2).status, StepResult::Status::Passed);
    EXPECT_EQ(rig.Count(CoilRequest(1)), 0) << "the save coil";
    EXPECT_FALSE(job.allPassed());
  }
}

TEST(CommissionCommands, ACancelWritesTheThreeStopsFirstThenPutsBackWhatTheRunWrote) {
  Rig rig;
  CommissionSettings s = Homing();
  s.skipped.remove(CommissionStep::Angles);
  CommissionJob job(s);
  job.setClock([&rig] { return rig.clock.ns; });
  QString error;
  ASSERT_TRUE(rig.runner->Start({"4", 1, 9600}, &job, &error)) << error.toStdString();
  // Until motor 1's first angle move is written (in relative mode the
  // distance 40010/40011 and the direction 40012 are written before it).
  rig.Run([&] { return rig.Count(CoilRequest(8)) >= 3; });
  ASSERT_TRUE(rig.runner->Running());
  const qsizetype at = rig.line->written().size();
  rig.runner->Cancel();
  rig.Run();
  EXPECT_FALSE(rig.runner->Running());
  const auto& w = rig.line->written();
  // Whatever was under way ends; the first coils after are the three stops.
  QList<QByteArray> coils;
  for (qsizetype i = at; i < w.size(); ++i)
    if (static_cast<quint8>(w[i][1]) == 5) coils << w[i];
  ASSERT_GE(coils.size(), 3);
  EXPECT_EQ(coils.mid(0, 3), (QList<QByteArray>{CoilRequest(4), CoilRequest(27), CoilRequest(23)}));
  EXPECT_EQ(coils.size(), 3) << "nothing moved after the stops";
  // Then the distance and the direction go back to what was found (zeros).
  EXPECT_GE(rig.IndexOf(testing::WriteRegistersRequest(40010, {0, 0}), at), 0);
  EXPECT_GE(rig.IndexOf(testing::WriteRegistersRequest(40012, {0}), at), 0);
  EXPECT_TRUE(job.cancelled());
  EXPECT_EQ(job.stops().size(), 3);
  for (const PutBack& p : job.putBacks()) EXPECT_TRUE(p.done) << p.number;
  EXPECT_EQ(Result(job, CommissionStep::Angles, 1).reason, QString::fromUtf8("操作员中止了运行"));
  EXPECT_EQ(rig.Count(CoilRequest(1)), 0) << "the save coil";
}

}  // namespace
}  // namespace k9t::care
