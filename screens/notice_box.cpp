#include "screens/notice_box.h"

#include <QScreen>
#include <algorithm>

namespace k9t {

QMessageBox* NewNoticeBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                          const QString& text, QMessageBox::StandardButtons buttons) {
  auto* box = new QMessageBox(icon, title, text, buttons, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("MessageBox"));
  box->setWindowModality(Qt::NonModal);
  box->setModal(false);
  // A tool window of its window: it stays above it, and the window's keys
  // (F1, F12) still work while the notice is the active window. Shown, it
  // leaves the focus where the operator had it.
  box->setWindowFlags((box->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
  box->setAttribute(Qt::WA_ShowWithoutActivating);
  return box;
}

void PlaceBeside(QWidget* box, const QWidget* window, const std::vector<const QWidget*>& placed) {
  if (!window || !window->isVisible() || !window->screen()) return;
  const QRect frame = window->frameGeometry();
  const QRect room = window->screen()->availableGeometry();
  // The window manager frames the box as it frames the window: its frame's
  // size, and where its contents sit in it.
  const QPoint inset = window->geometry().topLeft() - frame.topLeft();
  const QSize size = box->size() + (frame.size() - window->size());
  const int left = std::clamp(frame.center().x() - size.width() / 2, room.left(),
                              std::max(room.left(), room.right() + 1 - size.width()));
  const auto put = [&](int x, int y) { box->setGeometry(QRect(QPoint(x, y) + inset, box->size())); };
  // Below the window, each notice below the last; else above it, each above
  // the last.
  int below = frame.bottom() + 1;
  int above = frame.top() - size.height();
  for (const QWidget* w : placed) {
    const QRect other = w->frameGeometry();
    if (other.top() > frame.bottom()) below = std::max(below, other.bottom() + 1);
    if (other.bottom() < frame.top()) above = std::min(above, other.top() - size.height());
  }
  if (below + size.height() <= room.bottom() + 1) return put(left, below);
  if (above >= room.top()) return put(left, above);
  // Beside it, to the right or the left, at its foot.
  const int top = std::clamp(frame.bottom() + 1 - size.height(), room.top(), room.bottom());
  if (frame.right() + size.width() <= room.right()) return put(frame.right() + 1, top);
  if (frame.left() - size.width() >= room.left()) return put(frame.left() - size.width(), top);
  // No room beside the window: at the foot of the screen, over the status
  // strip and the window's lowest row rather than its middle.
  put(left, room.bottom() + 1 - size.height());
}

void ShowWarning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox* box = NewNoticeBox(QMessageBox::Warning, parent, title, text);
  box->show();
  if (parent) PlaceBeside(box, parent->window(), {});
}

}  // namespace k9t
