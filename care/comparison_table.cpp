/*
 * Shows compared parameters as a table with the differing rows coloured and, on request, tick
 * boxes to choose what to write. show turns the differences into rows_ and fills one table row for
 * each, at the same index. ticked and setTicked go back from a table row to its registers through
 * that index, so the table must not be sorted or have rows inserted on its own.
 */
#include "care/comparison_table.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "care/window_parts.h"
#include "link/line/serial_line.h"
#include "screens/captions.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

ComparisonTable::ComparisonTable(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_ = new QTableWidget(this);
  table_->setObjectName("Table");
  table_->setColumnCount(5);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Leaves the spare width to the name column, which show sets to stretch.
  table_->horizontalHeader()->setStretchLastSection(false);
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(table_);
  layout->addWidget(summary_);
}

void ComparisonTable::show(const std::vector<Difference>& rows, const QString& leftTitle,
                           const QString& rightTitle, bool tickable) {
  // A shown row may stand for more than one register, so differences_ counts rows as the reader
  // sees them and not single registers.
  rows_ = ShownRows(rows);
  differences_ = 0;
  table_->clear();
  // clear() removes the headings along with the cells but keeps the five columns, so the headings
  // are set again on each show.
  table_->setHorizontalHeaderLabels({tr("步"), tr("寄存器"), tr("名称"), leftTitle, rightTitle});
  table_->setRowCount(static_cast<int>(rows_.size()));
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const ShownRow& r = rows_[static_cast<std::size_t>(i)];
    // Step 0 means the value belongs to no step of the program, and its cell stays blank.
    const QStringList cells = {r.step > 0 ? QString::number(r.step) : QString(), r.numbers(),
                               r.caption, r.left, r.right};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (r.differs) item->setBackground(kDiffers);
      if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(i, c, item);
    }
    if (r.differs) {
      ++differences_;
      // Only a value the file has can be written.
      if (tickable && r.writable) {
        QTableWidgetItem* first = table_->item(i, 0);
        first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the box appear. Differences start ticked, except those
        // IsLinkSetting picks out at step 0, which the operator has to tick by hand; the same
        // number under step 3 would start ticked.
        first->setCheckState(IsLinkSetting(r.number) && r.step == 0 ? Qt::Unchecked
                                                                      : Qt::Checked);
      }
    }
  }
  // The widths are fitted first; the name column then takes what is left over.
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  summary_->setText(differences_ == 0 ? tr("全部相同（共 %1 项）").arg(rows_.size())
                                      : tr("共 %1 项，其中 %2 项不同（已标出）")
                                            .arg(rows_.size())
                                            .arg(differences_));
}

// One tick stands for all registers of its row, so a row of two registers adds two keys. A row
// that was given no box reads as unchecked and adds none.
QSet<Key> ComparisonTable::ticked() const {
  QSet<Key> keys;
  for (int i = 0; i < table_->rowCount(); ++i) {
    const QTableWidgetItem* first = table_->item(i, 0);
    if ((first->flags() & Qt::ItemIsUserCheckable) && first->checkState() == Qt::Checked)
      for (const auto& [step, number] : rows_[static_cast<std::size_t>(i)].keys())
        keys.insert({step, number});
  }
  return keys;
}

// The key may be any register of a row: naming one of a pair finds the row that holds both. A key
// that no row has changes nothing.
void ComparisonTable::setTicked(const Key& key, bool on) {
  for (int i = 0; i < table_->rowCount(); ++i) {
    const auto keys = rows_[static_cast<std::size_t>(i)].keys();
    QTableWidgetItem* first = table_->item(i, 0);
    if (std::find(keys.begin(), keys.end(), std::pair{key.step, key.number}) != keys.end() &&
        (first->flags() & Qt::ItemIsUserCheckable))
      first->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace k9t::care
