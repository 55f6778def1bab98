#include "link/rtu/exchanges.h"

#include <algorithm>
#include <span>

#include "link/protocol/crc16.h"
#include "link/protocol/reply_length.h"
#include "link/rtu/modbus.h"

namespace k9t {
namespace {

std::uint8_t At(QByteArrayView b, qsizetype k) {
  return static_cast<std::uint8_t>(b[k]);
}

bool CrcHolds(QByteArrayView frame) {
  return HasValidCrc(std::span(reinterpret_cast<const std::uint8_t*>(frame.data()),
                               static_cast<std::size_t>(frame.size())));
}

// The first `n` bytes of `bytes` equal those of `request`.
bool SameStart(QByteArrayView bytes, QByteArrayView request, qsizetype n) {
  // With only part of a reply there, just that part is compared: 3 bytes of an 8-byte echo are
  // checked as 3.
  n = std::min({n, bytes.size(), request.size()});
  return bytes.first(n) == request.first(n);
}

bool IsWrite(QByteArrayView request) {
  const std::uint8_t f = request.size() > 1 ? At(request, 1) : 0;
  return f == modbus::kWriteSingleCoil || f == modbus::kWriteSingleRegister ||
         f == modbus::kWriteMultipleRegisters;
}

}  // namespace

Fit FitOf(QByteArrayView bytes, QByteArrayView request, int* length) {
  const qsizetype n = bytes.size();
  if (n == 0 || request.size() < 8) return Fit::No;
  if (At(bytes, 0) != At(request, 0)) return Fit::No;
  if (n < 2) return Fit::Prefix;
  const std::uint8_t function = At(request, 1);
  // The length by the one reply-length rule, with the byte count a read of
  // this request's quantity must give.
  int len = 0;
  if (At(bytes, 1) == (function | modbus::kExceptionBit)) {
    len = rtu::ReplyLength(At(bytes, 1), -1);
  } else if (At(bytes, 1) != function) {
    return Fit::No;
  } else if (function == modbus::kReadHoldingRegisters) {
    // Two registers asked for make a count of 4 and a 9-byte reply; a reply with another byte
    // count cannot answer this request.
    const int count = 2 * (At(request, 4) << 8 | At(request, 5));
    len = rtu::ReplyLength(function, count);
    if (n >= 3 && At(bytes, 2) != count) return Fit::No;
  } else if (function == modbus::kWriteSingleCoil || function == modbus::kWriteSingleRegister) {
    // The echo of a single write is the request itself.
    len = rtu::ReplyLength(function, -1);
    if (!SameStart(bytes, request, len)) return Fit::No;
  } else if (function == modbus::kWriteMultipleRegisters) {
    // Slave, function, start and quantity come back, then a CRC of their own.
    len = rtu::ReplyLength(function, -1);
    if (!SameStart(bytes, request, 6)) return Fit::No;
  } else {
    return Fit::No;
  }
  if (n < len) return Fit::Prefix;
  *length = len;
  return CrcHolds(bytes.first(len)) ? Fit::Whole : Fit::Corrupt;
}

quint64 Exchanges::Written(const QByteArray& request, qint64 nowNs) {
  if (kept_.size() >= kMaxKept) {
    beforeFrontNs_ = kept_.front().writtenNs;
    kept_.pop_front();
    ++overflowed_;
  }
  const quint64 seq = nextSeq_++;
  kept_.push_back({seq, nowNs, request});
  return seq;
}

void Exchanges::Feed(QByteArrayView bytes, qint64 nowNs) {
  if (bytes.isEmpty()) return;
  held_.append(bytes.data(), bytes.size());
  pieces_.push_back({bytes.size(), nowNs});
}

void Exchanges::Consume(qsizetype n) {
  held_.remove(0, n);
  while (n > 0 && !pieces_.empty()) {
    const qsizetype take = std::min(n, pieces_.front().left);
    pieces_.front().left -= take;
    n -= take;
    if (pieces_.front().left == 0) pieces_.pop_front();
  }
}

std::optional<AnsweredFrame> Exchanges::Next(qint64 nowNs, qint64 partialTimeoutNs,
                                             QByteArray* dropped, const AfterSilence* after,
                                             const EarliestAnswer* earliest) {
  while (!held_.isEmpty()) {
    const bool tooSoon = earliest && HeldSinceNs() >= earliest->writtenNs && nowNs < earliest->atNs;
    bool prefix = false;
    bool corrupt = false;
    auto whole = kept_.end();
    int wholeLength = 0;
    for (auto it = kept_.begin(); it != kept_.end() && whole == kept_.end(); ++it) {
      int length = 0;
      switch (FitOf(held_, it->request, &length)) {
        case Fit::Whole:
          if (tooSoon && IsWrite(it->request)) break;
          whole = it;
          wholeLength = length;
          break;
        case Fit::Prefix:
          prefix = true;
          break;
        case Fit::Corrupt:
          corrupt = true;
          break;
        case Fit::No:
          break;
      }
    }
    if (whole != kept_.end()) {
      if (after && whole->writtenNs < after->sinceNs) {
        const auto sooner = Sooner(nowNs, *after);
        if (sooner != kept_.end()) {
          whole = sooner;
          FitOf(held_, whole->request, &wholeLength);
        }
      }
      AnsweredFrame found{held_.left(wholeLength), *whole};
      Consume(wholeLength);
      beforeFrontNs_ = whole->writtenNs;
      // Older ones were never answered: the controller answers in order.
      kept_.erase(kept_.begin(), std::next(whole));
      return found;
    }
    if (prefix && nowNs - HeldSinceNs() < partialTimeoutNs) return std::nullopt;
    if (corrupt)
      ++badCrc_;
    else if (prefix)
      ++incomplete_;
    dropped->append(held_.front());
    Consume(1);
  }
  return std::nullopt;
}

std::deque<Transmission>::iterator Exchanges::Sooner(qint64 nowNs, const AfterSilence& after) {
  // The older copies it fits, from the silence: the answer to one of them
  // comes no sooner after the last answer than it was written after the
  // transmission before it (that one, or an older one, being the last
  // answered), less three quarters of that for the controller's uneven
  // times.
  const auto none = kept_.end();
  qint64 least = -1;
  qint64 before = beforeFrontNs_;
  auto younger = kept_.end();
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    int length = 0;
    const bool fits = FitOf(held_, it->request, &length) == Fit::Whole;
    if (it->writtenNs >= after.lastAnswerNs) {
      if (fits) {
        younger = it;
        break;
      }
    } else if (fits) {
      // An older copy from after the return, or one first written with
      // no transmission before it: no rule says it was never heard.
      if (it->writtenNs >= after.sinceNs || before < 0) return none;
      const qint64 gap = it->writtenNs - before;
      least = least < 0 ? gap : std::min(least, gap);
    }
    before = it->writtenNs;
  }
  if (least < 0 || nowNs - after.lastAnswerNs >= least / 4) return none;
  return younger;
}

int Exchanges::Forget(qint64 cutNs) {
  int n = 0;
  while (!kept_.empty() && kept_.front().writtenNs < cutNs) {
    beforeFrontNs_ = kept_.front().writtenNs;
    kept_.pop_front();
    ++n;
  }
  expired_ += static_cast<quint64>(n);
  return n;
}

void Exchanges::Clear() {
  kept_.clear();
  held_.clear();
  pieces_.clear();
  beforeFrontNs_ = -1;
}

bool Exchanges::IsKept(quint64 seq) const {
  return std::any_of(kept_.begin(), kept_.end(),
                     [seq](const Transmission& t) { return t.seq == seq; });
}

const Transmission* Exchanges::LastUnanswered() const {
  // The pointer returned below leads into kept_ and is good only while its entry stays: a match,
  // the bound or Clear() removes it.
  if (kept_.empty() || kept_.back().seq + 1 != nextSeq_) return nullptr;
  return &kept_.back();
}

}  // namespace k9t
