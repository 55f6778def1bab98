/*
 * Holds the care windows that find a controller and back up, compare and restore its parameters,
 * with the base they share and the table that shows differences. A derived window checks its
 * input, gets a Target from target(), builds a job it owns and passes both to run(). CareWindow
 * borrows the line from the main screen, drives the job with a Runner, and in finished() returns
 * the line before calling the window's completion callback. One run at a time is possible per
 * window. A restore needs a successful read first, and each write makes a new read necessary.
 */
#include "windows.h"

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

#include "form1.h"
#include "numeric_text.h"
#include "screen_host.h"
#include "serial_line.h"

namespace k9t::care {
namespace {

const QString kFilter = QStringLiteral("参数备份 (*.json);;所有文件 (*)");
// Background of the cells in a row whose two sides differ.
const QColor kDiffers(255, 220, 160);

QLineEdit* Box(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QLineEdit(text, parent);
  b->setObjectName(name);
  return b;
}
QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
  // would then click one of them.
  b->setAutoDefault(false);
  return b;
}
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  // The row has no parent yet; it gets one when the caller adds it to another layout.
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  return row;
}
// The file box with "浏览…" beside it.
QHBoxLayout* FileRow(QWidget* parent, QLineEdit* box, bool save, QPushButton** browse = nullptr) {
  QPushButton* b = Button(parent, "BrowseButton", QStringLiteral("浏览…"));
  QObject::connect(b, &QPushButton::clicked, parent, [parent, box, save] {
    const QString path = save ? QFileDialog::getSaveFileName(parent, QStringLiteral("保存备份"),
                                                             box->text(), kFilter)
                              : QFileDialog::getOpenFileName(parent, QStringLiteral("打开备份"),
                                                             box->text(), kFilter);
    // A dismissed dialog returns an empty path, and the box then keeps what it had.
    if (!path.isEmpty()) box->setText(path);
  });
  // For a caller that must reach the button later: BackupWindow disables it during a run, the
  // other windows pass nothing.
  if (browse) *browse = b;
  return Row({box, b});
}
QString Shown(const std::optional<quint16>& v) {
  // A dash marks a value that one side lacks, so it can't be taken for a register that holds 0.
  return v ? QString::number(*v) : QStringLiteral("—");
}

}  // namespace

// --- CareWindow ------------------------------------------------------------------

CareWindow::CareWindow(Form1& main, ScreenHost& host, const QString& title)
    : QDialog(&main), main(main), host(host) {
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  // The menu slot keeps no pointer to the window it creates, so closing is what frees it;
  // otherwise it would stay until the main screen, its parent, is destroyed.
  setAttribute(Qt::WA_DeleteOnClose);
  // The three boxes start with the main screen's current texts but are separate copies: edits here
  // stay here, except that ScanWindow::use() writes its result back. They are not laid out yet, as
  // each derived window places them in its own form.
  PortBox = Box(this, "PortBox", main.Text5->text());
  IdBox = Box(this, "IdBox", main.Text2->text());
  BaudBox = Box(this, "BaudBox", main.Text1->text());
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setValue(0);
  CancelButton = Button(this, "CancelButton", QStringLiteral("取消"));
  // Enabled by run() and disabled again by finished(), so it can be clicked during a run only.
  CancelButton->setEnabled(false);
  Status = new QLabel(this);
  Status->setObjectName("Status");
  Status->setWordWrap(true);
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    // This only asks the job to stop. The runner stays until its finished signal arrives, and the
    // completion callback then replaces this text.
    if (runner_) runner_->Cancel();
    say(QStringLiteral("正在取消…"));
  });
}

CareWindow::~CareWindow() {
  // Closing the window ends a run at once; the main screen gets its line
  // back unless it is going itself.
  if (runner_) {
    // The signals are cut first, so that nothing the runner emits while it is destroyed calls back
    // into this window.
    runner_->disconnect(this);
    runner_.reset();
  }
}

bool CareWindow::running() const {
  // Both parts count: there is no runner between runs, and a runner that has no job is not running
  // either.
  return runner_ && runner_->Running();
}

// Turns the boxes into a Target. It checks port, ID and baud rate in that order and shows the
// first problem itself, so a caller that gets nothing just returns. With needId false the ID box
// is not looked at and id keeps its default of 1, which suits a search that brings its own range.
std::optional<Target> CareWindow::target(bool needId) {
  Target t;
  t.port = PortBox->text();
  int number = 0;
  QString name, error;
  // Parsed for the check alone: the number and name are dropped, and the target keeps the text as
  // typed.
  if (!ParsePortText(t.port, &number, &name, &error)) {
    say(error, true);
    return std::nullopt;
  }
  if (needId) {
    const auto id = TypedWhole(IdBox->text(), 1, 1, 247);
    if (!id) {
      say(QStringLiteral("设备ID号必须在 1 到 247 之间"), true);
      return std::nullopt;
    }
    t.id = static_cast<int>(*id);
  }
  const auto baud = ParseStandardBaud(BaudBox->text());
  if (!baud) {
    say(StandardBaudRule(), true);
    return std::nullopt;
  }
  t.baud = *baud;
  return t;
}

// Starts a job on a borrowed line. True means that done will be called from finished(), unless the
// window is destroyed first; false means that done is dropped and, unless a run was already going,
// the reason is on show. The job is passed as a bare pointer, so the caller keeps it in a member
// for the length of the run.
bool CareWindow::run(const Target& target, Job* job, std::function<void()> done) {
  if (running()) return false;
  // From here on each way out must give the line back: the failed start below does it at once, a
  // started run does it in finished().
  if (!main.LendLine()) {
    say(QStringLiteral("串口正被其他界面使用：请回到主界面再试"), true);
    return false;
  }
  runner_ = std::make_unique<Runner>(host.NewLine());
  connect(runner_.get(), &Runner::progress, this, [this](int done, int total) {
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation. A total of 0
    // therefore becomes a range of 0 to 1, which shows as empty.
    Progress->setMaximum(std::max(total, 1));
    Progress->setValue(done);
  });
  connect(runner_.get(), &Runner::finished, this, &CareWindow::finished, Qt::QueuedConnection);
  QString error;
  if (!runner_->Start(target, job, &error)) {
    // The runner goes before the line is returned, so the main screen does not get it back while
    // the runner made for this run still exists.
    runner_.reset();
    main.TakeLineBack();
    say(error, true);
    return false;
  }
  // Storing it after Start() is early enough even for a job that ends at once, because the
  // finished signal is queued and handled only when control is back in the event loop.
  done_ = std::move(done);
  setIdle(false);
  CancelButton->setEnabled(true);
  return true;
}

void CareWindow::finished() {
  // Queued: the runner is out of its own handlers.
  runner_.reset();
  // The order matters: the line is back and the buttons are idle before the callback below runs,
  // so that the callback may start another run, as a restore does to save.
  main.TakeLineBack();
  CancelButton->setEnabled(false);
  setIdle(true);
  // done_ is emptied before the call. The callback may itself call run(), which stores a new one;
  // that assignment must not destroy the function being executed, nor be wiped out afterwards.
  if (auto done = std::exchange(done_, nullptr)) done();
}

void CareWindow::say(const QString& text, bool trouble) {
  Status->setText(text);
  // The empty style sheet takes the red of an earlier message away.
  Status->setStyleSheet(trouble ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
}

void CareWindow::closeEvent(QCloseEvent* event) {
  if (running()) {
    // Nothing half done is left behind: the run is cancelled, the window
    // closes once it has stopped.
    runner_->Cancel();
    say(QStringLiteral("正在取消，完成后可以关闭窗口…"));
    // Only this attempt is refused. finished() does not close the window, so the operator closes
    // it again after the run has stopped.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape reaches a dialog through reject(), so the check for a run is needed here as well as in
// closeEvent().
void CareWindow::reject() {
  if (running()) {
    runner_->Cancel();
    say(QStringLiteral("正在取消，完成后可以关闭窗口…"));
    return;
  }
  QDialog::reject();
}

// --- ComparisonTable ---------------------------------------------------------------

ComparisonTable::ComparisonTable(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  table_ = new QTableWidget(this);
  table_->setObjectName("Table");
  table_->setColumnCount(5);
  table_->verticalHeader()->setVisible(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(false);
  summary_ = new QLabel(this);
  summary_->setObjectName("Summary");
  summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(table_);
  layout->addWidget(summary_);
}

void ComparisonTable::show(const std::vector<Difference>& rows, const QString& leftTitle,
                           const QString& rightTitle, bool tickable) {
  // Table row i shows rows_[i]. ticked() and setTicked() rely on that to get from a row to its
  // key, so the rows must not be sorted or removed in the table alone.
  rows_ = rows;
  differences_ = 0;
  // clear() removes the header texts along with the cells and their ticks, so the headers are set
  // after it.
  table_->clear();
  table_->setHorizontalHeaderLabels({QStringLiteral("步"), QStringLiteral("寄存器"),
                                     QStringLiteral("名称"), leftTitle, rightTitle});
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Difference& d = rows[static_cast<std::size_t>(i)];
    // Step 0 stands for a register outside the program steps, and its first cell stays blank.
    const QStringList cells = {d.step > 0 ? QString::number(d.step) : QString(),
                               QString::number(d.number), d.caption, Shown(d.left), Shown(d.right)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (d.differs()) item->setBackground(kDiffers);
      table_->setItem(i, c, item);
    }
    if (d.differs()) {
      ++differences_;
      // Only a value the file has can be written.
      if (tickable && d.left) {
        // The tick box sits in column 0. Setting a check state is what makes it appear; a cell
        // that has none reads as unchecked, so ticked() passes over it.
        QTableWidgetItem* first = table_->item(i, 0);
        first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
        // A difference starts ticked, except for a link setting outside the steps: writing that
        // could cut the connection the restore runs on, so the operator has to choose it. The test
        // for step 0 keeps a step's register with the same number from being treated this way.
        first->setCheckState(IsLinkSetting(d.number) && d.step == 0 ? Qt::Unchecked : Qt::Checked);
      }
    }
  }
  table_->resizeColumnsToContents();
  // Column 2, the caption, takes the spare width; the others keep the width of their contents.
  table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
  // With 120 rows of which 3 differ, the label gives 120 as the total and 3 as the differences;
  // with none it says all 120 are the same.
  summary_->setText(differences_ == 0 ? QStringLiteral("全部相同（共 %1 项）").arg(rows.size())
                                      : QStringLiteral("共 %1 项，其中 %2 项不同（已标出）")
                                            .arg(rows.size())
                                            .arg(differences_));
}

// Collects the keys to write. The set is empty when nothing is ticked and when the table was
// filled with tickable false.
QSet<Key> ComparisonTable::ticked() const {
  QSet<Key> keys;
  for (int i = 0; i < table_->rowCount(); ++i) {
    const QTableWidgetItem* first = table_->item(i, 0);
    if ((first->flags() & Qt::ItemIsUserCheckable) && first->checkState() == Qt::Checked) {
      const Difference& d = rows_[static_cast<std::size_t>(i)];
      keys.insert({d.step, d.number});
    }
  }
  return keys;
}

void ComparisonTable::setTicked(const Key& key, bool on) {
  for (int i = 0; i < table_->rowCount(); ++i) {
    const Difference& d = rows_[static_cast<std::size_t>(i)];
    QTableWidgetItem* first = table_->item(i, 0);
    if (d.step == key.step && d.number == key.number && (first->flags() & Qt::ItemIsUserCheckable))
      first->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

// --- ScanWindow ----------------------------------------------------------------------

ScanWindow::ScanWindow(Form1& main, ScreenHost& host)
    : CareWindow(main, host, QStringLiteral("查找控制器")) {
  setObjectName("ScanWindow");
  FirstIdBox = Box(this, "FirstIdBox", QStringLiteral("1"));
  LastIdBox = Box(this, "LastIdBox", QStringLiteral("247"));
  BaudChoice = new QComboBox(this);
  BaudChoice->setObjectName("BaudChoice");
  // Entry 0 is no rate but stands for all of them; start() tells the cases apart by index, so it
  // must stay first.
  BaudChoice->addItem(QStringLiteral("全部常用波特率"));
  for (int b : ScanJob::UsualBauds()) BaudChoice->addItem(QString::number(b));
  WaitBox = Box(this, "WaitBox", QString::number(ScanJob::kDefaultWaitMs));
  StartButton = Button(this, "StartButton", QStringLiteral("开始查找"));
  UseButton = Button(this, "UseButton", QStringLiteral("使用"));
  UseButton->setEnabled(false);
  auto* close = Button(this, "CloseButton", QStringLiteral("关闭"));
  Found = new QTableWidget(0, 3, this);
  Found->setObjectName("Found");
  Found->setHorizontalHeaderLabels(
      {QStringLiteral("设备ID号"), QStringLiteral("波特率"), QStringLiteral("40017 的值")});
  Found->verticalHeader()->setVisible(false);
  Found->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Found->setSelectionBehavior(QAbstractItemView::SelectRows);
  Found->setSelectionMode(QAbstractItemView::SingleSelection);
  Found->horizontalHeader()->setStretchLastSection(true);
  BaudBox->setVisible(false);  // the choice above stands for it
  IdBox->setVisible(false);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("串口号"), PortBox);
  form->addRow(QStringLiteral("设备ID号"),
               Row({FirstIdBox, new QLabel(QStringLiteral("到"), this), LastIdBox}));
  form->addRow(QStringLiteral("波特率"), BaudChoice);
  form->addRow(QStringLiteral("每个ID等待（毫秒，另加传输时间）"), WaitBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Found);
  layout->addWidget(Status);
  layout->addLayout(Row({UseButton, close}));
  resize(460, 480);

  connect(StartButton, &QPushButton::clicked, this, &ScanWindow::start);
  connect(UseButton, &QPushButton::clicked, this, &ScanWindow::use);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // The first hit is selected while the search is still going, hence the check of running().
  // setIdle(true) enables the button when the run is over.
  connect(Found, &QTableWidget::itemSelectionChanged, this,
          [this] { UseButton->setEnabled(!running() && !Found->selectedItems().isEmpty()); });
}

ScanWindow::~ScanWindow() = default;

void ScanWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  UseButton->setEnabled(idle && !Found->selectedItems().isEmpty());
}

void ScanWindow::start() {
  const auto first = TypedWhole(FirstIdBox->text(), 1, 1, 247);
  const auto last = TypedWhole(LastIdBox->text(), 1, 1, 247);
  // The range is inclusive and may be a single ID: 5 to 5 passes, 6 to 5 does not.
  if (!first || !last || *first > *last) {
    say(QStringLiteral("设备ID号范围必须在 1 到 247 之间，且起始不大于结束"), true);
    return;
  }
  const auto wait = TypedWhole(WaitBox->text(), 1, 0, 60000);
  if (!wait) {
    say(QStringLiteral("等待时间必须在 0 到 60000 毫秒之间"), true);
    return;
  }
  // target() reads the rate from the hidden BaudBox, so the choice is copied there first. For
  // entry 0 it gets 9600, a rate to open the line at, while bauds still lists every usual rate.
  BaudBox->setText(BaudChoice->currentIndex() == 0 ? QStringLiteral("9600")
                                                   : BaudChoice->currentText());
  auto t = target(false);
  if (!t) return;
  std::vector<int> bauds = ScanJob::UsualBauds();
  if (BaudChoice->currentIndex() > 0) bauds = {t->baud};
  job_ = std::make_unique<ScanJob>(static_cast<int>(*first), static_cast<int>(*last), bauds,
                                   static_cast<int>(*wait));
  Found->setRowCount(0);
  // Called during the run, so hits appear as they come. The cells are plain text, and use() takes
  // columns 0 and 1 back as ID and baud rate. A negative value means the device refused the read,
  // yet it can still be chosen.
  job_->onFound = [this](const ScanJob::Found& f) {
    const int row = Found->rowCount();
    Found->insertRow(row);
    const QStringList cells = {
        QString::number(f.id), QString::number(f.baud),
        f.value < 0 ? QStringLiteral("（拒绝读取）") : QString::number(f.value)};
    for (int c = 0; c < 3; ++c) Found->setItem(row, c, new QTableWidgetItem(cells[c]));
    if (row == 0) Found->selectRow(0);
  };
  if (!run(*t, job_.get(), [this] {
        const QString found = QStringLiteral("找到 %1 个控制器").arg(job_->found().size());
        // The cases are tested from worst to best. A search that broke off after 2 hits reports
        // the break and the 2, and their rows stay in the table.
        if (!job_->error().isEmpty())
          say(QStringLiteral("查找中断：%1。%2").arg(job_->error(), found), true);
        else if (job_->cancelled())
          say(QStringLiteral("已取消。%1").arg(found));
        else if (job_->found().empty())
          say(QStringLiteral("没有找到控制器：请检查接线，或加大等待时间再试"), true);
        else
          say(found + QStringLiteral("：选中一行后点击“使用”即可连接"));
      }))
    return;
  say(QStringLiteral("正在查找…"));
}

void ScanWindow::use() {
  const int row = Found->currentRow();
  if (row < 0 || running()) return;
  // The table is read before close(). Deletion on close is deferred to the event loop, so main can
  // still be used for the click after it.
  main.Text5->setText(PortBox->text());
  main.Text2->setText(Found->item(row, 0)->text());
  main.Text1->setText(Found->item(row, 1)->text());
  close();
  main.Command4->click();  // "设定"
}

// --- BackupWindow -----------------------------------------------------------------------

BackupWindow::BackupWindow(Form1& main, ScreenHost& host)
    : CareWindow(main, host, QStringLiteral("备份参数")) {
  setObjectName("BackupWindow");
  FileBox = Box(this, "FileBox", QString());
  FileBox->setPlaceholderText(QStringLiteral("备份文件（.json）"));
  StartButton = Button(this, "StartButton", QStringLiteral("开始备份"));
  auto* close = Button(this, "CloseButton", QStringLiteral("关闭"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("串口号"), PortBox);
  form->addRow(QStringLiteral("设备ID号"), IdBox);
  form->addRow(QStringLiteral("通信波特率"), BaudBox);
  form->addRow(QStringLiteral("备份到"), FileRow(this, FileBox, true, &BrowseButton));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("读取全部参数和工程的每一步，保存到文件。"), this));
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Status);
  layout->addStretch();
  layout->addLayout(Row({close}));
  resize(480, 300);
  connect(StartButton, &QPushButton::clicked, this, &BackupWindow::start);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::setIdle(bool idle) {
  // FileBox stays editable during a run; start() has already taken its path.
  StartButton->setEnabled(idle);
  BrowseButton->setEnabled(idle);
}

void BackupWindow::start() {
  // Kept in a member because the file is written only when the read has ended: a text typed in the
  // meantime does not change where this backup goes.
  path_ = FileBox->text().trimmed();
  if (path_.isEmpty()) {
    say(QStringLiteral("请先选择备份文件"), true);
    return;
  }
  const auto t = target();
  if (!t) return;
  job_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, job_.get(), [this] {
        // The file is touched only after a read that ended without error or cancel, so a partial
        // snapshot never replaces an existing backup.
        if (!job_->error().isEmpty()) {
          say(QStringLiteral("备份失败，没有写入文件：%1").arg(job_->error()), true);
        } else if (job_->cancelled()) {
          say(QStringLiteral("已取消，没有写入文件"));
        } else {
          QString error;
          if (SaveFile(path_, job_->snapshot(), &error))
            say(QStringLiteral("备份完成：%1 个寄存器、%2 步工程已写入“%3”")
                    .arg(job_->snapshot().registers.size())
                    .arg(job_->snapshot().steps.size())
                    .arg(path_));
          else
            say(error, true);
        }
      }))
    return;
  say(QStringLiteral("正在读取控制器…"));
}

// --- CompareWindow ---------------------------------------------------------------------

CompareWindow::CompareWindow(Form1& main, ScreenHost& host)
    : CareWindow(main, host, QStringLiteral("比较参数")) {
  setObjectName("CompareWindow");
  FileBox = Box(this, "FileBox", QString());
  OtherFileBox = Box(this, "OtherFileBox", QString());
  auto* controller = new QRadioButton(QStringLiteral("与控制器比较"), this);
  controller->setObjectName("AgainstController");
  auto* other = new QRadioButton(QStringLiteral("与另一个文件比较"), this);
  other->setObjectName("AgainstFile");
  // The IDs 0 for the controller and 1 for a file are what mode and start() test.
  Against = new QButtonGroup(this);
  Against->addButton(controller, 0);
  Against->addButton(other, 1);
  controller->setChecked(true);
  StartButton = Button(this, "StartButton", QStringLiteral("比较"));
  auto* close = Button(this, "CloseButton", QStringLiteral("关闭"));
  Table = new ComparisonTable(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("备份文件"), FileRow(this, FileBox, false));
  form->addRow(Row({controller, other}));
  form->addRow(QStringLiteral("串口号"), PortBox);
  form->addRow(QStringLiteral("设备ID号"), IdBox);
  form->addRow(QStringLiteral("通信波特率"), BaudBox);
  form->addRow(QStringLiteral("另一个文件"), FileRow(this, OtherFileBox, false));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Table, 1);
  layout->addWidget(Status);
  layout->addLayout(Row({close}));
  resize(640, 640);
  const auto mode = [this] {
    const bool file = Against->checkedId() == 1;
    OtherFileBox->setEnabled(file);
    for (QLineEdit* b : {PortBox, IdBox, BaudBox}) b->setEnabled(!file);
  };
  // idClicked comes from clicks alone, not from setChecked(), so the boxes are set once by hand
  // for the initial choice.
  mode();
  connect(Against, &QButtonGroup::idClicked, this, mode);
  connect(StartButton, &QPushButton::clicked, this, &CompareWindow::start);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
}

// Both kinds of comparison end here, with the first file on the left; tickable is false because
// this window writes nothing.
void CompareWindow::show(const Snapshot& left, const Snapshot& right, const QString& rightTitle) {
  const auto rows = Compare(left, right);
  Table->show(rows, QStringLiteral("文件"), rightTitle, false);
  say(AnyDifference(rows) ? QStringLiteral("有 %1 项不同").arg(Table->differences())
                          : QStringLiteral("完全相同"));
}

void CompareWindow::start() {
  QString error;
  // A member, since the completion callback compares against it long after start() has returned.
  file_ = LoadFile(FileBox->text().trimmed(), &error);
  if (!file_) {
    say(error, true);
    return;
  }
  // Two files need no line: they are compared within this call, and the port, ID and rate boxes
  // are not checked.
  if (Against->checkedId() == 1) {
    const auto other = LoadFile(OtherFileBox->text().trimmed(), &error);
    if (!other) {
      say(error, true);
      return;
    }
    show(*file_, *other, QStringLiteral("另一个文件"));
    return;
  }
  const auto t = target();
  if (!t) return;
  job_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, job_.get(), [this] {
        if (!job_->error().isEmpty())
          say(QStringLiteral("无法比较：%1").arg(job_->error()), true);
        else if (job_->cancelled())
          say(QStringLiteral("已取消"));
        else
          show(*file_, job_->snapshot(), QStringLiteral("控制器"));
      }))
    return;
  say(QStringLiteral("正在读取控制器…"));
}

// --- RestoreWindow ---------------------------------------------------------------------

RestoreWindow::RestoreWindow(Form1& main, ScreenHost& host)
    : CareWindow(main, host, QStringLiteral("恢复参数")) {
  setObjectName("RestoreWindow");
  FileBox = Box(this, "FileBox", QString());
  ReadButton = Button(this, "ReadButton", QStringLiteral("读取并比较"));
  WriteButton = Button(this, "WriteButton", QStringLiteral("写入勾选项"));
  WriteButton->setEnabled(false);
  auto* close = Button(this, "CloseButton", QStringLiteral("关闭"));
  Table = new ComparisonTable(this);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("备份文件"), FileRow(this, FileBox, false));
  form->addRow(QStringLiteral("串口号"), PortBox);
  form->addRow(QStringLiteral("设备ID号"), IdBox);
  form->addRow(QStringLiteral("通信波特率"), BaudBox);
  auto* note = new QLabel(QStringLiteral("只写入勾选的不同项，每项写入后读回校验。设备ID号和波特率"
                                         "默认不勾选：改变它们会切断通信。"),
                          this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addLayout(Row({ReadButton, WriteButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Table, 1);
  layout->addWidget(Status);
  layout->addLayout(Row({close}));
  resize(640, 680);
  connect(ReadButton, &QPushButton::clicked, this, &RestoreWindow::readAndCompare);
  connect(WriteButton, &QPushButton::clicked, this, &RestoreWindow::write);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

RestoreWindow::~RestoreWindow() = default;

void RestoreWindow::setIdle(bool idle) {
  ReadButton->setEnabled(idle);
  // Writing needs both sides of a finished comparison. As this looks at file_ and controller_, it
  // has to be called again whenever one of them changes while the window is idle.
  WriteButton->setEnabled(idle && file_ && controller_);
}

void RestoreWindow::readAndCompare() {
  QString error;
  // The earlier reading is dropped before anything can fail, so a file that does not load, or a
  // read that breaks off, leaves no old comparison to write from.
  controller_.reset();
  file_ = LoadFile(FileBox->text().trimmed(), &error);
  if (!file_) {
    say(error, true);
    setIdle(true);
    return;
  }
  const auto t = target();
  if (!t) return;
  // write() and save() use this copy and not the boxes, so they go to the controller that was read
  // even if the boxes are edited afterwards.
  target_ = *t;
  read_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, read_.get(), [this] {
        // An early return here leaves controller_ empty, and the write button with it disabled.
        if (!read_->error().isEmpty() || read_->cancelled()) {
          say(read_->cancelled() ? QStringLiteral("已取消")
                                 : QStringLiteral("无法读取控制器：%1").arg(read_->error()),
              !read_->cancelled());
          return;
        }
        controller_ = read_->snapshot();
        Table->show(Compare(*file_, *controller_), QStringLiteral("文件"), QStringLiteral("控制器"),
                    true);
        // finished() has called setIdle(true) already, but before controller_ was filled, so the
        // write button was still off. This second call enables it.
        setIdle(true);
        say(Table->differences() == 0
                ? QStringLiteral("控制器与文件完全相同，无需写入")
                : QStringLiteral("有 %1 项不同：勾选要写入的项，然后点击“写入勾选项”")
                      .arg(Table->differences()));
      }))
    return;
  say(QStringLiteral("正在读取控制器…"));
}

void RestoreWindow::write() {
  // readAndCompare() and written() both clear controller_, and without it there is nothing to
  // build the job from.
  if (!file_ || !controller_) return;
  const QSet<Key> ticked = Table->ticked();
  if (ticked.isEmpty()) {
    say(QStringLiteral("没有勾选要写入的项"), true);
    return;
  }
  restore_ = std::make_unique<RestoreJob>(*file_, *controller_, ticked);
  // The job can report an error as soon as it is built. It is then never run, which is why the
  // text can say that no register was written.
  if (!restore_->error().isEmpty()) {
    say(QStringLiteral("没有写入任何寄存器：%1").arg(restore_->error()), true);
    return;
  }
  if (run(target_, restore_.get(), [this] { written(); })) say(QStringLiteral("正在写入…"));
}

void RestoreWindow::written() {
  // What the controller holds now is no longer what was read.
  controller_.reset();
  // With controller_ empty this turns the write button off again: the operator must read and
  // compare anew before the next write.
  setIdle(true);
  QStringList done, bad;
  for (const Key& k : restore_->written()) done.append(Describe(k.step, k.number));
  // Registers whose check failed are listed apart, each with its reason. With 3 written and 1
  // unverified, the text gives the 3 names on its first line and the 1 with its reason on a
  // second.
  for (const auto& [k, why] : restore_->unverified())
    bad.append(QStringLiteral("%1（%2）").arg(Describe(k.step, k.number), why));
  QString text = QStringLiteral("已写入 %1 项").arg(done.size());
  if (!done.isEmpty()) text += QStringLiteral("：") + done.join(QStringLiteral("、"));
  if (!bad.isEmpty())
    text += QStringLiteral("\n校验未通过 %1 项：").arg(bad.size()) + bad.join(QStringLiteral("、"));
  // An error is shown first even after a cancel, and the cancel then only changes the heading. The
  // list of what was written follows in both cases, since those registers have changed already.
  if (!restore_->error().isEmpty()) {
    const QString stop =
        restore_->cancelled() ? QStringLiteral("已取消") : QStringLiteral("写入中断");
    say(QStringLiteral("%1：%2\n%3").arg(stop, restore_->error(), text), true);
    return;
  }
  if (restore_->cancelled()) {
    say(QStringLiteral("已取消。") + text, true);
    return;
  }
  say(text, !bad.isEmpty());
  // Nothing was written, so the question about saving is left out.
  if (restore_->written().isEmpty()) return;
  if (host.Ask(QStringLiteral("提示"),
               QStringLiteral("写入完成。要让控制器保存参数（参数保存00001）吗？")))
    save();
}

// Sends the save request as a run of its own. It can start from the restore's completion callback
// because finished() has by then released the runner and the line.
void RestoreWindow::save() {
  save_ = std::make_unique<SaveJob>();
  // Each later message is built from this text, so the result of the restore stays readable and
  // the final line replaces the one about saving in progress.
  const QString before = Status->text();
  if (!run(target_, save_.get(), [this, before] {
        if (save_->error().isEmpty())
          say(before + QStringLiteral("\n控制器已保存参数"));
        else
          say(before + QStringLiteral("\n参数保存失败：%1").arg(save_->error()), true);
      }))
    return;
  say(before + QStringLiteral("\n正在保存…"));
}

// --- The menu --------------------------------------------------------------------------

void AttachCareTools(Form1& main, ScreenHost& host) {
  const auto open = [&main, &host](auto make) {
    return [&main, &host, make] {
      // The window has main as its parent and deletes itself on closing, so w needs no other
      // owner.
      CareWindow* w = make(main, host);
      w->show();
    };
  };
  const std::pair<QAction*, std::function<void()>> wiring[] = {
      {main.FindAction,
       open([](Form1& m, ScreenHost& h) -> CareWindow* { return new ScanWindow(m, h); })},
      {main.BackupAction,
       open([](Form1& m, ScreenHost& h) -> CareWindow* { return new BackupWindow(m, h); })},
      {main.RestoreAction,
       open([](Form1& m, ScreenHost& h) -> CareWindow* { return new RestoreWindow(m, h); })},
      {main.CompareAction,
       open([](Form1& m, ScreenHost& h) -> CareWindow* { return new CompareWindow(m, h); })},
  };
  for (const auto& [action, slot] : wiring) {
    action->setEnabled(true);
    // main is the context object, so the connection ends with it; host is captured by reference
    // and has to last as long.
    QObject::connect(action, &QAction::triggered, &main, slot);
  }
}

}  // namespace k9t::care
