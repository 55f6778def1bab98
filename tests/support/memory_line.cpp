/*
 * Plays a serial line's opening, bytewise arrival and sudden loss in memory.
 */
#include "tests/support/memory_line.h"

namespace k9t {

bool MemoryLine::open(const QString& device, const LineSettings& settings) {
  device_ = device;
  settings_ = settings;
  // A refused open is not counted in opens_ and leaves open_ as it was.
  if (!refusal_.isEmpty()) {
    errorText_ = QStringLiteral("无法打开串口 %1：%2").arg(device, refusal_);
    return false;
  }
  errorText_.clear();
  open_ = true;
  ++opens_;
  return true;
}

void MemoryLine::deliverBytewise(const QByteArray& bytes) {
  for (char b : bytes) emit received(QByteArray(1, b));
}

void MemoryLine::pull(const QString& reason) {
  // A second pull, or one after close, emits nothing.
  if (!open_) return;
  open_ = false;
  errorText_ = QStringLiteral("串口 %1 已断开：%2").arg(device_, reason);
  emit lost(errorText_);
}

}  // namespace k9t
