// Message boxes, behind one small interface so that tests answer them
// without a modal loop.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

namespace k9t {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A question with Yes and No that holds up everything until answered (the
  // care tools' questions).
  virtual bool Ask(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question that holds up nothing: `answered` is called with the answer
  // (No when it is closed). By default the blocking question answers it.
  virtual void Question(QWidget* parent, const QString& title, const QString& text,
                        std::function<void(bool)> answered) {
    answered(Ask(parent, title, text));
  }
  // A notice, shown without taking the window's input. `about` names what
  // it is about (a command, the line, a check of the screen): a notice about
  // the same thing replaces the one that stands; without, the same words
  // again while they stand are counted in that notice.
  virtual void Tell(QWidget* parent, const QString& title, const QString& text,
                    const QString& about = {}) = 0;
  // The notice about `about` is outdated: it goes, or, with `words`, says
  // them instead (a stop confirmed after all).
  virtual void Withdraw(const QString& about, const QString& words = {}) {
    (void)about;
    (void)words;
  }
  // Another screen is shown: the notices that stand stay, beside `parent`.
  virtual void Adopt(QWidget* parent) { (void)parent; }
  // A message about the program itself, not a warning ("关于"); told as any
  // other message unless the dialogs show it apart.
  virtual void Inform(QWidget* parent, const QString& title, const QString& text) {
    Tell(parent, title, text);
  }
};

// The program's: QMessageBox. A blocking question is modal; the screens'
// questions and every notice are shown without taking the window's input,
// so that a stop button, F1 and F12 work while any of them stands, and the
// timer and the line go on. A notice is a warning; one about the program
// carries the program's icon. A notice told again while it still stands (a
// line that drops at every reconnect) is that one notice with a count, not
// another box to click away; one about the same command replaces it.
class QtDialogs : public Dialogs {
 public:
  bool Ask(QWidget* parent, const QString& title, const QString& text) override;
  void Question(QWidget* parent, const QString& title, const QString& text,
                std::function<void(bool)> answered) override;
  void Tell(QWidget* parent, const QString& title, const QString& text,
            const QString& about = {}) override;
  void Withdraw(const QString& about, const QString& words = {}) override;
  void Adopt(QWidget* parent) override;
  void Inform(QWidget* parent, const QString& title, const QString& text) override;

  // The text a message told `times` times shows.
  static QString Repeated(const QString& text, int times);
  // The notices that stand, for tests.
  int Standing() const;
  void CloseAll();

  QtDialogs();
  ~QtDialogs() override;

 private:
  // The notices of `window` placed beside it again, in the order they came:
  // it moved, or it was shown, resized, placed by the window manager.
  void placeAll(const QWidget* window);
  void follow(QWidget* parent);
  class WindowWatch;
  std::unique_ptr<WindowWatch> watch_;

  struct Notice {
    QPointer<QMessageBox> box;
    QWidget* parent;
    QString about, title, text;
    int times;
  };
  std::vector<Notice> standing_;
  std::map<QString, Notice> gone_;  // the last notice about each thing that went
};

// The program's icon, as the package installs it (packaging/draw_icon.cpp),
// built into the program.
QIcon ProgramIcon();
// The size the "关于" box shows it at.
inline constexpr int kInformIconSize = 64;

}  // namespace k9t
