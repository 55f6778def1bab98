/*
 * Turns each event on the line into one numbered entry of a bounded ring, updates the running
 * figures where its kind has any, and signals the entry to listeners. The methods that take an
 * event change the figures first and then go through one private step that makes room, stores and
 * logs, so a listener finds the figures already up to date. The ring and its byte count must
 * change together. The figures depend on neither: they survive the dropping of old entries and a
 * clear.
 */
#include "link/traffic.h"

#include <QDateTime>

Q_LOGGING_CATEGORY(k9tLink, "k9t.link", QtWarningMsg)

namespace k9t {

const char* TrafficKindName(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::Written:
      return "written";
    case TrafficKind::WriteFailed:
      return "write-failed";
    case TrafficKind::Received:
      return "received";
    case TrafficKind::Accepted:
      return "accepted";
    case TrafficKind::Stale:
      return "stale";
    case TrafficKind::Refused:
      return "refused";
    case TrafficKind::Dropped:
      return "dropped";
    case TrafficKind::BadCrc:
      return "bad-crc";
    case TrafficKind::TooShort:
      return "too-short";
    case TrafficKind::Echo:
      return "echo";
    case TrafficKind::Unconfirmed:
      return "unconfirmed";
    case TrafficKind::Notice:
      return "notice";
  }
  // Reached only by a value outside the enum. Without a default case, a compiler can warn when a
  // new kind is left out above.
  return "?";
}

// A capacity of 0 becomes 1: push would otherwise take the front of an empty ring.
Traffic::Traffic(std::size_t capacity, QObject* parent)
    : QObject(parent), capacity_(capacity == 0 ? 1 : capacity) {}

TrafficEntry& Traffic::push(int screen, TrafficKind kind, const QByteArray& bytes,
                            qint64 monotonicNs) {
  // Gives back the header's bytes as well, since Note adds them to the count after the push.
  const auto drop = [this] {
    bytesHeld_ -= entries_.front().bytes.size() + entries_.front().header.size();
    entries_.pop_front();
  };
  // One drop is enough for the capacity, as each call adds one entry; the byte budget may cost
  // several. The loop stops at an empty ring, so a piece larger than the whole budget is still
  // kept.
  if (entries_.size() >= capacity_) drop();
  while (!entries_.empty() && bytesHeld_ + bytes.size() > kByteBudget) drop();
  // A copy of exactly the bytes: a piece read from the port can carry the
  // capacity of the whole read buffer, which the ring would keep for every
  // entry.
  entries_.push_back({next_++, QDateTime::currentMSecsSinceEpoch(), monotonicNs, screen, kind,
                      QByteArray(bytes.constData(), bytes.size()), QByteArray()});
  bytesHeld_ += bytes.size();
  qCDebug(k9tLink).noquote() << "Form" << screen << TrafficKindName(kind) << bytes.toHex(' ');
  return entries_.back();
}

void Traffic::Note(int screen, TrafficKind kind, const QByteArray& bytes, qint64 monotonicNs,
                   const QByteArray& header) {
  // Accepted, Unconfirmed and Notice count nothing here; their own methods below do that. Requests
  // written at 5 s and 7 s leave the unanswered time at 5 s until an answer resets it to -1.
  switch (kind) {
    case TrafficKind::Written:
      ++figures_.written;
      figures_.lastWrittenNs = monotonicNs;
      if (figures_.firstUnansweredNs < 0) figures_.firstUnansweredNs = monotonicNs;
      break;
    case TrafficKind::WriteFailed:
      ++figures_.writeFailed;
      if (figures_.firstUnansweredNs < 0) figures_.firstUnansweredNs = monotonicNs;
      break;
    // A late answer still ends the silence, but unlike a refusal it leaves the time of the last
    // accepted one alone.
    case TrafficKind::Stale:
      ++figures_.stale;
      ++figures_.answered;
      figures_.firstUnansweredNs = -1;
      break;
    case TrafficKind::Refused:
      ++figures_.refused;
      ++figures_.answered;
      figures_.firstUnansweredNs = -1;
      figures_.lastAcceptedNs = monotonicNs;
      break;
    case TrafficKind::Dropped:
      figures_.droppedBytes += static_cast<quint64>(bytes.size());
      break;
    case TrafficKind::BadCrc:
      ++figures_.badCrc;
      break;
    case TrafficKind::TooShort:
      ++figures_.tooShort;
      break;
    case TrafficKind::Accepted:
    case TrafficKind::Received:
    case TrafficKind::Unconfirmed:
    case TrafficKind::Notice:
    case TrafficKind::Echo:
      break;
  }
  // The header goes in before the signal, so that listeners see the entry complete.
  TrafficEntry& entry = push(screen, kind, bytes, monotonicNs);
  entry.header = header;
  bytesHeld_ += header.size();
  emit added(entry);
}

void Traffic::NoteAccepted(int screen, const QByteArray& frame, qint64 monotonicNs,
                           qint64 responseNs) {
  ++figures_.accepted;
  ++figures_.answered;
  figures_.lastAcceptedNs = monotonicNs;
  figures_.firstUnansweredNs = -1;
  // Nanoseconds to milliseconds: 12'500'000 gives 12.5.
  figures_.lastResponseMs = static_cast<double>(responseNs) / 1e6;
  figures_.responseMsSum += figures_.lastResponseMs;
  emit added(push(screen, TrafficKind::Accepted, frame, monotonicNs));
}

void Traffic::NoteUnconfirmed(int screen, const QString& caption, qint64 monotonicNs) {
  ++figures_.unconfirmed;
  figures_.lastUnconfirmedNs = monotonicNs;
  figures_.lastUnconfirmed = caption;
  emit added(push(screen, TrafficKind::Unconfirmed, caption.toUtf8(), monotonicNs));
}

void Traffic::NoteNotice(int screen, const QString& text, bool alarm, qint64 monotonicNs) {
  figures_.lastNoticeNs = monotonicNs;
  figures_.lastNotice = text;
  figures_.lastNoticeAlarm = alarm;
  emit added(push(screen, TrafficKind::Notice, text.toUtf8(), monotonicNs));
}

void Traffic::NoteLineOpened(const QString& line) {
  // The same line opened again keeps its unanswered time, so a silence runs on across a reopening.
  if (line == lastLine_) return;
  lastLine_ = line;
  figures_.firstUnansweredNs = -1;
}

// Numbering goes on from where it was, so a number is not used twice.
void Traffic::clear() {
  entries_.clear();
  bytesHeld_ = 0;
}

}  // namespace k9t
