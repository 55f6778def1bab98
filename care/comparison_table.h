// A table of registers with a file's value against another's, differences
// highlighted; with ticks for the restore. Values stand in the screens'
// units beside the raw words, a 32-bit pair on one line. The compare and
// restore windows show their comparison in it.
#pragma once

#include <QSet>
#include <QWidget>
#include <vector>

#include "care/jobs.h"

class QLabel;
class QTableWidget;

namespace k9t::care {

class ComparisonTable : public QWidget {
  Q_OBJECT
 public:
  explicit ComparisonTable(QWidget* parent = nullptr);
  void show(const std::vector<Difference>& rows, const QString& leftTitle,
            const QString& rightTitle, bool tickable);
  // The registers of the ticked rows (both words of a pair); by default
  // every differing row the file has a value for, but the device ID and
  // the baud rate.
  QSet<Key> ticked() const;
  // Ticks or unticks the row that holds `key`.
  void setTicked(const Key& key, bool on);
  // The differing lines, a pair counted once.
  int differences() const { return differences_; }
  const std::vector<ShownRow>& rows() const { return rows_; }
  QTableWidget* table() const { return table_; }
  QLabel* summary() const { return summary_; }

 private:
  QTableWidget* table_;
  QLabel* summary_;
  std::vector<ShownRow> rows_;
  int differences_ = 0;
};

}  // namespace k9t::care
