// Which request a received frame answers. A Modbus RTU controller answers
// each request at most once and in the order asked, so the link keeps every
// frame written that has not been answered yet and gives each whole reply
// frame to the oldest kept transmission that it fits. Kept transmissions
// older than that one were dropped by the controller and are forgotten.
//
// Nothing is forgotten while its answer may still come: a transmission
// stays kept, with its request, until a frame is matched to it or to a
// later one, or until it is older than the longest a controller takes to
// answer (the bound, rtu_line.h). Forgetting one whose answer is still
// coming (a slow gateway, a controller that queues what it hears) would
// shift the pairing by one, and a reply would be taken for the next request
// of the same shape. The price: a copy the controller never heard stays
// kept and takes up one later answer of its shape, which then counts as the
// answer to that copy and is not decoded; the screen asks again. The list
// is bounded; at the bound the oldest goes, and is counted.
//
// One exception to oldest first, after a controller came back from a
// silence (rtu_line.h): an answer that comes much sooner after the answer
// before it (within a quarter) than the older copies it fits were written
// after the ones before them cannot be theirs, since a controller takes
// about as long for each request; it answers the oldest copy it fits that
// was written since the answer before, and the copies from the silence,
// never heard, go.
//
// The received bytes are searched for whole frames the way RTU framers do:
// a leading byte that starts no frame fitting a kept transmission is dropped;
// an incomplete frame that fits one is kept until the rest arrives or it has
// waited longer than the response timeout, counted from when its own first
// byte arrived (not the first of bytes dropped before it); what follows a
// frame stays for the next one.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <deque>
#include <optional>

namespace k9t {

struct Transmission {
  quint64 seq = 0;  // 1, 2, ... in the order written; 0: none
  qint64 writtenNs = 0;
  QByteArray request;
};

struct AnsweredFrame {
  QByteArray frame;
  Transmission answers;  // the oldest kept copy of the request it fits
};

// A frame whose bytes all came after `writtenNs` and that is whole before
// `atNs` answers no write (05, 06, 16): it cannot have crossed the wire.
struct EarliestAnswer {
  qint64 writtenNs = 0;
  qint64 atNs = 0;
};

// The controller came back from a silence at `sinceNs`, and answered last
// at `lastAnswerNs`: see the exception to oldest-first matching above.
struct AfterSilence {
  qint64 sinceNs = 0;
  qint64 lastAnswerNs = 0;
};

class Exchanges {
 public:
  // The most transmissions kept; the pacing of the repeats keeps the list
  // far below it.
  static constexpr std::size_t kMaxKept = 256;

  // Records a frame just written; returns its sequence number.
  quint64 Written(const QByteArray& request, qint64 nowNs);
  // Bytes as the line delivers them.
  void Feed(QByteArrayView bytes, qint64 nowNs);

  // The next whole frame that answers a kept transmission, or nothing yet.
  // Bytes dropped on the way are appended to `dropped`. An incomplete frame
  // that fits a kept transmission waits until it is `partialTimeoutNs` old.
  // `after`, when given, allows the exception after a silence; `earliest`
  // keeps a frame that came too soon from answering a write.
  std::optional<AnsweredFrame> Next(qint64 nowNs, qint64 partialTimeoutNs, QByteArray* dropped,
                                    const AfterSilence* after = nullptr,
                                    const EarliestAnswer* earliest = nullptr);

  // Forgets the transmissions written before `cutNs`: their answers can no
  // longer come. Returns how many went.
  int Forget(qint64 cutNs);
  // Whether a transmission written before `ns` is kept.
  bool KeepsOlderThan(qint64 ns) const { return !kept_.empty() && kept_.front().writtenNs < ns; }

  // The line closed or went away: nothing written can be answered on it any
  // more, and the bytes held are gone.
  void Clear();

  bool IsKept(quint64 seq) const;
  // The last frame written, while it is kept (not yet answered).
  const Transmission* LastUnanswered() const;
  // The oldest kept transmission; null when none.
  const Transmission* Oldest() const { return kept_.empty() ? nullptr : &kept_.front(); }
  quint64 NextSeq() const { return nextSeq_; }
  int Held() const { return static_cast<int>(held_.size()); }
  int Kept() const { return static_cast<int>(kept_.size()); }
  // Transmissions dropped unanswered at the bound, and forgotten for their age.
  quint64 Overflowed() const { return overflowed_; }
  quint64 Expired() const { return expired_; }

  // Whole frames of the right shape whose CRC was wrong, and incomplete
  // frames given up after the response timeout.
  quint64 BadCrc() const { return badCrc_; }
  quint64 Incomplete() const { return incomplete_; }

 private:
  // The exception after a silence: the copy written since the last answer
  // that the frame held answers instead of the silence's, or end().
  std::deque<Transmission>::iterator Sooner(qint64 nowNs, const AfterSilence& after);
  // Removes `n` bytes from the front of what is held.
  void Consume(qsizetype n);
  // When the first byte held arrived.
  qint64 HeldSinceNs() const { return pieces_.empty() ? 0 : pieces_.front().atNs; }

  struct Piece {
    qsizetype left;  // its bytes still held
    qint64 atNs;     // when it arrived
  };

  std::deque<Transmission> kept_;
  QByteArray held_;
  std::deque<Piece> pieces_;  // what is held, piece by piece as it arrived
  quint64 nextSeq_ = 1;
  quint64 badCrc_ = 0;
  quint64 incomplete_ = 0;
  quint64 overflowed_ = 0;
  quint64 expired_ = 0;
  // The write time of the transmission written just before the oldest kept
  // one (matched, forgotten or dropped at the bound), for the exception
  // after a silence; -1 when none.
  qint64 beforeFrontNs_ = -1;
};

// How the bytes at the start of a buffer stand against one request.
enum class Fit {
  No,       // they start no reply to it
  Prefix,   // they could be the start of a reply to it
  Whole,    // a whole reply (normal or exception) with a good CRC
  Corrupt,  // a reply of the right shape and length whose CRC is wrong
};
// `length` receives the length of the reply frame when it is Whole or Corrupt.
Fit FitOf(QByteArrayView bytes, QByteArrayView request, int* length);

}  // namespace k9t
