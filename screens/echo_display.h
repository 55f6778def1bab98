// The receive display: every received byte as capital hexadecimal without a
// leading zero, followed by one blank. It only ever grows; a click empties
// it. Appending costs the size of the batch however long the text is: the
// text is kept as it stands and only the visible lines are painted.
//
// Like any text box it can be copied (Ctrl+A, Ctrl+C, its context menu),
// saved, read as its `text` property and read by assistive technology.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "screens/save_text.h"

class QMenu;

namespace k9t {

class EchoDisplay : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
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

  // The whole text is the only selection there is (Ctrl+A); a copy without
  // it copies the whole text as well.
  void selectAll();
  void deselect();
  bool allSelected() const { return allSelected_; }
  void copyAll() const;
  void saveAs();
  void setFileChooser(FileChooser choose) { choose_ = std::move(choose); }
  // The context menu: "复制全部", "清空", "另存为…"; the caller owns it.
  QMenu* createContextMenu();

  // Where character `offset` of the text stands in the viewport, and the
  // character at a viewport point (-1 when none), for assistive technology.
  QRect characterRect(int offset) const;
  int offsetAt(const QPoint& point) const;

  // The text of one byte as the display shows it ("5 ", "B8 ").
  static QString ByteText(std::uint8_t b);

 signals:
  void clicked();
  void textChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void relayout();
  void place(int tokenStart, int tokenLength);
  void updateScrollRange(bool followEnd);
  int visibleLines() const;
  int lineOf(int offset) const;
  qreal characterAdvance() const;

  QString text_;
  std::vector<int> lineStarts_{0};
  int columns_ = 40;
  bool allSelected_ = false;
  FileChooser choose_;
};

}  // namespace k9t
