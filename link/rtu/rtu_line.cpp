#include "link/rtu/rtu_line.h"

#include "link/rtu/modbus.h"

namespace k9t {

void RtuLine::Clear() {
  exchanges_.Clear();
  dues_.clear();
  filter_.Stop();
  lastWriteNs_ = -1;
  quick_ = false;
  unfinishedNs_ = -1;
  lastRxNs_ = -1;
  unansweredSinceNs_ = -1;
  lastAnswerNs_ = -1;
  lastAnsweredWrittenNs_ = -1;
  frontAfterLastSeq_ = 0;
  returnedNs_ = backNs_ = -1;
}

void RtuLine::Forget(qint64 nowNs) {
  // Only while nothing is answered: a controller that still answers may be
  // working through requests it took long ago.
  const qint64 cut = nowNs - pace_->Bound();
  if (lastAnswerNs_ < cut) exchanges_.Forget(cut);
  if (returnedNs_ >= 0 && !exchanges_.KeepsOlderThan(returnedNs_)) returnedNs_ = backNs_ = -1;
}

quint64 RtuLine::Written(const QByteArray& frame, qint64 nowNs) {
  Forget(nowNs);
  // What waited for the last request's echo is read first.
  if (const QByteArray held = filter_.Stop(); !held.isEmpty()) exchanges_.Feed(held, nowNs);
  if (unansweredSinceNs_ < 0) unansweredSinceNs_ = nowNs;
  lastSeq_ = exchanges_.Written(frame, nowNs);
  lastFrame_ = frame;
  lastAnswered_ = false;
  lastWriteNs_ = nowNs;
  if (echo_->Watching())
    filter_.Expect(
        frame,
        nowNs +
            static_cast<qint64>(1e9 * modbus::WireSeconds(static_cast<int>(frame.size()), baud_)) +
            kEchoWaitNs);
  // Its repeat is due once RTO has passed without an answer, never while
  // the request or its reply may still be on the wire.
  const qint64 wire =
      timing_.sharedWire
          ? static_cast<qint64>(
                1e9 * modbus::WireSeconds(
                          static_cast<int>(frame.size()) + modbus::ReplyLength(frame), baud_))
          : 0;
  lastDueNs_ = nowNs + std::max(wire + kTurnaroundNs, pace_->Rto());
  lastStopDueNs_ = nowNs + std::max(wire + kTurnaroundNs, pace_->StopRto());
  // What no longer keeps the line is forgotten; this request's last copy does.
  const qint64 slack = DueSlackNs();
  std::erase_if(dues_, [&](const Due& d) { return d.frame == frame || nowNs >= d.dueNs - slack; });
  dues_.push_back({frame, lastDueNs_, lastStopDueNs_});
  return lastSeq_;
}

QByteArray RtuLine::Received(const QByteArray& bytes, qint64 nowNs) {
  lastRxNs_ = nowNs;
  ExpireEcho(nowNs);
  EchoFilter::Result r = filter_.Feed(bytes);
  exchanges_.Feed(r.passed, nowNs);
  QByteArray removed;
  if (!r.echo.isEmpty()) {
    if (!echo_->Removing() && ShowsEcho(r.echo, nowNs)) echo_->Echoed();
    if (echo_->Removing()) {
      removed = std::move(r.echo);
      echoedSeq_ = lastSeq_;
    } else {
      // No echo known: a single write's own bytes are its answer.
      exchanges_.Feed(r.echo, nowNs);
    }
  }
  exchanges_.Feed(r.after, nowNs);
  return removed;
}

void RtuLine::ExpireEcho(qint64 nowNs) {
  if (const QByteArray held = filter_.Expire(nowNs); !held.isEmpty()) exchanges_.Feed(held, nowNs);
}

qint64 RtuLine::ExchangeWireNs(const QByteArray& request) const {
  if (!timing_.sharedWire) return 0;
  return static_cast<qint64>(
      1e9 *
      modbus::WireSeconds(static_cast<int>(request.size()) + modbus::ReplyLength(request), baud_));
}

bool RtuLine::ShowsEcho(const QByteArray& bytes, qint64 nowNs) const {
  const auto function = bytes.size() > 1 ? static_cast<std::uint8_t>(bytes[1]) : 0;
  if (function == modbus::kReadHoldingRegisters || function == modbus::kWriteMultipleRegisters)
    return true;
  return timing_.atBaud && !quick_ && nowNs < lastWriteNs_ + ExchangeWireNs(bytes);
}

RtuLine::Step RtuLine::Next(qint64 nowNs) {
  Forget(nowNs);
  Step step;
  const quint64 crcBefore = exchanges_.BadCrc();
  const quint64 shortBefore = exchanges_.Incomplete();
  ExpireEcho(nowNs);
  const AfterSilence after{backNs_, lastAnswerNs_};
  // Too soon after the last write to be the answer to a write.
  const EarliestAnswer earliest{lastWriteNs_, lastWriteNs_ + ExchangeWireNs(lastFrame_)};
  const bool timed = timing_.atBaud && !quick_ && lastWriteNs_ >= 0;
  step.found = exchanges_.Next(nowNs, kResponseAllowanceNs, &step.dropped,
                               backNs_ >= 0 ? &after : nullptr, timed ? &earliest : nullptr);
  step.badCrc = exchanges_.BadCrc() - crcBefore;
  step.tooShort = exchanges_.Incomplete() - shortBefore;
  if (step.found) Answered(*step.found, nowNs);
  return step;
}

void RtuLine::Answered(const AnsweredFrame& found, qint64 nowNs) {
  const Transmission& t = found.answers;
  const auto function = static_cast<std::uint8_t>(t.request[1]);
  const bool unmistakable =
      function == modbus::kReadHoldingRegisters || function == modbus::kWriteMultipleRegisters;
  // The answer to the last request, which no echo can be taken for, came
  // without its echo: the adapter does not echo (or no longer).
  if (unmistakable && t.seq == lastSeq_ && echoedSeq_ != lastSeq_ && echo_->Watching())
    echo_->Answered();
  // A read answered sooner than the wire allows, from its oldest copy: the
  // line is quicker than its baud rate.
  if (function == modbus::kReadHoldingRegisters && nowNs - t.writtenNs < ExchangeWireNs(t.request))
    quick_ = true;
  if (Silent(nowNs)) {
    // Back from a silence: which copy it heard cannot be told. Only when
    // the answer came as soon after the last copy as a prompt controller
    // answers, and the controller was never seen answering slowly, are the
    // silence's copies looked for by their timing (exchanges.h): one that
    // takes long at times may be answering an older copy, and have more of
    // them in hand, answered at uneven times.
    const bool prompt = nowNs - lastWriteNs_ <= kPromptNs && pace_->Longest() <= kNeverSlowNs;
    returnedNs_ = nowNs;
    backNs_ = prompt ? nowNs : -1;
    endedSilenceSeq_ = t.seq;
    pace_->Resume();
  } else if (returnedNs_ < 0 || t.writtenNs >= returnedNs_) {
    // Matched oldest first, the copy it answers is never younger than the
    // one the controller heard: the sample is never below the round trip.
    pace_->Sample(nowNs - t.writtenNs);
    // The controller's own pace: two answers to copies written close
    // together (the first repeats of a request, a tick or two apart) and
    // next to each other in the kept list, the second written before the
    // first answer came. A controller that works on many requests at once
    // answers them about as far apart as they were written; one that takes
    // them one at a time, a request's time apart.
    const qint64 gap = t.writtenNs - lastAnsweredWrittenNs_;
    const qint64 interval = nowNs - lastAnswerNs_;
    if (lastAnswerNs_ >= 0 && t.seq == frontAfterLastSeq_ && t.writtenNs < lastAnswerNs_ &&
        gap <= kCloseCopiesNs)
      pace_->AnswerInterval(interval);
  }
  if (returnedNs_ >= 0 && !exchanges_.KeepsOlderThan(returnedNs_)) returnedNs_ = backNs_ = -1;
  lastAnswerNs_ = nowNs;
  lastAnsweredWrittenNs_ = t.writtenNs;
  frontAfterLastSeq_ = exchanges_.Oldest() ? exchanges_.Oldest()->seq : 0;
  unansweredSinceNs_ = -1;
  // The answer to any copy of the last request answers it: the copies are
  // alike, and the oldest kept one is matched first.
  if (t.request == lastFrame_) lastAnswered_ = true;
  std::erase_if(dues_, [&](const Due& d) { return d.frame == t.request; });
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

bool RtuLine::PaceHolds(qint64 now) const {
  return FreeAtNs(now, true) > now;
}

qint64 RtuLine::FreeAtNs(qint64 now, bool pace) const {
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
  qint64 due = pace ? lastDueNs_ : lastStopDueNs_;
  // A controller that answers one request at a time, more slowly than one
  // a second: while it is still answering requests written before the last
  // one, the last one waits its turn, and a copy of it would only lengthen
  // the queue.
  if (pace && pace_->Ceiling() > LinkPace::kCeilingNs && lastAnswerNs_ >= 0)
    due = std::max(due, lastAnswerNs_ + pace_->Ceiling());
  if (!lastAnswered_ && last && last->seq == lastSeq_ && now < due - DueSlackNs())
    free = std::max(free, due - DueSlackNs());
  // Every other request still unanswered keeps the line for its own time.
  for (const Due& d : dues_) {
    const qint64 own = (pace ? d.dueNs : d.stopDueNs) - DueSlackNs();
    if (now < own) free = std::max(free, own);
  }
  return free;
}

qint64 RtuLine::ResponseTimeoutNs(const QByteArray& request) const {
  const int bytes = static_cast<int>(request.size()) + modbus::ReplyLength(request);
  return kResponseAllowanceNs + static_cast<qint64>(1e9 * modbus::WireSeconds(bytes, baud_));
}

}  // namespace k9t
