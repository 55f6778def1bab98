/*
 * Learns the reply time from measured round trips, as a smoothed mean and deviation, and derives
 * from them the retransmission timeout and the moment a verdict is due.
 */
#include "pace.h"

#include <algorithm>

namespace k9t {

void LinkPace::Reset() {
  rtoNs_ = 0;
  srttNs_ = 0;
  rttvarNs_ = 0;
  samples_ = 0;
}

void LinkPace::SetTick(qint64 tickNs) {
  tickNs_ = std::clamp<qint64>(tickNs, 1, kCeilingNs);
}

qint64 LinkPace::Clamp(qint64 ns) const {
  return std::clamp(ns, tickNs_, kCeilingNs);
}

qint64 LinkPace::Rto() const {
  return Clamp(rtoNs_);
}

void LinkPace::Sample(qint64 rttNs) {
  rttNs = std::max<qint64>(rttNs, 0);
  if (samples_ == 0) {
    srttNs_ = rttNs;
    rttvarNs_ = rttNs / 2;
  } else {
    // RTTVAR first, with the SRTT before this sample.
    const qint64 deviation = srttNs_ > rttNs ? srttNs_ - rttNs : rttNs - srttNs_;
    // With SRTT 80 and RTTVAR 40, a sample of 120 gives RTTVAR 40 - 10 + 10 = 40, SRTT 80 - 10 +
    // 15 = 85 and RTO 245.
    rttvarNs_ = rttvarNs_ - rttvarNs_ / 4 + deviation / 4;
    srttNs_ = srttNs_ - srttNs_ / 8 + rttNs / 8;
  }
  ++samples_;
  // Any sample replaces a backed-off RTO.
  rtoNs_ = srttNs_ + 4 * rttvarNs_;
}

void LinkPace::BackOff() {
  ++backOffs_;
  // Doubles the clamped value, so that even the 0 left by Reset grows from the tick.
  rtoNs_ = std::min(2 * Rto(), kCeilingNs);
}

qint64 LinkPace::VerdictDueNs(qint64 writtenNs, qint64 responseTimeoutNs) const {
  qint64 wait = responseTimeoutNs;
  if (samples_ > 0) wait = std::max(wait, srttNs_ + std::max(4 * rttvarNs_, kVerdictMarginNs));
  return writtenNs + wait;
}

}  // namespace k9t
