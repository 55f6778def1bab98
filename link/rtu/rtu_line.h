// The rules of a Modbus RTU line, apart from the serial control's face:
// what was written and is kept until answered, the reply frames found in
// what arrived, when the line is free for the next request, and the pace
// at which an unanswered one is repeated (see pace.h).
#pragma once

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <vector>

#include "exchanges.h"
#include "pace.h"
#include "serial_line.h"

namespace k9t {

class RtuLine {
 public:
  // How long a request waits for its reply before a command sent once
  // counts as not confirmed: this, plus the wire time of request and reply.
  static constexpr qint64 kResponseAllowanceNs = 1'000'000'000;
  // Between the end of one exchange on the wire and the next request: the
  // controller's and a two-wire RS-485 adapter's turnaround.
  static constexpr qint64 kTurnaroundNs = 10'000'000;
  // The least silence between two frames (3.5 characters above 19200 baud).
  static constexpr qint64 kMinFrameGapNs = 1'750'000;
  // A timer tick may come a little before its interval is up (the last
  // write came late in its tick): a repeat due within a quarter of a tick,
  // and at least this much, counts as due.
  static constexpr qint64 kDueSlackNs = 2'000'000;

  void setBaud(int baud) { baud_ = baud; }
  int Baud() const { return baud_; }
  // The line's own timing figures (serial_line.h): a serial port's unless set.
  void setTiming(const LineTiming& timing) { timing_ = timing; }
  void setPace(LinkPace* pace) { pace_ = pace ? pace : &ownPace_; }
  LinkPace& Pace() { return *pace_; }
  const LinkPace& Pace() const { return *pace_; }
  qint64 DueSlackNs() const { return std::max(kDueSlackNs, pace_->Tick() / 4); }

  // The line opened, closed or went away: nothing on it can be answered.
  void Clear();
  // A request written at `nowNs`: its sequence number.
  quint64 Written(const QByteArray& frame, qint64 nowNs);
  // Bytes arrived at `nowNs`.
  void Received(const QByteArray& bytes, qint64 nowNs);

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
  // CommControl::LineBusy).
  bool LineBusy(qint64 nowNs) const;
  // When the line is free by that rule if nothing more arrives and nothing
  // is written: `nowNs` itself when it is free now. An answer or more bytes
  // change it, so a caller waiting for it asks again then.
  qint64 FreeAtNs(qint64 nowNs) const;
  // The response timeout for a request frame at the line's baud rate.
  qint64 ResponseTimeoutNs(const QByteArray& request) const;

  const Exchanges& exchanges() const { return exchanges_; }

 private:
  Exchanges exchanges_;
  int baud_ = 0;
  LineTiming timing_;
  qint64 unfinishedNs_ = -1;   // bytes arrived that did not end a reply
  qint64 lastRxNs_ = -1;       // the last bytes arrived, whatever they were
  qint64 lastDueNs_ = 0;       // the last frame written may be repeated from then on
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
    qint64 dueNs;
  };
  std::vector<Due> dues_;
  LinkPace ownPace_;
  LinkPace* pace_ = &ownPace_;
};

}  // namespace k9t
