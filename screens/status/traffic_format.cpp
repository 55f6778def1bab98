/*
 * Turns one traffic line into the text shown and logged for it, and sorts traffic kinds into
 * directions, errors and muted lines. The functions keep no state, so the window and the file log
 * can share them and get the same words. LineOf does the main work: the kind selects how the bytes
 * are explained, then time, screen, arrow, hex and meaning are joined. The small classifiers
 * depend on the kind alone, except FunctionOf, which also reads the second byte of the frame.
 */
#include "screens/status/traffic_format.h"

#include <QDateTime>

#include "screens/status/frame_words.h"

namespace k9t {
namespace {

QString Hex(const QByteArray& bytes) {
  // Bytes 0x01 0xAB become "01 AB".
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString Time(qint64 wallMs) {
  // Local time of day without the date, so lines from different days cannot be told apart by it.
  return QDateTime::fromMSecsSinceEpoch(wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

}  // namespace

// Whatever came off the line counts as incoming, including an echo: its bytes are a request's, but
// TakesPieces holds for it. Unconfirmed and Notice have no direction.
TrafficFormat::Direction TrafficFormat::DirectionOf(TrafficKind kind) {
  if (kind == TrafficKind::Written || kind == TrafficKind::WriteFailed) return kOut;
  return kind == TrafficKind::Received || TakesPieces(kind) ? kIn : kNoDirection;
}

int TrafficFormat::FunctionOf(const TrafficLine& line) {
  switch (line.entry.kind) {
    case TrafficKind::Received:
    case TrafficKind::Dropped:
    case TrafficKind::Unconfirmed:
    case TrafficKind::Notice:
      return -1;
    default:
      // The second byte of a frame is its function code. An exception reply sets the top bit, so
      // masking with 0x7F puts 0x83 under function 3, beside the requests it answers. With fewer
      // than two bytes there is no code to read.
      return line.entry.bytes.size() >= 2 ? static_cast<quint8>(line.entry.bytes[1]) & 0x7F : -1;
  }
}

bool TrafficFormat::Spoken(int function) {
  // The list also holds the filter's own entries 0 and -2; the test for a positive value keeps
  // them from passing as function codes.
  for (int f : kFunctions)
    if (f > 0 && f == function) return true;
  return false;
}

QString TrafficFormat::KindText(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::Written:
      return tr("发送");
    case TrafficKind::WriteFailed:
      return tr("发送失败");
    case TrafficKind::Received:
      return tr("接收");
    case TrafficKind::Accepted:
      return tr("应答已接受");
    case TrafficKind::Stale:
      return tr("过期应答（未采用）");
    case TrafficKind::Refused:
      return tr("拒绝");
    case TrafficKind::Dropped:
      return tr("丢弃的字节");
    case TrafficKind::BadCrc:
      return tr("CRC 错误");
    case TrafficKind::TooShort:
      return tr("长度不足");
    case TrafficKind::Echo:
      return tr("适配器回显（已去除）");
    case TrafficKind::Unconfirmed:
      return tr("未确认");
    case TrafficKind::Notice:
      return tr("提示");
  }
  return {};
}

// A stale or refused reply is no error here, while an unconfirmed command is. A new kind needs a
// place in this switch, or it counts as no error.
bool TrafficFormat::IsError(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::WriteFailed:
    case TrafficKind::Dropped:
    case TrafficKind::BadCrc:
    case TrafficKind::TooShort:
    case TrafficKind::Unconfirmed:
      return true;
    case TrafficKind::Written:
    case TrafficKind::Received:
    case TrafficKind::Accepted:
    case TrafficKind::Stale:
    case TrafficKind::Refused:
    case TrafficKind::Notice:
    case TrafficKind::Echo:
      return false;
  }
  return false;
}

bool TrafficFormat::IsMuted(TrafficKind kind) {
  // An answer, only to a request no longer waited for; a request's own
  // bytes back from the adapter.
  return kind == TrafficKind::Stale || kind == TrafficKind::Echo;
}

QString TrafficFormat::LineOf(const TrafficLine& line) {
  const TrafficEntry& e = line.entry;
  const bool out = DirectionOf(e.kind) == kOut;
  QString meaning;
  // An echo is read as a request although it arrives like a reply, because its bytes are those of
  // the request. Unconfirmed and Notice return from inside the switch: their bytes are UTF-8 text,
  // and a hex dump of them would mean nothing.
  switch (e.kind) {
    case TrafficKind::Written:
    case TrafficKind::WriteFailed:
    case TrafficKind::Echo:
      meaning = DescribeFrame(e.bytes, FrameSide::Request);
      break;
    case TrafficKind::Received:
      // Only bytes that made no frame come as a line of their own.
      meaning = tr("%1 字节，未成帧").arg(line.byteCount());
      break;
    case TrafficKind::Dropped:
      meaning = tr("%1 字节不属于任何应答，已丢弃").arg(line.byteCount());
      break;
    case TrafficKind::Accepted:
    case TrafficKind::Stale:
    case TrafficKind::Refused:
    case TrafficKind::BadCrc:
    case TrafficKind::TooShort:
      meaning = DescribeFrame(e.bytes, FrameSide::Reply);
      break;
    case TrafficKind::Unconfirmed:
      // No bytes of the line: the command's caption.
      return tr("%1  Form%2  ! 未确认  “%3”没有及时应答，命令可能已经执行")
          .arg(Time(e.wallMs))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
    // The text goes in last, so a percent sign in it cannot be taken for a placeholder by a later
    // arg().
    case TrafficKind::Notice:
      return QStringLiteral("%1  Form%2  ! %3")
          .arg(Time(e.wallMs))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
  }
  // On Modbus TCP the frame went in an MBAP header.
  if (!e.header.isEmpty()) meaning = DescribeMbap(e.header) + QStringLiteral("  ") + meaning;
  // One piece has no gap to report. For three pieces with a largest gap of 12345678 ns, the note
  // says 3 and 12.3 ms.
  if (line.pieces > 1)
    meaning = tr("%1  （%2 段，最大间隔 %3 ms）")
                  .arg(meaning)
                  .arg(line.pieces)
                  .arg(double(line.largestGapNs) / 1e6, 0, 'f', 1);
  // However many bytes a line stands for, it shows no more than a line keeps.
  const QString hex = line.byteCount() > e.bytes.size() || e.bytes.size() > kLineBytes
                          ? Hex(e.bytes.left(kLineBytes)) + QStringLiteral(" …")
                          : Hex(e.bytes);
  // The last four values go in with a single arg() call, so a "%" sequence in the meaning is not
  // replaced by another value.
  return QStringLiteral("%1  Form%2  %3 %4  %5  |  %6")
      .arg(Time(e.wallMs))
      .arg(e.screen)
      .arg(out ? QStringLiteral("→") : QStringLiteral("←"), KindText(e.kind), hex, meaning);
}

}  // namespace k9t
