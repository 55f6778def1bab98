/*
 * Sorts a port box text by its prefix and takes network addresses apart into host, port and unit.
 * Parsing works from the outside in: the prefix goes first, then the unit after the slash, then
 * the port, and what is left is the host. Each malformed part ends the parse through one shared
 * helper, which words the error with the expected form and an example.
 */
#include "link/line/line_address.h"

#include <QCoreApplication>

namespace k9t {
namespace {

constexpr QLatin1StringView kTcp("tcp://");
constexpr QLatin1StringView kModbusTcp("mbtcp://");

// A whole decimal number from `low` to `high`.
std::optional<int> Whole(const QString& text, int low, int high) {
  // Five digits are enough for 65535 and keep the sum below from overflowing. Leading zeros count
  // towards the five: "00502" is 502, "000502" is refused. Signs, blanks and full-width digits
  // give nothing.
  if (text.isEmpty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

LineKind KindOfPortText(const QString& text) {
  const QString t = text.trimmed();
  if (t.startsWith(kTcp, Qt::CaseInsensitive)) return LineKind::RtuOverTcp;
  if (t.startsWith(kModbusTcp, Qt::CaseInsensitive)) return LineKind::ModbusTcp;
  // Unlike the prefixes above, this must be the whole text: "sim2" is taken as a serial device
  // name.
  if (t.compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0) return LineKind::Builtin;
  return LineKind::Serial;
}

std::optional<LineAddress> ParseLineAddress(const QString& text, QString* error) {
  LineAddress a;
  a.kind = KindOfPortText(text);
  // `error` is left untouched here, so a caller has to tell this result from a malformed address
  // by the kind or by an error it cleared beforehand.
  if (a.kind == LineKind::Serial) return std::nullopt;
  if (a.kind == LineKind::Builtin) return a;
  const QString t = text.trimmed();
  const bool modbusTcp = a.kind == LineKind::ModbusTcp;
  QString rest = t.mid(modbusTcp ? kModbusTcp.size() : kTcp.size());
  const QString form =
      modbusTcp ? QCoreApplication::translate("k9t::LineAddress", "mbtcp://主机:端口/单元标识符")
                : QCoreApplication::translate("k9t::LineAddress", "tcp://主机:端口");
  // Needs a non-null `error`. The four texts go into one arg call, which fills the places in a
  // single pass, so a "%2" typed in the address is shown as typed.
  const auto fail = [&](const QString& why) -> std::optional<LineAddress> {
    *error =
        QCoreApplication::translate("k9t::LineAddress", "网络地址“%1”无效：%2（应为 %3，例如 %4）")
            .arg(t, why, form,
                 modbusTcp ? QStringLiteral("mbtcp://192.168.1.20:502/1")
                           : QStringLiteral("tcp://192.168.1.20:4001"));
    return std::nullopt;
  };
  if (modbusTcp) {
    // The unit is cut off before the port is looked for. Splitting at the first slash leaves any
    // further one in the unit text, so "/1/2" is refused, as is a slash with nothing after it.
    // Without a slash the unit stays -1.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0) {
      // Unit 0 is the broadcast address behind a gateway: a command sent to
      // it moves every controller on the line and none answers.
      const auto unit = Whole(rest.mid(slash + 1), 1, 255);
      if (!unit)
        return fail(QCoreApplication::translate(
            "k9t::LineAddress", "单元标识符必须是 1 到 255 之间的整数（0 是广播地址）"));
      a.unit = *unit;
      rest.truncate(slash);
    }
  } else if (rest.contains(u'/')) {
    return fail(QCoreApplication::translate("k9t::LineAddress", "地址后面不能再有路径"));
  }
  QString portText;
  // The brackets keep the address's own colons apart from the port's: "[::1]:502" gives host "::1"
  // and port "502".
  if (rest.startsWith(u'[')) {  // [IPv6]:port
    const qsizetype close = rest.indexOf(u']');
    if (close < 0) return fail(QCoreApplication::translate("k9t::LineAddress", "IPv6 地址缺少“]”"));
    a.host = rest.mid(1, close - 1);
    const QString after = rest.mid(close + 1);
    if (!after.isEmpty() && !after.startsWith(u':'))
      return fail(QCoreApplication::translate("k9t::LineAddress", "端口前应为“:”"));
    portText = after.mid(1);
    if (after.isEmpty()) portText.clear();
  } else {
    const qsizetype colon = rest.lastIndexOf(u':');
    a.host = colon < 0 ? rest : rest.left(colon);
    if (colon >= 0) portText = rest.mid(colon + 1);
    if (colon >= 0 && portText.isEmpty())
      return fail(QCoreApplication::translate("k9t::LineAddress", "缺少端口号"));
  }
  if (a.host.isEmpty())
    return fail(QCoreApplication::translate("k9t::LineAddress", "缺少主机名或 IP 地址"));
  if (a.host.contains(u' '))
    return fail(QCoreApplication::translate("k9t::LineAddress", "主机名中不能有空格"));
  if (portText.isEmpty()) {
    if (!modbusTcp) return fail(QCoreApplication::translate("k9t::LineAddress", "缺少端口号"));
    a.port = kModbusTcpPort;
  } else {
    const auto port = Whole(portText, 1, 65535);
    if (!port)
      return fail(
          QCoreApplication::translate("k9t::LineAddress", "端口号必须是 1 到 65535 之间的整数"));
    // The range check above makes this narrowing lossless.
    a.port = static_cast<quint16>(*port);
  }
  return a;
}

QString LineLabel(const QString& text) {
  // Only the prefix is looked at, so a malformed network address is still shown as typed.
  switch (KindOfPortText(text)) {
    case LineKind::Builtin:
      return QCoreApplication::translate("k9t::LineAddress", "虚拟控制器");
    case LineKind::RtuOverTcp:
    case LineKind::ModbusTcp:
      return text.trimmed();
    case LineKind::Serial:
      break;
  }
  return {};
}

}  // namespace k9t
