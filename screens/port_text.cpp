#include "screens/port_text.h"

#include <QCoreApplication>

#include "link/line/line_address.h"
#include "screens/numeric_text.h"

namespace k9t {

bool ParsePortText(const QString& text, int* number, QString* name, QString* error) {
  if (text.trimmed().isEmpty()) {
    *error = QCoreApplication::translate(
        "k9t::SerialLine", "串口号为空：请输入串口号（例如 4）或串口设备名（例如 /dev/ttyUSB0）");
    return false;
  }
  if (KindOfPortText(text) != LineKind::Serial) {
    // A network line or the built-in controller: checked whole here, so that
    // a malformed address is told before anything opens.
    if (!ParseLineAddress(text, error)) return false;
    *number = 0;
    *name = text.trimmed();
    return true;
  }
  if (BeginsWithNumber(text)) {
    // A text that starts with a digit keeps its numeric meaning.
    const auto n = ToWhole(ReadNumber(text), 0, 255);
    if (!n) {
      *error = QCoreApplication::translate("k9t::SerialLine", "串口号必须在 0 到 255 之间");
      return false;
    }
    *number = static_cast<int>(*n);
    name->clear();
    return true;
  }
  *number = 0;
  *name = text.trimmed();
  return true;
}

}  // namespace k9t
