/*
 * Lets the operator set an ID range, baud rates and a wait, and runs a ScanJob over them on the
 * line borrowed from the main screen. start() checks the input, builds the job and launches it;
 * the job's callbacks then fill the table and the status line until finished() tells the result.
 * chosen_ links the two ends: use() sets it from a table row, and while it is set the progress
 * text stays silent and finished() connects the main screen instead of reporting.
 */
#include "care/scan_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "care/window_parts.h"
#include "link/line/serial_line.h"
#include "screens/line_owner.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

ScanWindow::ScanWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("查找控制器")) {
  setObjectName("ScanWindow");
  FirstIdBox = Box(this, "FirstIdBox", QStringLiteral("1"));
  LastIdBox = Box(this, "LastIdBox", QStringLiteral("247"));
  // Kept apart because start() overwrites BaudBox later. A text that is no standard rate falls
  // back to the first usual one.
  mainBaud_ = ParseStandardBaud(BaudBox->text()).value_or(ScanJob::UsualBauds().front());
  BaudChoice = new QComboBox(this);
  BaudChoice->setObjectName("BaudChoice");
  // Must stay item 0, which start() takes as "every rate". The items after it are bare numbers
  // because start() copies the picked text into BaudBox.
  BaudChoice->addItem(tr("全部常用波特率（先试 %1）").arg(mainBaud_));
  for (int b : ScanJob::UsualBauds()) BaudChoice->addItem(QString::number(b));
  WaitBox = Box(this, "WaitBox", QString::number(ScanJob::kDefaultWaitMs));
  AllBox = new QCheckBox(tr("查找全部（找到第一个控制器后继续查找）"), this);
  AllBox->setObjectName("AllBox");
  StartButton = Button(this, "StartButton", tr("开始查找"));
  UseButton = Button(this, "UseButton", tr("使用"));
  UseButton->setEnabled(false);
  UseButton->setToolTip(tr("用选中的设备ID号和波特率连接主界面；查找中点击则先停止查找"));
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Found = new QTableWidget(0, 3, this);
  Found->setObjectName("Found");
  Found->setHorizontalHeaderLabels(
      {tr("设备ID号"), tr("波特率"), tr("40017 的值")});
  Found->verticalHeader()->setVisible(false);
  Found->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Found->setSelectionBehavior(QAbstractItemView::SelectRows);
  Found->setSelectionMode(QAbstractItemView::SingleSelection);
  Found->horizontalHeader()->setStretchLastSection(true);
  BaudBox->setVisible(false);  // the choice above stands for it
  IdBox->setVisible(false);

  auto* form = new QFormLayout;
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("设备ID号"),
               Row({FirstIdBox, new QLabel(tr("到"), this), LastIdBox}));
  form->addRow(tr("波特率"), BaudChoice);
  form->addRow(tr("每个ID等待（毫秒，另加传输时间）"), WaitBox);
  form->addRow(AllBox);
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
  // A choice already made keeps the button off, even if the selection moves while the sweep is
  // stopping.
  connect(Found, &QTableWidget::itemSelectionChanged, this,
          [this] { UseButton->setEnabled(!chosen_ && !Found->selectedItems().isEmpty()); });
  connect(Found, &QTableWidget::cellDoubleClicked, this, &ScanWindow::use);
}

ScanWindow::~ScanWindow() = default;

// UseButton does not depend on `idle`: a found row may be used while the sweep still runs.
void ScanWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  AllBox->setEnabled(idle);
  UseButton->setEnabled(!chosen_ && !Found->selectedItems().isEmpty());
}

void ScanWindow::start() {
  const auto first = TypedWhole(FirstIdBox->text(), 1, 1, 247);
  const auto last = TypedWhole(LastIdBox->text(), 1, 1, 247);
  if (!first || !last || *first > *last) {
    say(tr("设备ID号范围必须在 1 到 247 之间，且起始不大于结束"), true);
    return;
  }
  const auto wait = TypedWhole(WaitBox->text(), 1, 0, 60000);
  if (!wait) {
    say(tr("等待时间必须在 0 到 60000 毫秒之间"), true);
    return;
  }
  const bool everyBaud = BaudChoice->currentIndex() == 0;
  // The target's rate comes from the hidden BaudBox, so the choice must be put there before
  // target() is called. No single ID is needed, hence target(false).
  BaudBox->setText(everyBaud ? QString::number(mainBaud_) : BaudChoice->currentText());
  auto t = target(false);
  if (!t) return;
  // A network line or the built-in controller: the rate never reaches the
  // controller's wire, each ID is asked once.
  const std::vector<int> bauds = everyBaud && ScanJob::BaudOnWire(t->port)
                                     ? ScanJob::BaudOrder(mainBaud_)
                                     : std::vector{t->baud};
  // The runner holds only a bare pointer to the job, so job_ must not be replaced during a run;
  // StartButton is disabled for that time.
  job_ = std::make_unique<ScanJob>(static_cast<int>(*first), static_cast<int>(*last), bauds,
                                   static_cast<int>(*wait), AllBox->isChecked());
  Found->setRowCount(0);
  // A choice left from an earlier sweep would make finished() connect to that controller when this
  // sweep ends.
  chosen_.reset();
  // A negative value marks a controller that answered but refused the read; it still counts as
  // found and gets a row.
  job_->onFound = [this](const ScanJob::Found& f) {
    const int row = Found->rowCount();
    Found->insertRow(row);
    const QStringList cells = {
        QString::number(f.id), QString::number(f.baud),
        f.value < 0 ? tr("（拒绝读取）") : QString::number(f.value)};
    for (int c = 0; c < 3; ++c) Found->setItem(row, c, new QTableWidgetItem(cells[c]));
    // Selected only after the cells are set: the selection handler looks at selectedItems(), which
    // lists existing items only, and would leave UseButton disabled for an empty row.
    if (row == 0) Found->selectRow(0);
  };
  job_->onAsking = [this] {
    // After a choice the status line tells of the stopping, which progress must not overwrite.
    if (!chosen_) say(ScanProgress(*job_, clock_.nsecsElapsed()));
  };
  clock_.start();
  if (!run(*t, job_.get(), [this] { finished(); })) return;
  say(tr("正在查找…"));
}

// The order of the cases matters: a choice comes before any report, and an error is told even if
// the sweep was cancelled too. Both of those texts still give the number found so far.
void ScanWindow::finished() {
  if (chosen_) {
    connectChosen();
    return;
  }
  const QString found = tr("找到 %1 个控制器").arg(job_->found().size());
  if (!job_->error().isEmpty()) {
    say(tr("查找中断：%1。%2").arg(job_->error(), found), true);
  } else if (job_->cancelled()) {
    say(tr("已取消。%1").arg(found));
  } else if (job_->found().empty()) {
    say(tr("没有找到控制器：请检查接线，或加大等待时间再试"), true);
  } else if (!job_->findsAll()) {
    // front() relies on the empty case having been handled above.
    const ScanJob::Found& f = job_->found().front();
    say(tr("找到控制器：ID %1，%2 波特，查找已停止（用时 %3）。点击“使用”即可连接")
            .arg(f.id)
            .arg(f.baud)
            .arg(DurationText(clock_.nsecsElapsed())));
    UseButton->setFocus();
  } else {
    say(tr("%1：选中一行后点击“使用”即可连接").arg(found));
  }
}

void ScanWindow::use() {
  const int row = Found->currentRow();
  // A double click gets here even with UseButton disabled, so the pending choice is checked again.
  if (row < 0 || chosen_) return;
  chosen_ = LineOwner::Connection{PortBox->text(), Found->item(row, 0)->text(),
                                  Found->item(row, 1)->text()};
  UseButton->setEnabled(false);
  // With no run on, nothing will call finished(), so the connection is made here. Otherwise
  // chosen_ is already set when cancel() is called, and finished() picks it up.
  if (!running()) {
    connectChosen();
    return;
  }
  // The sweep stops first: the main screen cannot have the line before.
  cancel();
  say(tr("正在停止查找，然后连接 ID %1（%2 波特）…").arg(chosen_->id, chosen_->baud));
}

void ScanWindow::connectChosen() {
  // chosen_ must hold a value: use() sets it just before calling, and finished() tests it.
  const LineOwner::Connection connection = *chosen_;
  close();
  main.ConnectTo(connection);
}

}  // namespace k9t::care
