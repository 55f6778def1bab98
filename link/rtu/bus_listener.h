// Another master's traffic as a listener hears it: bytes in, frames out.
// Frames are cut by their CRC and their shape (the length each function
// gives a request or a reply), never by silence alone: through a USB adapter
// or a pseudo-terminal the 3.5-character gap between frames cannot be seen.
// A pause in the bytes is only a hint, that a frame begun and left unfinished
// will not be finished. Requests and replies are paired by function, shape
// and order: a single write (05, 06) and its echo are alike, so the first is
// the request and the second, the same bytes, its reply. Bytes that make no
// frame are kept together as one piece, shown as bytes. It never writes.
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace k9t {

struct HeardFrame {
  QByteArray bytes;
  qint64 atNs = 0;  // when its last byte came
};

struct HeardEvent {
  enum class Kind {
    Pair,        // a request and its reply
    Unanswered,  // a request whose reply never came (the next request came first)
    Broadcast,   // a request to address 0: no reply is owed
    LoneReply,   // a reply without a request heard before it
    Noise,       // bytes that make no frame (a frame's CRC broken, noise, a piece of one)
    Request,     // a request as it is heard, before its reply (which a Pair or
                 // Unanswered tells after it)
  };
  Kind kind = Kind::Noise;
  HeardFrame request;  // Pair, Unanswered, Broadcast
  HeardFrame reply;    // Pair, LoneReply; the bytes for Noise
  // A reply that is of the request's function but not of its shape (a read
  // answered with another count of registers); for Noise, bytes with a
  // frame's address, function and length whose CRC does not hold.
  bool misfit = false;
};

struct HeardFigures {
  quint64 frames = 0;       // frames with a sound CRC
  quint64 requests = 0;
  quint64 replies = 0;
  quint64 pairs = 0;
  quint64 crcErrors = 0;    // pieces that had a frame's shape but not its CRC
  quint64 missing = 0;      // requests left unanswered
  quint64 noiseBytes = 0;   // bytes that made no frame
};

class BusListener {
 public:
  // `gapNs`: a pause after which a frame begun is given up (the hint);
  // `replyWaitNs`: how long a request waits for its reply before it is told
  // unanswered (when no other request comes first).
  explicit BusListener(qint64 gapNs = 50'000'000, qint64 replyWaitNs = 1'000'000'000)
      : gapNs_(gapNs), replyWaitNs_(replyWaitNs) {}

  std::function<void(const HeardEvent&)> onEvent;

  // Bytes as they came, in any pieces.
  void Feed(const QByteArray& bytes, qint64 nowNs);
  // Time passes without bytes: a frame left unfinished past the gap is
  // given up, a request unanswered past the reply's wait is told so.
  void Idle(qint64 nowNs);
  // The end of listening: what is left is told.
  void Finish(qint64 nowNs);

  const HeardFigures& figures() const { return figures_; }
  // The gap for a rate: 3.5 characters, but never below 20 ms (adapters and
  // operating systems hand bytes on in pieces that far apart).
  static qint64 GapFor(int baud);

 private:
  enum class Side { Request, Reply };
  void cut(qint64 nowNs, bool giveUp);
  // The length of a frame of `side` at `at`; 0 not known yet; -1 none.
  int lengthAt(qsizetype at, Side side) const;
  // A sound frame at `at` of `side`: its length, else 0 (not yet) or -1.
  int soundAt(qsizetype at, Side side) const;
  void take(const QByteArray& frame, Side side, qint64 atNs);
  void flushNoise();
  void emitEvent(const HeardEvent& e) {
    if (onEvent) onEvent(e);
  }
  bool replyFits(const QByteArray& reply, bool* misfit) const;

  qint64 gapNs_;
  qint64 replyWaitNs_;
  QByteArray buf_;
  qint64 lastNs_ = 0;
  std::optional<HeardFrame> pending_;  // the request waiting for its reply
  HeardFrame noise_;                   // bytes that made no frame, so far
  bool noiseShaped_ = false;
  HeardFigures figures_;
};

}  // namespace k9t
