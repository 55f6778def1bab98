// Which request a received frame answers. A Modbus RTU controller answers
// each request at most once and in the order asked, so the link keeps every
// frame written that has not been answered yet and gives each whole reply
// frame to the oldest kept transmission that it fits. Kept transmissions
// older than that one were dropped by the controller and are forgotten.
//
// This relies on a single-line RTU controller not queueing requests that
// arrive while it is busy answering: it answers what it has, in order, and
// ignores what it missed. A transmission therefore stays kept, with its
// request, until it is answered, until a later one is answered, or until it
// is older than the answer limit (longer than any controller takes to
// answer). A reply later than that is taken as no reply.
//
// The received bytes are searched for whole frames the way RTU framers do:
// a leading byte that starts no frame fitting a kept transmission is dropped;
// an incomplete frame that fits one is kept until the rest arrives or it has
// waited longer than the response timeout; what follows a frame stays for the
// next one.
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
  Transmission answers;
  // When the newest copy of the same request still kept was written: the
  // controller took at least from then to answer (it may have missed the
  // earlier copies).
  qint64 newestCopyNs = 0;
};

class Exchanges {
 public:
  static constexpr qint64 kAnswerLimitNs = 2'000'000'000;  // 2 s

  // Records a frame just written; returns its sequence number.
  quint64 Written(const QByteArray& request, qint64 nowNs);
  // Bytes as the line delivers them.
  void Feed(QByteArrayView bytes, qint64 nowNs);

  // The next whole frame that answers a kept transmission, or nothing yet.
  // Bytes dropped on the way are appended to `dropped`. An incomplete frame
  // that fits a kept transmission waits until it is `partialTimeoutNs` old.
  std::optional<AnsweredFrame> Next(qint64 nowNs, qint64 partialTimeoutNs, QByteArray* dropped);

  // The line closed or went away: nothing written can be answered on it any
  // more, and the bytes held are gone.
  void Clear();

  bool IsKept(quint64 seq) const;
  // The last frame written, while it is kept (not yet answered).
  const Transmission* LastUnanswered() const;
  quint64 NextSeq() const { return nextSeq_; }
  int Held() const { return static_cast<int>(held_.size()); }

  // Whole frames of the right shape whose CRC was wrong, and incomplete
  // frames given up after the response timeout.
  quint64 badCrc() const { return badCrc_; }
  quint64 incomplete() const { return incomplete_; }

 private:
  void Forget(qint64 nowNs);

  std::deque<Transmission> kept_;
  QByteArray held_;
  qint64 heldSinceNs_ = 0;
  quint64 nextSeq_ = 1;
  quint64 badCrc_ = 0;
  quint64 incomplete_ = 0;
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
