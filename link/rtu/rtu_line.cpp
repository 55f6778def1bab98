#include "rtu_line.h"

#include "modbus.h"

namespace k9t {

void RtuLine::Clear() {
  exchanges_.Clear();
  dues_.clear();
  unfinishedNs_ = -1;
  lastRxNs_ = -1;
}

quint64 RtuLine::Written(const QByteArray& frame, qint64 nowNs) {
  lastSeq_ = exchanges_.Written(frame, nowNs);
  lastFrame_ = frame;
  lastAnswered_ = false;
  // Its repeat is due once RTO has passed without an answer, never while
  // the request or its reply may still be on the wire.
  const qint64 wire =
      timing_.sharedWire
          ? static_cast<qint64>(
                1e9 * modbus::WireSeconds(
                          static_cast<int>(frame.size()) + modbus::ReplyLength(frame), baud_))
          : 0;
  lastDueNs_ = nowNs + std::max(wire + kTurnaroundNs, pace_->Rto());
  // What no longer keeps the line is forgotten; this request's last copy does.
  const qint64 slack = DueSlackNs();
  std::erase_if(dues_, [&](const Due& d) { return d.frame == frame || nowNs >= d.dueNs - slack; });
  dues_.push_back({frame, lastDueNs_});
  return lastSeq_;
}

void RtuLine::Received(const QByteArray& bytes, qint64 nowNs) {
  lastRxNs_ = nowNs;
  exchanges_.Feed(bytes, nowNs);
}

RtuLine::Step RtuLine::Next(qint64 nowNs) {
  Step step;
  const quint64 crcBefore = exchanges_.badCrc();
  const quint64 shortBefore = exchanges_.incomplete();
  step.found = exchanges_.Next(nowNs, kResponseAllowanceNs, &step.dropped);
  step.badCrc = exchanges_.badCrc() - crcBefore;
  step.tooShort = exchanges_.incomplete() - shortBefore;
  if (step.found) {
    // Matched oldest first, the copy it answers is never younger than the
    // one the controller heard: the sample is never below the round trip.
    pace_->Sample(nowNs - step.found->answers.writtenNs);
    // The answer to any copy of the last request answers it: the copies are
    // alike, and the oldest kept one is matched first.
    if (step.found->answers.request == lastFrame_) lastAnswered_ = true;
    std::erase_if(dues_, [&](const Due& d) { return d.frame == step.found->answers.request; });
  }
  return step;
}

void RtuLine::Settled(qint64 nowNs, bool discardedWithoutFrame, bool foundAny) {
  if (exchanges_.Held() > 0 || discardedWithoutFrame)
    unfinishedNs_ = nowNs;
  else if (foundAny)
    unfinishedNs_ = -1;  // a reply ended them
}

void RtuLine::Service(qint64 nowNs) {
  // The last request went unanswered for its RTO: a repeat falls due, and
  // the controller is given longer from now on.
  const Transmission* last = exchanges_.LastUnanswered();
  if (!lastAnswered_ && last && last->seq == lastSeq_ && backedOffSeq_ != lastSeq_ &&
      nowNs >= lastDueNs_ - DueSlackNs()) {
    backedOffSeq_ = lastSeq_;
    pace_->BackOff();
  }
}

bool RtuLine::LineBusy(qint64 now) const {
  return FreeAtNs(now) > now;
}

qint64 RtuLine::FreeAtNs(qint64 now) const {
  // Modbus RTU frames end with 3.5 characters of silence. A line that does
  // not reach the wire byte for byte (Modbus TCP, the built-in controller)
  // owes none of it: its far end takes one request at a time.
  const auto threeAndAHalf = static_cast<qint64>(1e9 * modbus::WireSeconds(1, baud_) * 3.5);
  qint64 free = now;
  if (timing_.sharedWire && unfinishedNs_ >= 0 &&
      now - unfinishedNs_ < std::max(kTurnaroundNs, threeAndAHalf))
    free = std::max(free, unfinishedNs_ + std::max(kTurnaroundNs, threeAndAHalf));
  if (timing_.keepsGaps && lastRxNs_ >= 0 &&
      now - lastRxNs_ < std::max(kMinFrameGapNs, threeAndAHalf))
    free = std::max(free, lastRxNs_ + std::max(kMinFrameGapNs, threeAndAHalf));
  const Transmission* last = exchanges_.LastUnanswered();
  if (!lastAnswered_ && last && last->seq == lastSeq_ && now < lastDueNs_ - DueSlackNs())
    free = std::max(free, lastDueNs_ - DueSlackNs());
  for (const Due& d : dues_)
    if (now < d.dueNs - DueSlackNs()) free = std::max(free, d.dueNs - DueSlackNs());
  return free;
}

qint64 RtuLine::ResponseTimeoutNs(const QByteArray& request) const {
  const int bytes = static_cast<int>(request.size()) + modbus::ReplyLength(request);
  return kResponseAllowanceNs + static_cast<qint64>(1e9 * modbus::WireSeconds(bytes, baud_));
}

}  // namespace k9t
