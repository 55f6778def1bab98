/*
 * Keeps at most one frame, drawn over the control that has the focus. A follower owned by the
 * application object hears each focus change, maps the focused widget to the control to outline,
 * and swaps the frame when that control differs. UseFocusFrame does nothing until the application
 * object exists.
 */
#include "screens/focus_frame.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace k9t {
namespace {

constexpr int kWidth = 2;
const QColor kColour(0, 120, 215);  // a strong blue, on every face the screens use

class Frame : public QWidget {
 public:
  explicit Frame(QWidget* control) : QWidget(control) {
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A child is not told when its parent is resized, so the frame watches the control's events.
    control->installEventFilter(this);
    setGeometry(control->rect());
    show();
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize)
      setGeometry(static_cast<QWidget*>(watched)->rect());
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QPen pen(kColour, kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The pen is centred on its path, so the path moves in by half its width: at width 2, a 100 by
    // 30 control gets 1,1 to 99,29 and no stroke is clipped.
    p.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
  }
};

// The control that shows the focus of `w`: a spin box's or an editable
// combo box's own line edit shows it on the box.
QWidget* Framed(QWidget* w) {
  if (!w) return nullptr;
  if (auto* parent = w->parentWidget();
      parent && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)))
    return parent;
  if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
      qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
    return w;
  return nullptr;
}

class Follower : public QObject {
 public:
  Follower() : QObject(qApp) {
    setObjectName(QStringLiteral("FocusFrameFollower"));
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(Framed(now)); });
  }
  void follow(QWidget* control) {
    // Focus moving within one control, or back to it, keeps the frame.
    if (frame_ && frame_->parentWidget() == control) return;
    delete frame_.data();
    if (control) frame_ = new Frame(control);
  }
  QWidget* framed() const { return frame_ ? frame_->parentWidget() : nullptr; }

 private:
  // The control owns the frame and deletes it with itself; the guarded pointer then turns null, so
  // follow() cannot delete it twice.
  QPointer<Frame> frame_;
};

Follower* TheFollower() {
  return qApp ? qApp->findChild<Follower*>(QStringLiteral("FocusFrameFollower"),
                                           Qt::FindDirectChildrenOnly)
              : nullptr;
}

}  // namespace

void UseFocusFrame() {
  if (!qApp || TheFollower()) return;
  auto* follower = new Follower;
  // A focus set before the connection sends no signal, so it is framed here.
  follower->follow(Framed(QApplication::focusWidget()));
}

QWidget* FocusFramed() {
  const Follower* follower = TheFollower();
  return follower ? follower->framed() : nullptr;
}

}  // namespace k9t
