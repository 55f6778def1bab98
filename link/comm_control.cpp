/*
 * Carries requests and replies between a screen and one serial line. A request is written and
 * registered with rtu_; incoming bytes go through rtu_, which strips echoes and cuts out frames,
 * and each frame is announced by OnComm, whose handler collects it with Input(). Service() must be
 * called as time passes, for what is decided by the clock and not by new bytes. When the line is
 * lost, a timer reopens it for as long as wantOpen_ holds. Figures and the optional tap record
 * what happens on the way.
 */
#include "link/comm_control.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <limits>

#include "link/rtu/modbus.h"

namespace k9t {

CommControl::CommControl(std::unique_ptr<SerialLine> line, QObject* parent)
    : QObject(parent), line_(std::move(line)) {
  // The unique_ptr owns the line; a QObject parent would delete it a second time.
  line_->setParent(nullptr);
  rtu_.setEcho(line_->adapterEcho());
  connect(line_.get(), &SerialLine::received, this, &CommControl::onReceived);
  connect(line_.get(), &SerialLine::lost, this, &CommControl::onLost);
  connect(line_.get(), &SerialLine::notice, this, [this](const QString& message) {
    if (tap_) tap_->NoteNotice(tapScreen_, message, true, line_->nowNs());
  });
  reopenTimer_.setInterval(kReopenIntervalMs);
  connect(&reopenTimer_, &QTimer::timeout, this, &CommControl::tryReopen);
  freeTimer_.setSingleShot(true);
  // The waits are a few milliseconds, too short for the slack of Qt's default timer.
  freeTimer_.setTimerType(Qt::PreciseTimer);
  connect(&freeTimer_, &QTimer::timeout, this, &CommControl::onFreeTimer);
}

CommControl::~CommControl() {
  reopenTimer_.stop();
  freeTimer_.stop();
  line_->close();
}

QString CommControl::DeviceName() const {
  return PortDevice(commPort_, portName_, env_);
}

// Leaves rtu_'s pending state alone; both callers clear it after success. On failure the reason is
// in `error`, which must not be null.
bool CommControl::openLine(QString* error) {
  LineSettings settings;
  if (!ParseSettings(settings_, &settings, error)) return false;
  const QString device = DeviceName();
  if (device.isEmpty()) {
    *error = QCoreApplication::translate("k9t::CommControl", "串口号 %1 无效：没有对应的串口设备")
                 .arg(commPort_);
    return false;
  }
  if (!line_->open(device, settings)) {
    *error = line_->errorText();
    return false;
  }
  rtu_.setBaud(settings.baud);
  // Asked only after the open, since the line may choose there what carries its bytes, and the
  // timing depends on that.
  rtu_.setTiming(line_->timing());
  // A line opened to another device or at another rate learns the
  // adapter's echo afresh.
  rtu_.Echo().Opened(device, settings.baud);
  return true;
}

bool CommControl::setPortOpen(bool open) {
  if (!open) {
    // Cleared before the close, so a loss reported while closing does not start the reopen timer.
    wantOpen_ = false;
    wantFree_ = false;
    freeTimer_.stop();
    reopenTimer_.stop();
    line_->close();
    rtu_.Clear();
    return true;
  }
  if (line_->isOpen()) return true;
  reopenTimer_.stop();
  QString error;
  if (!openLine(&error)) {
    wantOpen_ = false;
    lastError_ = error;
    emit Fault(error);
    return false;
  }
  wantOpen_ = true;
  lastError_.clear();
  rtu_.Clear();
  if (tap_) tap_->NoteLineOpened(DeviceName() + u'|' + settings_);
  return true;
}

bool CommControl::PortOpen() const {
  return line_->isOpen();
}

// Returns the number rtu_ gives the request, or 0 when the line is closed or did not take the
// whole frame. framesSent counts the attempt, so it includes the failed ones.
quint64 CommControl::setOutput(const QByteArray& frame) {
  if (!line_->isOpen()) return 0;
  // Whatever is still on its way belongs to earlier requests; it stays for
  // the frame finder, which needs no clean slate.
  lastWriteNs_ = line_->nowNs();
  ++figures_.framesSent;
  if (line_->write(frame) != frame.size()) {
    // Not on the line as a request: nothing waits for its answer, and the
    // caller learns that nothing went out. Counted and shown.
    ++figures_.writeFailed;
    tap(TrafficKind::WriteFailed, frame);
    return 0;
  }
  const quint64 seq = rtu_.Written(frame, lastWriteNs_);
  tap(TrafficKind::Written, frame, line_->writtenHeader());
  return seq;
}

void CommControl::tap(TrafficKind kind, const QByteArray& bytes, const QByteArray& header) {
  if (tap_) tap_->Note(tapScreen_, kind, bytes, line_->nowNs(), header);
}

// To be called while the frame is being handled: the time shown to the tap runs from the request's
// write to lastEventNs_, which drain() sets just before OnComm.
void CommControl::NoteDecoded(const QByteArray& frame, const Transmission& answers) {
  NoteAccepted();
  // From its copy, unless that dates from a silence: which copy the
  // controller heard then cannot be told, and the last one is the nearest.
  const qint64 from = rtu_.FromSilence(answers) ? lastWriteNs_ : answers.writtenNs;
  if (tap_) tap_->NoteAccepted(tapScreen_, frame, line_->nowNs(), lastEventNs_ - from);
}

void CommControl::NoteStale(const QByteArray& frame) {
  tap(TrafficKind::Stale, frame);
}

void CommControl::NoteRefused(const QByteArray& frame) {
  tap(TrafficKind::Refused, frame);
}

void CommControl::Service() {
  drain();
  rtu_.Service(line_->nowNs());
}

bool CommControl::LineBusy() const {
  return rtu_.LineBusy(line_->nowNs());
}

bool CommControl::PaceHolds() const {
  return rtu_.PaceHolds(line_->nowNs());
}

qint64 CommControl::LineFreeAtNs() const {
  return rtu_.FreeAtNs(line_->nowNs());
}

// Asks for one LineFree. Further calls before it comes are absorbed, and a closed line gives none.
void CommControl::NotifyWhenFree() {
  if (wantFree_ || !line_->isOpen()) return;
  wantFree_ = true;
  armFree();
}

void CommControl::armFree() {
  // Whole milliseconds, rounded up: never before the line is free, at most
  // a millisecond after; a second at the most, then it looks again.
  const qint64 wait = LineFreeAtNs() - line_->nowNs();
  // A wait of 2,300,000 ns becomes 3 ms, a moment already past becomes 0, and 4 s becomes 1000 ms.
  const qint64 ms = std::clamp<qint64>((wait + 999'999) / 1'000'000, 0, 1000);
  freeTimer_.start(static_cast<int>(ms));
}

void CommControl::onFreeTimer() {
  if (!wantFree_) return;
  if (!line_->isOpen()) {
    wantFree_ = false;
    return;
  }
  // The line may have become busy again since the timer was set, so the state is checked again
  // before anyone is told.
  if (LineBusy()) {
    armFree();
    return;
  }
  // Cleared before the signal, so that a handler can ask for the next one.
  wantFree_ = false;
  emit LineFree();
}

qint64 CommControl::ResponseTimeoutNs(const QByteArray& request) const {
  return rtu_.ResponseTimeoutNs(request);
}

void CommControl::noteDropped(const QByteArray& dropped) {
  if (dropped.isEmpty()) return;
  figures_.bytesDiscarded += static_cast<quint64>(dropped.size());
  emit Discarded(dropped);
}

void CommControl::drain() {
  // One event per reply; the handler may write the next request meanwhile.
  for (;;) {
    const qint64 now = line_->nowNs();
    RtuLine::Step step = rtu_.Next(now);
    figures_.rejectedCrc += step.badCrc;
    figures_.rejectedLength += step.tooShort;
    // Dropped bytes are reported before the frame found in the same step, and also when no frame
    // was found.
    if (!step.dropped.isEmpty())
      tap(step.badCrc     ? TrafficKind::BadCrc
          : step.tooShort ? TrafficKind::TooShort
                          : TrafficKind::Dropped,
          step.dropped);
    noteDropped(step.dropped);
    if (!step.found) return;
    ++figures_.batchesReceived;
    // Answer, frame and times are all set before OnComm, because the handler reads them. The frame
    // is emptied afterwards, so Input() outside the event gives nothing.
    answered_ = std::move(step.found->answers);
    frame_ = std::move(step.found->frame);
    lastReceived_ = frame_;
    commEvent_ = kReceiveEvent;
    lastEventNs_ = now;
    lastAnswerNs_ = now;
    emit OnComm();
    frame_.clear();
  }
}

QByteArray CommControl::Input() {
  // Takes the frame away: a second call in the same event returns an empty array.
  return std::exchange(frame_, QByteArray());
}

void CommControl::NoteAccepted() {
  ++figures_.accepted;
  // Without a write, or with one newer than the last event, the earlier figure stays. Written at
  // 5,000,000 ns and received at 17,500,000 ns gives 12.5 ms.
  if (lastWriteNs_ >= 0 && lastEventNs_ >= lastWriteNs_)
    figures_.lastResponseMs = static_cast<double>(lastEventNs_ - lastWriteNs_) / 1e6;
}

void CommControl::onReceived(const QByteArray& bytes) {
  tap(TrafficKind::Received, bytes, line_->receivedHeader());
  const QByteArray echo = rtu_.Received(bytes, line_->nowNs());
  if (!echo.isEmpty()) {
    ++figures_.echoesRemoved;
    tap(TrafficKind::Echo, echo);
  }
  // drain() returns nothing, so its outcome is read from the counters. Settled() hears of
  // discarded bytes only if no frame came with them: noise alone gives true and false, noise
  // before a good frame false and true, half a frame false and false.
  const quint64 discardedBefore = figures_.bytesDiscarded;
  const quint64 foundBefore = figures_.batchesReceived;
  drain();
  const bool found = figures_.batchesReceived != foundBefore;
  rtu_.Settled(line_->nowNs(), figures_.bytesDiscarded != discardedBefore && !found, found);
}

bool CommControl::OpenOrKeepTrying() {
  if (setPortOpen(true)) return true;
  // Set after the attempt, since a failed setPortOpen() has just cleared it; without it
  // tryReopen() would stop at its first tick.
  wantOpen_ = true;
  reopenTimer_.start();
  return false;
}

void CommControl::onLost(const QString& message) {
  rtu_.Clear();
  lastError_ = message;
  emit Fault(message);
  // Keep trying, calmly, for as long as the screen wants the line: the
  // adapter may be plugged in again.
  if (wantOpen_) reopenTimer_.start();
}

void CommControl::tryReopen() {
  if (!wantOpen_ || line_->isOpen()) {
    reopenTimer_.stop();
    return;
  }
  QString error;
  // Silent on failure: the fault was already announced, and the timer simply ticks again.
  if (!openLine(&error)) return;
  reopenTimer_.stop();
  lastError_.clear();
  rtu_.Clear();
  emit Restored();
}

// Accepts a standard rate followed by N, 8 and 1, with blanks around the fields and a small n
// allowed; "9600,E,8,1" or a missing field fails on the framing. `out` is written only on success,
// and only its baud.
bool ParseSettings(const QString& settings, LineSettings* out, QString* error) {
  const QStringList parts = settings.split(u',');
  if (settings.trimmed().isEmpty()) {
    *error = QCoreApplication::translate(
        "k9t::CommControl",
        "尚未设定通信参数：请先在主界面输入串口号、设备ID号和波特率，再点击“设定”");
    return false;
  }
  const std::optional<qint32> baud = ParseStandardBaud(parts.value(0));
  if (!baud) {
    *error = QCoreApplication::translate("k9t::CommControl", "通信波特率“%1”无效：%2")
                 .arg(parts.value(0).trimmed(), StandardBaudRule());
    return false;
  }
  const bool framing = parts.size() == 4 &&
                       parts[1].trimmed().compare(u"N", Qt::CaseInsensitive) == 0 &&
                       parts[2].trimmed() == u"8" && parts[3].trimmed() == u"1";
  if (!framing) {
    *error = QCoreApplication::translate("k9t::CommControl", "通信参数“%1”无效：应为“波特率,N,8,1”")
                 .arg(settings);
    return false;
  }
  out->baud = *baud;
  return true;
}

std::optional<qint32> ParseBaud(const QString& text) {
  // Compatibility normalization turns full-width digits, as an input method may produce, into
  // plain ones: "９６００" reads as 9600. Signs, points and inner blanks are refused.
  const QString digits = text.normalized(QString::NormalizationForm_KC).trimmed();
  if (digits.isEmpty()) return std::nullopt;
  qint64 baud = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    baud = baud * 10 + (c.unicode() - u'0');
    // Tested at each digit, so the 64-bit sum cannot overflow however long the text; 2147483648 is
    // the first value refused.
    if (baud > std::numeric_limits<qint32>::max()) return std::nullopt;
  }
  if (baud == 0) return std::nullopt;
  return static_cast<qint32>(baud);
}

QString StandardBaudList(const QString& separator) {
  QStringList list;
  // Built from the table that ParseStandardBaud() searches, so the rates named in the message are
  // the rates accepted.
  for (qint32 b : kStandardBauds) list.append(QString::number(b));
  return list.join(separator);
}

std::optional<qint32> ParseStandardBaud(const QString& text) {
  const auto baud = ParseBaud(text);
  if (!baud || std::find(std::begin(kStandardBauds), std::end(kStandardBauds), *baud) ==
                   std::end(kStandardBauds))
    return std::nullopt;
  return baud;
}

QString StandardBaudRule() {
  return QCoreApplication::translate("k9t::CommControl", "通信波特率必须是以下之一：%1")
      .arg(StandardBaudList(QCoreApplication::translate("k9t::CommControl", "、")));
}

}  // namespace k9t
