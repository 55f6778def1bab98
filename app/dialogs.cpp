#include "dialogs.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace k9t {
namespace {

QMessageBox* Open(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                  const QString& text) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("MessageBox"));
  return box;
}

}  // namespace

bool QtDialogs::Ask(QWidget* parent, const QString& title, const QString& text) {
  return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::Repeated(const QString& text, int times) {
  if (times <= 1) return text;
  return QCoreApplication::translate("k9t::Dialogs", "%1\n\n（同样的情况已出现 %2 次）")
      .arg(text)
      .arg(times);
}

void QtDialogs::Tell(QWidget* parent, const QString& title, const QString& text) {
  std::erase_if(standing_, [](const Standing& s) { return s.box.isNull(); });
  for (Standing& s : standing_) {
    if (s.parent != parent || s.title != title || s.text != text) continue;
    // The same cause again: counted in the message that stands.
    s.box->setText(Repeated(text, ++s.times));
    return;
  }
  QMessageBox* box = Open(QMessageBox::Warning, parent, title, text);
  standing_.push_back({box, parent, title, text, 1});
  box->open();
}

void QtDialogs::Inform(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox* box = Open(QMessageBox::NoIcon, parent, title, text);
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
