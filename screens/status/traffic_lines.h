// The tap's entries as frames: the pieces the line delivered are folded into
// the frame they made, so that a reply the port handed over in seven reads
// is one line, with the number of its pieces and the largest gap between
// them. Bytes that made no frame (the line was closed under them, the screen
// changed) come out on a line of their own once it is clear that no frame
// will take them. The traffic monitor and its log to a file share this.
#pragma once

#include <deque>
#include <vector>

#include "link/traffic.h"

namespace k9t {

struct TrafficLine {
  TrafficEntry entry;       // the frame or verdict; Received for bytes that made no frame
  int pieces = 0;           // the pieces the line delivered it in; 0 for what was sent
  qint64 largestGapNs = 0;  // between two of those pieces, one after the other
  // The bytes the line stands for, when entry.bytes keeps only the first of
  // them (bytes that made no frame, by the thousand in a flood); -1: all kept.
  qint64 size = -1;
  qint64 byteCount() const { return size >= 0 ? size : entry.bytes.size(); }
};

// A line keeps at most this many of its bytes: more than any frame, so that
// every frame is whole, while bytes that make no frame, however many, cost
// a line no more.
inline constexpr qsizetype kLineBytes = 512;
// `line` with at most kLineBytes of its bytes kept, the rest counted.
TrafficLine Bounded(TrafficLine line);

// A verdict on bytes the line delivered (a reply, or bytes discarded): it
// takes the pieces those bytes came in.
bool TakesPieces(TrafficKind kind);

class TrafficFolder {
 public:
  // Pieces wait this long for the frame they start before they come out alone.
  static constexpr qint64 kPieceWaitMs = 2000;
  // And no more bytes than this wait at once, however fast they come: more
  // than any frame and its header. Beyond it the oldest pieces come out as
  // bytes that made no frame. The bytes waiting are kept once, together,
  // each piece a place among them, so a frame is looked for once.
  static constexpr qsizetype kWaitingBound = 4096;

  // Takes the next entry of the tap; appends to `out` the lines it completes.
  void Take(const TrafficEntry& entry, std::vector<TrafficLine>* out);
  // Pieces received before `nowWallMs - kPieceWaitMs` that no frame took.
  void Expire(qint64 nowWallMs, std::vector<TrafficLine>* out);
  // Every piece still waiting, as bytes that made no frame.
  void Flush(std::vector<TrafficLine>* out);
  bool waiting() const { return !pieces_.empty(); }
  // The bytes waiting for a frame.
  qsizetype waitingBytes() const { return waiting_.size(); }
  void clear() {
    pieces_.clear();
    waiting_.clear();
  }

 private:
  struct Piece {
    TrafficEntry entry;      // without its bytes: they stand in waiting_
    qsizetype length = 0;    // how many of them no frame has taken yet
  };
  // The pieces whose bytes begin with `frame` are taken for it; pieces
  // before the place where it starts made no frame.
  void fold(TrafficLine* line, std::vector<TrafficLine>* out);
  // The first `count` pieces, and `cut` bytes of the next, as bytes that
  // made no frame.
  void flushFront(std::size_t count, std::vector<TrafficLine>* out, qsizetype cut = 0);

  std::deque<Piece> pieces_;
  QByteArray waiting_;  // the pieces' bytes, one after the other
};

}  // namespace k9t
