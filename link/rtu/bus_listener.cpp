#include "link/rtu/bus_listener.h"

#include <algorithm>
#include <span>
#include <utility>

#include "link/protocol/crc16.h"
#include "link/protocol/reply_length.h"

namespace k9t {
namespace {

constexpr qsizetype kMostFrame = 256;  // Modbus RTU's largest frame
// Bytes kept while no frame is found: beyond this the oldest are noise.
constexpr qsizetype kMostHeld = 2 * kMostFrame;

std::uint8_t At(const QByteArray& b, qsizetype i) { return static_cast<std::uint8_t>(b.at(i)); }

bool CrcHolds(const QByteArray& b, qsizetype at, int length) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(b.constData()) + at;
  const Crc16 crc = CalcCrc16(std::span(data, static_cast<std::size_t>(length - 2)));
  return data[length - 2] == crc.lo && data[length - 1] == crc.hi;
}

// A request's length from its function and the bytes it has so far.
int RequestLength(std::uint8_t function, const QByteArray& b, qsizetype at) {
  const qsizetype have = b.size() - at;
  switch (function) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
      return 8;
    case 0x07: case 0x11:
      return 4;
    case 0x0F: case 0x10:
      return have < 7 ? 0 : 9 + At(b, at + 6);
    case 0x16:
      return 10;
    case 0x17:
      return have < 11 ? 0 : 13 + At(b, at + 10);
    default:
      return -1;
  }
}

}  // namespace

qint64 BusListener::GapFor(int baud) {
  const qint64 chars = baud > 0 ? static_cast<qint64>(3.5 * 11 * 1e9 / baud) : 0;
  return std::max<qint64>(chars, 20'000'000);
}

int BusListener::lengthAt(qsizetype at, Side side) const {
  const qsizetype have = buf_.size() - at;
  if (have < 2) return 0;
  const std::uint8_t slave = At(buf_, at), function = At(buf_, at + 1);
  if (slave > 247) return -1;
  if (side == Side::Request) {
    if (function & 0x80) return -1;
    return RequestLength(function, buf_, at);
  }
  if (slave == 0) return -1;  // nobody answers a broadcast
  const int length = rtu::ReplyLength(function, have >= 3 ? At(buf_, at + 2) : -1);
  return length == -2 ? -1 : length;
}

int BusListener::soundAt(qsizetype at, Side side) const {
  const int length = lengthAt(at, side);
  if (length <= 0) return length;
  if (length > kMostFrame) return -1;
  if (buf_.size() - at < length) return 0;
  return CrcHolds(buf_, at, length) ? length : -1;
}

void BusListener::Feed(const QByteArray& bytes, qint64 nowNs) {
  if (bytes.isEmpty()) return;
  // A pause before these bytes: what was begun before it is not finished by them.
  if (!buf_.isEmpty() && nowNs - lastNs_ > gapNs_) cut(lastNs_, true);
  buf_.append(bytes);
  lastNs_ = nowNs;
  cut(nowNs, false);
}

void BusListener::Idle(qint64 nowNs) {
  if (!buf_.isEmpty() && nowNs - lastNs_ > gapNs_) cut(lastNs_, true);
  if (pending_ && buf_.isEmpty() && nowNs - pending_->atNs > replyWaitNs_) {
    ++figures_.missing;
    emitEvent({HeardEvent::Kind::Unanswered, *pending_, {}, false});
    pending_.reset();
  }
}

void BusListener::Finish(qint64 nowNs) {
  if (!buf_.isEmpty()) cut(nowNs, true);
  if (pending_) {
    ++figures_.missing;
    emitEvent({HeardEvent::Kind::Unanswered, *pending_, {}, false});
    pending_.reset();
  }
}

void BusListener::cut(qint64 nowNs, bool giveUp) {
  while (!buf_.isEmpty()) {
    // A reply to the request waiting, else a request, else a reply to
    // nothing heard: a single write's echo has a request's shape too.
    const int asReply = soundAt(0, Side::Reply), asRequest = soundAt(0, Side::Request);
    int length = 0;
    Side side = Side::Request;
    bool misfit = false;
    if (asReply > 0 && pending_ && replyFits(buf_.left(asReply), &misfit)) {
      length = asReply;
      side = Side::Reply;
    } else if (asRequest > 0) {
      length = asRequest;
    } else if (asReply > 0) {
      length = asReply;
      side = Side::Reply;
    }
    const bool maybe = asReply == 0 || asRequest == 0;
    if (length > 0) {
      flushNoise();
      take(buf_.left(length), side, nowNs);
      buf_.remove(0, length);
      continue;
    }
    if (maybe && !giveUp && buf_.size() < kMostHeld) return;
    // No frame begins here: the byte is noise, with those before it.
    if (noise_.bytes.isEmpty()) {
      // A piece that has a frame's address, function and length but not
      // its CRC is a frame broken on the line.
      noiseShaped_ = false;
      for (Side s : {Side::Request, Side::Reply}) {
        const int n = lengthAt(0, s);
        if (n >= 4 && n <= buf_.size()) noiseShaped_ = true;
      }
    }
    noise_.bytes.append(buf_.at(0));
    noise_.atNs = nowNs;
    buf_.remove(0, 1);
    // A line of nothing but noise is told a piece at a time: what is kept stays bounded.
    if (noise_.bytes.size() >= kMostFrame) flushNoise();
  }
  flushNoise();
}

void BusListener::flushNoise() {
  if (noise_.bytes.isEmpty()) return;
  figures_.noiseBytes += static_cast<quint64>(noise_.bytes.size());
  if (noiseShaped_) ++figures_.crcErrors;
  const HeardFrame piece = std::exchange(noise_, {});
  emitEvent({HeardEvent::Kind::Noise, {}, piece, noiseShaped_});
}

bool BusListener::replyFits(const QByteArray& reply, bool* misfit) const {
  *misfit = false;
  const QByteArray& request = pending_->bytes;
  if (At(reply, 0) != At(request, 0)) return false;
  const std::uint8_t function = At(reply, 1);
  if ((function & 0x7F) != At(request, 1)) return false;
  if (function & 0x80) return true;
  switch (function) {
    case 0x01: case 0x02: {
      const int quantity = At(request, 4) << 8 | At(request, 5);
      *misfit = At(reply, 2) != (quantity + 7) / 8;
      return true;
    }
    case 0x03: case 0x04: {
      const int quantity = At(request, 4) << 8 | At(request, 5);
      *misfit = At(reply, 2) != 2 * quantity;
      return true;
    }
    case 0x05: case 0x06:
      // Its echo, or another request of the same function.
      return reply == request;
    case 0x0F: case 0x10:
      *misfit = reply.left(6) != request.left(6);
      return true;
    default:
      return true;
  }
}

void BusListener::take(const QByteArray& frame, Side side, qint64 atNs) {
  ++figures_.frames;
  if (side == Side::Reply) {
    ++figures_.replies;
    bool misfit = false;
    if (pending_ && replyFits(frame, &misfit)) {
      ++figures_.pairs;
      emitEvent({HeardEvent::Kind::Pair, *pending_, {frame, atNs}, misfit});
      pending_.reset();
      return;
    }
    emitEvent({HeardEvent::Kind::LoneReply, {}, {frame, atNs}, false});
    return;
  }
  ++figures_.requests;
  if (pending_) {
    ++figures_.missing;
    emitEvent({HeardEvent::Kind::Unanswered, *pending_, {}, false});
    pending_.reset();
  }
  if (At(frame, 0) == 0) {
    emitEvent({HeardEvent::Kind::Broadcast, {frame, atNs}, {}, false});
    return;
  }
  pending_ = HeardFrame{frame, atNs};
  emitEvent({HeardEvent::Kind::Request, *pending_, {}, false});
}

}  // namespace k9t
