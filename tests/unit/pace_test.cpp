// The link's pace: RTO from the controller's answers, its back-off while the
// controller is silent, and when a command's verdict falls due.
#include "link/rtu/pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace k9t {
namespace {

constexpr qint64 kMs = 1'000'000;

// When a silent controller is asked: a copy whenever RTO has passed since
// the last one, on a 100 ms tick, each due copy doubling RTO.
std::vector<qint64> CopiesWhileSilent(LinkPace& pace, qint64 untilMs) {
  std::vector<qint64> at;
  qint64 last = 0;
  at.push_back(0);
  for (qint64 t = 100; t <= untilMs; t += 100) {
    if (t * kMs < last * kMs + pace.Rto()) continue;
    pace.BackOff();
    at.push_back(t);
    last = t;
  }
  return at;
}

TEST(Pace, ASilentControllerIsAskedLessAndLessOftenUpToOnceASecond) {
  LinkPace pace;
  pace.SetTick(100 * kMs);
  EXPECT_EQ(pace.Rto(), 100 * kMs);  // one tick before any answer
  EXPECT_EQ(CopiesWhileSilent(pace, 5000),
            (std::vector<qint64>{0, 100, 300, 700, 1500, 2500, 3500, 4500}));
  EXPECT_EQ(pace.Rto(), LinkPace::kCeilingNs);
  // The backed-off RTO carries over until an answer gives a sample.
  EXPECT_EQ(pace.Rto(), 1000 * kMs);
  pace.Sample(20 * kMs);
  EXPECT_EQ(pace.Rto(), 100 * kMs);  // 20 + 4 x 10 ms, raised to the tick
}

TEST(Pace, SamplesSetTheRtoAsTcpDoes) {
  struct Case {
    const char* what;
    std::vector<qint64> samplesMs;
    qint64 srttMs, rttvarMs, rtoMs;
  };
  const Case cases[] = {
      // SRTT = R, RTTVAR = R / 2, RTO = SRTT + 4 x RTTVAR.
      {"one prompt answer", {20}, 20, 10, 100},  // 60 ms, raised to the tick
      {"one answer in 150 ms", {150}, 150, 75, 450},
      {"a 1.5 s controller", {1500}, 1500, 750, 1000},  // capped at 1 s
      // RTTVAR = 3/4 x 75 + 1/4 x |150 - 150| = 56.25; SRTT stays 150.
      {"two alike", {150, 150}, 150, 56, 375},
      // RTTVAR = 3/4 x 10 + 1/4 x 80 = 27.5; SRTT = 7/8 x 20 + 1/8 x 100 = 30.
      {"a late one after a prompt one", {20, 100}, 30, 27, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkPace pace;
    pace.SetTick(100 * kMs);
    for (qint64 ms : c.samplesMs) pace.Sample(ms * kMs);
    EXPECT_EQ(pace.Srtt() / kMs, c.srttMs);
    EXPECT_EQ(pace.Rttvar() / kMs, c.rttvarMs);
    EXPECT_EQ(pace.Rto() / kMs, c.rtoMs);
  }
}

TEST(Pace, AVerdictWaitsForTheResponseTimeoutOrTheLearntRoundTrip) {
  const qint64 timeout = 1000 * kMs;
  LinkPace pace;
  EXPECT_EQ(pace.VerdictDueNs(0, timeout), timeout);  // nothing learnt yet
  pace.Sample(20 * kMs);
  EXPECT_EQ(pace.VerdictDueNs(5 * kMs, timeout), 5 * kMs + timeout);
  // A controller that answers in 1.5 s: its echo is awaited that long and
  // more, so that a carried-out command is not told "not confirmed".
  LinkPace slow;
  for (int i = 0; i < 8; ++i) slow.Sample(1500 * kMs);
  EXPECT_GT(slow.VerdictDueNs(0, timeout), 1600 * kMs);
  EXPECT_LT(slow.VerdictDueNs(0, timeout), 2500 * kMs);
  // Reset forgets it: "设定" starts afresh.
  slow.Reset();
  EXPECT_EQ(slow.VerdictDueNs(0, timeout), timeout);
  EXPECT_EQ(slow.Rto(), slow.Tick());
}

// A controller that takes its requests one at a time, more slowly than one
// a second: answers evenly that far apart raise the ceiling, with room;
// answers whose times merely vary do not.
TEST(Pace, AControllerSlowerThanARequestASecondRaisesTheCeiling) {
  struct Case {
    const char* what;
    std::vector<qint64> intervalsMs;
    qint64 ceilingMs;
  };
  const Case cases[] = {
      {"evenly 1.5 s apart", {1500, 1500, 1500}, 2250},
      {"one answer lost on the way", {1500, 3000, 1500}, 2250},
      {"times that vary", {1500, 900, 2000}, 1000},
      {"two intervals only", {1500, 1500}, 1000},
      {"quicker than a second", {600, 600, 600}, 1000},
      {"the last three count", {800, 2500, 2500, 2500}, 3750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkPace pace;
    pace.SetTick(100 * kMs);
    for (qint64 ms : c.intervalsMs) pace.AnswerInterval(ms * kMs);
    EXPECT_EQ(pace.Ceiling() / kMs, c.ceilingMs);
  }
  // RTO and the back-off go up to it; a stop never waits more than a second.
  LinkPace pace;
  pace.SetTick(100 * kMs);
  for (int i = 0; i < 3; ++i) pace.AnswerInterval(2000 * kMs);
  pace.Sample(5000 * kMs);
  EXPECT_EQ(pace.Rto(), 3000 * kMs);
  EXPECT_EQ(pace.StopRto(), LinkPace::kStopWaitNs);
  pace.BackOff();
  EXPECT_EQ(pace.Rto(), 3000 * kMs);
  pace.Reset();
  EXPECT_EQ(pace.Ceiling(), LinkPace::kCeilingNs);
}

TEST(Pace, TheBoundIsTwiceTheLongestRoundTripAndNeverBelowTenSeconds) {
  LinkPace pace;
  EXPECT_EQ(pace.Bound(), 10'000 * kMs);
  pace.Sample(4000 * kMs);
  EXPECT_EQ(pace.Bound(), 10'000 * kMs);
  pace.Sample(7000 * kMs);
  pace.Sample(20 * kMs);
  EXPECT_EQ(pace.Longest(), 7000 * kMs);
  EXPECT_EQ(pace.Bound(), 14'000 * kMs);
  pace.Reset();
  EXPECT_EQ(pace.Bound(), 10'000 * kMs);
}

// The controller answers again after a silence: what the silence taught the
// back-off is undone.
TEST(Pace, ResumingUndoesTheBackOff) {
  LinkPace pace;
  pace.SetTick(100 * kMs);
  CopiesWhileSilent(pace, 5000);
  EXPECT_EQ(pace.Rto(), LinkPace::kCeilingNs);
  pace.Resume();
  EXPECT_EQ(pace.Rto(), 100 * kMs);  // nothing sampled yet: one tick
  pace.Sample(150 * kMs);
  CopiesWhileSilent(pace, 5000);
  pace.Resume();
  EXPECT_EQ(pace.Rto(), 450 * kMs);  // what the sample taught
}

}  // namespace
}  // namespace k9t
