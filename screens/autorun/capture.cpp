/*
 * Runs triggered captures as a machine of three states: idle, armed and collecting. Observe,
 * Outcome, Loss and Force can fire it while armed; fire copies the pre-trigger rows out of the
 * live history, Row appends those that follow, and finish hands the record to the callback. Row
 * and Poll end a capture whose time is over, while Arm and Stop cut it short. Times passed in must
 * lie on the history's axis, because they are compared with its rows directly.
 */
#include "screens/autorun/capture.h"

namespace k9t {
namespace {

// Where a watched value is kept.
int Slot(Watched what, int index) {
  // Places in known_: 0 step, 1 to 5 inputs, 6 to 8 outputs, 9 and 10 motors, 11 run count, so
  // output 2 goes to 7. Step and run count ignore the index; one out of range gives -1, which
  // Observe drops.
  switch (what) {
    case Watched::Step:
      return 0;
    case Watched::Input:
      return index >= 1 && index <= 5 ? index : -1;
    case Watched::Output:
      return index >= 1 && index <= 3 ? 5 + index : -1;
    case Watched::Motor:
      return index >= 1 && index <= 2 ? 8 + index : -1;
    case Watched::RunCount:
      return 11;
  }
  return -1;
}

// A state register: ON only for exactly 1, as the boxes show it.
bool On(qint64 value) {
  return value == 1;
}

QString OnOff(qint64 value) {
  return On(value) ? QStringLiteral("ON") : QStringLiteral("OFF");
}

bool EdgeMatches(TriggerEdge edge, qint64 before, qint64 now) {
  // Compares ON with ON, not raw values: 0 to 2 is OFF to OFF and no edge, while 2 to 1 is a
  // rising one.
  if (On(before) == On(now)) return false;
  switch (edge) {
    case TriggerEdge::Rising:
      return On(now);
    case TriggerEdge::Falling:
      return !On(now);
    case TriggerEdge::Either:
      return true;
  }
  return false;
}

}  // namespace

void CaptureRecorder::Arm(const TriggerSettings& settings, double now) {
  // Ends the old capture before settings_ is replaced, so that finish works with the settings it
  // was taken under.
  if (state_ == State::Collecting) finish(CaptureRecord::End::Stopped, now);
  settings_ = settings;
  settings_.preSeconds = std::clamp(settings_.preSeconds, 0.0, TriggerSettings::kMostPreSeconds);
  settings_.postSeconds = std::clamp(settings_.postSeconds, TriggerSettings::kLeastPostSeconds,
                                     TriggerSettings::kMostPostSeconds);
  state_ = State::Armed;
  armed_ = now;
}

void CaptureRecorder::Stop(double now) {
  if (state_ == State::Collecting) {
    // Cleared before finish, so that the callback finds the recorder idle and not armed again. It
    // stays cleared until the next Arm.
    settings_.repeat = false;
    finish(CaptureRecord::End::Stopped, now);
  }
  state_ = State::Idle;
}

void CaptureRecorder::Observe(double now, Watched what, int index, qint64 value) {
  const int slot = Slot(what, index);
  if (slot < 0) return;
  Known& k = known_[static_cast<std::size_t>(slot)];
  // The old reading is copied before its slot is overwritten, as the trigger needs both. The slot
  // is updated in every state, but a first reading (at is -1) cannot fire: there is nothing to
  // compare it with.
  const Known before = k;
  k = {value, now};
  if (state_ != State::Armed || before.at < 0 || before.value == value) return;
  const double since = before.at;
  const TriggerSettings& s = settings_;
  switch (s.source) {
    case TriggerSource::Step:
      if (what == Watched::Step && (s.stepTo < 0 || value == s.stepTo))
        fire(now, Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "当前步 %1 → %2")).arg(before.value).arg(value), since);
      break;
    case TriggerSource::InputOutput: {
      // Channels 0 to 4 are inputs 1 to 5, and 5 to 7 are outputs 1 to 3: channel 6 watches output
      // 2.
      const bool input = s.channel < 5;
      const Watched want = input ? Watched::Input : Watched::Output;
      const int channel = input ? s.channel + 1 : s.channel - 4;
      if (what == want && index == channel && EdgeMatches(s.edge, before.value, value))
        fire(now,
             (input ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "输入%1 %2 → %3")) : Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "输出%1 %2 → %3")))
                 .arg(channel)
                 .arg(OnOff(before.value), OnOff(value)),
             since);
      break;
    }
    case TriggerSource::Motor:
      if (what == Watched::Motor && (s.channel == 0 || s.channel == index) &&
          EdgeMatches(s.edge, before.value, value))
        fire(now, Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "电机%1状态 %2 → %3")).arg(index).arg(OnOff(before.value), OnOff(value)),
             since);
      break;
    case TriggerSource::RunCount:
      if (what == Watched::RunCount)
        fire(now, Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "运行次数 %1 → %2")).arg(before.value).arg(value), since);
      break;
    // The other sources watch no register; Outcome, Loss and Force fire for them.
    default:
      break;
  }
}

void CaptureRecorder::Outcome(double now, const QString& words) {
  if (state_ == State::Armed && settings_.source == TriggerSource::Command)
    fire(now, words, std::numeric_limits<double>::quiet_NaN());
}

void CaptureRecorder::Loss(double now, const QString& words) {
  if (state_ == State::Armed && settings_.source == TriggerSource::LineLoss)
    fire(now, words, std::numeric_limits<double>::quiet_NaN());
}

void CaptureRecorder::Force(double now) {
  if (state_ == State::Armed) fire(now, Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "手动触发")), std::numeric_limits<double>::quiet_NaN());
}

void CaptureRecorder::fire(double now, const QString& what, double since) {
  state_ = State::Collecting;
  trigger_ = now;
  record_ = std::make_unique<CaptureRecord>();
  CaptureRecord& r = *record_;
  r.triggerSeconds = now;
  // Last read without the change at 11.2 and trigger at 12 give -0.8. NaN stays NaN.
  r.sinceSeconds = std::isnan(since) ? since : since - now;
  r.what = what;
  r.triggeredAt = QDateTime::currentDateTime();
  r.preSeconds = settings_.preSeconds;
  r.postSeconds = settings_.postSeconds;
  // The pre-trigger time, from what the history holds.
  const std::deque<PlotHistory::Sample>& rows = history_.samples();
  // A trigger at 100 with 2 seconds before it takes the rows from 98 to 100 and stores them as -2
  // to 0. The binary search relies on the history being sorted by time.
  const double from = now - settings_.preSeconds;
  auto it = std::lower_bound(rows.begin(), rows.end(), from,
                             [](const PlotHistory::Sample& s, double t) { return s.t < t; });
  for (; it != rows.end() && it->t <= now; ++it) {
    // A break before the first coordinate separates nothing, so it is left out.
    if (it->isBreak() && r.rows.empty()) continue;
    r.rows.push_back({it->t - now, it->c1, it->c2});
  }
}

void CaptureRecorder::Row(const PlotHistory::Sample& sample) {
  if (state_ != State::Collecting) return;
  // The row that shows the time is over is not stored: with a trigger at 100 and 2 seconds after
  // it, a row at 102 is kept and one at 103 ends the capture.
  if (sample.t > trigger_ + settings_.postSeconds) {
    finish(CaptureRecord::End::Complete, sample.t);
    return;
  }
  if (sample.t < trigger_) return;  // taken with the pre-trigger time
  if (sample.isBreak() && (record_->rows.empty() || record_->rows.back().isBreak())) return;
  record_->rows.push_back({sample.t - trigger_, sample.c1, sample.c2});
  // Tested after the row is added, so a full record holds exactly kMostRows rows before finish
  // trims its end.
  if (record_->rows.size() >= CaptureRecord::kMostRows) finish(CaptureRecord::End::Full, sample.t);
}

void CaptureRecorder::Poll(double now) {
  if (state_ == State::Collecting && now > trigger_ + settings_.postSeconds)
    finish(CaptureRecord::End::Complete, now);
}

void CaptureRecorder::finish(CaptureRecord::End end, double now) {
  // The record is moved out and the state changed before the callback runs, so inside it
  // collecting() is null and state() is no longer Collecting.
  std::unique_ptr<CaptureRecord> done = std::move(record_);
  done->end = end;
  // A break that ends the capture breaks nothing.
  while (!done->rows.empty() && done->rows.back().isBreak()) done->rows.pop_back();
  if (settings_.repeat) {
    state_ = State::Armed;
    armed_ = now;
  } else {
    state_ = State::Idle;
  }
  // With no callback set, the record is destroyed when this returns.
  if (finished_) finished_(std::move(done));
}

QString CaptureRecorder::Describe(const TriggerSettings& s) {
  // Channels are turned into input and output numbers just as in Observe, so the words name the
  // register that is watched.
  switch (s.source) {
    case TriggerSource::Step:
      return s.stepTo < 0 ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "当前步变化")) : Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "当前步变为 %1")).arg(s.stepTo);
    case TriggerSource::InputOutput: {
      const QString edge = s.edge == TriggerEdge::Rising    ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "OFF → ON"))
                           : s.edge == TriggerEdge::Falling ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "ON → OFF"))
                                                            : Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "变化"));
      return (s.channel < 5 ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "输入%1 %2")) : Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "输出%1 %2")))
          .arg(s.channel < 5 ? s.channel + 1 : s.channel - 4)
          .arg(edge);
    }
    case TriggerSource::Motor:
      return s.channel == 0 ? Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "任一电机状态变化")) : Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "电机%1状态变化")).arg(s.channel);
    case TriggerSource::RunCount:
      return Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "运行次数变化"));
    case TriggerSource::Command:
      return Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "命令有结果"));
    case TriggerSource::LineLoss:
      return Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "线路中断或应答丢失"));
    case TriggerSource::Manual:
      return Words(QT_TRANSLATE_NOOP("k9t::CaptureRecorder", "手动"));
  }
  return {};
}

}  // namespace k9t
