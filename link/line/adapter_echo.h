// An RS-485 adapter whose receiver stays on while it sends (a two-wire
// adapter without automatic receiver switching, some converters and relays)
// hands back every request, byte for byte, before the controller's answer.
// A single write (05, 06) is answered by its own bytes: taken for the
// answer, its echo would confirm a command the controller never heard.
//
// What the link knows of it: an echo is seen when a request's own bytes come
// back first, whole, while it is being sent or at once after: at connect the
// main screen's probe, a read, shows it at once (so do the care tools' and
// the command line's first exchanges, which are reads); a read or a
// multiple write answered without its bytes coming back first shows there
// is none (three in a row once an echo was seen, as one echo can be lost in
// a collision). A single write's bytes coming back alone prove nothing, as
// they are also its answer, unless they came before the controller could
// have heard the request and answered it (rtu_line.h). Once seen, the echo
// is taken off what arrives after every request. The setting can also have
// it taken off always, or never.
//
// The knowledge belongs to the program's lines: every screen's line and a
// care tool's shares it, and a line opened to another device or at another
// baud rate learns it afresh.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace k9t {

enum class EchoChoice {
  Detect,  // taken off once seen (the default)
  Remove,  // always taken off
  Keep,    // never taken off: an adapter that does not echo, whatever comes
};

// The choice as the settings file and K9T_ADAPTER_ECHO spell it ("detect",
// "remove", "keep"; also "auto", "on", "off"); nothing for another text.
std::optional<EchoChoice> EchoChoiceOf(const QString& text);
QString EchoChoiceText(EchoChoice choice);

class AdapterEcho {
 public:
  // How many reads answered without their echo, once an echo was seen,
  // show that the adapter no longer echoes.
  static constexpr int kMissesToForget = 3;

  EchoChoice choice() const { return choice_; }
  void setChoice(EchoChoice choice) { choice_ = choice; }

  // A line opened to `device` at `baud`: another adapter than the last is
  // learnt afresh.
  void Opened(const QString& device, int baud);
  // Forgets what was learnt (the operator connects again).
  void Reset();

  // Whether the link takes the echo off what arrives after each request.
  bool Removing() const {
    return choice_ == EchoChoice::Remove ||
           (choice_ == EchoChoice::Detect && state_ == State::Seen);
  }
  // Whether the link looks for it at all.
  bool Watching() const { return choice_ != EchoChoice::Keep; }
  // Nothing is known yet: neither an echo nor an answer without one came.
  bool Unknown() const { return state_ == State::Unknown; }
  bool Seen() const { return state_ == State::Seen; }

  // A request's own bytes came back first, as only an echo can.
  void Echoed();
  // A request no answer is mistaken with was answered without them.
  void Answered();

 private:
  enum class State { Unknown, None, Seen };
  EchoChoice choice_ = EchoChoice::Detect;
  State state_ = State::Unknown;
  int misses_ = 0;
  QString device_;
  int baud_ = -1;
};

// The echo of the last request written, looked for in the bytes that arrive
// from its write until a deadline: the bytes that may still be it are held,
// the rest are passed on in order.
class EchoFilter {
 public:
  struct Result {
    QByteArray passed;  // not the echo, in order, before it
    QByteArray echo;    // the echo, once whole
    QByteArray after;   // what came after it in the same bytes
  };

  // `frame` was written; its echo is looked for until `untilNs`.
  void Expect(const QByteArray& frame, qint64 untilNs);
  // Bytes that arrived. Once the echo was whole nothing more is held.
  Result Feed(QByteArrayView bytes);
  // The wait is over at `nowNs`: the bytes held go back, and nothing more
  // is looked for.
  QByteArray Expire(qint64 nowNs);
  // Stops looking; the bytes held go back.
  QByteArray Stop();

  bool Looking() const { return looking_; }
  qint64 UntilNs() const { return untilNs_; }
  const QByteArray& Frame() const { return frame_; }

 private:
  QByteArray frame_;
  QByteArray held_;
  qint64 untilNs_ = 0;
  bool looking_ = false;
};

}  // namespace k9t
