#include "screens/main/port_chooser.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <algorithm>

namespace k9t {
namespace {
constexpr int kTextRole = Qt::UserRole + 1;
}

PortChooser::PortChooser(QLineEdit* box)
    : QObject(box),
      box_(box),
      completer_(new QCompleter(this)),
      model_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("PortChooser"));
  completer_->setModel(model_);
  // Matched and put into the box by the port's number or device; the list
  // shows the description too.
  completer_->setCompletionRole(kTextRole);
  completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->popup()->setObjectName(QStringLiteral("PortList"));
  box_->setCompleter(completer_);
  box_->setToolTip(
      tr("串口号，或设备名（如 /dev/ttyUSB0），或网络地址（tcp://主机:端口 为串口服务器，"
         "mbtcp://主机:端口/单元标识符 为 Modbus TCP 网关），或 sim（内置虚拟控制器）。"
         "按 ↓ 键列出系统中的串口。"));
  box_->installEventFilter(this);
  // After the completer's own filter, so seen before it.
  completer_->popup()->installEventFilter(this);
}

void PortChooser::refresh() {
  const QList<PortChoice> choices = PortChoices(source_ ? source_() : QList<SystemPort>(), env_);
  model_->clear();
  for (const PortChoice& c : choices) {
    auto* item = new QStandardItem(c.shown);
    item->setData(c.text, kTextRole);
    item->setToolTip(c.shown);
    model_->appendRow(item);
  }
  // Last, the controller built into the program: always there.
  auto* builtin = new QStandardItem(tr("虚拟控制器 (sim)"));
  builtin->setData(QStringLiteral("sim"), kTextRole);
  builtin->setToolTip(tr("程序内置的虚拟控制器：不用机器也能学习和演示本程序"));
  model_->appendRow(builtin);
  // The popup must be wide enough for the descriptions.
  completer_->popup()->setMinimumWidth(
      std::max(box_->width(), completer_->popup()->sizeHintForColumn(0) + 24));
}

void PortChooser::offer() {
  refresh();
  // With no rows the popup stays closed.
  if (model_->rowCount() == 0) return;
  completer_->setCompletionPrefix(QString());
  completer_->complete();
}

QStringList PortChooser::shown() const {
  QStringList lines;
  for (int i = 0; i < model_->rowCount(); ++i) lines << model_->item(i)->text();
  return lines;
}

bool PortChooser::eventFilter(QObject* watched, QEvent* event) {
  QAbstractItemView* popup = completer_->popup();
  if (watched == popup && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter while the list is up is the box's Enter, "设定", with what the
      // box says: what was typed, or the line the arrows put into it. Not
      // only the list closed, with a second Enter needed to connect.
      popup->hide();
      QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), key->text(),
                          key->isAutoRepeat(), key->count());
      QCoreApplication::sendEvent(box_, &forwarded);
      return true;
    }
  }
  if (watched == box_) {
    if (event->type() == QEvent::FocusIn) refresh();
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        !completer_->popup()->isVisible()) {
      offer();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace k9t
