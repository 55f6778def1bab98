// Message boxes, behind one small interface so that tests answer them
// without a modal loop.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <vector>

class QMessageBox;
class QWidget;

namespace k9t {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void Tell(QWidget* parent, const QString& title, const QString& text) = 0;
  // A message about the program itself, not a warning ("关于"); told as any
  // other message unless the dialogs show it apart.
  virtual void Inform(QWidget* parent, const QString& title, const QString& text) {
    Tell(parent, title, text);
  }
};

// The program's: QMessageBox. A question is modal; a message is shown
// without holding up the screen's timer or its line. A message is a warning;
// one about the program carries the program's icon. A message told again
// while it still stands (a line that drops at every reconnect) is that one
// message with a count, not another box to click away.
class QtDialogs : public Dialogs {
 public:
  bool Ask(QWidget* parent, const QString& title, const QString& text) override;
  void Tell(QWidget* parent, const QString& title, const QString& text) override;
  void Inform(QWidget* parent, const QString& title, const QString& text) override;

  // The text a message told `times` times shows.
  static QString Repeated(const QString& text, int times);

 private:
  struct Standing {
    QPointer<QMessageBox> box;
    QWidget* parent;
    QString title, text;
    int times;
  };
  std::vector<Standing> standing_;
};

// The program's icon, as the package installs it (packaging/draw_icon.cpp),
// built into the program.
QIcon ProgramIcon();
// The size the "关于" box shows it at.
inline constexpr int kInformIconSize = 64;

}  // namespace k9t
