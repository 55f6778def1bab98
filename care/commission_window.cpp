/*
 * Runs the commissioning steps from a window and writes their report. start checks the inputs and,
 * when a ticked step moves the machine, asks the operator; go then writes a first copy of the
 * report, fills the table and starts the job. The job's callbacks update the table row by row, and
 * runEnded writes the final report over the first copy. The job, the report's path and the start
 * time are members because they are needed after start and go have returned.
 */
#include "care/commission_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "care/commission_line.h"
#include "care/commission_report.h"
#include "care/window_parts.h"
#include "screens/line_owner.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

CommissionWindow::CommissionWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("调试验收")) {
  setObjectName("CommissionWindow");
  // The main screen stays within reach, its "急停" with it: while the run
  // has the line, that stop is the run's (every other command of the main
  // screen is held while this window is open).
  setWindowModality(Qt::NonModal);
  // The handler outlives this constructor and holds `this`, so the destructor has to take it back.
  // It does nothing unless a run is under way.
  main.HandEmergencyStopTo([this] {
    if (running()) cancel();
  });
  ReferenceBox = Box(this, "ReferenceBox", LastFile(settings()));
  ReferenceBox->setPlaceholderText(tr("参考备份（.json），可以不填"));
  ReportBox =
      Box(this, "ReportBox",
          QDir::toNativeSeparators(QDir(StartFolder(settings()))
                                       .filePath(QStringLiteral("commissioning-%1.html")
                                                     .arg(QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyyMMdd-HHmm"))))));
  CyclesBox = new QSpinBox(this);
  CyclesBox->setObjectName("CyclesBox");
  // The box is the only limit on the count here: start takes its value without a check of its own.
  CyclesBox->setRange(1, CommissionJob::kCyclesMax);
  CyclesBox->setValue(3);
  auto* reportBrowse = Button(this, "ReportBrowseButton", tr("浏览…"));
  connect(reportBrowse, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, tr("保存报告"), ReportBox->text(),
                                                      tr("HTML 报告 (*.html);;PDF 报告 (*.pdf)"));
    // An empty path means the dialog was cancelled; the name already in the box stays.
    if (!path.isEmpty()) ReportBox->setText(QDir::toNativeSeparators(path));
  });
  // FileRow gets the address of this pointer so that its browse button can join inputs_ below. It
  // starts as null, which setIdle tolerates.
  QPushButton* referenceBrowse = nullptr;
  auto* form = new QFormLayout;
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("设备ID号"), IdBox);
  form->addRow(tr("通信波特率"), BaudBox);
  form->addRow(tr("参考备份"), FileRow(this, ReferenceBox, false, settings(), &referenceBrowse));
  form->addRow(tr("工程运行次数"), CyclesBox);
  form->addRow(tr("报告"), Row({ReportBox, reportBrowse}));
  auto* steps = new QHBoxLayout;
  for (CommissionStep s : CommissionSteps()) {
    auto* box = new QCheckBox(StepTitle(s), this);
    // The name is built from StepName and not from the title, so it doesn't change with the
    // program's language.
    box->setObjectName(QStringLiteral("Step_") + StepName(s));
    box->setChecked(true);
    if (StepMoves(s)) box->setToolTip(tr("这一步会让机器运动"));
    StepBoxes[s] = box;
    steps->addWidget(box);
    inputs_ << box;
  }
  steps->addStretch();
  StartButton = Button(this, "StartButton", tr("开始"));
  CancelButton->setText(tr("停止"));
  CancelButton->setToolTip(
      tr("停止机器（00004、00027、00023），然后写出已完成部分的报告（Esc 同）"));
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Results = new QTableWidget(0, 3, this);
  Results->setObjectName("Results");
  Results->setHorizontalHeaderLabels({tr("步骤"), tr("结果"), tr("原因")});
  Results->horizontalHeader()->setStretchLastSection(true);
  Results->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  Results->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  Results->verticalHeader()->hide();
  Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  auto* about = new QLabel(tr("检查线路、控制器和参数，让两个电机回零、转到十二个角度、正反转，"
                              "运行工程，读取工程步，并写出验收报告。"),
                           this);
  about->setWordWrap(true);
  layout->addWidget(about);
  layout->addLayout(form);
  layout->addLayout(steps);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Results, 1);
  layout->addWidget(Status);
  layout->addLayout(Row({close}));
  resize(860, 680);
  // Everything in this list is switched by setIdle. CancelButton and the close button are left out
  // on purpose of use: both must answer during a run.
  inputs_ << ReferenceBox << ReportBox << CyclesBox << reportBrowse << referenceBrowse
          << StartButton << PortBox << IdBox << BaudBox;
  connect(StartButton, &QPushButton::clicked, this, &CommissionWindow::start);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// The constructor's handler holds `this`. Putting an empty one in its place keeps the main screen
// from calling into a deleted window.
CommissionWindow::~CommissionWindow() {
  // The main screen deletes its tool windows before it goes itself.
  main.HandEmergencyStopTo({});
}

void CommissionWindow::setIdle(bool idle) {
  for (QWidget* w : inputs_)
    if (w) w->setEnabled(idle);
}

// Checks everything that can be refused before the operator is asked, and stops with a message at
// the first problem. asking_ is tested as well as running(), because the window stays live while
// the question is open and a second start would open another one.
void CommissionWindow::start() {
  if (asking_ || running()) return;
  const auto t = target();
  if (!t) return;
  CommissionSettings s;
  s.target = *t;
  s.cycles = CyclesBox->value();
  const QString reference = ReferenceBox->text().trimmed();
  // Without a reference the run goes on and s.reference stays empty; a named file that can't be
  // loaded stops the start.
  if (!reference.isEmpty()) {
    QString error;
    s.reference = LoadFile(reference, &error);
    if (!s.reference) {
      say(tr("参考备份不能用：%1").arg(error), true);
      return;
    }
    s.referenceName = reference;
  }
  // Kept in a member so that the first copy and the final report go to the same file, whatever the
  // box says later.
  report_ = ReportBox->text().trimmed();
  if (!ReportKindOf(report_)) {
    say(tr("报告的文件名应以 .html 或 .pdf 结尾"), true);
    return;
  }
  bool moves = false, any = false;
  // The job is told what to leave out, not what to do. With only reading steps ticked, `moves`
  // stays false and no question is asked; one ticked step that moves is enough to ask.
  for (const auto& [step, box] : StepBoxes) {
    if (!box->isChecked())
      s.skipped.insert(step);
    else
      any = true;
    if (box->isChecked() && StepMoves(step)) moves = true;
  }
  if (!any) {
    say(tr("请至少勾选一个步骤"), true);
    return;
  }
  if (!moves) {
    go(std::move(s), *t);
    return;
  }
  // Asked once; the window stays live meanwhile, and nothing moves before Yes.
  asking_ = true;
  StartButton->setEnabled(false);
  const int cycles = s.cycles;
  // The question belongs to this window (a modal one: the main screen's
  // questions could not be answered under it), and holds up nothing else.
  auto* box =
      new QMessageBox(QMessageBox::Question, tr("调试验收"),
                      tr("机器将要运动：电机回零、转到十二个角度、正转和反转，工程运行 %n 次。\n"
                         "请确认机器周围安全。随时可以点击“停止”或按 Esc 停止机器。\n继续吗？",
                         nullptr, int(cycles)),
                      QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName(QStringLiteral("QuestionBox"));
  box->setDefaultButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  connect(box, &QMessageBox::finished, this,
          [this, box, s = std::move(s), target = *t](int) mutable {
            asking_ = false;
            StartButton->setEnabled(true);
            // Only Yes counts. Esc, No and closing the box all end here without a run.
            if (box->clickedButton() != box->button(QMessageBox::Yes)) {
              say(tr("没有开始：机器没有运动"));
              return;
            }
            s.goAhead = true;
            go(std::move(s), target);
          });
  box->open();
}

// The order is the point: the job is made first because the report needs one, the report is
// written next, and only then is the job run. If the file can't be written the job is dropped and
// the machine has not moved.
void CommissionWindow::go(CommissionSettings s, const Target& target) {
  const Target* t = &target;
  job_ = std::make_unique<CommissionJob>(std::move(s), LineTestStep());
  started_ = QDateTime::currentDateTime();
  {
    // The report's place is tried before anything moves.
    QString error;
    if (!WriteReport(report_, *job_, {t->port, QStringLiteral(K9T_VERSION), started_, false},
                     &error)) {
      say(error, true);
      job_.reset();
      return;
    }
  }
  Results->setRowCount(0);
  // One row for each result, in the job's order, so a row's number is the result's index. The
  // empty items are needed too: the callbacks call setText on them, and item() gives null for a
  // cell never filled.
  for (const StepResult& r : job_->results()) {
    const int row = Results->rowCount();
    Results->insertRow(row);
    Results->setItem(row, 0, new QTableWidgetItem(StepTitle(r)));
    Results->setItem(row, 1, new QTableWidgetItem(QString()));
    Results->setItem(row, 2, new QTableWidgetItem(QString()));
  }
  job_->onStepStarted = [this](const StepResult& r) {
    // The index comes from the element's address, so `r` must be an element of results() and not a
    // copy: the third element gives row 2.
    const int row = static_cast<int>(&r - job_->results().data());
    Results->item(row, 1)->setText(tr("进行中…"));
    Results->scrollToItem(Results->item(row, 0));
    say(tr("%1……").arg(StepTitle(r)));
  };
  job_->onStepDone = [this](const StepResult& r) { showResult(r); };
  // run gets a plain pointer while job_ keeps ownership, so the job has to stay until the run is
  // over; start refuses a new one while running() holds.
  if (!run(*t, job_.get(), [this] { runEnded(); })) return;
  say(tr("正在运行…"));
}

// Safe to repeat for the same result, as it only overwrites the row; runEnded relies on that. The
// evidence goes into the tooltip of the reason, one line each.
void CommissionWindow::showResult(const StepResult& r) {
  const int row = static_cast<int>(&r - job_->results().data());
  if (row < 0 || row >= Results->rowCount()) return;
  Results->item(row, 1)->setText(StatusText(r.status));
  Results->item(row, 1)->setForeground(r.status == StepResult::Status::Passed ? QColor(0, 128, 0)
                                       : r.status == StepResult::Status::Failed
                                           ? QColor(200, 0, 0)
                                           : QColor(100, 100, 100));
  Results->item(row, 2)->setText(r.reason);
  Results->item(row, 2)->setToolTip(r.evidence.join(u'\n'));
}

void CommissionWindow::runEnded() {
  Progress->setValue(Progress->maximum());
  // Shows every result once more, so a row whose step never reported its end still gets its final
  // status.
  for (const StepResult& r : job_->results()) showResult(r);
  QString error;
  // Replaces the first copy, now with `finished` true, also after a stop or a lost line. If
  // writing fails, the writer's reason is shown in place of the verdict.
  if (!WriteReport(report_, *job_, {PortBox->text(), QStringLiteral(K9T_VERSION), started_, true},
                   &error)) {
    say(error, true);
    return;
  }
  const QString verdict = job_->cancelled()             ? tr("运行已停止")
                          : !job_->lineLost().isEmpty() ? tr("通信中断")
                          : job_->allPassed()           ? tr("全部通过")
                                                        : tr("有步骤未通过");
  say(tr("%1；报告已写入“%2”").arg(verdict, report_), !job_->allPassed());
}

}  // namespace k9t::care
