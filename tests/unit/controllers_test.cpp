// Randomised controllers against the real serial control and its pace: a
// master that asks on every tick the line is free, as the screens do, and a
// controller that answers late, lognormally, in bursts, from a queue, or
// after minutes of silence, loses requests and replies, and shares a
// two-wire line on which frames that overlap destroy each other. No value
// is ever taken from the answer to another request; the sequences complete;
// the backlog a queueing controller builds stays small, also when it takes
// longer than a second a request; and a controller back after a silence of
// up to five minutes is read at once, the request after the one it comes
// back to included. Each setting prints its line of the table the README
// quotes (K9T_RANDOMISED_RUNS=20000 for its figures).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "link/comm_control.h"
#include "link/rtu/modbus.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::PairReply;
using testing::ReadRequest;
using testing::WriteRegistersRequest;

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kTickMs = 100;

enum class Delay { Uniform, Lognormal, Bursty, Queue };

struct Setting {
  const char* what;
  Delay delay = Delay::Uniform;
  // uniform: from, to; lognormal: median, spread in %; bursty: base to, late
  // from; queue: per request
  int aMs = 5, bMs = 40;
  double requestLoss = 0;
  double replyLoss = 0;
  // The controller hears nothing for `silentMs` once the master has reached
  // step `offAtStep` (0: from the start), then answers as before.
  int offAtStep = -1;
  qint64 silentMs = 0;
  double leastCompleted = 1;  // the share of sequences done within the run's time
  int mostKept = 256;         // the most transmissions kept at any time
  double keptShare = 1;       // in this share of the runs at least
  // Once the controller is back: the value of the request after the one it
  // comes back to is taken within this (-1: not measured).
  qint64 backWithinMs = -1;
  qint64 runMs = 120'000;
  int runs = 2000;  // in make test; K9T_RANDOMISED_RUNS sets another number
};

// Neighbouring requests with the same reply shapes: two reads of a pair,
// two coil commands, two pair writes, the reads again.
const std::vector<QByteArray>& Requests() {
  static const std::vector<QByteArray> requests = {
      ReadRequest(40010, 2),
      ReadRequest(40088, 2),
      CoilRequest(10),
      CoilRequest(24),
      WriteRegistersRequest(40010, {3000, 0}),
      WriteRegistersRequest(40088, {3000, 0}),
      ReadRequest(40010, 2),
      ReadRequest(40088, 2),
  };
  return requests;
}

QByteArray AnswerOf(const QByteArray& request) {
  if (request == ReadRequest(40010, 2)) return PairReply(1111, 0);
  if (request == ReadRequest(40088, 2)) return PairReply(2222, 0);
  return EchoOf(request);
}

struct Result {
  bool completed = false;
  int wrong = 0;  // values taken from the answer to another request
  int mostKept = 0;
  qint64 doneMs = 0;
  // From the controller's return to the value of the request after the one
  // it came back to; -1 when there was no return or no such request.
  qint64 backMs = -1;
};

class Exchange {
 public:
  Exchange(const Setting& s, std::mt19937_64& random) : s_(s), random_(random) {
    auto owned = std::make_unique<MemoryLine>();
    line_ = owned.get();
    line_->setClock(&clock_);
    control_ = std::make_unique<CommControl>(std::move(owned));
    QProcessEnvironment env;
    env.insert("K9T_PORT_4", "/dev/test-line");
    control_->setEnvironment(env);
    control_->setCommPort(4);
    control_->setSettings("9600,N,8,1");
    control_->setPortOpen(true);
    control_->Pace().SetTick(kTickMs * kMs);
    QObject::connect(control_.get(), &CommControl::OnComm, [this] { onComm(); });
    if (s_.offAtStep == 0) offFrom_ = 0;
  }

  Result Go() {
    Result r;
    qint64 nextTick = kTickMs;
    while (current_ < Requests().size()) {
      const qint64 next = deliveries_.empty() ? nextTick : std::min(nextTick, deliveries_.begin()->first);
      if (next > s_.runMs) break;
      clock_.ns = next * kMs;
      if (!deliveries_.empty() && deliveries_.begin()->first == next) {
        const QByteArray bytes = deliveries_.begin()->second;
        deliveries_.erase(deliveries_.begin());
        line_->deliver(bytes);
      } else {
        nextTick += kTickMs;
        tick(next);
      }
      r.mostKept = std::max(r.mostKept, control_->Kept());
      if (::testing::Test::HasFatalFailure()) return r;
    }
    r.completed = current_ == Requests().size();
    r.doneMs = clock_.ns / kMs;
    r.wrong = wrong_;
    if (nextDoneMs_ >= 0) r.backMs = nextDoneMs_ - (offFrom_ + s_.silentMs);
    return r;
  }

  CommControl& control() { return *control_; }

 private:
  bool off(qint64 now) const {
    return offFrom_ >= 0 && now >= offFrom_ && now < offFrom_ + s_.silentMs;
  }

  void tick(qint64 now) {
    control_->Service();
    // Polls and repeats, as the screens send them.
    if (current_ >= Requests().size() || control_->LineBusy() || control_->PaceHolds()) return;
    const QByteArray& request = Requests()[current_];
    if (entrySeq_ == 0) entrySeq_ = control_->NextSeq();
    control_->setOutput(request);
    // A request written over a reply on the wire destroys both: at 9600
    // baud a byte takes about a millisecond.
    for (auto it = deliveries_.begin(); it != deliveries_.end(); ++it)
      if (it->first > now && it->first - it->second.size() - 1 <= now) {
        deliveries_.erase(it);
        return;
      }
    hear(now, request);
  }

  void hear(qint64 now, const QByteArray& request) {
    std::uniform_real_distribution<double> unit(0, 1);
    if (off(now)) return;
    // The step the controller came back to.
    if (offFrom_ >= 0 && backStep_ < 0) backStep_ = static_cast<int>(current_);
    if (unit(random_) < s_.requestLoss) return;
    qint64 delay = 0;
    switch (s_.delay) {
      case Delay::Uniform:
        delay = std::uniform_int_distribution<int>(s_.aMs, s_.bMs)(random_);
        break;
      case Delay::Lognormal:
        delay = static_cast<qint64>(
            std::lognormal_distribution<double>(std::log(s_.aMs), s_.bMs / 100.0)(random_));
        break;
      case Delay::Bursty:
        delay = unit(random_) < 0.05 ? std::uniform_int_distribution<int>(s_.bMs, s_.bMs + 1000)(random_)
                                     : std::uniform_int_distribution<int>(5, s_.aMs)(random_);
        break;
      case Delay::Queue:
        delay = s_.aMs;
        break;
    }
    qint64 at = now + std::max<qint64>(delay, 1);
    if (s_.delay == Delay::Queue) {
      // One after another, each taking its time from the end of the last.
      at = std::max(now, queueFreeAt_) + s_.aMs;
      queueFreeAt_ = at;
    } else if (at <= busyUntil_) {
      return;  // busy answering: a two-wire controller does not hear it
    }
    busyUntil_ = at;
    if (unit(random_) < s_.replyLoss) return;
    // Answers leave in the order the requests came; bytes never interleave.
    at = std::max(at, lastAnswerAt_ + 10);
    lastAnswerAt_ = at;
    deliveries_.emplace(at, AnswerOf(request));
  }

  void onComm() {
    const QByteArray frame = control_->Input();
    const Transmission& t = control_->Answered();
    if (current_ >= Requests().size()) return;
    const QByteArray& want = Requests()[current_];
    if (t.seq < entrySeq_ || t.request != want) return;  // an answer to an older request
    // The value is taken, as a screen shows it: from another request's
    // answer it is a wrong one.
    if (frame != AnswerOf(want)) ++wrong_;
    ++current_;
    entrySeq_ = control_->NextSeq();
    const qint64 now = clock_.ns / kMs;
    if (s_.offAtStep > 0 && offFrom_ < 0 && static_cast<int>(current_) == s_.offAtStep) offFrom_ = now;
    if (backStep_ >= 0 && static_cast<int>(current_) == backStep_ + 2 && nextDoneMs_ < 0)
      nextDoneMs_ = now;
  }

  const Setting& s_;
  std::mt19937_64& random_;
  ManualClock clock_;
  MemoryLine* line_ = nullptr;
  std::unique_ptr<CommControl> control_;
  std::multimap<qint64, QByteArray> deliveries_;
  std::size_t current_ = 0;
  quint64 entrySeq_ = 0;
  qint64 busyUntil_ = -1;
  qint64 queueFreeAt_ = 0;
  qint64 lastAnswerAt_ = -1;
  int wrong_ = 0;
  qint64 offFrom_ = -1;   // when the controller went off; -1: not (yet)
  int backStep_ = -1;     // the step it came back to
  qint64 nextDoneMs_ = -1;
};

// A setting by its name in the test's output.
void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.what;
}

class Randomised : public ::testing::TestWithParam<Setting> {};

// The table the README quotes: one line a setting.
TEST_P(Randomised, NoValueIsEverTakenFromAnotherRequestAndTheSequencesComplete) {
  const Setting& s = GetParam();
  const int runs = qEnvironmentVariableIntValue("K9T_RANDOMISED_RUNS") > 0
                       ? qEnvironmentVariableIntValue("K9T_RANDOMISED_RUNS")
                       : s.runs;
  std::mt19937_64 random(12345);
  int completed = 0, mostKept = 0, wrong = 0, keptOver = 0;
  qint64 doneMs = 0, worstBackMs = -1;
  for (int run = 0; run < runs; ++run) {
    Exchange r(s, random);
    const Result result = r.Go();
    ASSERT_FALSE(HasFatalFailure()) << "run " << run;
    completed += result.completed;
    wrong += result.wrong;
    if (result.completed) doneMs += result.doneMs;
    mostKept = std::max(mostKept, result.mostKept);
    keptOver += result.mostKept > s.mostKept;
    worstBackMs = std::max(worstBackMs, result.backMs);
  }
  const double share = static_cast<double>(completed) / runs;
  RecordProperty("completed", std::to_string(share));
  std::printf("%-40s wrong %3d  completed %7.3f %%  mean %6.1f s  most kept %3d", s.what, wrong,
              100 * share, completed ? doneMs / 1000.0 / completed : 0.0, mostKept);
  if (worstBackMs >= 0) std::printf("  back: next value within %5.2f s", worstBackMs / 1000.0);
  std::printf("\n");
  EXPECT_EQ(wrong, 0);
  EXPECT_GE(share, s.leastCompleted);
  EXPECT_GE(1 - static_cast<double>(keptOver) / runs, s.keptShare) << "most kept " << mostKept;
  if (s.backWithinMs >= 0) {
    EXPECT_LE(worstBackMs, s.backWithinMs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, Randomised,
    ::testing::Values(
        Setting{.what = "quick", .mostKept = 3},
        Setting{.what = "late", .aMs = 120, .bMs = 180, .mostKept = 3},
        Setting{.what = "slow and lossy", .aMs = 5, .bMs = 1500, .requestLoss = 0.3},
        Setting{.what = "late and lossy", .aMs = 90, .bMs = 400, .requestLoss = 0.3, .replyLoss = 0.05},
        Setting{.what = "answers in 1.5 s", .aMs = 1500, .bMs = 1500, .mostKept = 4},
        Setting{.what = "answers in 2.5 s", .aMs = 2500, .bMs = 2500, .mostKept = 5},
        Setting{.what = "answers in 4 s", .aMs = 4000, .bMs = 4000, .mostKept = 8},
        Setting{.what = "4 s and 30 % lost", .aMs = 4000, .bMs = 4000, .requestLoss = 0.3,
                .leastCompleted = 0.95, .mostKept = 32},
        Setting{.what = "lognormal", .delay = Delay::Lognormal, .aMs = 150, .bMs = 80,
                .requestLoss = 0.05, .replyLoss = 0.02},
        Setting{.what = "bursty", .delay = Delay::Bursty, .aMs = 60, .bMs = 2000, .requestLoss = 0.05},
        Setting{.what = "queue 150 ms", .delay = Delay::Queue, .aMs = 150, .mostKept = 4},
        Setting{.what = "queue 300 ms", .delay = Delay::Queue, .aMs = 300, .mostKept = 4},
        Setting{.what = "queue 600 ms", .delay = Delay::Queue, .aMs = 600, .mostKept = 4},
        Setting{.what = "queue 300 ms, lossy", .delay = Delay::Queue, .aMs = 300,
                .requestLoss = 0.1, .replyLoss = 0.05},
        // Slower than the one repeat a second a silent controller gets: the
        // pace follows the answers, and the backlog stays small.
        // (The first request's early repeats, before the pace has seen two
        // answers, all wait in its queue: they are the most kept.)
        Setting{.what = "queue 1.5 s", .delay = Delay::Queue, .aMs = 1500, .mostKept = 8},
        Setting{.what = "queue 2.5 s", .delay = Delay::Queue, .aMs = 2500, .mostKept = 12,
                .runMs = 240'000},
        // Where the first four copies are lost the pace does not learn it
        // and the backlog grows as it did (2 runs in 20,000; one of them
        // not done within the run's time).
        Setting{.what = "queue 2.5 s, lossy", .delay = Delay::Queue, .aMs = 2500,
                .requestLoss = 0.1, .replyLoss = 0.05, .leastCompleted = 0.999, .mostKept = 32,
                .keptShare = 0.999, .runMs = 240'000},
        // Off (powered down, the cable cut behind the adapter), then prompt
        // again: from the start, and in the middle of the sequence, both
        // where the next request shares the silent one's reply shape. The
        // copies of the last 10 s of silence are the most kept.
        Setting{.what = "silent 10 s, then prompt", .offAtStep = 0, .silentMs = 10'000,
                .mostKept = 16, .backWithinMs = 2000, .runMs = 300'000, .runs = 1000},
        Setting{.what = "silent 1 minute, then prompt", .offAtStep = 0, .silentMs = 60'000,
                .mostKept = 16, .backWithinMs = 2000, .runMs = 600'000, .runs = 400},
        Setting{.what = "silent 5 minutes, then prompt", .offAtStep = 0, .silentMs = 300'000,
                .mostKept = 16, .backWithinMs = 2000, .runMs = 1'200'000, .runs = 100},
        Setting{.what = "off 10 s at step 6, then prompt", .offAtStep = 6, .silentMs = 10'000,
                .mostKept = 16, .backWithinMs = 2000, .runMs = 300'000, .runs = 1000},
        Setting{.what = "off 1 minute at step 6, then prompt", .offAtStep = 6, .silentMs = 60'000,
                .mostKept = 16, .backWithinMs = 2000, .runMs = 600'000, .runs = 400},
        Setting{.what = "off 5 minutes at step 6, then prompt", .offAtStep = 6,
                .silentMs = 300'000, .mostKept = 16, .backWithinMs = 2000, .runMs = 1'200'000, .runs = 100},
        // Back slow, or lossy: whatever the silence taught, the copies it
        // left never take a later request's answer.
        Setting{.what = "silent 1 minute, then 1.5 s", .aMs = 1500, .bMs = 1500, .offAtStep = 0,
                .silentMs = 60'000, .runMs = 600'000, .runs = 400},
        Setting{.what = "silent 1 minute, then 4 s", .aMs = 4000, .bMs = 4000, .offAtStep = 0,
                .silentMs = 60'000, .runMs = 600'000, .runs = 400},
        Setting{.what = "off 1 minute at step 6, then 4 s", .aMs = 4000, .bMs = 4000,
                .offAtStep = 6, .silentMs = 60'000, .runMs = 600'000, .runs = 400},
        Setting{.what = "off 1 minute at step 6, then queue 600 ms", .delay = Delay::Queue,
                .aMs = 600, .offAtStep = 6, .silentMs = 60'000, .runMs = 600'000, .runs = 400},
        Setting{.what = "off 1 minute at step 6, then bursty", .delay = Delay::Bursty, .aMs = 60,
                .bMs = 2000, .requestLoss = 0.05, .offAtStep = 6, .silentMs = 60'000,
                .runMs = 600'000, .runs = 400},
        Setting{.what = "off 1 minute at step 6, then lossy", .aMs = 90, .bMs = 400,
                .requestLoss = 0.3, .replyLoss = 0.05, .offAtStep = 6, .silentMs = 60'000,
                .runMs = 600'000, .runs = 400}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Once the pace has learnt a controller that answers in 1.5 s, a command's
// echo is awaited long enough: it is confirmed, not told "not confirmed".
TEST(Controllers, ACommandToA1500MsControllerIsConfirmedOnceThePaceHasAdapted) {
  const Setting s{.what = "answers in 1.5 s", .aMs = 1500, .bMs = 1500};
  std::mt19937_64 random(7);
  Exchange r(s, random);
  ASSERT_TRUE(r.Go().completed);
  const QByteArray request = CoilRequest(8);
  const qint64 due = r.control().VerdictDueNs(0, request);
  EXPECT_GT(due, 1500 * kMs);                       // the echo at 1.5 s comes in time
  EXPECT_GT(r.control().ResponseTimeoutNs(request), 0);
  EXPECT_LT(due, 3000 * kMs);                       // and a lost one is told soon after
}

}  // namespace
}  // namespace k9t
