// The rules of a Modbus RTU line, apart from the serial control's face:
// what was written and is kept until answered, the reply frames found in
// what arrived, when the line is free for the next request, and the pace
// at which an unanswered one is repeated (see pace.h).
//
// Silence. A copy unanswered for longer than the pace's bound (twice the
// longest round trip seen, at least 10 s) can no longer be answered and is
// forgotten. A controller that has answered nothing for longer than the
// bound while requests went out is silent: powered off, or cut off behind
// the adapter. When it answers again, which of the copies written into the
// silence it heard cannot be told: that answer gives no sample, and the
// back-off the silence earned is undone. When it came back promptly (its
// answer within kPromptNs of the last copy written, and never seen slower
// than kNeverSlowNs), the copies from the silence that it never heard are
// then found by their timing (exchanges.h) and go with the first answer
// that can only be to a request written since, so that they take up no
// answers of later requests. Samples for the estimate come only from
// copies written since the controller came back.
//
// Echo. An adapter that hands back its own request (adapter_echo.h): the
// exact bytes just written, arriving while they are still being sent or at
// once after (within their wire time and kEchoWaitNs), are taken off what
// is read once the echo is known, and are what shows it at first. And on a
// line whose bytes cross at the baud rate, a frame that came whole after
// the last write, before that write and its answer could have crossed the
// wire, is never the answer to a write: it is its echo, or noise.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <vector>

#include "link/line/adapter_echo.h"
#include "link/line/serial_line.h"
#include "link/rtu/exchanges.h"
#include "link/rtu/pace.h"

namespace k9t {

class RtuLine {
 public:
  // How long a request waits for its reply before a command sent once
  // counts as not confirmed: this, plus the wire time of request and reply.
  static constexpr qint64 kResponseAllowanceNs = 1'000'000'000;
  // Between the end of one exchange on the wire and the next request: the
  // controller's and a two-wire RS-485 adapter's turnaround.
  static constexpr qint64 kTurnaroundNs = 10'000'000;
  // How long after its own wire time a request's echo may still come back:
  // an adapter's latency, the system's.
  static constexpr qint64 kEchoWaitNs = 50'000'000;
  // The least silence between two frames (3.5 characters above 19200 baud).
  static constexpr qint64 kMinFrameGapNs = 1'750'000;
  // A timer tick may come a little before its interval is up (the last
  // write came late in its tick): a repeat due within a quarter of a tick,
  // and at least this much, counts as due.
  static constexpr qint64 kDueSlackNs = 2'000'000;
  // An answer this soon after the last copy written is a prompt one; a
  // controller never seen slower than kNeverSlowNs answers promptly (see
  // Answered).
  static constexpr qint64 kPromptNs = 100'000'000;
  static constexpr qint64 kNeverSlowNs = 500'000'000;
  // Copies written at most this far apart show the controller's own pace
  // by how far apart their answers come (see Answered).
  static constexpr qint64 kCloseCopiesNs = 500'000'000;

  void setBaud(int baud) { baud_ = baud; }
  int Baud() const { return baud_; }
  // The line's own timing figures (serial_line.h): a serial port's unless set.
  void setTiming(const LineTiming& timing) { timing_ = timing; }
  void setPace(LinkPace* pace) { pace_ = pace ? pace : &ownPace_; }
  // What is known of the adapter's echo; a line without the program's
  // keeps its own.
  void setEcho(AdapterEcho* echo) { echo_ = echo ? echo : &ownEcho_; }
  AdapterEcho& Echo() { return *echo_; }
  const AdapterEcho& Echo() const { return *echo_; }
  // Answers came quicker than the wire at the baud rate allows: the line
  // carries its bytes faster (a virtual port), and wire time proves nothing.
  bool QuickerThanTheWire() const { return quick_; }
  LinkPace& Pace() { return *pace_; }
  const LinkPace& Pace() const { return *pace_; }
  qint64 DueSlackNs() const { return std::max(kDueSlackNs, pace_->Tick() / 4); }

  // The line opened, closed or went away: nothing on it can be answered.
  void Clear();
  // A request written at `nowNs`: its sequence number.
  quint64 Written(const QByteArray& frame, qint64 nowNs);
  // Whether `t` was written into a silence the controller came back from
  // (which of its copies it heard cannot be told).
  bool FromSilence(const Transmission& t) const {
    return (returnedNs_ >= 0 && t.writtenNs < returnedNs_) ||
           (t.seq != 0 && t.seq == endedSilenceSeq_);
  }
  // Whether the controller has been silent for longer than the bound.
  bool Silent(qint64 nowNs) const {
    return unansweredSinceNs_ >= 0 && nowNs - unansweredSinceNs_ > pace_->Bound();
  }
  // Bytes arrived at `nowNs`. Returns the adapter's echo taken off them
  // (empty when none).
  QByteArray Received(const QByteArray& bytes, qint64 nowNs);

  // The next reply frame found in what arrived, and what was dropped before
  // it (`dropped`, with how many bad-CRC and cut-off frames it held). A
  // found frame gives the pace a sample.
  struct Step {
    std::optional<AnsweredFrame> found;
    QByteArray dropped;
    quint64 badCrc = 0;
    quint64 tooShort = 0;
  };
  Step Next(qint64 nowNs);
  // After a batch of bytes was searched: whether it left something
  // unfinished on the line (`discarded` bytes and no frame found, or a
  // frame begun).
  void Settled(qint64 nowNs, bool discardedWithoutFrame, bool foundAny);

  // A repeat of the last request fell due without an answer: the pace backs
  // off once for it.
  void Service(qint64 nowNs);
  // Whether the line may still carry the last request or its answer (see
  // CommControl::LineBusy), waiting at most kStopWaitNs for the last
  // request; and whether the pace, which may wait longer for a slow
  // controller, still holds a poll or a repeat back (CommControl::PaceHolds).
  bool LineBusy(qint64 nowNs) const;
  bool PaceHolds(qint64 nowNs) const;
  // When the line is free by the first rule (by the pace's, with `pace`)
  // if nothing more arrives and nothing is written: `nowNs` itself when it
  // is free now. An answer or more bytes change it, so a caller waiting for
  // it asks again then.
  qint64 FreeAtNs(qint64 nowNs, bool pace = false) const;
  // The response timeout for a request frame at the line's baud rate.
  qint64 ResponseTimeoutNs(const QByteArray& request) const;

  const Exchanges& exchanges() const { return exchanges_; }

 private:
  // Forgets what can no longer be answered at `nowNs`.
  void Forget(qint64 nowNs);
  // The echo's wait is over: what it held is read.
  void ExpireEcho(qint64 nowNs);
  // Whether the whole echo `bytes` of the last request shows an echo: a
  // read's or a multiple write's own bytes, which no answer is; or a
  // single write's that came sooner than its answer could have.
  bool ShowsEcho(const QByteArray& bytes, qint64 nowNs) const;
  // The wire time of a request and its answer; 0 where the line has no wire.
  qint64 ExchangeWireNs(const QByteArray& request) const;
  // A frame found answers a kept transmission: the pace learns from it.
  void Answered(const AnsweredFrame& found, qint64 nowNs);

  Exchanges exchanges_;
  int baud_ = 0;
  LineTiming timing_;
  qint64 unfinishedNs_ = -1;   // bytes arrived that did not end a reply
  qint64 lastRxNs_ = -1;       // the last bytes arrived, whatever they were
  qint64 lastDueNs_ = 0;       // the last frame written may be repeated from then on
  qint64 lastStopDueNs_ = 0;   // and the line is free for a stop from then on
  quint64 lastSeq_ = 0;        // its sequence number
  QByteArray lastFrame_;       // and what it carries
  bool lastAnswered_ = false;  // an answer to one of its copies came
  quint64 backedOffSeq_ = 0;   // the last one whose repeat fell due
  // Every request written and not answered yet, by what it carries: until
  // when its last copy keeps the line. Two requests taking turns (a stop
  // beside a screen's read) each keep their own pace: the answer to one
  // does not let the other go again before its time.
  struct Due {
    QByteArray frame;
    qint64 dueNs;      // for a repeat or the next poll
    qint64 stopDueNs;  // for a stop
  };
  std::vector<Due> dues_;
  // The first request written since the last answer (-1: all answered),
  // and the last answer with the copy it was matched to.
  qint64 unansweredSinceNs_ = -1;
  qint64 lastAnswerNs_ = -1;
  qint64 lastAnsweredWrittenNs_ = -1;
  quint64 frontAfterLastSeq_ = 0;  // the oldest kept then
  // When the controller came back from a silence, while copies written
  // into the silence are kept, -1 otherwise; and the same when it came
  // back promptly, so that those copies are looked for by their timing.
  qint64 returnedNs_ = -1;
  qint64 backNs_ = -1;
  quint64 endedSilenceSeq_ = 0;  // the copy the answer that ended it was matched to
  LinkPace ownPace_;
  LinkPace* pace_ = &ownPace_;
  AdapterEcho ownEcho_;
  AdapterEcho* echo_ = &ownEcho_;
  EchoFilter filter_;
  qint64 lastWriteNs_ = -1;
  quint64 echoedSeq_ = 0;  // the last request whose echo came
  bool quick_ = false;
};

}  // namespace k9t
