#include "comm_control.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <limits>

#include "modbus.h"

namespace k9t {

CommControl::CommControl(std::unique_ptr<SerialLine> line, QObject* parent)
    : QObject(parent), line_(std::move(line)) {
  line_->setParent(nullptr);
  connect(line_.get(), &SerialLine::received, this, &CommControl::onReceived);
  connect(line_.get(), &SerialLine::lost, this, &CommControl::onLost);
  reopenTimer_.setInterval(kReopenIntervalMs);
  connect(&reopenTimer_, &QTimer::timeout, this, &CommControl::tryReopen);
}

CommControl::~CommControl() {
  reopenTimer_.stop();
  line_->close();
}

QString CommControl::DeviceName() const {
  return PortDevice(commPort_, portName_, env_);
}

bool CommControl::openLine(QString* error) {
  LineSettings settings;
  if (!ParseSettings(settings_, &settings, error)) return false;
  const QString device = DeviceName();
  if (device.isEmpty()) {
    *error = QStringLiteral("串口号 %1 无效：没有对应的串口设备").arg(commPort_);
    return false;
  }
  if (!line_->open(device, settings)) {
    *error = line_->errorText();
    return false;
  }
  baud_ = settings.baud;
  return true;
}

bool CommControl::setPortOpen(bool open) {
  if (!open) {
    wantOpen_ = false;
    reopenTimer_.stop();
    line_->close();
    exchanges_.Clear();
    unfinishedNs_ = -1;
    lastRxNs_ = -1;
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
  exchanges_.Clear();
  unfinishedNs_ = -1;
  lastRxNs_ = -1;
  return true;
}

bool CommControl::PortOpen() const {
  return line_->isOpen();
}

quint64 CommControl::setOutput(const QByteArray& frame) {
  if (!line_->isOpen()) return 0;
  // Whatever is still on its way belongs to earlier requests; it stays for
  // the frame finder, which needs no clean slate.
  lastWriteNs_ = line_->nowNs();
  lastSeq_ = exchanges_.Written(frame, lastWriteNs_);
  lastFrame_ = frame;
  lastAnswered_ = false;
  // Its repeat is due once RTO has passed without an answer, never while
  // the request or its reply may still be on the wire.
  const qint64 wire = static_cast<qint64>(
      1e9 *
      modbus::WireSeconds(static_cast<int>(frame.size()) + modbus::ReplyLength(frame), baud_));
  lastDueNs_ = lastWriteNs_ + std::max(wire + kTurnaroundNs, pace_->Rto());
  ++figures_.framesSent;
  if (line_->write(frame) == frame.size()) {
    tap(TrafficKind::Written, frame);
  } else {
    // Counted and shown; the screen's repeat, or its not-confirmed report,
    // takes care of the rest.
    ++figures_.writeFailed;
    tap(TrafficKind::WriteFailed, frame);
  }
  return lastSeq_;
}

void CommControl::tap(TrafficKind kind, const QByteArray& bytes) {
  if (tap_) tap_->Note(tapScreen_, kind, bytes, line_->nowNs());
}

void CommControl::NoteDecoded(const QByteArray& frame, const Transmission& answers) {
  NoteAccepted();
  if (tap_) tap_->NoteAccepted(tapScreen_, frame, line_->nowNs(), lastEventNs_ - answers.writtenNs);
}

void CommControl::NoteStale(const QByteArray& frame) {
  tap(TrafficKind::Stale, frame);
}

void CommControl::NoteRefused(const QByteArray& frame) {
  tap(TrafficKind::Refused, frame);
}

void CommControl::Service() {
  drain();
  // The last request went unanswered for its RTO: a repeat falls due, and
  // the controller is given longer from now on.
  const Transmission* last = exchanges_.LastUnanswered();
  if (!lastAnswered_ && last && last->seq == lastSeq_ && backedOffSeq_ != lastSeq_ &&
      line_->nowNs() >= lastDueNs_ - DueSlackNs()) {
    backedOffSeq_ = lastSeq_;
    pace_->BackOff();
  }
}

bool CommControl::LineBusy() const {
  // Modbus RTU frames end with 3.5 characters of silence.
  const auto threeAndAHalf = static_cast<qint64>(1e9 * modbus::WireSeconds(1, baud_) * 3.5);
  const qint64 now = line_->nowNs();
  if (unfinishedNs_ >= 0 && now - unfinishedNs_ < std::max(kTurnaroundNs, threeAndAHalf))
    return true;
  if (lastRxNs_ >= 0 && now - lastRxNs_ < std::max(kMinFrameGapNs, threeAndAHalf)) return true;
  const Transmission* last = exchanges_.LastUnanswered();
  if (lastAnswered_ || !last || last->seq != lastSeq_) return false;
  return now < lastDueNs_ - DueSlackNs();
}

qint64 CommControl::ResponseTimeoutNs(const QByteArray& request) const {
  const int bytes = static_cast<int>(request.size()) + modbus::ReplyLength(request);
  return kResponseAllowanceNs + static_cast<qint64>(1e9 * modbus::WireSeconds(bytes, baud_));
}

void CommControl::noteDropped(const QByteArray& dropped) {
  if (dropped.isEmpty()) return;
  figures_.bytesDiscarded += static_cast<quint64>(dropped.size());
  emit Discarded(dropped);
}

void CommControl::drain() {
  // One event per reply; the handler may write the next request meanwhile.
  for (;;) {
    QByteArray dropped;
    const qint64 now = line_->nowNs();
    const quint64 crcBefore = exchanges_.badCrc();
    const quint64 shortBefore = exchanges_.incomplete();
    auto found = exchanges_.Next(now, kResponseAllowanceNs, &dropped);
    const quint64 badCrc = exchanges_.badCrc() - crcBefore;
    const quint64 tooShort = exchanges_.incomplete() - shortBefore;
    figures_.rejectedCrc += badCrc;
    figures_.rejectedLength += tooShort;
    if (!dropped.isEmpty())
      tap(badCrc     ? TrafficKind::BadCrc
          : tooShort ? TrafficKind::TooShort
                     : TrafficKind::Dropped,
          dropped);
    noteDropped(dropped);
    if (!found) return;
    ++figures_.batchesReceived;
    // Matched oldest first, the copy it answers is never younger than the
    // one the controller heard: the sample is never below the round trip.
    pace_->Sample(now - found->answers.writtenNs);
    // The answer to any copy of the last request answers it: the copies are
    // alike, and the oldest kept one is matched first.
    if (found->answers.request == lastFrame_) lastAnswered_ = true;
    answered_ = std::move(found->answers);
    frame_ = std::move(found->frame);
    commEvent_ = kReceiveEvent;
    lastEventNs_ = now;
    lastAnswerNs_ = now;
    emit OnComm();
    frame_.clear();
  }
}

QByteArray CommControl::Input() {
  return std::exchange(frame_, QByteArray());
}

void CommControl::NoteAccepted() {
  ++figures_.accepted;
  if (lastWriteNs_ >= 0 && lastEventNs_ >= lastWriteNs_)
    figures_.lastResponseMs = static_cast<double>(lastEventNs_ - lastWriteNs_) / 1e6;
}

void CommControl::onReceived(const QByteArray& bytes) {
  tap(TrafficKind::Received, bytes);
  lastRxNs_ = line_->nowNs();
  exchanges_.Feed(bytes, line_->nowNs());
  const quint64 discardedBefore = figures_.bytesDiscarded;
  const quint64 foundBefore = figures_.batchesReceived;
  drain();
  if (exchanges_.Held() > 0 ||
      (figures_.bytesDiscarded != discardedBefore && figures_.batchesReceived == foundBefore))
    unfinishedNs_ = line_->nowNs();
  else if (figures_.batchesReceived != foundBefore)
    unfinishedNs_ = -1;  // a reply ended them
}

void CommControl::onLost(const QString& message) {
  exchanges_.Clear();
  unfinishedNs_ = -1;
  lastRxNs_ = -1;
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
  if (!openLine(&error)) return;
  reopenTimer_.stop();
  lastError_.clear();
  exchanges_.Clear();
  unfinishedNs_ = -1;
  lastRxNs_ = -1;
  emit Restored();
}

bool ParseSettings(const QString& settings, LineSettings* out, QString* error) {
  const QStringList parts = settings.split(u',');
  if (settings.trimmed().isEmpty()) {
    *error =
        QStringLiteral("尚未设定通信参数：请先在主界面输入串口号、设备ID号和波特率，再点击“设定”");
    return false;
  }
  const std::optional<qint32> baud = ParseStandardBaud(parts.value(0));
  if (!baud) {
    *error =
        QStringLiteral("通信波特率“%1”无效：%2").arg(parts.value(0).trimmed(), StandardBaudRule());
    return false;
  }
  const bool framing = parts.size() == 4 &&
                       parts[1].trimmed().compare(u"N", Qt::CaseInsensitive) == 0 &&
                       parts[2].trimmed() == u"8" && parts[3].trimmed() == u"1";
  if (!framing) {
    *error = QStringLiteral("通信参数“%1”无效：应为“波特率,N,8,1”").arg(settings);
    return false;
  }
  out->baud = *baud;
  return true;
}

std::optional<qint32> ParseBaud(const QString& text) {
  const QString digits = text.normalized(QString::NormalizationForm_KC).trimmed();
  if (digits.isEmpty()) return std::nullopt;
  qint64 baud = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    baud = baud * 10 + (c.unicode() - u'0');
    if (baud > std::numeric_limits<qint32>::max()) return std::nullopt;
  }
  if (baud == 0) return std::nullopt;
  return static_cast<qint32>(baud);
}

QString StandardBaudList(const QString& separator) {
  QStringList list;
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
  return QStringLiteral("通信波特率必须是以下之一：%1").arg(StandardBaudList());
}

}  // namespace k9t
