#include "screens/status/traffic_lines.h"

#include <algorithm>

namespace k9t {

bool TakesPieces(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::Accepted:
    case TrafficKind::Stale:
    case TrafficKind::Refused:
    case TrafficKind::Dropped:
    case TrafficKind::BadCrc:
    case TrafficKind::TooShort:
    case TrafficKind::Echo:
      return true;
    case TrafficKind::Written:
    case TrafficKind::WriteFailed:
    case TrafficKind::Received:
    case TrafficKind::Unconfirmed:
    case TrafficKind::Notice:
      return false;
  }
  return false;
}

TrafficLine Bounded(TrafficLine line) {
  if (line.entry.bytes.size() > kLineBytes) {
    if (line.size < 0) line.size = line.entry.bytes.size();
    // A copy of its own: a slice would keep the whole buffer alive.
    line.entry.bytes = QByteArray(line.entry.bytes.constData(), kLineBytes);
  }
  return line;
}

void TrafficFolder::Take(const TrafficEntry& entry, std::vector<TrafficLine>* out) {
  // Another screen has another line: what the last one left made no frame.
  if (!pieces_.empty() && entry.screen != pieces_.front().entry.screen) Flush(out);
  if (entry.kind == TrafficKind::Received) {
    if (entry.bytes.isEmpty()) return;
    Piece piece{entry, entry.bytes.size()};
    piece.entry.bytes = QByteArray();
    waiting_ += entry.bytes;
    pieces_.push_back(std::move(piece));
    // Only the newest bytes can still start a frame.
    qsizetype excess = waiting_.size() - kWaitingBound;
    if (excess > 0) {
      std::size_t whole = 0;
      while (whole < pieces_.size() && pieces_[whole].length <= excess)
        excess -= pieces_[whole++].length;
      flushFront(whole, out, excess);
    }
    return;
  }
  TrafficLine line{entry};
  if (TakesPieces(entry.kind)) fold(&line, out);
  out->push_back(Bounded(std::move(line)));
}

void TrafficFolder::fold(TrafficLine* line, std::vector<TrafficLine>* out) {
  const QByteArray& frame = line->entry.bytes;
  if (frame.isEmpty() || pieces_.empty()) return;
  // The frame finder takes bytes in the order they came: the frame is at
  // the front, unless the link started over meanwhile (a new port, a line
  // lost) and what waits before it made no frame.
  const qsizetype at = waiting_.indexOf(frame);
  if (at < 0) return;  // not of these pieces
  if (at > 0) {
    // The piece the frame starts in, and how many of its bytes come before.
    std::size_t k = 0;
    qsizetype before = at;
    while (k < pieces_.size() && pieces_[k].length <= before) before -= pieces_[k++].length;
    flushFront(k, out, before);
  }
  qsizetype need = frame.size();
  qint64 lastNs = -1;
  while (need > 0 && !pieces_.empty()) {
    Piece& p = pieces_.front();
    const qint64 t = p.entry.monotonicNs;
    if (lastNs >= 0) line->largestGapNs = std::max(line->largestGapNs, t - lastNs);
    lastNs = t;
    ++line->pieces;
    // A network line's header (Modbus TCP's MBAP) came with the bytes: the
    // frame's line shows it.
    if (line->entry.header.isEmpty()) line->entry.header = p.entry.header;
    const qsizetype take = std::min(need, p.length);
    need -= take;
    if (take == p.length)
      pieces_.pop_front();
    else
      p.length -= take;  // the rest starts the next frame
  }
  waiting_.remove(0, frame.size() - need);
}

void TrafficFolder::flushFront(std::size_t count, std::vector<TrafficLine>* out, qsizetype cut) {
  count = std::min(count, pieces_.size());
  if (count == pieces_.size()) cut = 0;
  qsizetype total = cut;
  for (std::size_t i = 0; i < count; ++i) total += pieces_[i].length;
  if (total == 0) return;
  // Pieces that made no frame together are one line: the first one's time,
  // their bytes (as many as a line keeps) and how many there were.
  TrafficLine line{pieces_.front().entry, 0, 0};
  line.entry.bytes = waiting_.left(std::min(total, kLineBytes));
  if (total > kLineBytes) line.size = total;
  qint64 lastNs = -1;
  const std::size_t touched = count + (cut > 0 ? 1 : 0);
  for (std::size_t i = 0; i < touched; ++i) {
    const qint64 t = pieces_[i].entry.monotonicNs;
    if (lastNs >= 0) line.largestGapNs = std::max(line.largestGapNs, t - lastNs);
    lastNs = t;
    ++line.pieces;
  }
  pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(count));
  if (cut > 0) pieces_.front().length -= cut;
  waiting_.remove(0, total);
  // What waits is small again: its buffer need not stay as large as a flood made it.
  if (waiting_.capacity() > 4 * kWaitingBound) waiting_.squeeze();
  out->push_back(std::move(line));
}

void TrafficFolder::Expire(qint64 nowWallMs, std::vector<TrafficLine>* out) {
  std::size_t old = 0;
  while (old < pieces_.size() && pieces_[old].entry.wallMs + kPieceWaitMs <= nowWallMs) ++old;
  // Only when the newest piece has waited too: a frame still coming in
  // keeps its first pieces.
  if (old == pieces_.size()) flushFront(old, out);
}

void TrafficFolder::Flush(std::vector<TrafficLine>* out) {
  flushFront(pieces_.size(), out);
}

}  // namespace k9t
