#include "screens/autorun/autorun_record.h"

#include <algorithm>
#include <cmath>

namespace k9t {

double PlotHistory::SecondsAt(qint64 ns) {
  if (originNs_ < 0) originNs_ = ns;
  return double(ns - originNs_) / 1e9;
}

double PlotHistory::AxisEnd(double newest) {
  return std::max(kTimeStepSeconds, std::ceil(newest / kTimeStepSeconds) * kTimeStepSeconds);
}

void PlotHistory::Add(const Sample& sample) {
  samples_.push_back(sample);
  const double start = AxisEnd(sample.t) - kWindowSeconds;
  while (!samples_.empty() &&
         (samples_.front().t < start || samples_.size() > static_cast<std::size_t>(kMaxPoints)))
    samples_.pop_front();
}

}  // namespace k9t
