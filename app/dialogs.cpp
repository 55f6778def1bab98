/*
 * Puts questions and messages into QMessageBox windows. A question blocks until it is answered,
 * while a message is built by one helper, opened and left to itself as the caller carries on.
 */
#include "dialogs.h"

#include <QMessageBox>

namespace k9t {
namespace {

QMessageBox* Open(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                  const QString& text) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  // No caller keeps the box: it frees itself once closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("MessageBox"));
  return box;
}

}  // namespace

bool QtDialogs::Ask(QWidget* parent, const QString& title, const QString& text) {
  // No is the default and also what Escape gives, so only a chosen Yes returns true.
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::Tell(QWidget* parent, const QString& title, const QString& text) {
  Open(QMessageBox::Warning, parent, title, text)->open();
}

void QtDialogs::Inform(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox* box = Open(QMessageBox::NoIcon, parent, title, text);
  // At ratio 2 the 64-unit icon needs 128 pixels.
  const qreal ratio = parent ? parent->devicePixelRatioF() : box->devicePixelRatioF();
  box->setIconPixmap(ProgramIcon().pixmap(QSize(kInformIconSize, kInformIconSize), ratio));
  box->open();
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {64, 128})
    icon.addFile(QStringLiteral(":/k9t/icons/k9t-tool-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace k9t
