#include "link/rtu/pace.h"

#include <algorithm>
#include <cstdlib>

namespace k9t {

void LinkPace::Reset() {
  rtoNs_ = 0;
  srttNs_ = 0;
  rttvarNs_ = 0;
  longestNs_ = 0;
  samples_ = 0;
  ownPaceNs_ = {};
  ownPaceNext_ = 0;
}

void LinkPace::SetTick(qint64 tickNs) {
  tickNs_ = std::clamp<qint64>(tickNs, 1, kCeilingNs);
}

qint64 LinkPace::Ceiling() const {
  // Only once the kept intervals agree: a controller that takes requests
  // one at a time answers them evenly apart (twice that where an answer
  // was lost on the way), one whose times merely vary does not. The
  // least of them, with room.
  const qint64 least = *std::min_element(ownPaceNs_.begin(), ownPaceNs_.end());
  if (least <= 0) return kCeilingNs;
  for (qint64 ns : ownPaceNs_) {
    const qint64 times = (ns + least / 2) / least;
    if (std::abs(ns - times * least) * 100 > least * kOwnPaceSpreadPercent) return kCeilingNs;
  }
  return std::max(kCeilingNs, least / 100 * kOwnPaceRoomPercent);
}

qint64 LinkPace::Bound() const {
  return std::max(kLeastBoundNs, kBoundTimes * longestNs_);
}

qint64 LinkPace::Clamp(qint64 ns) const {
  return std::clamp(ns, tickNs_, Ceiling());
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
    rttvarNs_ = rttvarNs_ - rttvarNs_ / 4 + deviation / 4;
    srttNs_ = srttNs_ - srttNs_ / 8 + rttNs / 8;
  }
  ++samples_;
  longestNs_ = std::max(longestNs_, rttNs);
  // Any sample replaces a backed-off RTO.
  rtoNs_ = srttNs_ + 4 * rttvarNs_;
}

void LinkPace::AnswerInterval(qint64 ns) {
  ownPaceNs_[static_cast<std::size_t>(ownPaceNext_)] = std::max<qint64>(ns, 0);
  ownPaceNext_ = (ownPaceNext_ + 1) % kOwnPaceSamples;
}

void LinkPace::BackOff() {
  rtoNs_ = std::min(2 * Rto(), Ceiling());
}

void LinkPace::Resume() {
  rtoNs_ = samples_ > 0 ? srttNs_ + 4 * rttvarNs_ : 0;
}

qint64 LinkPace::VerdictDueNs(qint64 writtenNs, qint64 responseTimeoutNs) const {
  qint64 wait = responseTimeoutNs;
  if (samples_ > 0) wait = std::max(wait, srttNs_ + std::max(4 * rttvarNs_, kVerdictMarginNs));
  return writtenNs + wait;
}

}  // namespace k9t
