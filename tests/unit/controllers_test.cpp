// Randomised controllers against the real serial control and its pace: a
// master that asks on every tick the line is free, as the screens do, and a
// controller that answers late, lognormally, in bursts, from a queue, or
// after minutes of silence, loses requests and replies, and shares a
// two-wire line on which frames that overlap destroy each other. No value
// is ever taken from the answer to another request; the sequences complete;
// the backlog a queueing controller builds stays small.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "comm_control.h"
#include "frames.h"
#include "memory_line.h"
#include "modbus.h"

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
  Delay delay;
  int aMs, bMs;  // uniform: from, to; lognormal: median, spread in %; bursty: base to, late from; queue: per request
  double requestLoss = 0;
  double replyLoss = 0;
  qint64 silentMs = 0;         // the controller hears nothing at first
  double leastCompleted = 1;   // the share of sequences done within the run's time
  int mostKept = 256;          // the most transmissions kept at any time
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
  int mostKept = 0;
  qint64 doneMs = 0;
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
    return r;
  }

  CommControl& control() { return *control_; }

 private:
  void tick(qint64 now) {
    control_->Service();
    if (current_ >= Requests().size() || control_->LineBusy()) return;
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
    if (now < s_.silentMs || unit(random_) < s_.requestLoss) return;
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
    ASSERT_EQ(frame, AnswerOf(want)) << s_.what << " step " << current_;
    ++current_;
    entrySeq_ = control_->NextSeq();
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
};

class Randomised : public ::testing::TestWithParam<Setting> {};

TEST_P(Randomised, NoValueIsEverTakenFromAnotherRequestAndTheSequencesComplete) {
  const Setting& s = GetParam();
  const int runs = qEnvironmentVariableIntValue("K9T_RANDOMISED_RUNS") > 0
                       ? qEnvironmentVariableIntValue("K9T_RANDOMISED_RUNS")
                       : s.runs;
  std::mt19937_64 random(12345);
  int completed = 0, mostKept = 0;
  qint64 doneMs = 0;
  for (int run = 0; run < runs; ++run) {
    Exchange r(s, random);
    const Result result = r.Go();
    ASSERT_FALSE(HasFatalFailure()) << "run " << run;
    completed += result.completed;
    if (result.completed) doneMs += result.doneMs;
    mostKept = std::max(mostKept, result.mostKept);
  }
  const double share = static_cast<double>(completed) / runs;
  RecordProperty("completed", std::to_string(share));
  std::printf("%-28s completed %6.2f %%  mean %6.1f s  most kept %d\n", s.what, 100 * share,
              completed ? doneMs / 1000.0 / completed : 0.0, mostKept);
  EXPECT_GE(share, s.leastCompleted);
  EXPECT_LE(mostKept, s.mostKept);
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, Randomised,
    ::testing::Values(
        Setting{"quick", Delay::Uniform, 5, 40, 0, 0, 0, 1, 3},
        Setting{"late", Delay::Uniform, 120, 180, 0, 0, 0, 1, 3},
        Setting{"slow and lossy", Delay::Uniform, 5, 1500, 0.3, 0, 0, 1},
        Setting{"late and lossy", Delay::Uniform, 90, 400, 0.3, 0.05, 0, 1},
        Setting{"answers in 1.5 s", Delay::Uniform, 1500, 1500, 0, 0, 0, 1, 4},
        Setting{"answers in 2.5 s", Delay::Uniform, 2500, 2500, 0, 0, 0, 1, 5},
        Setting{"answers in 4 s", Delay::Uniform, 4000, 4000, 0, 0, 0, 1, 8},
        Setting{"4 s and 30 % lost", Delay::Uniform, 4000, 4000, 0.3, 0, 0, 0.95, 32},
        Setting{"lognormal", Delay::Lognormal, 150, 80, 0.05, 0.02, 0, 1},
        Setting{"bursty", Delay::Bursty, 60, 2000, 0.05, 0, 0, 1},
        Setting{"queue 150 ms", Delay::Queue, 150, 0, 0, 0, 0, 1, 4},
        Setting{"queue 300 ms", Delay::Queue, 300, 0, 0, 0, 0, 1, 4},
        Setting{"queue 600 ms", Delay::Queue, 600, 0, 0, 0, 0, 1, 4},
        Setting{"queue 300 ms, lossy", Delay::Queue, 300, 0, 0.1, 0.05, 0, 1},
        // 300 copies kept at the bound of 256: each takes up one answer of its
        // shape once the controller is back, at most one a second.
        Setting{"silent 5 minutes, then prompt", Delay::Uniform, 5, 40, 0, 0, 300'000, 1, 256,
                1'200'000, 100}),
    [](const auto& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Once the pace has learnt a controller that answers in 1.5 s, a command's
// echo is awaited long enough: it is confirmed, not told "not confirmed".
TEST(Controllers, ACommandToA1500MsControllerIsConfirmedOnceThePaceHasAdapted) {
  const Setting s{"answers in 1.5 s", Delay::Uniform, 1500, 1500};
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
