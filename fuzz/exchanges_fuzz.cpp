// The frame finder and reply matching (Exchanges, FitOf) and the reply
// checks (Reply, CheckReplyFrame, the reply lengths), driven by scripts of
// requests written, bytes received in any split (true replies, damaged
// replies, replies to other requests, noise) and time passing.
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/module1.h"
#include "link/reply.h"
#include "link/rtu/exchanges.h"
#include "link/rtu/modbus.h"
#include "tests/support/frames.h"

namespace {

using k9t::Exchanges;
using k9t::fuzz::Input;
namespace t = k9t::testing;

// The abort is what the fuzzer records as a finding; the bytes go to stderr in hex first.
[[noreturn]] void Fail(const char* what, const QByteArray& bytes = {}) {
  std::fprintf(stderr, "exchanges: %s %s\n", what, bytes.toHex(' ').constData());
  std::abort();
}

std::uint8_t U(const QByteArray& b, int k) {
  return static_cast<std::uint8_t>(b[k]);
}

bool CrcHolds(const QByteArray& frame) {
  if (frame.size() < 3) return false;
  const std::uint16_t crc = t::TableCrc(frame.left(frame.size() - 2));
  return U(frame, frame.size() - 2) == (crc & 0xFF) && U(frame, frame.size() - 1) == (crc >> 8);
}

// Nine in ten requests go to slave 1, the one the link is set to; the others take any byte,
// broadcast and reserved addresses included.
QByteArray Request(Input& in) {
  const int slave = in.Chance(90) ? 1 : in.Below(256);
  switch (in.Below(5)) {
    case 0:
      return t::ReadRequest(40001 + in.Below(107), 1 + in.Below(12), slave);
    case 1:
      return t::CoilRequest(1 + in.Below(37), slave);
    case 2:
      return t::WriteRegisterRequest(40001 + in.Below(107), in.Word(), slave);
    case 3:
      return t::WriteRegistersRequest(40001 + in.Below(100), {in.Word(), in.Word()}, slave);
    default:
      return in.Bytes(12);  // whatever a caller might write
  }
}

// A reply the controller might send to `request`, possibly damaged.
QByteArray ReplyTo(const QByteArray& request, Input& in) {
  // A raw request may be this short, even empty, and has no function or count to read at fixed
  // offsets.
  if (request.size() < 8) return in.Bytes(8);
  const auto function = U(request, 1);
  QByteArray reply;
  if (in.Chance(10)) {
    reply = t::ExceptionReply(function, in.Below(12), U(request, 0));
  } else if (function == 0x03) {
    // Taking the count modulo 128 keeps the data within a one-byte length (127 words are 254
    // bytes). The reads built above ask for 1 to 12 and get a fitting reply; a raw request with
    // 200 in that byte gets 72 words, a mismatch.
    std::vector<std::uint16_t> words(static_cast<std::size_t>(U(request, 5) % 128));
    for (auto& w : words) w = in.Word();
    reply = t::ReadReply(words, U(request, 0));
  } else {
    reply = t::EchoOf(request);
  }
  switch (in.Below(8)) {
    case 0:  // one byte changed
      if (!reply.isEmpty()) reply[in.Below(int(reply.size()))] = static_cast<char>(in.Byte());
      break;
    case 1:  // cut short
      // Can cut to any length from nothing to the whole reply, so some replies come through
      // intact.
      reply.truncate(in.Below(int(reply.size()) + 1));
      break;
    case 2:  // noise before
      reply.prepend(in.Bytes(4));
      break;
    default:
      break;
  }
  return reply;
}

struct Kept {
  quint64 seq;
  qint64 writtenNs;
  QByteArray request;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Exchanges ex;
  qint64 now = 5'000'000'000;
  // Sequence number s sits at index s - 1. Nothing is removed, so replies to long-answered
  // requests can be played again.
  std::vector<Kept> written;
  // Numbers start at 1, so 0 means none answered yet.
  quint64 lastAnswered = 0;
  // The byte balance: whatever was fed must have been taken as frames, reported lost, or still be
  // held.
  std::size_t fed = 0, taken = 0, dropped = 0;
  k9t::Module1 link;
  link.SlaveId = 1;

  // Drains every frame that can be found now and checks each against the recorded requests. The
  // bound of 1000 turns an endless supply into a failure instead of a hang.
  auto next = [&] {
    for (int guard = 0; guard < 1000; ++guard) {
      QByteArray lost;
      const auto found = ex.Next(now, 1'000'000'000, &lost);
      // Counted before the return, since bytes may be dropped even when no frame is found.
      dropped += static_cast<std::size_t>(lost.size());
      if (!found) return;
      const QByteArray& frame = found->frame;
      taken += static_cast<std::size_t>(frame.size());
      const auto& a = found->answers;
      // It answers a transmission written, still kept, in order.
      if (a.seq <= lastAnswered || a.seq >= ex.NextSeq()) Fail("answer out of order", frame);
      // The check above guarantees a.seq is at least 1, so the subtraction cannot wrap.
      if (a.seq - 1 >= written.size() || written[a.seq - 1].request != a.request)
        Fail("answer to a transmission never written", frame);
      if (ex.Kept() > static_cast<int>(Exchanges::kMaxKept)) Fail("more kept than the bound", frame);
      // An answer also retires the requests it skipped: after 2, an answer to 5 means 3, 4 and 5
      // must all be gone. Has to run before lastAnswered moves on.
      for (quint64 s = lastAnswered + 1; s <= a.seq; ++s)
        if (ex.IsKept(s)) Fail("answered or skipped transmission still kept", frame);
      lastAnswered = a.seq;
      // The frame is a whole reply to that request, by this test's own reckoning.
      if (!CrcHolds(frame)) Fail("CRC does not hold", frame);
      if (U(frame, 0) != U(a.request, 0)) Fail("other slave", frame);
      const auto f = U(frame, 1);
      const auto rf = U(a.request, 1);
      // An exception sets the top bit of the function (0x03 becomes 0x83) and is slave, function,
      // code and two CRC bytes.
      if (f == (rf | 0x80)) {
        if (frame.size() != 5) Fail("exception length", frame);
      } else if (f != rf) {
        Fail("other function", frame);
      } else if (f == 0x03) {
        // Slave, function, byte count and CRC make 5, plus two bytes a register: 12 registers give
        // 29.
        if (frame.size() != 5 + 2 * (U(a.request, 4) << 8 | U(a.request, 5)))
          Fail("read reply length", frame);
      } else if (f == 0x10) {
        // The reply repeats only the first six bytes of the request and has its own CRC, so whole
        // frames cannot be compared.
        if (frame.size() != 8 || frame.left(6) != a.request.left(6)) Fail("write echo", frame);
      } else if (frame != a.request.left(8)) {
        Fail("single write echo", frame);
      }
      // What every screen then does with the batch.
      const k9t::Reply reply(frame, link.SlaveId);
      if (reply.status() != k9t::FrameStatus::Complete) Fail("a found frame not complete", frame);
    }
    Fail("Next() never ran dry");
  };

  while (in.more()) {
    switch (in.Below(6)) {
      case 0: {
        const QByteArray request = Request(in);
        const quint64 seq = ex.Written(request, now);
        // Clear() does not touch `written`, so this also demands that numbering carries on across
        // a Clear().
        if (seq != written.size() + 1) Fail("sequence numbers not 1, 2, ...");
        written.push_back({seq, now, request});
        if (!ex.LastUnanswered() || ex.LastUnanswered()->seq != seq) Fail("last unanswered");
        break;
      }
      case 1:
      case 2: {
        QByteArray bytes;
        if (!written.empty() && in.Chance(80)) {
          const auto& w = written[static_cast<std::size_t>(in.Below(int(written.size())))];
          bytes = ReplyTo(w.request, in);
        } else {
          bytes = in.Bytes(16);
        }
        // In one piece or several.
        while (!bytes.isEmpty()) {
          // At least one byte goes each time, so the loop ends.
          const int n = in.Chance(50) ? int(bytes.size()) : 1 + in.Below(int(bytes.size()));
          ex.Feed(bytes.left(n), now);
          fed += static_cast<std::size_t>(n);
          bytes.remove(0, n);
          // Searching between pieces makes the finder face half-arrived frames.
          if (in.Chance(30)) next();
          if (in.Chance(20)) now += in.Below(50) * 1'000'000;
        }
        break;
      }
      case 3:
        // Widened before multiplying: 2999 ms is 2,999,000,000 ns, too large for a 32-bit int.
        now += static_cast<qint64>(in.Below(3000)) * 1'000'000;
        break;
      case 4:
        next();
        break;
      default:
        if (in.Chance(10)) {
          // The held bytes leave the balance before Clear() discards them; afterwards Held() is 0
          // and the amount is unknown. With 40 fed, 29 taken and 11 held, fed becomes 29.
          fed -= static_cast<std::size_t>(ex.Held());
          ex.Clear();
          if (ex.Held() != 0 || ex.LastUnanswered()) Fail("not clear");
        } else {
          next();
        }
        break;
    }
    if (fed != taken + dropped + static_cast<std::size_t>(ex.Held())) Fail("bytes lost or made up");
  }

  // Any batch, as a screen's rules see it.
  const QByteArray raw(reinterpret_cast<const char*>(data),
                       static_cast<qsizetype>(std::min<std::size_t>(size, 300)));
  // Here the raw input itself, up to 300 bytes, stands in for a received batch, with no request
  // behind it.
  const k9t::Reply reply(raw, link.SlaveId);
  for (int function : {0x03, 0x05, 0x06, 0x10, 0x83})
    for (int decoded : {2, 3, 7, 11, 20})
      if (reply.Is(function, decoded)) {
        const int len = k9t::ReplyFrameLength(raw);
        // The length asked for leaves out the CRC: a one-register read reply is 7 bytes, so 5
        // count, and accepting it for 7 is a failure.
        if (len > raw.size() || !CrcHolds(raw.left(len)) || U(raw, 0) != 1 ||
            U(raw, 1) != function || len - 2 < decoded)
          Fail("Reply::Is accepted a batch it should not", raw);
      }
  const int a = k9t::modbus::FrameLengthAt(raw);
  // Compared only when the first function gives a positive length; otherwise there is nothing to
  // hold the second to.
  if (a > 0 && a != k9t::ReplyFrameLength(raw)) Fail("the two reply lengths differ", raw);
  return 0;
}
