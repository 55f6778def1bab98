/*
 * Follows a serial line without sending and tells what it hears as lines of text, through the
 * `heard` signal and, if asked, into a log file. Received bytes go to bus_, which reports events
 * to onEvent(); that words them and tell() puts them out. A timer lets bus_ see time pass while no
 * bytes come. Start() prepares the log, the line and the clocks; Stop() or a lost line ends the
 * session.
 */
#include "care/listen.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include "screens/status/frame_words.h"

namespace k9t::care {
namespace {

struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Listening)
};

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace

QString HeardFrameText(const QByteArray& bytes, bool request) {
  return QStringLiteral("%1  %2").arg(
      Hex(bytes), DescribeFrame(bytes, request ? FrameSide::Request : FrameSide::Reply));
}

Listening::Listening(std::unique_ptr<SerialLine> line, QObject* parent)
    : QObject(parent), line_(std::move(line)) {
  bus_.onEvent = [this](const HeardEvent& e) { onEvent(e); };
  idle_.setInterval(20);
  // Silence brings no bytes, so this tick is what lets a missing reply be counted. The signal goes
  // out only when that count has moved, not every 20 ms.
  connect(&idle_, &QTimer::timeout, this, [this] {
    const quint64 missing = bus_.figures().missing;
    bus_.Idle(line_->nowNs());
    if (bus_.figures().missing != missing) emit figuresChanged();
  });
  connect(line_.get(), &SerialLine::received, this, [this](const QByteArray& bytes) {
    bus_.Feed(bytes, line_->nowNs());
    emit figuresChanged();
  });
  // Finish() comes before the closing line, so that what bus_ still holds is told and counted
  // first; the log closes after both.
  connect(line_.get(), &SerialLine::lost, this, [this](const QString& why) {
    idle_.stop();
    bus_.Finish(line_->nowNs());
    tell(Text::tr("线路断开，停止监听：%1").arg(FiguresText()));
    log_.close();
    emit figuresChanged();
    emit lost(why);
  });
}

Listening::~Listening() {
  Stop();
}

// An empty `logPath` means no log. The log opens before the line, so a bad path fails with the
// line untouched. `error` is written on failure only.
bool Listening::Start(const QString& port, int baud, const QString& logPath, QString* error) {
  if (!logPath.isEmpty()) {
    const QFileInfo info(logPath);
    // A FIFO would block the listener, a folder is no file.
    if (info.exists() && !info.isFile()) {
      *error = Text::tr("日志文件“%1”不是普通文件").arg(logPath);
      return false;
    }
    log_.setFileName(logPath);
    // Unbuffered: a line is on the disk, or its failure known, once written.
    if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
      *error = Text::tr("无法写入日志文件“%1”：%2").arg(logPath, log_.errorString());
      return false;
    }
    // Appending keeps earlier content, so the length to fall back to after a failed write starts
    // at the file's present size.
    logWhole_ = log_.size();
  }
  LineSettings settings;
  settings.baud = baud;
  settings.listenOnly = true;
  if (!line_->open(port, settings)) {
    *error = line_->errorText();
    log_.close();
    return false;
  }
  // A new listener takes the gap for this rate and starts its figures afresh. The assignment also
  // replaces the onEvent set in the constructor, so it is set again.
  bus_ = BusListener(BusListener::GapFor(baud));
  bus_.onEvent = [this](const HeardEvent& e) { onEvent(e); };
  startWallMs_ = QDateTime::currentMSecsSinceEpoch();
  startNs_ = line_->nowNs();
  idle_.start();
  tell(Text::tr("开始监听 %1（%2 波特）：只接收，不发送").arg(port).arg(baud));
  return true;
}

// A repeated call, such as the destructor's after Stop(), finds the line closed and returns
// without telling the figures twice.
void Listening::Stop() {
  if (!line_ || !line_->isOpen()) return;
  idle_.stop();
  bus_.Finish(line_->nowNs());
  line_->close();
  tell(Text::tr("停止监听：%1").arg(FiguresText()));
  log_.close();
  emit figuresChanged();
}

QString Listening::FiguresText() const {
  const HeardFigures& f = bus_.figures();
  return Text::tr("帧 %1，请求 %2，应答 %3，CRC 错误 %4，缺少应答 %5，不成帧的字节 %6")
      .arg(f.frames)
      .arg(f.requests)
      .arg(f.replies)
      .arg(f.crcErrors)
      .arg(f.missing)
      .arg(f.noiseBytes);
}

// Converts through the pair of clocks read in Start(): 2,500,000,000 ns after startNs_ is 2500 ms
// after startWallMs_. Parts of a millisecond are dropped.
QString Listening::stamp(qint64 atNs) const {
  return QDateTime::fromMSecsSinceEpoch(startWallMs_ + (atNs - startNs_) / 1'000'000)
      .toString(QStringLiteral("HH:mm:ss.zzz"));
}

void Listening::onEvent(const HeardEvent& e) {
  using K = HeardEvent::Kind;
  switch (e.kind) {
    case K::Request:
      tell(QStringLiteral("%1  → %2").arg(stamp(e.request.atNs), HeardFrameText(e.request.bytes, true)));
      break;
    case K::Pair: {
      const double ms = static_cast<double>(e.reply.atNs - e.request.atNs) / 1e6;
      QString line = QStringLiteral("%1  ← %2  %3")
                         .arg(stamp(e.reply.atNs), HeardFrameText(e.reply.bytes, false),
                              Text::tr("（%1 ms 后）").arg(ms, 0, 'f', 1));
      if (e.misfit) line += Text::tr("  与请求不符");
      tell(line);
      break;
    }
    // Stamped with the request's time, not the moment the wait ran out, so it can be earlier than
    // the lines above it.
    case K::Unanswered:
      tell(QStringLiteral("%1  ✕ %2").arg(stamp(e.request.atNs), Text::tr("没有应答")));
      break;
    case K::Broadcast:
      tell(QStringLiteral("%1  → %2  %3")
               .arg(stamp(e.request.atNs), HeardFrameText(e.request.bytes, true), Text::tr("（广播，不应答）")));
      break;
    case K::LoneReply:
      tell(QStringLiteral("%1  ← %2  %3")
               .arg(stamp(e.reply.atNs), HeardFrameText(e.reply.bytes, false), Text::tr("（之前没有听到请求）")));
      break;
    // `misfit` here means a frame with a wrong CRC; on a Pair it means a reply that does not fit
    // its request.
    case K::Noise:
      tell(QStringLiteral("%1  ? %2  %3")
               .arg(stamp(e.reply.atNs), Hex(e.reply.bytes),
                    e.misfit ? Text::tr("CRC 错误的帧（%1 个字节）").arg(e.reply.bytes.size())
                             : Text::tr("不成帧的 %1 个字节（帧不完整或干扰）").arg(e.reply.bytes.size())));
      break;
  }
}

void Listening::tell(const QString& line) {
  if (log_.isOpen()) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (log_.write(bytes) != bytes.size() || !log_.flush()) {
      // The text is made before resize() and close(), which can clear errorString(). Once closed,
      // the log is skipped by later calls, so the trouble is told once; `line` itself still goes
      // out below.
      logTrouble_ = Text::tr("日志文件“%1”写入失败，已停止记录（监听继续）：%2")
                        .arg(log_.fileName(), log_.errorString());
      // Only whole lines stay: a part of this one that reached the disk goes.
      log_.resize(logWhole_);
      log_.close();
      emit heard(logTrouble_);
    } else {
      logWhole_ = log_.size();
    }
  }
  emit heard(line);
}

}  // namespace k9t::care
