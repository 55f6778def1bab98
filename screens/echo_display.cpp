#include "screens/echo_display.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>
#include <algorithm>

namespace k9t {
namespace {

// Painting, characterRect() and offsetAt() share these margins; if one of them used other values,
// positions would no longer match what is drawn.
constexpr int kMarginX = 2;
constexpr int kMarginY = 1;

// What assistive technology reads of the display: a read-only, multi-line
// text with the shown text as its value and its text interface.
class EchoDisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EchoDisplayAccessible(EchoDisplay* display)
      : QAccessibleWidget(display, QAccessible::EditableText) {}

  // The cast holds because the factory below creates this adapter for an EchoDisplay only.
  EchoDisplay* display() const { return static_cast<EchoDisplay*>(widget()); }

  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast comes before the conversion to void*: with two base classes the text interface has
    // its own address within the object, and the caller turns the pointer straight back into that
    // type.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return display()->text();
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty()) s = EchoDisplay::tr("接收数据");
    return s;
  }

  // Text interface.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    // Offsets are half open, so the end of a full selection is the character count. Any other
    // index, or no selection, gives the empty range 0 to 0.
    const bool all = selectionIndex == 0 && display()->allSelected();
    *startOffset = 0;
    *endOffset = all ? characterCount() : 0;
  }
  int selectionCount() const override { return display()->allSelected() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int) override { display()->deselect(); }
  void setSelection(int, int startOffset, int endOffset) override {
    // The whole text is the one selection the display has.
    if (startOffset <= 0 && endOffset >= characterCount())
      display()->selectAll();
    else
      display()->deselect();
  }
  // There is no real cursor; it is reported at the end, where new bytes arrive.
  int cursorPosition() const override { return characterCount(); }
  void setCursorPosition(int) override {}
  QString text(int startOffset, int endOffset) const override {
    const QString& all = display()->text();
    // The start is clamped first and then serves as the lower bound for the end, so a reversed
    // range such as 4 to 2 becomes 4 to 4 and gives an empty text.
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(display()->text().size()); }
  QRect characterRect(int offset) const override {
    const QRect r = display()->characterRect(offset);
    if (r.isNull()) return r;
    return QRect(display()->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return display()->offsetAt(display()->viewport()->mapFromGlobal(point));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }
};

// Null for any other class lets Qt go on to its other factories.
QAccessibleInterface* EchoDisplayAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(EchoDisplay::staticMetaObject.className()) && object &&
      object->isWidgetType())
    return new EchoDisplayAccessible(static_cast<EchoDisplay*>(object));
  return nullptr;
}

}  // namespace

EchoDisplay::EchoDisplay(QWidget* parent) : QAbstractScrollArea(parent) {
  // A static local runs the installation once per process, however many displays are created.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(EchoDisplayAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;
  // The layout multiplies a column number by one character width, so it depends on a fixed-width
  // font.
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

// The trailing blank is also the separator by which relayout() finds the tokens again, so it must
// stay the only blank in a token.
QString EchoDisplay::ByteText(std::uint8_t b) {
  return QString::number(b, 16).toUpper() + u' ';
}

void EchoDisplay::appendBytes(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  // Read before the text grows, since the new range moves the maximum. A reader who has scrolled
  // up keeps the place; one at the end follows the new bytes.
  const bool followEnd = bar->value() >= bar->maximum();
  const int from = static_cast<int>(text_.size());
  for (char c : bytes) {
    const int start = static_cast<int>(text_.size());
    text_ += ByteText(static_cast<std::uint8_t>(c));
    place(start, static_cast<int>(text_.size()) - start);
  }
  updateScrollRange(followEnd);
  viewport()->update();
  emit textChanged();
  // The added text is copied out for the event only while assistive technology is active.
  if (QAccessible::isActive()) {
    QAccessibleTextInsertEvent event(this, from, text_.mid(from));
    QAccessible::updateAccessibility(&event);
  }
}

void EchoDisplay::clear() {
  const QString old = std::exchange(text_, QString());
  allSelected_ = false;
  // One start at 0 must remain even for an empty text, because place() reads the last entry
  // without a check.
  lineStarts_.assign(1, 0);
  updateScrollRange(true);
  viewport()->update();
  // Clearing an empty display still resets selection and range, but announces no change.
  if (old.isEmpty()) return;
  emit textChanged();
  if (QAccessible::isActive()) {
    QAccessibleTextRemoveEvent event(this, 0, old);
    QAccessible::updateAccessibility(&event);
  }
}

void EchoDisplay::selectAll() {
  if (allSelected_) return;
  allSelected_ = true;
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextSelectionEvent event(this, 0, static_cast<int>(text_.size()));
    QAccessible::updateAccessibility(&event);
  }
}

void EchoDisplay::deselect() {
  if (!allSelected_) return;
  allSelected_ = false;
  viewport()->update();
}

void EchoDisplay::copyAll() const {
  QGuiApplication::clipboard()->setText(text_);
}

void EchoDisplay::saveAs() {
  const QString name =
      tr("接收数据-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  SaveTextAs(this, choose_, name, text_);
}

QMenu* EchoDisplay::createContextMenu() {
  auto* menu = new QMenu(this);
  QAction* copy = menu->addAction(tr("复制全部"), this, &EchoDisplay::copyAll);
  copy->setObjectName(QStringLiteral("CopyAll"));
  copy->setShortcut(QKeySequence::Copy);
  // Taken when the menu is built and not updated later, so each opening needs a fresh menu.
  copy->setEnabled(!text_.isEmpty());
  QAction* clearAction = menu->addAction(tr("清空"), this, &EchoDisplay::clear);
  clearAction->setObjectName(QStringLiteral("ClearAll"));
  menu->addSeparator();
  QAction* save = menu->addAction(tr("另存为…"), this, &EchoDisplay::saveAs);
  save->setObjectName(QStringLiteral("SaveAs"));
  save->setEnabled(!text_.isEmpty());
  return menu;
}

// Wraps between bytes: a byte's text starts a new line when its digits
// would not fit the current one (its trailing blank may hang over).
void EchoDisplay::place(int tokenStart, int tokenLength) {
  // With 8 columns, "B8 " at column 6 stays, as 6 + 3 - 1 is not over 8 and only its blank hangs
  // over. The next token, at column 9, starts a new line. The test for used > 0 keeps a token
  // already at a line start from opening that line twice.
  const int used = tokenStart - lineStarts_.back();
  if (used > 0 && used + tokenLength - 1 > columns_) lineStarts_.push_back(tokenStart);
}

QString EchoDisplay::line(int i) const {
  if (i < 0 || i >= lineCount()) return {};
  const int start = lineStarts_[static_cast<std::size_t>(i)];
  const int end = i + 1 < lineCount() ? lineStarts_[static_cast<std::size_t>(i) + 1]
                                      : static_cast<int>(text_.size());
  return text_.mid(start, end - start);
}

int EchoDisplay::lineOf(int offset) const {
  const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

// A character's advance is fractional in most fixed fonts: counted as a whole
// pixel, a full line would run past the right edge.
qreal EchoDisplay::characterAdvance() const {
  // The lower limit of 1 keeps the divisions by this width valid.
  return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(u'0'));
}

QRect EchoDisplay::characterRect(int offset) const {
  if (offset < 0 || offset >= static_cast<int>(text_.size())) return {};
  const QFontMetrics fm = fontMetrics();
  const int line = lineOf(offset);
  const int column = offset - lineStarts_[static_cast<std::size_t>(line)];
  const qreal advance = characterAdvance();
  // Rounded after the multiplication, so the error does not add up: at a width of 7.8, column 10
  // stands 78 pixels in, not 80. Lines scrolled off the top get a negative y.
  return QRect(kMarginX + qRound(column * advance),
               (line - verticalScrollBar()->value()) * fm.lineSpacing() + kMarginY, qCeil(advance),
               fm.height());
}

int EchoDisplay::offsetAt(const QPoint& point) const {
  const QFontMetrics fm = fontMetrics();
  // Checked first because the division below truncates towards zero and would count a point just
  // above the text as part of the first line.
  if (point.y() < kMarginY || point.x() < kMarginX) return -1;
  const int line = verticalScrollBar()->value() + (point.y() - kMarginY) / fm.lineSpacing();
  if (line >= lineCount()) return -1;
  const int column = static_cast<int>((point.x() - kMarginX) / characterAdvance());
  const int offset = lineStarts_[static_cast<std::size_t>(line)] + column;
  const int end = line + 1 < lineCount() ? lineStarts_[static_cast<std::size_t>(line) + 1]
                                         : static_cast<int>(text_.size());
  // Right of a short line's end the sum would run on into the next line's characters.
  return offset < end ? offset : -1;
}

// Replays place() for each token, giving the same breaks as if the bytes had arrived at this
// width. It walks the whole text, so resizeEvent() calls it only when the column count changes.
void EchoDisplay::relayout() {
  lineStarts_.assign(1, 0);
  int start = 0;
  const int n = static_cast<int>(text_.size());
  for (int i = 0; i < n; ++i) {
    if (text_[i] != u' ') continue;
    place(start, i + 1 - start);
    start = i + 1;
  }
}

int EchoDisplay::visibleLines() const {
  return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

void EchoDisplay::updateScrollRange(bool followEnd) {
  QScrollBar* bar = verticalScrollBar();
  // With 100 lines and 20 visible the range is 0 to 80, the value being the first line shown. The
  // range must be set before the value, which Qt limits to it.
  bar->setRange(0, std::max(0, lineCount() - visibleLines()));
  bar->setPageStep(visibleLines());
  if (followEnd) bar->setValue(bar->maximum());
}

void EchoDisplay::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A width of 400 at 7.8 per character gives 396 / 7.8, so 50 columns. The minimum of 3 holds one
  // full token.
  const int columns =
      std::max(3, static_cast<int>((viewport()->width() - 2 * kMarginX) / characterAdvance()));
  if (columns != columns_) {
    columns_ = columns;
    relayout();
  }
  // Any resize jumps to the newest line, even for a reader who had scrolled up.
  updateScrollRange(true);
}

void EchoDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QFontMetrics fm = fontMetrics();
  const int first = verticalScrollBar()->value();
  // One line more than fits whole, so that the strip at the bottom edge shows a cut-off line
  // instead of a gap.
  const int last = std::min(lineCount(), first + visibleLines() + 1);
  painter.setPen(palette().color(allSelected_ ? QPalette::HighlightedText : QPalette::Text));
  for (int line = first; line < last; ++line) {
    const int start = lineStarts_[static_cast<std::size_t>(line)];
    const int end = line + 1 < lineCount() ? lineStarts_[static_cast<std::size_t>(line + 1)]
                                           : static_cast<int>(text_.size());
    const QString shown = text_.mid(start, end - start);
    const int top = (line - first) * fm.lineSpacing() + kMarginY;
    if (allSelected_ && !shown.isEmpty())
      painter.fillRect(QRect(kMarginX, top, fm.horizontalAdvance(shown), fm.lineSpacing()),
                       palette().brush(QPalette::Highlight));
    // drawText() takes the baseline, hence the ascent.
    painter.drawText(kMarginX, top + fm.ascent(), shown);
  }
}

void EchoDisplay::mousePressEvent(QMouseEvent* event) {
  // Only the left button empties the display; the right one must leave the text for the context
  // menu. The text is already gone when clicked() is emitted.
  if (event->button() == Qt::LeftButton) {
    clear();
    emit clicked();
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void EchoDisplay::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::SelectAll) {
    selectAll();
    event->accept();
    return;
  }
  if (event == QKeySequence::Copy) {
    copyAll();
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void EchoDisplay::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createContextMenu();
  // popup() returns at once, so the menu deletes itself on closing; otherwise each one would stay
  // as a child of the display until that is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace k9t
