// The pace of the link: how long a request may go unanswered before it is
// written again, learnt from the controller's answers the way TCP learns its
// retransmission timeout (RFC 6298).
//
// RTO starts at one tick. Every answer that can be told to its request
// gives a sample R: now minus the write time of the oldest kept copy of the
// request it answers (with oldest-first matching never below the true round
// trip). The first sample sets SRTT = R and RTTVAR = R / 2; later ones move
// them by the gains 1/8 and 1/4. RTO = SRTT + 4 x RTTVAR, between the tick
// and the ceiling. Each time a repeat falls due without an answer, RTO
// doubles (up to the ceiling), and the backed-off RTO carries over to later
// requests until the next sample replaces it.
//
// The ceiling is 1 s, or the controller's own pace with room to spare when
// it answers more slowly than one request a second (a controller that
// queues what it hears: two answers came that far apart although the second
// one's request had been written long before the first answer came). A
// prompt controller is therefore still asked on every tick, as the screens'
// design asks; a silent one gets copies ever further apart, up to once a
// second, so that it is read within a second of coming back; one that
// queues is never fed faster than it answers, so that its backlog does not
// grow. However slow the pace, a stop waits at most 1 s for the last
// request: the line is free for it by then.
//
// A command's verdict waits for its response timeout or SRTT + max(4 x
// RTTVAR, 100 ms), whichever is later, so that a command a 1.5 s controller
// carried out is not told "not confirmed".
//
// The bound: once nothing has been answered for longer than twice the
// longest round trip seen, and never less than 10 s, a copy written before
// then can no longer be answered (rtu_line.h).
//
// The estimate belongs to the program's link, not to a screen: it survives
// the hand-off between screens and starts afresh when the operator connects
// again ("设定", a new port or baud rate).
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <array>

namespace k9t {

class LinkPace {
 public:
  // A silent controller is asked once a second, and RTO goes no higher
  // unless the controller answers more slowly than that.
  static constexpr qint64 kCeilingNs = 1'000'000'000;
  // The most a stop waits for the last request, however slow the pace.
  static constexpr qint64 kStopWaitNs = 1'000'000'000;
  static constexpr qint64 kDefaultTickNs = 100'000'000;
  // The least margin a command's verdict allows over the smoothed round trip.
  static constexpr qint64 kVerdictMarginNs = 100'000'000;
  // A copy unanswered this long can no longer be answered, at the least;
  // and at least this many times the longest round trip seen.
  static constexpr qint64 kLeastBoundNs = 10'000'000'000;
  static constexpr int kBoundTimes = 2;
  // The controller's own pace is kept with this much room (in percent),
  // so that a backlog it has drains; it is taken from the last few
  // intervals, only when they agree.
  static constexpr int kOwnPaceRoomPercent = 150;
  static constexpr int kOwnPaceSamples = 3;
  // How far the kept intervals may be from a whole number of the least (in
  // percent of it) for the controller's own pace to count.
  static constexpr int kOwnPaceSpreadPercent = 20;

  // Forgets everything learnt; RTO is one tick again.
  void Reset();
  // The tick of the screen that sends now: RTO's floor, and its start.
  void SetTick(qint64 tickNs);
  qint64 Tick() const { return tickNs_; }

  // An answer came `rttNs` after the oldest kept copy of its request was written.
  void Sample(qint64 rttNs);
  // Two answers came `ns` apart although the request of the second had
  // been written well before the first came: the controller answers no
  // faster than that.
  void AnswerInterval(qint64 ns);
  // A request went unanswered for RTO: a repeat falls due.
  void BackOff();
  // The controller answered again after a silence: the back-off it earned
  // is undone, RTO is what the samples taught (one tick without any).
  void Resume();

  // How long the last request written may stay unanswered before the line
  // is free for a repeat or the next poll.
  qint64 Rto() const;
  // The same for a stop: never more than kStopWaitNs.
  qint64 StopRto() const { return std::min(Rto(), kStopWaitNs); }
  // RTO's ceiling: 1 s, or the controller's own pace with room.
  qint64 Ceiling() const;
  // How long an unanswered copy can still be answered.
  qint64 Bound() const;
  // The longest round trip sampled.
  qint64 Longest() const { return longestNs_; }
  bool HasSample() const { return samples_ > 0; }
  qint64 Srtt() const { return srttNs_; }
  qint64 Rttvar() const { return rttvarNs_; }
  quint64 Samples() const { return samples_; }

  // When a command written at `writtenNs` is given up without its echo: its
  // response timeout, or the smoothed round trip with four deviations (and
  // at least 100 ms) to spare, whichever is later.
  qint64 VerdictDueNs(qint64 writtenNs, qint64 responseTimeoutNs) const;

 private:
  qint64 Clamp(qint64 ns) const;

  qint64 tickNs_ = kDefaultTickNs;
  qint64 rtoNs_ = 0;  // 0: one tick
  qint64 srttNs_ = 0;
  qint64 rttvarNs_ = 0;
  qint64 longestNs_ = 0;
  quint64 samples_ = 0;
  // The last intervals between answers of a controller slower than the
  // requests, 0 where none yet.
  std::array<qint64, kOwnPaceSamples> ownPaceNs_{};
  int ownPaceNext_ = 0;
};

}  // namespace k9t
