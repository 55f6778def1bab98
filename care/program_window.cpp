/*
 * Lets the operator edit a step program in a table and move it between files, the clipboard and
 * the controller. Edits copy the model's program, change the copy and hand it to
 * ProgramModel::change, so that each is one undo step; the model's programChanged signal then
 * refreshes the header boxes. Controller work runs as jobs that the window owns, with results
 * handled in callbacks: write first reads the controller, then runs a ProgramWriteJob for the
 * differences, and written may start a SaveJob. The undo stack's clean mark tells mayClose whether
 * there are changes to ask about.
 */
#include "care/program_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "care/window_parts.h"
#include "files/safe_file.h"
#include "files/settings.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"
#include "screens/widgets.h"

namespace k9t::care {

using namespace parts;

namespace {

// The current step stays within the steps there are.
void KeepCurrent(Program& p) {
  // With 10 steps and current step 9, deleting three leaves 7 steps and moves the current step to
  // 7. An empty program keeps its number, as there is no step to point to.
  if (p.total() > 0 && p.currentStep > p.total()) p.currentStep = p.total();
}

}  // namespace

// The text describes rules that are kept elsewhere, such as the order in which ProgramWriteJob
// writes the total and where a cancel takes effect. A change to those rules needs a change here
// too.
QString ProgramWindow::HelpText() {
  return tr(
      "工程编辑器把整个工程放在一张表里：一行是一步，一列是工程参数界面的一个字段"
      "（距离以 0.01 为单位显示，如 12.34；32 位的寄存器对显示为一个值）。\n"
      "不连接控制器也可以编辑：输入的规则和范围与工程参数界面相同，不能写入的格子显示为红色，"
      "鼠标停在格子上可以看到范围。工程号必须为1，总步数最大24，当前步必须在总步数之内。\n"
      "可以插入、删除、上移、下移步，复制和粘贴整行或整块（制表符分隔的文本，"
      "可以直接粘贴电子表格中的一块），撤销（Ctrl+Z）和重做（Ctrl+Y）。\n"
      "步循环 40037～40039 像工程参数界面和参数备份那样对待：随每一步经 40040 翻页读写，"
      "每一步保存一份。控制器若只保留一组步循环，请在每一步中填写相同的值。\n"
      "“从控制器读取”逐步翻页读出整个工程，读完后恢复控制器的当前步。"
      "“与控制器比较”标出不同的格子。“写入控制器”只写入不同的步和寄存器，"
      "每次写入后读回校验；总步数增加时先写总步数，减少时最后写，40040 不会超过总步数。"
      "取消在两步之间生效：每一步要么全部写入，要么完全不写。写入完成后可以参数保存00001。");
}

ProgramWindow::ProgramWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("工程编辑器")) {
  setObjectName("ProgramWindow");
  Model = new ProgramModel(this);
  Table = new QTableView(this);
  Table->setObjectName("StepTable");
  Table->setModel(Model);
  Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  ProjectBox = Box(this, "ProjectBox", QString());
  TotalBox = Box(this, "TotalBox", QString());
  // The total is the number of rows, so it has no value of its own to type; showHeader fills it
  // in.
  TotalBox->setReadOnly(true);
  TotalBox->setToolTip(tr("总步数是表中的行数：插入或删除步来改变它"));
  CurrentBox = Box(this, "CurrentBox", QString());
  LoopsBox = Box(this, "LoopsBox", QString());
  for (QLineEdit* b : {ProjectBox, TotalBox, CurrentBox, LoopsBox}) b->setMaximumWidth(90);

  FileBox = Box(this, "FileBox", QString());
  CsvBox = Box(this, "CsvBox", QString());
  // Makes the browse button for one path box. It only fills in the path; opening or saving is left
  // to the other buttons. The save dialog is used because the same box names files to read and
  // files yet to be created, and its overwrite question is off since choosing a path writes
  // nothing.
  const auto browse = [this](QLineEdit* box, const QString& filter) {
    QPushButton* b = Button(this, "BrowseButton", tr("浏览…"));
    connect(b, &QPushButton::clicked, this, [this, box, filter] {
      const QString start =
          !box->text().trimmed().isEmpty() ? box->text().trimmed() : parts::StartFolder(settings());
      const QString path = QFileDialog::getSaveFileName(this, tr("选择文件"), start, filter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
      if (path.isEmpty()) return;
      box->setText(QDir::toNativeSeparators(path));
      // The folder is remembered so that a later browse with an empty box can start from it.
      if (settings()) settings()->setCareFolder(QFileInfo(path).absolutePath());
    });
    return b;
  };
  OpenButton = Button(this, "OpenButton", tr("打开"));
  SaveButton = Button(this, "SaveButton", tr("保存"));
  ImportButton = Button(this, "ImportButton", tr("导入"));
  ExportButton = Button(this, "ExportButton", tr("导出"));
  ReadButton = Button(this, "ReadButton", tr("从控制器读取"));
  CompareButton = Button(this, "CompareButton", tr("与控制器比较"));
  WriteButton = Button(this, "WriteButton", tr("写入控制器"));
  InsertButton = Button(this, "InsertButton", tr("插入步"));
  DeleteButton = Button(this, "DeleteButton", tr("删除步"));
  UpButton = Button(this, "UpButton", tr("上移"));
  DownButton = Button(this, "DownButton", tr("下移"));
  CopyButton = Button(this, "CopyButton", tr("复制"));
  PasteButton = Button(this, "PasteButton", tr("粘贴"));
  UndoButton = Button(this, "UndoButton", tr("撤销"));
  RedoButton = Button(this, "RedoButton", tr("重做"));
  HelpButton = Button(this, "HelpButton", tr("说明"));
  auto* close = Button(this, "CloseButton", tr("关闭"));

  auto* files = new QGridLayout;
  files->addWidget(new QLabel(tr("工程文件"), this), 0, 0);
  files->addWidget(FileBox, 0, 1);
  files->addWidget(browse(FileBox, tr("工程文件 (*.json);;所有文件 (*)")), 0, 2);
  files->addWidget(OpenButton, 0, 3);
  files->addWidget(SaveButton, 0, 4);
  files->addWidget(new QLabel(tr("CSV 文件"), this), 1, 0);
  files->addWidget(CsvBox, 1, 1);
  files->addWidget(browse(CsvBox, tr("CSV 文件 (*.csv);;所有文件 (*)")), 1, 2);
  files->addWidget(ImportButton, 1, 3);
  files->addWidget(ExportButton, 1, 4);

  auto* header = new QHBoxLayout;
  const auto labelled = [this, header](const QString& text, QLineEdit* box) {
    header->addWidget(new QLabel(text, this));
    header->addWidget(box);
  };
  labelled(tr("工程号40025"), ProjectBox);
  labelled(tr("工程总步数40026"), TotalBox);
  labelled(tr("当前步40040"), CurrentBox);
  labelled(tr("工程循环40050"), LoopsBox);
  header->addStretch(1);

  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(tr("串口号"), this));
  line->addWidget(PortBox);
  line->addWidget(new QLabel(tr("设备ID号"), this));
  line->addWidget(IdBox);
  line->addWidget(new QLabel(tr("通信波特率"), this));
  line->addWidget(BaudBox);
  for (QWidget* w : {ReadButton, CompareButton, WriteButton, CancelButton}) line->addWidget(w);
  line->addStretch(1);

  auto* edit = new QHBoxLayout;
  for (QWidget* w : {InsertButton, DeleteButton, UpButton, DownButton, CopyButton, PasteButton,
                     UndoButton, RedoButton, HelpButton})
    edit->addWidget(w);
  edit->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addLayout(line);
  layout->addLayout(header);
  layout->addLayout(edit);
  layout->addWidget(Table, 1);
  layout->addWidget(Progress);
  layout->addWidget(Status);
  layout->addLayout(Row({close}));
  resize(1240, 720);

  // This also brings the header boxes up to date after undo and redo, which bypass the window's
  // own methods.
  connect(Model, &ProgramModel::programChanged, this, &ProgramWindow::showHeader);
  connect(ProjectBox, &QLineEdit::editingFinished, this,
          [this] { headerEdited(ProjectBox, kProjectNumber); });
  connect(CurrentBox, &QLineEdit::editingFinished, this,
          [this] { headerEdited(CurrentBox, kCurrentStepRegister); });
  connect(LoopsBox, &QLineEdit::editingFinished, this,
          [this] { headerEdited(LoopsBox, kProjectLoops); });
  connect(OpenButton, &QPushButton::clicked, this, &ProgramWindow::openFile);
  connect(SaveButton, &QPushButton::clicked, this, &ProgramWindow::saveFile);
  connect(ImportButton, &QPushButton::clicked, this, &ProgramWindow::importCsv);
  connect(ExportButton, &QPushButton::clicked, this, &ProgramWindow::exportCsv);
  connect(ReadButton, &QPushButton::clicked, this, [this] { read(false); });
  connect(CompareButton, &QPushButton::clicked, this, [this] { read(true); });
  connect(WriteButton, &QPushButton::clicked, this, &ProgramWindow::write);
  connect(InsertButton, &QPushButton::clicked, this, &ProgramWindow::insertStep);
  connect(DeleteButton, &QPushButton::clicked, this, &ProgramWindow::deleteSteps);
  connect(UpButton, &QPushButton::clicked, this, [this] { moveSteps(-1); });
  connect(DownButton, &QPushButton::clicked, this, [this] { moveSteps(1); });
  connect(CopyButton, &QPushButton::clicked, this, &ProgramWindow::copyCells);
  connect(PasteButton, &QPushButton::clicked, this,
          [this] { pasteText(QApplication::clipboard()->text()); });
  connect(UndoButton, &QPushButton::clicked, &Model->undo(), &QUndoStack::undo);
  connect(RedoButton, &QPushButton::clicked, &Model->undo(), &QUndoStack::redo);
  // Whether undo is possible changes with every edit, so setIdle is called again with the present
  // state just to refresh the two buttons.
  connect(&Model->undo(), &QUndoStack::canUndoChanged, this, [this] { setIdle(idle_); });
  connect(&Model->undo(), &QUndoStack::canRedoChanged, this, [this] { setIdle(idle_); });
  // The member is named through this-> because the constructor's parameter has the same name and
  // is not captured; it is the member that is still valid when the button is clicked.
  connect(HelpButton, &QPushButton::clicked, this,
          [this] { this->host.Inform(tr("工程编辑器"), HelpText()); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The shortcuts belong to the table and its children, so that Ctrl+C or Ctrl+Z typed in one of
  // the path or header boxes keeps its usual meaning there.
  const auto key = [this](QKeySequence seq, auto slot) {
    auto* s = new QShortcut(seq, Table);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  key(QKeySequence::Copy, [this] { copyCells(); });
  // Disabling the buttons does not stop the shortcuts, so those that change the program check
  // idle_ themselves. Copying changes nothing and stays possible during a run.
  key(QKeySequence::Paste, [this] {
    if (idle_) pasteText(QApplication::clipboard()->text());
  });
  key(QKeySequence::Undo, [this] {
    if (idle_) Model->undo().undo();
  });
  key(QKeySequence::Redo, [this] {
    if (idle_) Model->undo().redo();
  });
  key(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] {
    if (idle_) Model->undo().redo();
  });
  // The model has not signalled yet, so the boxes are filled by hand this first time.
  showHeader();
  setIdle(true);
  say(tr("从控制器读取工程，或打开工程文件，或直接编辑。"));
}

ProgramWindow::~ProgramWindow() {
  // The model goes with the window's children, after this part of the
  // window is gone; its undo stack, cleared then, must not reach back here.
  disconnect(&Model->undo(), nullptr, this, nullptr);
  disconnect(Model, nullptr, this, nullptr);
}

// Asks only when the undo stack has moved away from its clean mark. That mark is set by opening or
// saving a project file, by reading the controller, and by a write that leaves table and
// controller equal. During a run the question is skipped and the closing goes on to CareWindow.
bool ProgramWindow::mayClose() {
  return running() || Model->undo().isClean() ||
         host.Ask(tr("工程编辑器"),
                  tr("表格中的修改还没有保存到文件，也没有写入控制器。仍要关闭吗？"));
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  if (!mayClose()) {
    event->ignore();
    return;
  }
  CareWindow::closeEvent(event);
}

// Escape reaches a QDialog through reject and not through closeEvent, so the question is needed
// here as well.
void ProgramWindow::reject() {
  if (mayClose()) CareWindow::reject();
}

// Locks everything that could change the program or start another job. The undo and redo buttons
// need both an idle window and something on the stack. idle_ is kept for the shortcuts and for the
// refresh when the stack changes.
void ProgramWindow::setIdle(bool idle) {
  idle_ = idle;
  for (QWidget* w : std::initializer_list<QWidget*>{
           OpenButton, SaveButton, ImportButton, ExportButton, ReadButton, CompareButton,
           WriteButton, InsertButton, DeleteButton, UpButton, DownButton, PasteButton, ProjectBox,
           CurrentBox, LoopsBox})
    w->setEnabled(idle);
  UndoButton->setEnabled(idle && Model->undo().canUndo());
  RedoButton->setEnabled(idle && Model->undo().canRedo());
  // Nothing changes under a run: what is written is what was shown.
  Table->setEditTriggers(idle ? QAbstractItemView::DoubleClicked |
                                    QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

void ProgramWindow::showHeader() {
  const Program& p = Model->program();
  const struct {
    QLineEdit* box;
    int number;
    double value;
  } boxes[] = {{ProjectBox, kProjectNumber, p.projectNumber},
               {TotalBox, kTotalStepsRegister, double(p.total())},
               {CurrentBox, kCurrentStepRegister, p.currentStep},
               {LoopsBox, kProjectLoops, p.loops}};
  // setText does not emit editingFinished, so filling the boxes cannot come back through
  // headerEdited.
  for (const auto& b : boxes) {
    b.box->setText(ShowDecimal(b.value));
    const QString problem = HeaderProblem(p, b.number);
    // The comparison is made on register words, the form ProgramWriteJob compares too, so a box is
    // marked when its register would differ on the controller.
    const bool differs =
        Model->controller() &&
        HeaderWords(p).value(b.number) != HeaderWords(*Model->controller()).value(b.number);
    b.box->setStyleSheet(!problem.isEmpty()
                             ? QStringLiteral("background: rgb(255, 0, 0); color: white;")
                         : differs ? QStringLiteral("background: rgb(%1, %2, %3);")
                                         .arg(kDiffers.red())
                                         .arg(kDiffers.green())
                                         .arg(kDiffers.blue())
                                   : QString());
    // The total's box keeps the tooltip set in the constructor, which explains why it cannot be
    // typed in.
    if (b.box != TotalBox) b.box->setToolTip(problem);
  }
}

// Takes over one header box as an undoable change. Any number other than the project number's or
// the current step's is stored as the loops, so a further box would need its own case here.
void ProgramWindow::headerEdited(QLineEdit* box, int number) {
  Program after = Model->program();
  const double x = ReadNumber(box->text());
  // A value that is not finite is passed on as it is; only real numbers are rounded to whole ones.
  const double v = std::isfinite(x) ? RoundHalfEven(x) : x;
  (number == kProjectNumber         ? after.projectNumber
   : number == kCurrentStepRegister ? after.currentStep
                                    : after.loops) = v;
  Model->change(after, tr("修改 %1").arg(number));
  showHeader();  // also when nothing changed: the box shows the value as read
}

// The rows with a selected cell, each once and in rising order, which deleteSteps and moveSteps
// rely on. Without a selection the current cell's row counts, so the buttons work after merely
// moving to a cell.
QList<int> ProgramWindow::selectedRows() const {
  std::set<int> rows;
  for (const QModelIndex& i : Table->selectionModel()->selectedIndexes()) rows.insert(i.row());
  if (rows.empty() && Table->currentIndex().isValid()) rows.insert(Table->currentIndex().row());
  return QList<int>(rows.begin(), rows.end());
}

// Selects whole rows and makes the first one current. It must follow the change to the model,
// since it looks at the new row count and a reset drops any earlier selection. A first row outside
// the table is ignored; callers see to it that the last one exists.
void ProgramWindow::selectRows(int first, int count) {
  if (count <= 0 || first < 0 || first >= Model->rowCount()) return;
  Table->selectionModel()->clearSelection();
  Table->setCurrentIndex(Model->index(first, 0));
  Table->selectionModel()->select(
      QItemSelection(Model->index(first, 0),
                     Model->index(first + count - 1, Model->columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
}

void ProgramWindow::insertStep() {
  Program after = Model->program();
  if (after.total() >= kMaxSteps) {
    say(tr("总步数最大%1：不能再插入步").arg(kMaxSteps), true);
    return;
  }
  const QList<int> rows = selectedRows();
  // The new step goes before the first selected row, or at the end if there is none. With rows 2
  // and 3 selected, counted from 0, it lands in row 2 and is reported as step 3.
  const int at = rows.isEmpty() ? after.total() : rows.first();
  after.steps.insert(after.steps.begin() + at, Program::EmptyStep());
  Model->change(after, tr("插入第%1步").arg(at + 1));
  selectRows(at, 1);
  say(tr("已插入第%1步").arg(at + 1));
}

void ProgramWindow::deleteSteps() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) {
    say(tr("请先选择要删除的步"), true);
    return;
  }
  Program after = Model->program();
  // Erased from the back, so that the remaining row numbers stay right: of rows 1 and 3, erasing 1
  // first would move the old row 3 to 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    after.steps.erase(after.steps.begin() + *it);
  KeepCurrent(after);
  Model->change(after, tr("删除 %1 步").arg(rows.size()));
  // When the last rows are deleted the selection falls back to the new last row. When none are
  // left the result is -1, which selectRows ignores.
  selectRows(std::min(rows.first(), Model->rowCount() - 1), 1);
  say(tr("已删除 %1 步").arg(rows.size()));
}

void ProgramWindow::moveSteps(int by) {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  // The block runs from the first to the last selected row, including rows between them that are
  // not selected: rows 2 and 4 move as 2, 3 and 4.
  const int first = rows.first(), count = rows.last() - first + 1;
  Program after = Model->program();
  // At the top or bottom edge nothing moves. The rotations below shift by one row whatever the
  // size of `by`, so only -1 and 1 are valid.
  if (first + by < 0 || first + count + by > after.total()) return;
  auto begin = after.steps.begin() + first;
  // A rotation carries the neighbouring step to the other side of the block. Moving C and D up in
  // A B C D gives A C D B.
  if (by < 0)
    std::rotate(begin - 1, begin, begin + count);
  else
    std::rotate(begin, begin + count, begin + count + 1);
  Model->change(after, by < 0 ? tr("上移") : tr("下移"));
  selectRows(first + by, count);
}

void ProgramWindow::copyCells() {
  const QModelIndexList cells = Table->selectionModel()->selectedIndexes();
  if (cells.isEmpty()) return;
  // Finds the smallest rectangle around the selected cells. Cells inside it are copied even if
  // they are not selected, so that the text keeps its rows and columns straight for pasting.
  int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
  for (const QModelIndex& i : cells) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  std::vector<std::vector<QString>> rows;
  for (int r = top; r <= bottom; ++r) {
    rows.emplace_back();
    for (int c = left; c <= right; ++c)
      rows.back().push_back(Model->data(Model->index(r, c), Qt::DisplayRole).toString());
  }
  // The text holds the values as shown in the table, which is the form pasteText hands to each
  // column's typed().
  QApplication::clipboard()->setText(CellsToText(rows));
  say(tr("已复制 %1 行 %2 列").arg(bottom - top + 1).arg(right - left + 1));
}

// Pastes a block with its top left corner at the current cell, or at the first cell if there is
// none. Both size checks come before the copy is changed, so a block that does not fit is refused
// whole and never cut off. The result tells whether the block was taken.
bool ProgramWindow::pasteText(const QString& text) {
  const auto rows = TextToCells(text);
  if (rows.empty()) {
    say(tr("剪贴板中没有可粘贴的内容"), true);
    return false;
  }
  const QModelIndex at = Table->currentIndex();
  const int top = at.isValid() ? at.row() : 0, left = at.isValid() ? at.column() : 0;
  Program after = Model->program();
  // The rows the table must have afterwards: three rows pasted at row 2, counted from 0, need 5,
  // so a table of 4 steps gets one empty step added.
  const int needed = top + static_cast<int>(rows.size());
  if (needed > kMaxSteps) {
    say(tr("粘贴后将有 %1 步，总步数最大%2：没有粘贴").arg(needed).arg(kMaxSteps), true);
    return false;
  }
  const int columns = static_cast<int>(ProgramColumns().size());
  int widest = 0;
  // Rows may differ in length; the widest decides whether the block fits, and a shorter one leaves
  // the cells to its right as they were.
  for (const auto& row : rows) widest = std::max(widest, static_cast<int>(row.size()));
  if (left + widest > columns) {
    say(tr("粘贴的内容有 %1 列，从这一列起只能放下 %2 列：没有粘贴")
            .arg(widest)
            .arg(columns - left),
        true);
    return false;
  }
  while (after.total() < needed) after.steps.push_back(Program::EmptyStep());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::size_t column = std::size_t(left) + c;
      after.steps[std::size_t(top) + r][column] = ProgramColumns()[column].typed(rows[r][c]);
    }
  Model->change(after, tr("粘贴"));
  // Added rows reset the model, and the view loses its current cell with that, so it is set again
  // for a next paste.
  Table->setCurrentIndex(Model->index(top, left));
  say(tr("已粘贴 %1 行").arg(rows.size()));
  return true;
}

// --- Files ---------------------------------------------------------------------

void ProgramWindow::openFile() {
  QString error;
  const QString path = FileBox->text().trimmed();
  // A program with a problem opens, to be mended: its cells are red.
  const auto p = LoadProgram(path, &error, false);
  if (!p) {
    say(tr("没有打开：%1").arg(error), true);
    return;
  }
  Model->change(*p, tr("打开 %1").arg(QFileInfo(path).fileName()));
  // Marked clean after the change is pushed, so the opened state is the clean one; undoing the
  // opening leaves it and counts as a modification.
  Model->undo().setClean();
  const auto problems = CheckProgram(*p);
  say(problems.empty()
          ? tr("已打开 %1：%2 步").arg(path).arg(p->total())
          : tr("已打开 %1：%2 步；注意：%3").arg(path).arg(p->total()).arg(problems.front().text),
      !problems.empty());
}

void ProgramWindow::saveFile() {
  QString error;
  const QString path = FileBox->text().trimmed();
  if (path.isEmpty()) {
    say(tr("请先填写工程文件"), true);
    return;
  }
  // Unlike opening, saving refuses a program with problems and leads the operator to the first of
  // them.
  if (refused(Model->program())) return;
  // An ID box without a usable number does not prevent saving; 0 is then passed on instead.
  const auto id = TypedWhole(IdBox->text(), 1, 0, 255);
  if (!SaveProgram(path, Model->program(), static_cast<int>(id.value_or(0)), &error)) {
    say(tr("没有保存：%1").arg(error), true);
    return;
  }
  // Reached only when the file was written, so after a failure mayClose still asks.
  Model->undo().setClean();
  say(tr("已保存 %1：%2 步").arg(path).arg(Model->program().total()));
}

void ProgramWindow::importCsv() {
  QString error;
  const QString path = CsvBox->text().trimmed();
  const auto bytes = files::ReadFile(path, &error);
  // Either stage can fail, and both report through the same error text; a file that could not be
  // read is not parsed.
  const auto steps = bytes ? StepsFromCsv(*bytes, &error) : std::nullopt;
  if (!steps) {
    say(tr("没有导入：%1").arg(error), true);
    return;
  }
  Program after = Model->program();
  // Only the steps are replaced. The project number and loops stay as they are, and the current
  // step is lowered if the imported table is shorter. The stack is not marked clean, so closing
  // still asks about the import.
  after.steps = *steps;
  KeepCurrent(after);
  Model->change(after, tr("导入 %1").arg(QFileInfo(path).fileName()));
  say(tr("已导入 %1 步").arg(after.total()));
}

void ProgramWindow::exportCsv() {
  QString error;
  const QString path = CsvBox->text().trimmed();
  if (path.isEmpty()) {
    say(tr("请先填写 CSV 文件"), true);
    return;
  }
  // The program is not checked first, so a table with red cells can be exported too. The clean
  // mark stays where it was.
  if (!files::WriteFile(path, StepsToCsv(Model->program()), &error)) {
    say(tr("没有导出：%1").arg(error), true);
    return;
  }
  say(tr("已导出 %1 步到 %2").arg(Model->program().total()).arg(path));
}

// --- The controller ------------------------------------------------------------

bool ProgramWindow::refused(const Program& program) {
  const auto problems = CheckProgram(program);
  if (problems.empty()) return false;
  const ProgramProblem& first = problems.front();
  // A problem in the header has no cell to go to. Steps count from 1 and rows from 0, hence the
  // subtraction.
  if (first.step > 0 && first.column >= 0) {
    Table->setCurrentIndex(Model->index(first.step - 1, first.column));
    Table->scrollTo(Table->currentIndex());
  }
  say(problems.size() == 1 ? first.text
                           : tr("%1（共 %2 处问题）").arg(first.text).arg(problems.size()),
      true);
  return true;
}

// Reads the whole program, then either takes it into the table or, with compareOnly, just marks
// the differences. The outcome is handled in the callback, after this method has returned.
void ProgramWindow::read(bool compareOnly) {
  const auto t = target();
  if (!t) return;
  target_ = *t;
  // The window owns the job, since run gets a bare pointer and the callback still reads from it.
  read_ = std::make_unique<ProgramReadJob>();
  if (!run(*t, read_.get(), [this, compareOnly] {
        // A partial program is thrown away even if some steps are complete; the message only tells
        // how far the read got.
        if (!read_->error().isEmpty() || read_->cancelled()) {
          const QString which = read_->stepsRead() == 0 ? tr("没有读完任何一步")
                                                        : tr("已读取第1到第%1步（共 %2 步）")
                                                              .arg(read_->stepsRead())
                                                              .arg(read_->totalSteps());
          say(read_->cancelled() ? tr("已取消：%1；表格没有改变").arg(which)
                                 : tr("读取中断：%1\n%2；表格没有改变").arg(read_->error(), which),
              true);
          return;
        }
        const Program controller = read_->program();
        if (!compareOnly) {
          Model->change(controller, tr("从控制器读取"));
          // Table and controller agree at this point, so there is nothing to ask about on closing.
          // The change can still be undone.
          Model->undo().setClean();
        }
        Model->setController(controller);
        if (!compareOnly) {
          const auto problems = CheckProgram(controller);
          say(problems.empty() ? tr("已从控制器读取 %1 步").arg(controller.total())
                               : tr("已从控制器读取 %1 步；注意：%2")
                                     .arg(controller.total())
                                     .arg(problems.front().text),
              !problems.empty());
          return;
        }
        // setController has just recomputed the differences, so the count belongs to this read.
        say(Model->differences() == 0
                ? tr("表格与控制器完全相同")
                : tr("有 %1 处与控制器不同（已标出）").arg(Model->differences()));
      }))
    return;
  say(tr("正在读取控制器…"));
}

void ProgramWindow::write() {
  // Refused before the line is taken: nothing is written.
  if (refused(Model->program())) return;
  const auto t = target();
  if (!t) return;
  // Kept for the whole sequence: the write and the saving of parameters that follow go to the same
  // target as this read.
  target_ = *t;
  const Program wanted = Model->program();
  // The controller is read anew for each write, even after a comparison, because ProgramWriteJob
  // leaves out whatever equals the program it is given as the controller's.
  read_ = std::make_unique<ProgramReadJob>();
  if (!run(*t, read_.get(), [this, wanted] {
        // Without a complete read there is nothing reliable to compare with, so the write job is
        // not even created.
        if (!read_->error().isEmpty() || read_->cancelled()) {
          say(read_->cancelled() ? tr("已取消，没有写入任何寄存器")
                                 : tr("无法读取控制器，没有写入任何寄存器：%1").arg(read_->error()),
              true);
          return;
        }
        const Program controller = read_->program();
        write_ = std::make_unique<ProgramWriteJob>(wanted, controller);
        if (write_->nothingToDo()) {
          // The fresh read is used all the same: it renews the marks, and the table counts as
          // clean because the controller already holds it.
          Model->setController(controller);
          Model->undo().setClean();
          say(tr("控制器的工程与表格相同，无需写入"));
          return;
        }
        // Started from the read's callback; read_ stays in its member and the write job gets one
        // of its own.
        if (run(target_, write_.get(), [this] { written(); })) say(tr("正在写入…"));
      }))
    return;
  say(tr("正在读取控制器，然后写入不同的部分…"));
}

// Reports the finished write job and, if it went through, offers to save the parameters. An error
// is reported before a cancel and a cancel before failed read-backs, but the text with the
// registers and steps written so far is part of each message.
void ProgramWindow::written() {
  // What the controller holds is known again only after a read.
  Model->setController(std::nullopt);
  QStringList bad;
  for (const auto& [k, why] : write_->unverified())
    bad.append(tr("%1（%2）").arg(DescribeRegister(k.step, k.number), why));
  QString text = tr("已写入 %1 个寄存器").arg(write_->written().size());
  if (!write_->stepsWritten().isEmpty()) {
    QStringList steps;
    for (int s : write_->stepsWritten()) steps.append(QString::number(s));
    text = tr("%1，写完的步：%2").arg(text, steps.join(tr("、")));
  }
  if (!bad.isEmpty())
    text = tr("%1\n校验未通过 %2 项：%3").arg(text).arg(bad.size()).arg(bad.join(tr("、")));
  if (!write_->error().isEmpty()) {
    say(tr("写入中断：%1\n%2").arg(write_->error(), text), true);
    return;
  }
  if (write_->cancelled()) {
    say(tr("已取消（在两步之间）。%1").arg(text), true);
    return;
  }
  say(text, !bad.isEmpty());
  // After a failed read-back the table is not marked clean and saving is not offered, so doubtful
  // values are not made permanent from here.
  if (!bad.isEmpty()) return;
  // The controller holds the table now.
  if (Model->program() == write_->target()) Model->undo().setClean();
  if (host.Ask(tr("提示"), tr("写入完成。要让控制器保存参数（参数保存00001）吗？"))) {
    save_ = std::make_unique<SaveJob>();
    // Taken before the next say replaces it, so that the result of the write stays visible above
    // the result of the saving.
    const QString before = Status->text();
    if (run(target_, save_.get(), [this, before] {
          if (save_->error().isEmpty())
            say(tr("%1\n控制器已保存参数").arg(before));
          else
            say(tr("%1\n参数保存失败：%2").arg(before, save_->error()), true);
        }))
      say(tr("%1\n正在保存…").arg(before));
  }
}

}  // namespace k9t::care
