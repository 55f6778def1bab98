// The traffic monitor's list: its rows as a model (every line kept, bounded,
// and the ones the filters let through), and how a row is painted.
#pragma once

#include <QAbstractListModel>
#include <QBrush>
#include <QCache>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <deque>
#include <vector>

#include "screens/status/traffic_format.h"
#include "screens/status/traffic_lines.h"

namespace k9t {

// The list's rows: every line kept (bounded), and the ones the filters let
// through, by their number. A row's text is made when it is first needed:
// most rows go by without being painted or searched.
class TrafficRows : public QAbstractListModel {
 public:
  using Direction = TrafficFormat::Direction;
  static constexpr Direction kNoDirection = TrafficFormat::kNoDirection;

  struct Row {
    TrafficLine line;
    quint64 lost = 0;  // > 0: a line for entries that left the tap unseen
    int screen = 0;
    int function = -1;
    Direction direction = kNoDirection;
    bool error = false;
    bool muted = false;
    mutable QString text;
  };
  struct Filters {
    bool errorsOnly = false;
    int screen = 0;
    int function = 0;
    int direction = kNoDirection;
  };

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(row);
    if (role == Qt::UserRole + 1) return shown_[index.row()];
    if (role == Qt::ForegroundRole && (row.error || row.muted))
      return QBrush(row.error ? QColor(200, 0, 0) : QColor(128, 128, 128));
    return {};
  }

  const Row& at(int shownRow) const { return all_[shown_[shownRow] - first_]; }
  const QString& text(const Row& row) const {
    if (row.text.isEmpty())
      row.text = row.lost > 0
                     ? TrafficFormat::tr("…… %1 条记录已不在缓存中，未能显示").arg(row.lost)
                     : TrafficFormat::LineOf(row.line);
    return row.text;
  }

  bool passes(const Row& row) const {
    if (filters_.errorsOnly && !row.error) return false;
    if (row.lost > 0) return true;
    if (filters_.screen != 0 && row.screen != filters_.screen) return false;
    if (filters_.direction != kNoDirection && row.direction != filters_.direction) return false;
    if (filters_.function == -2) return row.function >= 0 && !TrafficFormat::Spoken(row.function);
    return filters_.function == 0 || row.function == filters_.function;
  }

  static Row RowOf(TrafficLine line) {
    Row row;
    row.screen = line.entry.screen;
    row.function = TrafficFormat::FunctionOf(line);
    row.direction = TrafficFormat::DirectionOf(line.entry.kind);
    row.error = TrafficFormat::IsError(line.entry.kind);
    row.muted = TrafficFormat::IsMuted(line.entry.kind);
    row.line = std::move(line);
    return row;
  }
  static Row Lost(quint64 count) {
    Row row;
    row.lost = count;
    row.error = true;
    return row;
  }

  // New rows at the end, and the oldest gone past `limit`: one insertion
  // and one removal for the view, whatever the number of rows.
  void add(std::vector<Row> rows, std::size_t limit) {
    if (rows.empty()) return;
    const int before = rowCount();
    int passing = 0;
    for (Row& r : rows) {
      const bool pass = passes(r);
      all_.push_back(std::move(r));
      if (pass) {
        shown_.push_back(first_ + all_.size() - 1);
        ++passing;
      }
    }
    if (passing > 0) {
      beginInsertRows({}, before, before + passing - 1);
      endInsertRows();
    }
    trim(limit);
  }

  void trim(std::size_t limit) {
    if (all_.size() <= limit) return;
    const quint64 gone = all_.size() - limit;
    all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(gone));
    first_ += gone;
    std::size_t hidden = 0;
    while (hidden < shown_.size() && shown_[hidden] < first_) ++hidden;
    if (hidden == 0) return;
    beginRemoveRows({}, 0, static_cast<int>(hidden) - 1);
    shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(hidden));
    endRemoveRows();
  }

  void setFilters(const Filters& filters) {
    beginResetModel();
    filters_ = filters;
    shown_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (passes(all_[i])) shown_.push_back(first_ + i);
    endResetModel();
  }
  const Filters& filters() const { return filters_; }

  void clear() {
    beginResetModel();
    first_ += all_.size();
    all_.clear();
    shown_.clear();
    endResetModel();
  }

 private:
  std::deque<Row> all_;
  quint64 first_ = 0;  // the number of all_.front()
  std::deque<quint64> shown_;
  Filters filters_;
};

// Paints a row's text laid out once: shaping a line of mixed Chinese and hex
// anew on every repaint, as the standard delegate does, is what a busy list
// would spend its time on. The layouts of the rows painted last are kept.
class RowPainter : public QStyledItemDelegate {
 public:
  static constexpr int kKept = 400;
  // Wide enough for the longest line a frame makes.
  static constexpr int kLineChars = 240;

  explicit RowPainter(QObject* parent) : QStyledItemDelegate(parent), kept_(kKept) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const QVariant colour = index.data(Qt::ForegroundRole);
    painter->setPen(selected           ? option.palette.color(QPalette::HighlightedText)
                    : colour.isValid() ? colour.value<QBrush>().color()
                                       : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const quint64 key = index.data(kKeyRole).toULongLong();
    QStaticText* text = kept_.object(key);
    if (!text) {
      text = new QStaticText(index.data(Qt::DisplayRole).toString());
      text->setTextFormat(Qt::PlainText);
      text->setPerformanceHint(QStaticText::AggressiveCaching);
      kept_.insert(key, text);
    }
    const int y = option.rect.top() + (option.rect.height() - option.fontMetrics.height()) / 2;
    painter->drawStaticText(option.rect.left() + 3, y, *text);
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * kLineChars,
            option.fontMetrics.height() + 2};
  }

  // The role that names a row for the kept layouts: its number in the run.
  static constexpr int kKeyRole = Qt::UserRole + 1;

  void forget() { kept_.clear(); }

 private:
  mutable QCache<quint64, QStaticText> kept_;
};

}  // namespace k9t
