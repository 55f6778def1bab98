// The receive display: every received byte as capital hexadecimal without a
// leading zero, followed by one blank. It only ever grows; a click empties
// it. Appending costs the size of the batch however long the text is: the
// text is kept as it stands and only the visible lines are painted.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace k9t {

class EchoDisplay : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit EchoDisplay(QWidget* parent = nullptr);

  void appendBytes(QByteArrayView bytes);
  const QString& text() const { return text_; }
  void clear();
  int lineCount() const { return static_cast<int>(lineStarts_.size()); }
  // The text of line `i` as it is shown.
  QString line(int i) const;
  // How many characters a line holds at the present width.
  int columns() const { return columns_; }

  // The text of one byte as the display shows it ("5 ", "B8 ").
  static QString ByteText(std::uint8_t b);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void relayout();
  void place(int tokenStart, int tokenLength);
  void updateScrollRange(bool followEnd);
  int visibleLines() const;

  QString text_;
  std::vector<int> lineStarts_{0};
  int columns_ = 40;
};

}  // namespace k9t
