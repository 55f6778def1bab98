/*
 * Shows the program's questions and notices as message boxes and keeps the notices in standing_,
 * in the order they came. Tell rewrites the box already open for the same cause or opens another,
 * and Withdraw rewords or closes it, a closed one leaving its words and count in gone_. An event
 * filter on each notice's window puts the boxes beside it again, and Adopt carries them over to
 * the next screen. Boxes are held by QPointer, so an entry whose box was deleted reads as null.
 */
#include "app/dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <memory>
#include <utility>

#include "screens/notice_box.h"

namespace k9t {
namespace {

QMessageBox* Open(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                  const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
  return NewNoticeBox(icon, parent, title, text, buttons);
}

// Beside the window, below the notices and questions that stand there.
void Place(QMessageBox* box, QWidget* parent) {
  if (!parent) return;
  std::vector<const QWidget*> placed;
  // Questions count here too, as they are message boxes of the same parent; `box` itself is
  // already shown by now and must not be avoided.
  for (const QMessageBox* other : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
    if (other != box && other->isVisible()) placed.push_back(other);
  PlaceBeside(box, parent->window(), placed);
}

}  // namespace

// Watches the windows the notices stand beside.
class QtDialogs::WindowWatch : public QObject {
 public:
  explicit WindowWatch(QtDialogs& dialogs) : dialogs_(dialogs) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    // The cast holds because follow() installs this filter on widgets only.
    if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show)
      dialogs_.placeAll(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  QtDialogs& dialogs_;
};

QtDialogs::QtDialogs() : watch_(std::make_unique<WindowWatch>(*this)) {}
// Defined here, where WindowWatch is complete, as unique_ptr needs it to delete one.
QtDialogs::~QtDialogs() = default;

void QtDialogs::follow(QWidget* parent) {
  // Qt keeps one entry per filter object, so following the same window again does not place twice.
  if (parent) parent->window()->installEventFilter(watch_.get());
}

void QtDialogs::placeAll(const QWidget* window) {
  std::vector<const QWidget*> placed;
  for (const Notice& s : standing_) {
    if (s.box.isNull() || !s.box->isVisible() || !s.parent || s.parent->window() != window) continue;
    PlaceBeside(s.box, window, placed);
    // Each box placed is one more for the next to keep clear of.
    placed.push_back(s.box);
  }
}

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

void QtDialogs::Question(QWidget* parent, const QString& title, const QString& text,
                         std::function<void(bool)> answered) {
  QMessageBox* box =
      Open(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No);
  box->setObjectName(QStringLiteral("QuestionBox"));
  box->setDefaultButton(QMessageBox::No);
  // Answered once: by a button, or No when it is closed.
  auto told = std::make_shared<bool>(false);
  // The flag is shared because the lambda's own captures are const. Closing the box leaves a
  // clicked button other than Yes, so it answers No.
  QObject::connect(box, &QMessageBox::finished, box, [box, told, answered] {
    if (std::exchange(*told, true)) return;
    answered(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->show();
  Place(box, parent);
}

void QtDialogs::Tell(QWidget* parent, const QString& title, const QString& text,
                     const QString& about) {
  // Entries whose box is gone are dropped first: the loop below uses s.box unchecked.
  std::erase_if(standing_, [](const Notice& s) { return s.box.isNull(); });
  for (Notice& s : standing_) {
    if (s.parent != parent) continue;
    if (!about.isEmpty() && s.about == about) {
      // The same cause again: counted in the message that stands.
      if (s.title == title && s.text == text) {
        s.box->setText(Repeated(text, ++s.times));
        return;
      }
      // About the same thing: the newer words replace the older.
      s.title = title;
      s.text = text;
      s.times = 1;
      s.box->setWindowTitle(title);
      s.box->setText(text);
      s.box->raise();
      return;
    }
    if (s.about.isEmpty() && about.isEmpty() && s.title == title && s.text == text) {
      // The same cause again: counted in the message that stands.
      s.box->setText(Repeated(text, ++s.times));
      return;
    }
  }
  // The same cause as a notice that went when it was outdated (a line that
  // is back, and drops again): it comes back with its count.
  int times = 1;
  // A notice withdrawn at a count of 3 comes back saying 4; other words about the same thing start
  // at 1.
  if (const auto gone = gone_.find(about);
      !about.isEmpty() && gone != gone_.end() && gone->second.title == title &&
      gone->second.text == text)
    times = gone->second.times + 1;
  QMessageBox* box = Open(QMessageBox::Warning, parent, title, Repeated(text, times));
  // The bare text is kept, without the count line, so that the next Tell can compare words.
  standing_.push_back({box, parent, about, title, text, times});
  box->show();
  Place(box, parent);
  follow(parent);
}

void QtDialogs::Withdraw(const QString& about, const QString& words) {
  if (about.isEmpty()) return;
  for (Notice& s : standing_) {
    if (s.box.isNull() || s.about != about) continue;
    if (words.isEmpty()) {
      // Copied before close(), while the entry is still whole.
      gone_[about] = s;
      s.box->close();
    } else {
      s.text = words;
      s.box->setIcon(QMessageBox::Information);
      s.box->setText(words);
    }
  }
  std::erase_if(standing_, [](const Notice& s) { return s.box.isNull(); });
}

void QtDialogs::Adopt(QWidget* parent) {
  std::erase_if(standing_, [](const Notice& s) { return s.box.isNull(); });
  // Beside the new window, in the order they came, where they cover none of
  // its buttons; again once the window manager has placed it.
  for (Notice& s : standing_) {
    if (s.parent == parent) continue;
    // Passing the flags keeps the box a window of its own; setParent() also hides it, hence the
    // show(). Host::Show calls this before the old screen's deferred deletion, which would take
    // its child boxes along.
    s.box->setParent(parent, s.box->windowFlags());
    s.box->show();
    s.parent = parent;
  }
  follow(parent);
  if (parent) placeAll(parent->window());
}

int QtDialogs::Standing() const {
  return static_cast<int>(std::count_if(standing_.begin(), standing_.end(),
                                        [](const Notice& s) { return !s.box.isNull(); }));
}

void QtDialogs::CloseAll() {
  for (Notice& s : standing_)
    if (!s.box.isNull()) {
      s.box->close();
      // Null if close() already destroyed the box, and deleting null does nothing. gone_ is left,
      // so earlier counts survive.
      delete s.box.data();
    }
  standing_.clear();
}

void QtDialogs::Inform(QWidget* parent, const QString& title, const QString& text) {
  // Not entered in standing_: it is neither counted, withdrawn nor moved to another screen.
  QMessageBox* box = Open(QMessageBox::NoIcon, parent, title, text);
  const qreal ratio = parent ? parent->devicePixelRatioF() : box->devicePixelRatioF();
  // At a ratio of 2, the 64 logical pixels are drawn from the 128 pixel image.
  box->setIconPixmap(ProgramIcon().pixmap(QSize(kInformIconSize, kInformIconSize), ratio));
  box->show();
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {64, 128})
    icon.addFile(QStringLiteral(":/k9t/icons/k9t-tool-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace k9t
