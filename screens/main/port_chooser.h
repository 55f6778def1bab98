// The ports the system sees, offered under the main screen's port box: each
// with the number that reaches it (or its device when it has none) and its
// description, and last the built-in controller ("sim"). The list comes up
// as the box is typed into and with the down arrow; choosing a port puts its
// number or device into the box, and whatever is typed stays as typed, with
// its numeric meaning.
#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <functional>

#include "link/line/port_list.h"

class QCompleter;
class QLineEdit;
class QStandardItemModel;

namespace k9t {

class PortChooser : public QObject {
  Q_OBJECT
 public:
  using Source = std::function<QList<SystemPort>()>;

  // Attaches itself to `box`, whose child it becomes.
  explicit PortChooser(QLineEdit* box);

  // Where the list comes from: the system's ports unless a test says
  // otherwise.
  void setSource(Source source) { source_ = std::move(source); }
  void setEnvironment(const QProcessEnvironment& env) { env_ = env; }
  // Reads the list again (the box does so whenever it gets focus).
  void refresh();
  // Shows the whole list under the box.
  void offer();

  QCompleter* completer() const { return completer_; }
  // The lines of the list as shown.
  QStringList shown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* box_;
  QCompleter* completer_;
  QStandardItemModel* model_;
  Source source_ = SystemPorts;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

}  // namespace k9t
