// Message boxes, behind one small interface so that tests answer them
// without a modal loop.
#pragma once

#include <QString>

class QWidget;

namespace k9t {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Tell(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The program's: QMessageBox. A question is modal; a message is shown
// without holding up the screen's timer or its line.
class QtDialogs : public Dialogs {
 public:
  bool Ask(QWidget* parent, const QString& title, const QString& text) override;
  void Tell(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace k9t
