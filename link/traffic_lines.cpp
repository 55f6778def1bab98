#include "traffic_lines.h"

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

void TrafficFolder::Take(const TrafficEntry& entry, std::vector<TrafficLine>* out) {
  // Another screen has another line: what the last one left made no frame.
  if (!pieces_.empty() && entry.screen != pieces_.front().entry.screen) Flush(out);
  if (entry.kind == TrafficKind::Received) {
    if (!entry.bytes.isEmpty()) pieces_.push_back({entry});
    return;
  }
  TrafficLine line{entry};
  if (TakesPieces(entry.kind)) fold(&line, out);
  out->push_back(std::move(line));
}

void TrafficFolder::fold(TrafficLine* line, std::vector<TrafficLine>* out) {
  const QByteArray& frame = line->entry.bytes;
  if (frame.isEmpty() || pieces_.empty()) return;
  // The bytes waiting, and where each piece begins among them.
  QByteArray waiting;
  std::vector<qsizetype> starts;
  for (const Piece& p : pieces_) {
    starts.push_back(waiting.size());
    waiting += p.entry.bytes;
  }
  // The frame finder takes bytes in the order they came: the frame is at
  // the front, unless the link started over meanwhile (a new port, a line
  // lost) and what waits before it made no frame.
  const qsizetype at = waiting.indexOf(frame);
  if (at < 0) return;  // not of these pieces
  if (at > 0) {
    // The piece the frame starts in, and how many of its bytes come before.
    std::size_t k = 0;
    while (k + 1 < starts.size() && starts[k + 1] <= at) ++k;
    if (const qsizetype cut = at - starts[k]; cut > 0) {
      Piece head = pieces_[k];
      head.entry.bytes.truncate(cut);
      pieces_[k].entry.bytes.remove(0, cut);
      pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(k), std::move(head));
      ++k;
    }
    flushFront(k, out);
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
    const qsizetype take = std::min(need, p.entry.bytes.size());
    need -= take;
    if (take == p.entry.bytes.size())
      pieces_.pop_front();
    else
      p.entry.bytes.remove(0, take);  // the rest starts the next frame
  }
}

void TrafficFolder::flushFront(std::size_t count, std::vector<TrafficLine>* out) {
  if (count == 0) return;
  // Pieces that made no frame together are one line: the first one's time,
  // all their bytes.
  TrafficLine line{pieces_.front().entry, 0, 0};
  line.entry.bytes.clear();
  qint64 lastNs = -1;
  for (std::size_t i = 0; i < count && !pieces_.empty(); ++i) {
    const TrafficEntry& e = pieces_.front().entry;
    if (lastNs >= 0) line.largestGapNs = std::max(line.largestGapNs, e.monotonicNs - lastNs);
    lastNs = e.monotonicNs;
    line.entry.bytes += e.bytes;
    ++line.pieces;
    pieces_.pop_front();
  }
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
