// "工程编辑器…": the whole step program in one table, edited without a
// controller, kept in files, compared with the controller and written to it
// with every value read back. A second way to the program the project
// screen edits one step at a time.
#pragma once

#include <memory>
#include <optional>

#include "care/care_window.h"
#include "care/program_jobs.h"
#include "care/program_model.h"

class QTableView;

namespace k9t::care {

class ProgramWindow : public CareWindow {
  Q_OBJECT
 public:
  ProgramWindow(LineOwner& main, ScreenHost& host);
  ~ProgramWindow() override;

  ProgramModel* Model;
  QTableView* Table;
  // The header: project number 40025, total steps 40026 (the table's rows),
  // current step 40040, project loops 40050.
  QLineEdit* ProjectBox;
  QLineEdit* TotalBox;
  QLineEdit* CurrentBox;
  QLineEdit* LoopsBox;
  QLineEdit* FileBox;
  QLineEdit* CsvBox;
  QPushButton* OpenButton;     // "打开"
  QPushButton* SaveButton;     // "保存"
  QPushButton* ImportButton;   // "导入"
  QPushButton* ExportButton;   // "导出"
  QPushButton* ReadButton;     // "从控制器读取"
  QPushButton* CompareButton;  // "与控制器比较"
  QPushButton* WriteButton;    // "写入控制器"
  QPushButton* InsertButton;   // "插入步"
  QPushButton* DeleteButton;   // "删除步"
  QPushButton* UpButton;       // "上移"
  QPushButton* DownButton;     // "下移"
  QPushButton* CopyButton;     // "复制"
  QPushButton* PasteButton;    // "粘贴"
  QPushButton* UndoButton;     // "撤销"
  QPushButton* RedoButton;     // "重做"
  QPushButton* HelpButton;     // "说明"

  // The editor's actions, also for tests: the selected rows, or the row of
  // the current cell.
  void insertStep();
  void deleteSteps();
  void moveSteps(int by);
  void copyCells();
  // Pastes tab-separated rows at the current cell; rows beyond the last step
  // become new steps. False, with the reason said, when nothing was pasted.
  bool pasteText(const QString& text);
  // The editor's help, as "说明" shows it.
  static QString HelpText();

 protected:
  void setIdle(bool idle) override;
  // A table with changes neither saved nor written is closed only when the
  // operator says so.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void showHeader();
  void headerEdited(QLineEdit* box, int number);
  QList<int> selectedRows() const;
  void selectRows(int first, int count);
  void openFile();
  void saveFile();
  void importCsv();
  void exportCsv();
  void read(bool compareOnly);
  void write();
  void written();
  bool refused(const Program& program);
  bool mayClose();
  std::unique_ptr<ProgramReadJob> read_;
  std::unique_ptr<ProgramWriteJob> write_;
  std::unique_ptr<SaveJob> save_;
  Target target_;
  bool idle_ = true;
};

}  // namespace k9t::care
