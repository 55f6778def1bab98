#include "screens/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QVariant>
#include <cstdlib>
#include <typeinfo>

namespace k9t {

QColor ButtonFace() {
  return QApplication::palette().color(QPalette::Button);
}

void SetBackColour(QPushButton* button, const QColor& colour) {
  // The style sheet makes the colour show under every style, as on the real
  // screen; it goes first, since changing it restores the palette it found.
  const QString sheet = colour == ButtonFace()
                            ? QString()
                            : QStringLiteral("QPushButton { background-color: %1; "
                                             "border: 1px solid #606060; "
                                             "padding: 2px; }")
                                  .arg(colour.name());
  // Setting a sheet, even the same one, polishes the button again: the
  // screens set their buttons' colours on every reply.
  if (button->styleSheet() == sheet && BackColour(button) == colour) return;
  button->setStyleSheet(sheet);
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

QLabel* MakeTitle(QWidget* parent, const QString& caption, qreal points) {
  QLabel* title = MakeLabel(parent, "Label1", caption);
  QFont font = parent->font();
  font.setPointSizeF(points);
  font.setBold(true);
  title->setFont(font);
  title->setAlignment(Qt::AlignCenter);
  return title;
}

void ShowOnOneLine(QLabel* label, int width) {
  label->setWordWrap(false);
  QFont font = label->font();
  while (QFontMetrics(font).horizontalAdvance(label->text()) > width && font.pointSizeF() > 6)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  label->setFont(font);
}

namespace {

constexpr qreal kSmallestPoints = 6;

// The widest line of `text` and its height in `font`.
QSize TextSize(const QFont& font, const QString& text) {
  const QFontMetrics m(font);
  int width = 0;
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * m.lineSpacing()};
}

// The caption broken at the blank nearest its middle; unchanged when it
// has no blank or already more than one line.
QString OnTwoLines(const QString& caption) {
  if (caption.contains(u'\n')) return caption;
  qsizetype best = -1;
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i] == u' ' &&
        (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
      best = i;
  if (best <= 0) return caption;
  return caption.left(best).trimmed() + u'\n' + caption.mid(best + 1).trimmed();
}

// Smaller, half a point at a time, until `fits` holds or the font is at
// its smallest.
// Starts from the font the control had when first fitted, so that a
// caption that becomes shorter gets its designed size back.
constexpr char kDesignFont[] = "k9tDesignFont";
template <class Fits>
void ShrinkUntil(QWidget* w, Fits fits) {
  if (!w->property(kDesignFont).isValid()) w->setProperty(kDesignFont, w->font());
  QFont font = w->property(kDesignFont).value<QFont>();
  if (font.pointSizeF() <= 0) return;  // a pixel-sized font: left as designed
  while (!fits(font) && font.pointSizeF() > kSmallestPoints)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  if (font == w->font()) return;
  w->setFont(font);
  // A button keeps its size hint from the font it had until its caption
  // is set again.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    const QString caption = b->text();
    b->setText(QString());
    b->setText(caption);
  }
}

void FitButton(QPushButton* b) {
  // Qt's own button draws its caption on one line per line, 8 pixels in
  // from its sides and 4 from its top and bottom.
  const QSize room(b->width() - 8, b->height() - 4);
  const auto fits = [&](const QFont& f) {
    const QSize need = TextSize(f, b->text());
    return need.width() <= room.width() && need.height() <= room.height();
  };
  if (b->text().isEmpty()) return;
  if (!b->property(kDesignFont).isValid() && fits(b->font())) return;
  const QString split = OnTwoLines(b->text());
  if (split != b->text() &&
      TextSize(b->font(), split).width() < TextSize(b->font(), b->text()).width())
    b->setText(split);
  ShrinkUntil(b, fits);
}

void FitLabel(QLabel* l) {
  if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return;
  const QRect room = l->contentsRect();
  const int flags = l->wordWrap() ? Qt::TextWordWrap : 0;
  const auto fits = [&](const QFont& f) {
    const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, room.width(), 100000),
                                                    flags | int(l->alignment()), l->text());
    return need.width() <= room.width() && need.height() <= room.height();
  };
  if (!l->property(kDesignFont).isValid() && fits(l->font())) return;
  ShrinkUntil(l, fits);
}

void FitOption(QAbstractButton* option) {
  // A radio button or check box: its mark, a gap, then the caption.
  const QStyle* style = option->style();
  const bool radio = qobject_cast<QRadioButton*>(option) != nullptr;
  const int mark =
      style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                         nullptr, option) +
      style->pixelMetric(
          radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr,
          option) +
      4;  // the focus frame around the caption
  const auto fits = [&](const QFont& f) {
    return mark + QFontMetrics(f).horizontalAdvance(option->text()) <= option->width() &&
           QFontMetrics(f).height() <= option->height();
  };
  if (option->text().isEmpty()) return;
  if (!option->property(kDesignFont).isValid() && fits(option->font())) return;
  ShrinkUntil(option, fits);
}

void FitAll(QWidget* window);

// A caption set while the window is up asks its parent for a new layout
// (QEvent::LayoutRequest): then the captions are fitted again.
class Refitter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && !busy_) {
      busy_ = true;
      FitAll(static_cast<QWidget*>(parent()));
      busy_ = false;
    }
    (void)watched;
    return false;
  }

 private:
  bool busy_ = false;
};

// What a control's fit depends on: its caption, size and font (and a
// label's wrapping). A window asks for a new layout on every colour change
// of a control; a control whose fit depends on nothing that changed since
// it was last fitted is not measured again.
constexpr char kFittedFor[] = "k9tFittedFor";

bool FittedFor(const QWidget* w, const QString& caption, bool wrap) {
  const QVariantList last = w->property(kFittedFor).toList();
  return last.size() == 4 && last[0].toString() == caption && last[1].toSize() == w->size() &&
         last[2].value<QFont>() == w->font() && last[3].toBool() == wrap;
}

void NoteFitted(QWidget* w, const QString& caption, bool wrap) {
  w->setProperty(kFittedFor, QVariantList{caption, w->size(), w->font(), wrap});
}

void FitAll(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->isWindow() || w->layout() != nullptr) continue;
    // Widgets a layout places grow with their captions by themselves.
    if (w->parentWidget() && w->parentWidget()->layout() != nullptr) continue;
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool push = button && typeid(*button) == typeid(QPushButton);
    const bool option = button && (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w));
    if (!label && !push && !option) continue;
    const auto caption = [&] { return label ? label->text() : button->text(); };
    const bool wrap = label && label->wordWrap();
    if (FittedFor(w, caption(), wrap)) continue;
    if (label)
      FitLabel(label);
    else if (push)
      FitButton(static_cast<QPushButton*>(button));
    else
      FitOption(button);
    NoteFitted(w, caption(), wrap);
  }
}

}  // namespace

void FitCaptions(QWidget* window) {
  FitAll(window);
  constexpr char kFitted[] = "k9tCaptionsFitted";
  if (window->property(kFitted).toBool()) return;
  window->setProperty(kFitted, true);
  auto* refitter = new Refitter(window);
  window->installEventFilter(refitter);
  // The request goes to the caption's parent: only the containers are watched.
  for (QWidget* w : window->findChildren<QWidget*>())
    if (!w->isWindow() && w->layout() == nullptr &&
        w->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      w->installEventFilter(refitter);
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
