/*
 * Turns the echo setting's text to and from its choice, keeps what has been learnt about whether
 * the adapter echoes, and picks a request's echo out of the arriving bytes. The learnt state moves
 * on Echoed and Answered and falls back to unknown on Reset. The filter is armed by Expect for one
 * frame, then fed, and ends at the whole echo, Expire or Stop.
 */
#include "link/line/adapter_echo.h"

#include <utility>

namespace k9t {

std::optional<EchoChoice> EchoChoiceOf(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == u"detect" || t == u"auto") return EchoChoice::Detect;
  if (t == u"remove" || t == u"on") return EchoChoice::Remove;
  if (t == u"keep" || t == u"off") return EchoChoice::Keep;
  return std::nullopt;
}

QString EchoChoiceText(EchoChoice choice) {
  switch (choice) {
    case EchoChoice::Detect:
      return QStringLiteral("detect");
    case EchoChoice::Remove:
      return QStringLiteral("remove");
    case EchoChoice::Keep:
      return QStringLiteral("keep");
  }
  return {};
}

void AdapterEcho::Opened(const QString& device, int baud) {
  // The same device at the same baud keeps what was learnt, so reopening a line need not learn it
  // again.
  if (device == device_ && baud == baud_) return;
  device_ = device;
  baud_ = baud;
  Reset();
}

void AdapterEcho::Reset() {
  state_ = State::Unknown;
  misses_ = 0;
}

void AdapterEcho::Echoed() {
  state_ = State::Seen;
  misses_ = 0;
}

void AdapterEcho::Answered() {
  // Misses count only after an echo was seen: the first two answers return here, the third sets
  // None. From Unknown one answer is enough.
  if (state_ == State::Seen && ++misses_ < kMissesToForget) return;
  state_ = State::None;
  misses_ = 0;
}

void EchoFilter::Expect(const QByteArray& frame, qint64 untilNs) {
  frame_ = frame;
  held_.clear();
  untilNs_ = untilNs;
  looking_ = !frame.isEmpty();
}

EchoFilter::Result EchoFilter::Feed(QByteArrayView bytes) {
  Result r;
  if (!looking_) {
    r.passed = bytes.toByteArray();
    return r;
  }
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // With 01 03 01 05 expected and 01 03 01 03 received, the last byte breaks the match: 01 and
    // 03 are passed on, and 01 03 stays held as a possible new start, even across calls.
    held_.append(bytes[i]);
    // The held bytes are a start of the echo, or the first of them is not
    // part of it: it goes on, and the rest is looked at again.
    while (!held_.isEmpty() && !frame_.startsWith(held_)) {
      r.passed.append(held_.front());
      held_.remove(0, 1);
    }
    if (held_.size() == frame_.size()) {
      r.echo = std::exchange(held_, QByteArray());
      r.after = bytes.sliced(i + 1).toByteArray();
      looking_ = false;
      break;
    }
  }
  return r;
}

QByteArray EchoFilter::Expire(qint64 nowNs) {
  if (!looking_ || nowNs < untilNs_) return {};
  return Stop();
}

QByteArray EchoFilter::Stop() {
  looking_ = false;
  return std::exchange(held_, QByteArray());
}

}  // namespace k9t
