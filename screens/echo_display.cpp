#include "echo_display.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace k9t {

EchoDisplay::EchoDisplay(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
}

QString EchoDisplay::ByteText(std::uint8_t b) {
  return QString::number(b, 16).toUpper() + u' ';
}

void EchoDisplay::appendBytes(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  const bool followEnd = bar->value() >= bar->maximum();
  for (char c : bytes) {
    const int start = static_cast<int>(text_.size());
    text_ += ByteText(static_cast<std::uint8_t>(c));
    place(start, static_cast<int>(text_.size()) - start);
  }
  updateScrollRange(followEnd);
  viewport()->update();
}

void EchoDisplay::clear() {
  text_.clear();
  lineStarts_.assign(1, 0);
  updateScrollRange(true);
  viewport()->update();
}

// Wraps between bytes: a byte's text starts a new line when its digits
// would not fit the current one (its trailing blank may hang over).
void EchoDisplay::place(int tokenStart, int tokenLength) {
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
  bar->setRange(0, std::max(0, lineCount() - visibleLines()));
  bar->setPageStep(visibleLines());
  if (followEnd) bar->setValue(bar->maximum());
}

void EchoDisplay::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const int advance = std::max(1, fontMetrics().horizontalAdvance(u'0'));
  const int columns = std::max(3, (viewport()->width() - 4) / advance);
  if (columns != columns_) {
    columns_ = columns;
    relayout();
  }
  updateScrollRange(true);
}

void EchoDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const QFontMetrics fm = fontMetrics();
  const int first = verticalScrollBar()->value();
  const int last = std::min(lineCount(), first + visibleLines() + 1);
  for (int line = first; line < last; ++line) {
    const int start = lineStarts_[static_cast<std::size_t>(line)];
    const int end = line + 1 < lineCount() ? lineStarts_[static_cast<std::size_t>(line + 1)]
                                           : static_cast<int>(text_.size());
    painter.drawText(2, (line - first) * fm.lineSpacing() + fm.ascent() + 1,
                     text_.mid(start, end - start));
  }
}

void EchoDisplay::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    clear();
    emit clicked();
  }
  QAbstractScrollArea::mousePressEvent(event);
}

}  // namespace k9t
