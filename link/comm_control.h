// The serial control every screen owns as MSComm1. Every frame written is
// kept until answered (see Exchanges); the received bytes are searched for
// whole replies, and each reply raises OnComm with CommEvent 2, on the UI
// thread; Input then gives that frame and Answered the transmission it
// answers. Bytes that start no reply are dropped and reported through
// Discarded.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "link/line/serial_line.h"
#include "link/rtu/exchanges.h"
#include "link/rtu/pace.h"
#include "link/rtu/rtu_line.h"
#include "link/traffic.h"

namespace k9t {

// What the control has seen on its line, for the link display and the
// benchmark harness.
struct LinkFigures {
  quint64 framesSent = 0;
  quint64 batchesReceived = 0;
  quint64 rejectedCrc = 0;     // a whole frame whose CRC is wrong
  quint64 rejectedLength = 0;  // fewer bytes than the frame or the rule needs
  quint64 accepted = 0;
  quint64 writeFailed = 0;     // frames the line refused or took only in part
  quint64 bytesDiscarded = 0;  // received bytes that started no reply to a request
  quint64 echoesRemoved = 0;   // the adapter's echoes of requests, taken off
  double lastResponseMs = -1;  // request written to reply event, last accepted reply
};

class CommControl : public QObject {
  Q_OBJECT
 public:
  static constexpr int kReceiveEvent = 2;
  static constexpr int kReopenIntervalMs = 1000;
  // The line's rules and their figures are the RTU line's (rtu_line.h).
  static constexpr qint64 kResponseAllowanceNs = RtuLine::kResponseAllowanceNs;
  static constexpr qint64 kTurnaroundNs = RtuLine::kTurnaroundNs;
  static constexpr qint64 kMinFrameGapNs = RtuLine::kMinFrameGapNs;
  static constexpr qint64 kDueSlackNs = RtuLine::kDueSlackNs;
  qint64 DueSlackNs() const { return rtu_.DueSlackNs(); }

  explicit CommControl(std::unique_ptr<SerialLine> line, QObject* parent = nullptr);
  ~CommControl() override;

  int CommPort() const { return commPort_; }
  void setCommPort(int port) { commPort_ = port; }
  // A device name or path typed in place of a port number; empty: use CommPort.
  const QString& PortName() const { return portName_; }
  void setPortName(const QString& name) { portName_ = name; }

  // "baud,N,8,1". Any text is kept; it is checked when the port opens.
  const QString& Settings() const { return settings_; }
  void setSettings(const QString& settings) { settings_ = settings; }

  // Set as the design sets them; a reply is found by its shape whatever
  // they say.
  int InputLen() const { return inputLen_; }
  void setInputLen(int n) { inputLen_ = n; }
  int InputMode() const { return inputMode_; }
  void setInputMode(int mode) { inputMode_ = mode; }
  int RThreshold() const { return rThreshold_; }
  void setRThreshold(int n) { rThreshold_ = n; }

  // Opens or closes the port; closing a closed port is harmless, opening an
  // open one changes nothing. Opening fails for a missing, busy or refused
  // device and for settings the control cannot use: it then returns false,
  // LastError() says why in words and Fault is emitted.
  bool setPortOpen(bool open);
  // Opens the port as setPortOpen does; when it cannot, it is tried again
  // as a line that went away (Lost() holds, Restored comes once it opens).
  bool OpenOrKeepTrying();
  bool PortOpen() const;
  // The open line went away and is being tried again.
  bool Lost() const { return wantOpen_ && !PortOpen(); }

  // Writes one whole request frame at once; the sequence number of the
  // transmission it made, or 0 when nothing went out (a closed line, or a
  // write the line refused or took only in part).
  quint64 setOutput(const QByteArray& frame);

  // The reply frame the last receive event announced, taken from the control.
  QByteArray Input();
  // That frame still, for whoever watches the line beside the screen.
  const QByteArray& LastReceived() const { return lastReceived_; }
  int CommEvent() const { return commEvent_; }
  const Transmission& Answered() const { return answered_; }
  // The sequence number the next frame written gets.
  quint64 NextSeq() const { return rtu_.exchanges().NextSeq(); }
  bool IsUnanswered(quint64 seq) const { return rtu_.exchanges().IsKept(seq); }
  // Gives up an incomplete reply that waited too long, and backs the pace
  // off when the last request went unanswered for its RTO. The screens call
  // it on every tick.
  void Service();
  // The line may still carry the last request or its answer: it has not
  // been answered (by the answer to any copy of it) and was written less
  // than the link's RTO ago, and never more than 1 s ago (PaceHolds may wait
  // longer for a poll or a repeat), or less than its own wire time, its
  // reply's and a turnaround
  // (a request sent now could collide on a two-wire line). Also while the
  // bytes received last, less than a turnaround (at least 3.5 characters)
  // ago, left a frame unfinished or started none: something is still
  // talking on the line, an answer to an earlier request or noise. And for
  // 3.5 characters (1.75 ms at the least) after any byte received, a whole
  // reply too: frames on the line are that far apart, and a controller
  // releases the two-wire line only after its last byte.
  bool LineBusy() const;
  // Whether a poll or a repeat should wait all the same: the controller
  // answers more slowly than one request a second, and the last request
  // has waited less than the pace (which may then exceed 1 s) for its
  // answer. A stop, and a command pressed, go by LineBusy alone, within a
  // second of the press.
  bool PaceHolds() const;
  // When LineBusy turns false if nothing more arrives and nothing is
  // written: NowNs() when the line is free now. A reply, more bytes or a
  // write change it; whoever waits for it asks again then.
  qint64 LineFreeAtNs() const;
  // Emits LineFree once, as soon as the line is free by that rule: a
  // deadline timer, set again while something keeps the line busy. Asking
  // again while it waits changes nothing; a line closed meanwhile ends the
  // wait without the signal.
  void NotifyWhenFree();
  // The pace the repeats keep; the program's link hands every control the
  // same one. A control without one keeps its own.
  void setPace(LinkPace* pace) { rtu_.setPace(pace); }
  LinkPace& Pace() { return rtu_.Pace(); }
  const LinkPace& Pace() const { return rtu_.Pace(); }
  // When the verdict on a command written at `writtenNs` is due: its
  // response timeout, or the controller's round trip as learnt, with room.
  qint64 VerdictDueNs(qint64 writtenNs, const QByteArray& request) const {
    return rtu_.Pace().VerdictDueNs(writtenNs, ResponseTimeoutNs(request));
  }
  // What is known of the adapter's echo (adapter_echo.h), and whether the
  // echo is taken off what is read: shown in the status strip.
  AdapterEcho& Echo() { return rtu_.Echo(); }
  const AdapterEcho& Echo() const { return rtu_.Echo(); }
  bool RemovesEcho() const { return rtu_.Echo().Removing(); }
  // The transmissions kept unanswered, those dropped at the bound, and
  // those forgotten because they can no longer be answered.
  int Kept() const { return rtu_.exchanges().Kept(); }
  quint64 Overflowed() const { return rtu_.exchanges().Overflowed(); }
  quint64 Expired() const { return rtu_.exchanges().Expired(); }
  // The response timeout for a request frame at the line's baud rate.
  qint64 ResponseTimeoutNs(const QByteArray& request) const;
  // When the last reply was found (matching on); -1 before the first.
  qint64 LastAnswerNs() const { return lastAnswerNs_; }
  // Now, on the line's clock.
  qint64 NowNs() const { return line_->nowNs(); }
  int Baud() const { return rtu_.Baud(); }

  QString LastError() const { return lastError_; }
  // The device the next open uses, by the port naming rule.
  QString DeviceName() const;
  void setEnvironment(const QProcessEnvironment& env) { env_ = env; }
  // How often a line that went away is tried again.
  void setReopenInterval(int ms) { reopenTimer_.setInterval(ms); }

  // The program's tap, told everything this control writes, receives and
  // decides, as the line of screen `screen`.
  void setTap(Traffic* tap, int screen) {
    tap_ = tap;
    tapScreen_ = screen;
  }
  // A reply decoded into the screen, or one only shown because it answers
  // a request the screen no longer waits for: for the figures and the tap.
  void NoteDecoded(const QByteArray& frame, const Transmission& answers);
  void NoteStale(const QByteArray& frame);
  // An exception answering a request the screen waits for: an answer, not a value.
  void NoteRefused(const QByteArray& frame);

  const LinkFigures& Figures() const { return figures_; }
  void NoteAccepted();

  SerialLine& line() { return *line_; }
  const SerialLine& line() const { return *line_; }

 signals:
  void OnComm();
  void Discarded(const QByteArray& bytes);
  // The port could not be opened, or the open line went away.
  void Fault(const QString& message);
  // The line came back by itself after it went away.
  void Restored();
  // The line is free, as NotifyWhenFree asked.
  void LineFree();

 private:
  void onReceived(const QByteArray& bytes);
  void drain();
  void noteDropped(const QByteArray& dropped);
  void onLost(const QString& message);
  void tryReopen();
  bool openLine(QString* error);
  void armFree();
  void onFreeTimer();

  std::unique_ptr<SerialLine> line_;
  int commPort_ = 0;
  QString portName_;
  QString settings_;
  int inputLen_ = 0;
  int inputMode_ = 1;
  int rThreshold_ = 0;
  int commEvent_ = 0;
  bool wantOpen_ = false;
  QString lastError_;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
  QTimer reopenTimer_;
  QTimer freeTimer_;
  bool wantFree_ = false;
  qint64 lastWriteNs_ = -1;
  qint64 lastEventNs_ = -1;
  qint64 lastAnswerNs_ = -1;
  RtuLine rtu_;
  LinkFigures figures_;
  // `header`: what the line carried the bytes in (see SerialLine::writtenHeader).
  void tap(TrafficKind kind, const QByteArray& bytes, const QByteArray& header = {});

  Traffic* tap_ = nullptr;
  int tapScreen_ = 0;
  Transmission answered_;
  QByteArray frame_;
  QByteArray lastReceived_;
};

// A baud text: a whole positive number in decimal digits (full-width digits
// count as theirs), blanks around it allowed; anything else, an embedded NUL
// included, gives nothing.
std::optional<qint32> ParseBaud(const QString& text);

// The baud rates the tool takes, from the lowest.
inline constexpr qint32 kStandardBauds[] = {1200,  2400,  4800,  9600,   14400,
                                            19200, 38400, 57600, 115200, 230400};
// "1200、2400、…、230400" (separator "、") or "1200, 2400, ..." (", ").
QString StandardBaudList(const QString& separator);
// A baud text as ParseBaud reads it, taken only when it is one of
// kStandardBauds.
std::optional<qint32> ParseStandardBaud(const QString& text);
// "通信波特率必须是以下之一：1200、2400、…": what the boxes tell.
QString StandardBaudRule();

// Checks a settings text "baud,N,8,1": the baud is one of kStandardBauds
// and the framing is no parity, 8 data bits, 1 stop bit. On failure returns
// false with the reason in `error`.
bool ParseSettings(const QString& settings, LineSettings* out, QString* error);

}  // namespace k9t
