// The care runner's pace: the next request goes the moment the link's
// free-line rule lets it (3.5 characters after the reply, the turnaround
// after bytes that ended nothing, the wait of an unanswered request), not on
// a later beat. The line's clock is the test's; the runner is stepped by hand.
#include <gtest/gtest.h>

#include "care/runner.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"
#include "tests/support/runner_rig.h"

namespace k9t::care {
namespace {

using testing::ReadReply;
using testing::ReadRequest;

// Reads 40017 `count` times and keeps the outcomes.
class Reads : public Job {
 public:
  explicit Reads(int count) : left_(count) {}
  std::optional<Request> Next() override {
    if (left_ == 0) return std::nullopt;
    --left_;
    return Request{Request::Kind::Read, 40017, 1};
  }
  void Took(const Request&, const Outcome& o) override { outcomes.push_back(o.status); }
  void LineLost(const QString&) override { lost = true; }
  void Cancel() override { left_ = 0; }
  int Done() const override { return static_cast<int>(outcomes.size()); }
  int Total() const override { return Done() + left_; }
  std::vector<Outcome::Status> outcomes;
  bool lost = false;

 private:
  int left_;
};

using Rig = testing::RunnerRig;

TEST(RunnerPace, TheNextRequestGoesWhenTheLineTurnsFreeNotLater) {
  const struct {
    int baud;
    double quietMs;  // after a whole reply: 3.5 characters, 1.75 ms at the least
  } cases[] = {{1200, 29.17}, {9600, 3.65}, {115200, 1.75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    Rig rig;
    Reads job(2);
    QString error;
    ASSERT_TRUE(rig.runner->Start({"4", 1, c.baud}, &job, &error)) << error.toStdString();
    rig.runner->Tick();
    ASSERT_EQ(rig.line->written().size(), 1);
    EXPECT_EQ(rig.line->written()[0], ReadRequest(40017, 1));
    rig.clock.advanceMs(300);
    rig.line->deliver(ReadReply({7}));
    ASSERT_EQ(job.outcomes.size(), 1u);
    // Asked when the line turns free: that moment, and not before it.
    EXPECT_NEAR(static_cast<double>(rig.runner->control().LineFreeAtNs() - rig.clock.ns) / 1e6,
                c.quietMs, 0.05);
    rig.clock.ns += static_cast<qint64>((c.quietMs - 0.05) * 1e6);
    rig.runner->Tick();
    EXPECT_EQ(rig.line->written().size(), 1);
    rig.clock.ns += 100'000;
    rig.runner->Tick();
    EXPECT_EQ(rig.line->written().size(), 2);
    rig.line->deliver(ReadReply({7}));
    rig.clock.advanceMs(40);
    rig.runner->Tick();
    EXPECT_FALSE(rig.runner->Running());
    EXPECT_EQ(job.outcomes,
              (std::vector<Outcome::Status>{Outcome::Status::Answered, Outcome::Status::Answered}));
  }
}

// Bytes that end no reply keep the line for a turnaround; an unanswered
// request is written again only once its wait is over, and each copy only
// once.
TEST(RunnerPace, NoiseAndSilenceWaitTheirTurnAndNothingGoesTwiceEarly) {
  Rig rig;
  Reads job(1);
  QString error;
  ASSERT_TRUE(rig.runner->Start({"4", 1, 9600}, &job, &error)) << error.toStdString();
  rig.runner->Tick();
  ASSERT_EQ(rig.line->written().size(), 1);
  const qint64 wait = rig.runner->control().ResponseTimeoutNs(ReadRequest(40017, 1));
  rig.clock.advanceMs(5);
  rig.line->deliver(QByteArray(1, '\0'));  // noise
  rig.clock.ns += wait - 5'000'000 - 1;
  rig.runner->Tick();
  EXPECT_EQ(rig.line->written().size(), 1);  // its wait is not over
  rig.clock.ns += 1;
  rig.runner->Tick();
  EXPECT_EQ(rig.line->written().size(), 2);  // the second copy
  rig.runner->Tick();
  EXPECT_EQ(rig.line->written().size(), 2);
  rig.line->deliver(ReadReply({7}));
  EXPECT_EQ(job.outcomes, std::vector<Outcome::Status>{Outcome::Status::Answered});
}

}  // namespace
}  // namespace k9t::care
