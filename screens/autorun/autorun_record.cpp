/*
 * Holds a sliding window of coordinate rows and a bounded list of finished captures. Add and Break
 * keep the window trimmed and free of leading or doubled breaks; Keep and setCapturesKept both
 * bound the list through trim.
 */
#include "screens/autorun/autorun_record.h"

#include <algorithm>
#include <cmath>

#include "screens/autorun/capture.h"

namespace k9t {

double PlotHistory::SecondsAt(qint64 ns) {
  // -1 marks an origin not yet set, so the first call gives 0.
  if (originNs_ < 0) originNs_ = ns;
  return double(ns - originNs_) / 1e9;
}

double PlotHistory::AxisEnd(double newest) {
  // 20 gives 20, 20.1 gives 30, and 0 still gives 10.
  return std::max(kTimeStepSeconds, std::ceil(newest / kTimeStepSeconds) * kTimeStepSeconds);
}

void PlotHistory::Add(const Sample& sample) {
  samples_.push_back(sample);
  ++revision_;
  // The start follows the stepped axis: a sample at 301 ends it at 310, so rows before 10 go.
  const double start = AxisEnd(sample.t) - kWindowSeconds;
  while (!samples_.empty() &&
         (samples_.front().t < start || samples_.size() > static_cast<std::size_t>(kMaxPoints)))
    samples_.pop_front();
  // A break that leads the window breaks nothing.
  while (!samples_.empty() && samples_.front().isBreak()) samples_.pop_front();
}

void PlotHistory::Break(double seconds) {
  if (samples_.empty() || samples_.back().isBreak()) return;
  // Never earlier than the last row, since captures search these rows by time.
  Add({std::max(seconds, samples_.back().t), kNone, kNone});
}

AutoRunRecord::AutoRunRecord(QObject* parent, files::WriteSteps* steps)
    : QObject(parent), log(this, steps) {}

AutoRunRecord::~AutoRunRecord() = default;

std::shared_ptr<const CaptureRecord> AutoRunRecord::Keep(std::unique_ptr<CaptureRecord> capture) {
  capture->number = next_++;
  captures_.push_back(std::shared_ptr<const CaptureRecord>(std::move(capture)));
  std::shared_ptr<const CaptureRecord> kept = captures_.back();
  trim();
  emit capturesChanged();
  return kept;
}

std::shared_ptr<const CaptureRecord> AutoRunRecord::Find(int number) const {
  for (const auto& c : captures_)
    if (c->number == number) return c;
  return nullptr;
}

void AutoRunRecord::setCapturesKept(int n) {
  kept_ = std::clamp(n, 1, kMostCapturesKept);
  const std::size_t before = captures_.size();
  trim();
  if (captures_.size() != before) emit capturesChanged();
}

void AutoRunRecord::trim() {
  // Both bounds are checked again after each removal, so one call may drop several captures.
  qint64 rows = 0;
  for (const auto& c : captures_) rows += static_cast<qint64>(c->rows.size());
  // The newest always stays.
  while (captures_.size() > 1 &&
         (captures_.size() > static_cast<std::size_t>(kept_) || rows > kMostRowsKept)) {
    rows -= static_cast<qint64>(captures_.front()->rows.size());
    captures_.pop_front();
  }
}

}  // namespace k9t
