/*
 * Lays twelve radio buttons on a ring around a plain drawn circle. The constructor makes the
 * widgets once and gives button i the group id i, so captions, ids and array places share one
 * index. resizeEvent then sets every position from the current size of the box.
 */
#include "screens/angle_dial.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace k9t {
namespace {

class Circle : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    // The 4 taken off keeps the 2-wide pen inside the widget: 100 x 80 gives a circle of 76 at
    // (12, 2).
    const int d = std::min(width(), height()) - 4;
    p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
  }
};

}  // namespace

const QStringList& AngleDial::Captions() {
  static const QStringList captions = {"00",  "30",  "60",  "90",  "120", "150",
                                       "180", "210", "240", "270", "300", "330"};
  return captions;
}

AngleDial::AngleDial(const QString& caption, const QString& frameName, const QString& shapeName,
                     const QString& optionPrefix, QWidget* parent)
    : QGroupBox(caption, parent), shape_(new Circle(this)) {
  setObjectName(frameName);
  shape_->setObjectName(shapeName);
  shape_->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int i = 0; i < kPositions; ++i) {
    auto* o = new QRadioButton(Captions()[i], this);
    o->setObjectName(QStringLiteral("%1_%2").arg(optionPrefix).arg(i));
    group_.addButton(o, i);
    options_[static_cast<std::size_t>(i)] = o;
  }
  // With one option checked from the start, selected() gives 0 and not the -1 of an empty group.
  options_[0]->setChecked(true);
  connect(&group_, &QButtonGroup::idClicked, this, &AngleDial::chosen);
}

void AngleDial::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  const QRect area = contentsRect().adjusted(4, 22, -4, -4);
  const QPointF centre = QRectF(area).center();
  // The options stand on a ring just outside the circle, like the hours
  // around a clock face.
  const double ring = std::min(area.width(), area.height()) / 2.0 - 22;
  const double radius = ring - 24;
  const int d = static_cast<int>(2 * radius);
  shape_->setGeometry(static_cast<int>(centre.x() - radius), static_cast<int>(centre.y() - radius),
                      d, d);
  shape_->lower();
  for (int i = 0; i < kPositions; ++i) {
    QRadioButton* o = options_[static_cast<std::size_t>(i)];
    o->adjustSize();
    const double a = i * 30.0 * std::numbers::pi / 180.0;
    // Clockwise from the top: sine goes to x, and cosine is subtracted because y grows downwards.
    // Option 3 has sine 1 and cosine 0, so it stands right of the centre.
    const QPointF at(centre.x() + ring * std::sin(a), centre.y() - ring * std::cos(a));
    o->move(static_cast<int>(at.x() - o->width() / 2.0),
            static_cast<int>(at.y() - o->height() / 2.0));
  }
}

}  // namespace k9t
