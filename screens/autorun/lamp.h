// The lamp inside each state box of the auto-run monitor, left of its text:
// green while the state is on, grey while it is off.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include "screens/autorun/form5.h"

namespace k9t {

// A lamp inside a state box, left of its text.
class Lamp : public QWidget {
 public:
  static constexpr int kSize = 10;
  explicit Lamp(QLineEdit* box) : QWidget(box) {
    setObjectName(box->objectName() + QStringLiteral("Lamp"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setTextMargins(kSize + 3, 0, 0, 0);
    place();
  }
  void place() {
    const auto* box = static_cast<QWidget*>(parent());
    setGeometry(2, (box->height() - kSize) / 2, kSize, kSize);
  }
  void setColour(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
  }
  const QColor& colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour_.darker(140));
    p.setBrush(colour_);
    p.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
  }

 private:
  QColor colour_ = Form5::kLampOff;
};

inline Lamp* LampOf(const QLineEdit* box) {
  return box->findChild<Lamp*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace k9t
