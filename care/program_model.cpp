/*
 * Holds the edited program and shows it as a table. An edit makes a changed copy of the whole
 * program and passes it to change, which pushes a command; the command's redo calls apply, the one
 * place that replaces program_. Both apply and setController recompute the list of differences
 * before they signal, so that views and the window's header boxes repaint from matching data.
 */
#include "care/program_model.h"

#include <QUndoCommand>
#include <algorithm>
#include <set>

#include "care/window_parts.h"
#include "screens/project/form4_design.h"
#include "screens/widgets.h"

namespace k9t::care {

using parts::kDiffers;

namespace {

const QColor kCannotSend(255, 0, 0);

// An undoable change: the whole program before and after (it is small).
class ProgramEdit : public QUndoCommand {
 public:
  // The model is not owned; it owns the undo stack that holds these commands, so the pointer
  // outlives them.
  ProgramEdit(ProgramModel* model, Program before, Program after, const QString& what)
      : QUndoCommand(what), model_(model), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { model_->apply(before_); }
  void redo() override { model_->apply(after_); }

 private:
  ProgramModel* model_;
  Program before_, after_;
};

}  // namespace

// One empty step is there from the start, outside the undo stack, so a new model counts as clean.
ProgramModel::ProgramModel(QObject* parent) : QAbstractTableModel(parent) {
  program_.steps.push_back(Program::EmptyStep());
}

// QUndoStack::push calls redo at once, which applies the program. An equal program is dropped, so
// that leaving a field untouched adds no undo step.
void ProgramModel::change(const Program& after, const QString& what) {
  if (after == program_) return;
  undo_.push(new ProgramEdit(this, program_, after, what));
}

void ProgramModel::apply(const Program& program) {
  // A changed row count needs a model reset, which also makes views lose their selection and
  // current cell; otherwise the cells are only repainted.
  const bool rows = program.total() != program_.total();
  if (rows) beginResetModel();
  program_ = program;
  mark();
  if (rows)
    endResetModel();
  else if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit programChanged();
}

void ProgramModel::setController(std::optional<Program> controller) {
  controller_ = std::move(controller);
  mark();
  // With no rows there is no last index to name.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Vertical, 0, std::max(rowCount() - 1, 0));
  emit programChanged();
}

void ProgramModel::mark() {
  differences_ =
      controller_ ? CompareProgram(program_, *controller_) : std::vector<ProgramDifference>{};
}

// Steps count from 1 and columns from 0, as in ProgramDifference.
bool ProgramModel::differs(int step, int column) const {
  return std::any_of(differences_.begin(), differences_.end(), [&](const ProgramDifference& d) {
    return d.step == step && d.column == column;
  });
}

int ProgramModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : program_.total();
}

int ProgramModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(ProgramColumns().size());
}

QVariant ProgramModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int step = index.row() + 1, column = index.column();
  const ProgramColumn& c = ProgramColumns()[static_cast<std::size_t>(column)];
  const double v =
      program_.steps[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(column)];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return c.shown(v);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // A value that cannot be sent takes precedence over the mark for a difference.
      if (!c.fits(v)) return kCannotSend;
      if (differs(step, column)) return kDiffers;
      return {};
    case Qt::ForegroundRole:
      if (!c.fits(v)) return QColor(Qt::white);
      return {};
    case Qt::ToolTipRole: {
      QString tip = CellProblem(program_, step, column);
      if (tip.isEmpty()) tip = tr("“%1”（%2）：%3").arg(c.caption(), c.registers(), ColumnRange(c));
      // controller_ holds a program here, since mark leaves no differences without one. The total
      // is checked before the step is looked up, as the table may be longer than the controller's
      // program.
      if (differs(step, column))
        tip += u'\n' +
               (step > controller_->total()
                    ? tr("控制器没有这一步")
                    : tr("控制器：%1")
                          .arg(c.shown(
                              controller_->steps[std::size_t(step - 1)][std::size_t(column)])));
      return tip;
    }
    default:
      return {};
  }
}

namespace {
// A field the project screen captions on green: motor 2's.
bool IsMotor2Field(int number) {
  // Built on the first call and kept, since views ask for header colours often.
  static const std::set<int> motor2 = [] {
    std::set<int> out;
    for (const ProjectField& f : ProjectFields())
      if (f.motor2) out.insert(f.reg.number);
    return out;
  }();
  return motor2.count(number) > 0;
}
}  // namespace

QVariant ProgramModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    if (role == Qt::DisplayRole) return tr("第%1步").arg(section + 1);
    return {};
  }
  if (section < 0 || section >= columnCount()) return {};
  const ProgramColumn& c = ProgramColumns()[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) {
    // Captions of several words go on short lines: the columns stay narrow.
    QStringList lines;
    for (const QString& word : c.caption().split(u' ', Qt::SkipEmptyParts)) {
      // A line takes words up to 12 characters: words of 5 and 5 share one (11 with the space), a
      // further word of 4 would make 16 and starts the next.
      if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= 12)
        lines.last() += u' ' + word;
      else
        lines.append(word);
    }
    return QStringLiteral("%1\n%2").arg(lines.join(u'\n'), c.registers());
  }
  if (role == Qt::ToolTipRole)
    return tr("%1，寄存器 %2\n范围：%3，超出范围的值不会写入控制器")
        .arg(c.caption(), c.registers(), ColumnRange(c));
  // Motor 2's fields on green, as on the project screen.
  if (role == Qt::BackgroundRole && IsMotor2Field(c.reg.number)) return colour::Green;
  return {};
}

Qt::ItemFlags ProgramModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool ProgramModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const ProgramColumn& c = ProgramColumns()[static_cast<std::size_t>(index.column())];
  Program after = program_;
  // The range is not checked here: data colours the cell by what fits, and the entry can be
  // undone.
  after.steps[std::size_t(index.row())][std::size_t(index.column())] = c.typed(value.toString());
  change(after, tr("修改第%1步“%2”").arg(index.row() + 1).arg(c.caption()));
  return true;
}

}  // namespace k9t::care
