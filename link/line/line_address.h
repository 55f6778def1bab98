// The port box's texts for lines that are no serial port: a serial device
// server over the network ("tcp://HOST:PORT", the RTU bytes as on the wire),
// a Modbus TCP gateway ("mbtcp://HOST[:PORT][/UNIT]") and the controller
// built into the program ("sim").
#pragma once

#include <QString>
#include <optional>

namespace k9t {

enum class LineKind { Serial, RtuOverTcp, ModbusTcp, Builtin };

struct LineAddress {
  LineKind kind = LineKind::Serial;
  QString host;  // as typed, without the brackets of an IPv6 address
  quint16 port = 0;
  int unit = -1;  // Modbus TCP's unit identifier; -1: the request's device ID
};

// Modbus TCP's own port, taken when an mbtcp:// text names none.
inline constexpr quint16 kModbusTcpPort = 502;

// Which kind of line a port text names; Serial for a number, a device name
// or a path, and for any text that is not one of the forms above.
LineKind KindOfPortText(const QString& text);

// Takes a text of one of the forms above apart. A text of another kind
// gives nothing and no error; a malformed one nothing with the reason in
// words in `error`.
std::optional<LineAddress> ParseLineAddress(const QString& text, QString* error);

// How the status strip names the line: the address for a network line,
// "虚拟控制器" for the built-in controller; empty for a serial port.
QString LineLabel(const QString& text);

}  // namespace k9t
