// Triggered capture on the auto-run monitor, as a scope takes it: armed, it
// watches what the poll reads (the step, the inputs and outputs, the motor
// states, the run count), the commands' outcomes and the line, and fires on
// the condition chosen. A capture holds the plot's rows from the
// pre-trigger time before the trigger (taken from the live history, which
// keeps five minutes) to the post-trigger time after it, its times relative
// to the trigger. Single: it then stops; repeat: it arms again at once.
//
// A capture is bounded: at most kMostRows rows (an hour of the fast
// capture's rows at 115200 baud) and the post-trigger time at most an hour;
// one that reaches the bound ends there and says so.
//
// The values come from the design's reads: while a capture runs, those are
// read about once a second (the fast capture of form5.h), so a trigger on
// them fires at the first read that shows the change; the read before it,
// the last one that did not, is kept as the capture's `sinceSeconds`.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "screens/autorun/autorun_record.h"

namespace k9t {

enum class TriggerSource : std::uint8_t {
  Step,         // 40042 changes (to any step, or to the one chosen)
  InputOutput,  // an input (40043-40047) or output (40048, 40056, 40057) edge
  Motor,        // a motor's state (40049, 40105) changes
  RunCount,     // the run count (40020, 40021) changes
  Command,      // a command of the screen has its outcome
  LineLoss,     // the line is lost, or a reply does not come and its read goes again
  Manual,       // only "立即触发"
};
inline constexpr int kTriggerSources = 7;

enum class TriggerEdge : std::uint8_t { Rising, Falling, Either };

struct TriggerSettings {
  static constexpr double kMostPreSeconds = 60;
  static constexpr double kLeastPostSeconds = 0.1;
  static constexpr double kMostPostSeconds = 3600;

  TriggerSource source = TriggerSource::Step;
  int stepTo = -1;  // Step: -1 any change, else the step it changes to
  // InputOutput: 0 to 4 inputs 1 to 5, 5 to 7 outputs 1 to 3. Motor: 0
  // either motor, 1 or 2 that one.
  int channel = 0;
  TriggerEdge edge = TriggerEdge::Either;
  double preSeconds = 2;
  double postSeconds = 2;
  bool repeat = false;
};

// What the poll reads that a trigger may watch.
enum class Watched : std::uint8_t { Step, Input, Output, Motor, RunCount };

struct CaptureRecord {
  static constexpr std::size_t kMostRows = 500'000;

  enum class End : std::uint8_t {
    Complete,  // the post-trigger time was taken
    Full,      // it reached kMostRows first
    Stopped,   // the operator stopped it, or left the screen, before that
  };

  int number = 0;  // given when the program keeps it; 0 for a file
  // The trigger on the live history's time axis, NaN for a file.
  double triggerSeconds = std::numeric_limits<double>::quiet_NaN();
  // The last read that did not show the change, relative to the trigger
  // (negative); NaN when there is none (a command, the line, by hand).
  double sinceSeconds = std::numeric_limits<double>::quiet_NaN();
  bool hasTrigger = true;  // a file of the plain export has none
  QString what;            // the trigger in words
  QDateTime triggeredAt;   // on the wall clock
  double preSeconds = 0;
  double postSeconds = 0;
  End end = End::Complete;
  QString file;  // where it was opened from
  // The plot's rows, times relative to the trigger.
  std::vector<PlotHistory::Sample> rows;
};

class CaptureRecorder {
 public:
  enum class State : std::uint8_t { Idle, Armed, Collecting };
  using Finished = std::function<void(std::unique_ptr<CaptureRecord>)>;

  explicit CaptureRecorder(const PlotHistory& history) : history_(history) {}

  // Called with every capture that ends, the moment it ends.
  void onFinished(Finished f) { finished_ = std::move(f); }

  // Arms with `settings` at `now` (seconds on the history's axis); a
  // capture under way ends first (stopped).
  void Arm(const TriggerSettings& settings, double now);
  // Disarms; a capture under way ends, kept as stopped.
  void Stop(double now);
  State state() const { return state_; }
  bool running() const { return state_ != State::Idle; }
  const TriggerSettings& settings() const { return settings_; }
  // While collecting: the trigger's time, and how far the capture has got.
  double triggerSeconds() const { return trigger_; }
  double armedSeconds() const { return armed_; }
  const CaptureRecord* collecting() const { return record_.get(); }

  // What the poll read at `now`: the step, an input or output (1 to 5, 1
  // to 3) or motor (1, 2) state register, the run count. Known values are
  // kept while idle too, so that the first read after arming can fire.
  void Observe(double now, Watched what, int index, qint64 value);
  // A command of the screen had its outcome, told in `words`.
  void Outcome(double now, const QString& words);
  // The line went, or a reply did not come (`words` says which).
  void Loss(double now, const QString& words);
  // "立即触发": fires now whatever the condition.
  void Force(double now);
  // A row the history took (times on its axis).
  void Row(const PlotHistory::Sample& sample);
  // Time passed: a capture whose post-trigger time is over ends even when
  // no row comes (a line that went).
  void Poll(double now);

  // The trigger of `settings` in words, for the panel and the file.
  static QString Describe(const TriggerSettings& settings);

 private:
  void fire(double now, const QString& what, double since);
  void finish(CaptureRecord::End end, double now);
  // A text marked for translation in the context k9t::CaptureRecorder.
  static QString Words(const char* text) {
    return QCoreApplication::translate("k9t::CaptureRecorder", text);
  }

  const PlotHistory& history_;
  Finished finished_;
  State state_ = State::Idle;
  TriggerSettings settings_;
  double armed_ = 0;
  double trigger_ = 0;
  std::unique_ptr<CaptureRecord> record_;
  struct Known {
    qint64 value = 0;
    double at = -1;  // -1: never read
  };
  // Step, inputs 1-5, outputs 1-3, motors 1-2, run count.
  std::array<Known, 12> known_{};
};

// The two markers' readings over what a plot shows: the time of each, the
// value of each coordinate there (the sample nearest to the marker within
// its stretch; none in a gap, where a break lies between the marker and
// the nearest sample) and the lowest, highest and mean of the
// samples between them (the mean of the samples, not weighted by time).
struct SeriesReading {
  std::optional<double> atA, atB;
  std::optional<double> min, max, mean;
  int samples = 0;
};
struct MarkerReading {
  double a = 0, b = 0;
  SeriesReading series[2];
};

namespace capture_detail {

// The value of `motor` nearest to `t` in `rows` (sorted by time), never
// across a break.
template <class Rows>
std::optional<double> ValueAt(const Rows& rows, int motor, double t) {
  const auto at = std::lower_bound(rows.begin(), rows.end(), t,
                                   [](const PlotHistory::Sample& s, double v) { return s.t < v; });
  std::optional<std::pair<double, double>> before, after;  // (distance, value)
  for (auto it = at; it != rows.begin();) {
    --it;
    if (it->isBreak()) return std::nullopt;  // past the end of a stretch: a gap
    if (!std::isnan(it->value(motor))) {
      before = std::make_pair(t - it->t, it->value(motor));
      break;
    }
  }
  for (auto it = at; it != rows.end(); ++it) {
    if (it->isBreak()) return std::nullopt;  // before the start of the next stretch
    if (!std::isnan(it->value(motor))) {
      after = std::make_pair(it->t - t, it->value(motor));
      break;
    }
  }
  if (before && after) return before->first <= after->first ? before->second : after->second;
  if (before) return before->second;
  if (after) return after->second;
  return std::nullopt;
}

}  // namespace capture_detail

// `rows` sorted by time: a history's deque or a capture's vector.
template <class Rows>
MarkerReading Measure(const Rows& rows, double a, double b) {
  MarkerReading r;
  r.a = a;
  r.b = b;
  const double lo = std::min(a, b), hi = std::max(a, b);
  for (int m = 0; m < 2; ++m) {
    SeriesReading& s = r.series[m];
    s.atA = capture_detail::ValueAt(rows, m + 1, a);
    s.atB = capture_detail::ValueAt(rows, m + 1, b);
    double sum = 0;
    auto from = std::lower_bound(rows.begin(), rows.end(), lo,
                                 [](const PlotHistory::Sample& x, double v) { return x.t < v; });
    for (auto it = from; it != rows.end() && it->t <= hi; ++it) {
      const double v = it->value(m + 1);
      if (std::isnan(v)) continue;
      s.min = s.min ? std::min(*s.min, v) : v;
      s.max = s.max ? std::max(*s.max, v) : v;
      sum += v;
      ++s.samples;
    }
    if (s.samples > 0) s.mean = sum / s.samples;
  }
  return r;
}

}  // namespace k9t
