// The pace of the link: how long a request may go unanswered before it is
// written again, learnt from the controller's answers the way TCP learns its
// retransmission timeout (RFC 6298).
//
// RTO starts at one tick. Every matched answer gives a sample R: now minus
// the write time of the oldest kept copy of the request it answers (with
// oldest-first matching never below the true round trip). The first sample
// sets SRTT = R and RTTVAR = R / 2; later ones move them by the gains 1/8 and
// 1/4. RTO = SRTT + 4 x RTTVAR, clamped between the tick and 1 s. Each time
// a repeat falls due without an answer, RTO doubles (at most 1 s), and the
// backed-off RTO carries over to later requests until the next sample
// replaces it.
//
// A prompt controller is therefore still asked on every tick, as the
// screens' design asks; a silent one gets copies at 0, 0.1, 0.3, 0.7, 1.5,
// 2.5 s and then once a second (the design asked on every tick without
// limit, which floods a slow or queueing controller); a controller that
// queues what it hears keeps a backlog of two or three instead of one that
// grows with every tick. A command's verdict waits for its response timeout
// or SRTT + max(4 x RTTVAR, 100 ms), whichever is later, so that a command
// a 1.5 s controller carried out is not told "not confirmed".
//
// What remains (measured by the randomised controllers of the tests, 20,000
// runs a setting): no value is ever taken from the answer to another
// request. A copy of a request the controller never heard stays kept and
// takes up one later answer of its shape: with a 4 s controller and 30 % of
// requests lost a sequence of eight requests takes 41 s on average; after
// five minutes of silence 256 copies are kept (the bound) and a sequence
// whose next request shares the silent one's reply shape takes about four
// minutes to get through. A controller that comes alive is read about half
// a second later than with every-tick repeats. A sample taken from the
// oldest copy can be far above the true round trip when the copies before
// went unheard: RTO and the verdict then wait longer, never less.
//
// The estimate belongs to the program's link, not to a screen: it survives
// the hand-off between screens and starts afresh when the operator connects
// again ("设定", a new port or baud rate).
#pragma once

#include <QtGlobal>

namespace k9t {

class LinkPace {
 public:
  static constexpr qint64 kCeilingNs = 1'000'000'000;  // RTO never exceeds 1 s
  static constexpr qint64 kDefaultTickNs = 100'000'000;
  // The least margin a command's verdict allows over the smoothed round trip.
  static constexpr qint64 kVerdictMarginNs = 100'000'000;

  // Forgets everything learnt; RTO is one tick again.
  void Reset();
  // The tick of the screen that sends now: RTO's floor, and its start.
  void SetTick(qint64 tickNs);
  qint64 Tick() const { return tickNs_; }

  // An answer came `rttNs` after the oldest kept copy of its request was written.
  void Sample(qint64 rttNs);
  // A request went unanswered for RTO: a repeat falls due.
  void BackOff();

  // How long the last request written may stay unanswered before the line
  // is free for the next one (or a repeat).
  qint64 Rto() const;
  bool HasSample() const { return samples_ > 0; }
  qint64 Srtt() const { return srttNs_; }
  qint64 Rttvar() const { return rttvarNs_; }
  quint64 Samples() const { return samples_; }
  quint64 BackOffs() const { return backOffs_; }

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
  quint64 samples_ = 0;
  quint64 backOffs_ = 0;
};

}  // namespace k9t
