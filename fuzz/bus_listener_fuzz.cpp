// The listener's frame finder and pairing (BusListener), driven by another
// master's traffic as a script: true requests and replies, damaged ones,
// echoes, noise, in any pieces, with pauses. Every byte fed comes out once,
// in order, in a request, a reply or a piece of noise; every frame it makes
// has a CRC that holds; a pair's reply is of its request's slave and
// function; the figures agree with the events.
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

#include "link/rtu/bus_listener.h"
#include "tests/support/frames.h"
#include "fuzz/fuzz_input.h"

namespace {

using k9t::BusListener;
using k9t::HeardEvent;
using k9t::fuzz::Input;
namespace t = k9t::testing;

[[noreturn]] void Fail(const char* what, const QByteArray& bytes = {}) {
  std::fprintf(stderr, "bus_listener: %s %s\n", what, bytes.toHex(' ').constData());
  std::abort();
}

bool CrcHolds(const QByteArray& frame) {
  if (frame.size() < 4) return false;
  const std::uint16_t crc = t::TableCrc(frame.left(frame.size() - 2));
  return static_cast<std::uint8_t>(frame[frame.size() - 2]) == (crc & 0xFF) &&
         static_cast<std::uint8_t>(frame[frame.size() - 1]) == (crc >> 8);
}

QByteArray Piece(Input& in) {
  const int slave = in.Chance(80) ? 1 : in.Below(256);
  QByteArray body;
  body.append(static_cast<char>(slave));
  switch (in.Below(7)) {
    case 0: {  // a read and, often, its reply
      const int n = 1 + in.Below(20);
      body.append('\x03').append(static_cast<char>(in.Byte())).append(static_cast<char>(in.Byte()));
      body.append('\0').append(static_cast<char>(n));
      QByteArray out = t::WithCrc(body);
      if (in.Chance(70)) {
        QByteArray r;
        r.append(static_cast<char>(slave)).append('\x03').append(static_cast<char>(2 * n));
        for (int k = 0; k < 2 * n; ++k) r.append(static_cast<char>(in.Byte()));
        out += t::WithCrc(r);
      }
      return out;
    }
    case 1: {  // a single write and its echo
      body.append(in.Chance(50) ? '\x05' : '\x06');
      for (int k = 0; k < 4; ++k) body.append(static_cast<char>(in.Byte()));
      const QByteArray f = t::WithCrc(body);
      return in.Chance(70) ? f + f : f;
    }
    case 2: {  // a multiple write and its reply
      const int n = 1 + in.Below(8);
      body.append('\x10').append('\0').append(static_cast<char>(in.Byte())).append('\0');
      body.append(static_cast<char>(n)).append(static_cast<char>(2 * n));
      for (int k = 0; k < 2 * n; ++k) body.append(static_cast<char>(in.Byte()));
      return t::WithCrc(body) + (in.Chance(70) ? t::WithCrc(body.left(6)) : QByteArray());
    }
    case 3:  // an exception reply
      body.append(static_cast<char>(0x80 | (1 + in.Below(16)))).append(static_cast<char>(in.Byte()));
      return t::WithCrc(body);
    case 4: {  // a frame with a byte changed
      QByteArray f = t::WithCrc(body.append('\x03').append(QByteArray(4, '\x01')));
      f[in.Below(static_cast<int>(f.size()))] = static_cast<char>(in.Byte());
      return f;
    }
    default:  // noise
      return in.Bytes(12);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  BusListener listener(20'000'000, 500'000'000);
  QByteArray fed, told;
  quint64 requests = 0, missing = 0, pairs = 0, replies = 0;
  listener.onEvent = [&](const HeardEvent& e) {
    using K = HeardEvent::Kind;
    switch (e.kind) {
      case K::Request:
      case K::Broadcast:
        if (!CrcHolds(e.request.bytes)) Fail("a request without its CRC", e.request.bytes);
        told += e.request.bytes;
        ++requests;
        break;
      case K::Pair:
        if (!CrcHolds(e.reply.bytes)) Fail("a reply without its CRC", e.reply.bytes);
        if (e.reply.bytes[0] != e.request.bytes[0] ||
            (e.reply.bytes[1] & 0x7F) != e.request.bytes[1])
          Fail("a reply paired with another's request", e.request.bytes + e.reply.bytes);
        told += e.reply.bytes;
        ++pairs;
        ++replies;
        break;
      case K::LoneReply:
        if (!CrcHolds(e.reply.bytes)) Fail("a reply without its CRC", e.reply.bytes);
        told += e.reply.bytes;
        ++replies;
        break;
      case K::Unanswered:
        ++missing;
        break;
      case K::Noise:
        if (e.reply.bytes.isEmpty() || e.reply.bytes.size() > 256) Fail("a piece of noise", e.reply.bytes);
        told += e.reply.bytes;
        break;
    }
  };
  qint64 now = 0;
  while (in.more()) {
    const QByteArray bytes = Piece(in);
    fed += bytes;
    for (qsizetype at = 0; at < bytes.size();) {
      const int part = 1 + in.Below(40);
      now += 1'000'000;
      listener.Feed(bytes.mid(at, part), now);
      at += part;
    }
    if (in.Chance(10)) {
      now += in.Chance(50) ? 30'000'000 : 600'000'000;
      listener.Idle(now);
    }
  }
  listener.Finish(now);
  if (told != fed) Fail("the bytes told are not the bytes fed", told.left(64));
  const auto& f = listener.figures();
  if (f.requests != requests || f.missing != missing || f.pairs != pairs || f.replies != replies)
    Fail("figures that do not agree with the events");
  if (f.frames != f.requests + f.replies) Fail("frames that are neither request nor reply");
  return 0;
}
