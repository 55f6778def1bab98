// The program-wide tap on the line: every frame written, every piece
// received and every verdict on what was received, with the time it
// happened, kept in a bounded ring for the traffic monitor and counted for
// the status strip. It lives as long as the program, so its figures do not
// start over when the screen changes. With
// QT_LOGGING_RULES="k9t.link.debug=true" every entry is also logged in hex.
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <deque>

Q_DECLARE_LOGGING_CATEGORY(k9tLink)

namespace k9t {

enum class TrafficKind {
  Written,      // a request frame went out whole
  WriteFailed,  // the line refused it, or took only part of it
  Received,     // bytes as the line delivered them
  Accepted,     // a reply decoded into the screen
  Stale,        // an answer to a request the screen no longer waits for: shown only
  Refused,      // an exception answering what the screen waits for
  Dropped,      // bytes that start no reply to any request sent
  BadCrc,       // a reply of the right shape whose CRC is wrong
  TooShort,     // the start of a reply whose rest never came
  Echo,         // the adapter's echo of a request, taken off what is read
  Unconfirmed,  // a command without its echo in time; the bytes hold its caption in UTF-8
  Notice,       // a command's outcome in words; the bytes hold the text in UTF-8
};

// The kind's name in the link's debug log ("accepted"); the traffic monitor
// has its own words for the operator.
const char* TrafficKindName(TrafficKind kind);

struct TrafficEntry {
  quint64 number = 0;      // 1, 2, ... over the whole run
  qint64 wallMs = 0;       // milliseconds since the epoch
  qint64 monotonicNs = 0;  // the line's clock
  int screen = 0;          // the screen whose line it was, 0 when none
  TrafficKind kind = TrafficKind::Written;
  QByteArray bytes;
  // The header a network line carried the frame in (Modbus TCP's MBAP
  // header); empty on a serial line.
  QByteArray header;
};

struct TrafficFigures {
  quint64 written = 0;
  quint64 writeFailed = 0;
  // Every frame that answers a request of ours, whether the screen uses it
  // or not: accepted, stale and refused together.
  quint64 answered = 0;
  quint64 accepted = 0;
  quint64 stale = 0;
  quint64 refused = 0;
  quint64 badCrc = 0;
  quint64 tooShort = 0;
  quint64 droppedBytes = 0;
  quint64 unconfirmed = 0;
  qint64 lastUnconfirmedNs = -1;
  QString lastUnconfirmed;  // the caption of the last command not confirmed
  // The last outcome told in words, for the strip; `lastNoticeAlarm` when it
  // is one the operator must act on.
  qint64 lastNoticeNs = -1;
  QString lastNotice;
  bool lastNoticeAlarm = false;
  int lastNoticeScreen = 0;  // the screen it was told on
  qint64 lastWrittenNs = -1;
  qint64 lastAcceptedNs = -1;
  double lastResponseMs = -1;
  double responseMsSum = 0;  // over `accepted`, for the average
  // The first request written, or refused by the line, since the last answer;
  // -1 while every request so far has been answered.
  qint64 firstUnansweredNs = -1;
  // `answered` when the line last opened: more since, and the controller
  // has been reached on this line.
  quint64 answeredBeforeLine = 0;
};

class Traffic : public QObject {
  Q_OBJECT
 public:
  static constexpr std::size_t kDefaultCapacity = 20000;
  // Nor more bytes than this together, however large the pieces a flood
  // comes in: beyond it the oldest entries go, as at the capacity. A busy
  // line of frames stays far below it.
  static constexpr qint64 kByteBudget = qint64{8} << 20;

  explicit Traffic(std::size_t capacity = kDefaultCapacity, QObject* parent = nullptr);

  void Note(int screen, TrafficKind kind, const QByteArray& bytes, qint64 monotonicNs,
            const QByteArray& header = {});
  // A reply decoded, `responseNs` after its request was written.
  void NoteAccepted(int screen, const QByteArray& frame, qint64 monotonicNs, qint64 responseNs);
  // A command the operator gave had no echo in time and may not have run.
  void NoteUnconfirmed(int screen, const QString& caption, qint64 monotonicNs);
  // A command's outcome in words, shown in the strip for a while and listed.
  void NoteNotice(int screen, const QString& text, bool alarm, qint64 monotonicNs);
  // A line opened: `line` names it (its device and settings). Another line
  // than the last one owes nothing of the silence before it, counted on
  // another clock.
  void NoteLineOpened(const QString& line);

  const std::deque<TrafficEntry>& entries() const { return entries_; }
  const TrafficFigures& figures() const { return figures_; }
  std::size_t capacity() const { return capacity_; }
  // The bytes the entries hold.
  qint64 bytesHeld() const { return bytesHeld_; }
  void clear();

 signals:
  void added(const k9t::TrafficEntry& entry);

 private:
  TrafficEntry& push(int screen, TrafficKind kind, const QByteArray& bytes, qint64 monotonicNs);

  std::size_t capacity_;
  std::deque<TrafficEntry> entries_;
  qint64 bytesHeld_ = 0;
  QString lastLine_;
  TrafficFigures figures_;
  quint64 next_ = 1;
};

}  // namespace k9t
