// The step program as the editor's table, with every change undoable.
#pragma once

#include <QAbstractTableModel>
#include <QUndoStack>
#include <optional>
#include <vector>

#include "care/program.h"

namespace k9t::care {

// The program as a table: one row a step, one column a field, each cell in
// the project screen's unit. A cell that cannot be sent is red with its
// range in the tooltip; one that differs from the controller's program (once
// compared) is marked. Every change goes through the undo stack.
class ProgramModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ProgramModel(QObject* parent = nullptr);

  const Program& program() const { return program_; }
  // A change the operator made, undoable under `what`.
  void change(const Program& after, const QString& what);
  // What the controller holds, for the marks; none clears them.
  void setController(std::optional<Program> controller);
  const std::optional<Program>& controller() const { return controller_; }
  int differences() const { return static_cast<int>(differences_.size()); }
  QUndoStack& undo() { return undo_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Applies a program without the undo stack (the stack's commands do).
  void apply(const Program& program);

 signals:
  void programChanged();

 private:
  bool differs(int step, int column) const;
  void mark();
  Program program_;
  std::optional<Program> controller_;
  std::vector<ProgramDifference> differences_;
  QUndoStack undo_;
};

}  // namespace k9t::care
