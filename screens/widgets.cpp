#include "widgets.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

namespace k9t {

QColor ButtonFace() {
  return QApplication::palette().color(QPalette::Button);
}

void SetBackColour(QPushButton* button, const QColor& colour) {
  // The style sheet makes the colour show under every style, as on the real
  // screen; it goes first, since changing it restores the palette it found.
  button->setStyleSheet(colour == ButtonFace()
                            ? QString()
                            : QStringLiteral("QPushButton { background-color: %1; "
                                             "border: 1px solid #606060; "
                                             "padding: 2px; }")
                                  .arg(colour.name()));
  QPalette p = button->palette();
  p.setColor(QPalette::Button, colour);
  button->setPalette(p);
}

QColor BackColour(const QPushButton* button) {
  return button->palette().color(QPalette::Button);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  return l;
}

void ShowOnOneLine(QLabel* label, int width) {
  label->setWordWrap(false);
  QFont font = label->font();
  while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pointSizeF() > 6)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  label->setFont(font);
}

QLabel* MakeGroundLabel(QWidget* parent, const char* name, const QString& caption,
                        const QColor& ground) {
  QLabel* l = MakeLabel(parent, name, caption);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, ground);
  p.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(p);
  l->setAutoFillBackground(true);
  return l;
}

QLabel* MakeColouredLabel(QWidget* parent, const char* name, const QString& caption,
                          const QColor& text) {
  QLabel* l = MakeLabel(parent, name, caption);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, text);
  l->setPalette(p);
  return l;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QString& text,
                       Qt::Alignment align) {
  auto* t = new QLineEdit(text, parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setAlignment(align);
  return t;
}

namespace {
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void()> onClick)
      : QObject(parent), onClick_(std::move(onClick)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      onClick_();
    return false;
  }

 private:
  std::function<void()> onClick_;
};
}  // namespace

void OnMouseClick(QWidget* box, std::function<void()> onClick) {
  box->installEventFilter(new ClickFilter(box, std::move(onClick)));
}

}  // namespace k9t
