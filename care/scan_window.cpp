/*
 * Lets the operator search a serial line for controllers over a range of device IDs, at one listed
 * baud rate or all of them, and connect to one that was found. start() checks the boxes, builds a
 * ScanJob and hands it to run(). While the job works, its onFound callback adds a row per hit, and
 * the completion callback words the result. use() then passes the selected row's texts to the
 * LineOwner. A new search replaces job_ and empties the Found table.
 */
#include "scan_window.h"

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

#include "line_owner.h"
#include "numeric_text.h"
#include "screen_host.h"
#include "serial_line.h"
#include "window_parts.h"

namespace k9t::care {

using namespace parts;

ScanWindow::ScanWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("查找控制器")) {
  setObjectName("ScanWindow");
  FirstIdBox = Box(this, "FirstIdBox", QStringLiteral("1"));
  LastIdBox = Box(this, "LastIdBox", QStringLiteral("247"));
  BaudChoice = new QComboBox(this);
  BaudChoice->setObjectName("BaudChoice");
  BaudChoice->addItem(tr("全部常用波特率"));
  for (int b : ScanJob::UsualBauds()) BaudChoice->addItem(QString::number(b));
  WaitBox = Box(this, "WaitBox", QString::number(ScanJob::kDefaultWaitMs));
  StartButton = Button(this, "StartButton", tr("开始查找"));
  UseButton = Button(this, "UseButton", tr("使用"));
  UseButton->setEnabled(false);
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
  // The two range boxes take the place of the single ID, and start() calls target(false) to match.
  IdBox->setVisible(false);

  auto* form = new QFormLayout;
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("设备ID号"),
               Row({FirstIdBox, new QLabel(tr("到"), this), LastIdBox}));
  form->addRow(tr("波特率"), BaudChoice);
  form->addRow(tr("每个ID等待（毫秒，另加传输时间）"), WaitBox);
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
  // A row can become selected while the search still runs, so running() is checked here as well;
  // setIdle(true) works the button out again.
  connect(Found, &QTableWidget::itemSelectionChanged, this,
          [this] { UseButton->setEnabled(!running() && !Found->selectedItems().isEmpty()); });
}

ScanWindow::~ScanWindow() = default;

void ScanWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  UseButton->setEnabled(idle && !Found->selectedItems().isEmpty());
}

void ScanWindow::start() {
  // Equal ends pass the check, so 5 to 5 is a valid range of one ID.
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
  // The hidden BaudBox carries the choice into target(). Entry 0 stands for all rates and is no
  // number, so 9600 takes its place there while bauds keeps the full list. Any other entry narrows
  // bauds to that one rate.
  BaudBox->setText(BaudChoice->currentIndex() == 0 ? QStringLiteral("9600")
                                                   : BaudChoice->currentText());
  auto t = target(false);
  if (!t) return;
  std::vector<int> bauds = ScanJob::UsualBauds();
  if (BaudChoice->currentIndex() > 0) bauds = {t->baud};
  job_ = std::make_unique<ScanJob>(static_cast<int>(*first), static_cast<int>(*last), bauds,
                                   static_cast<int>(*wait));
  Found->setRowCount(0);
  job_->onFound = [this](const ScanJob::Found& f) {
    const int row = Found->rowCount();
    Found->insertRow(row);
    // use() reads columns 0 and 1 back as ID and baud rate, so their order matters. A negative
    // value marks a device that refused the read; it is listed all the same.
    const QStringList cells = {
        QString::number(f.id), QString::number(f.baud),
        f.value < 0 ? tr("（拒绝读取）") : QString::number(f.value)};
    for (int c = 0; c < 3; ++c) Found->setItem(row, c, new QTableWidgetItem(cells[c]));
    if (row == 0) Found->selectRow(0);
  };
  if (!run(*t, job_.get(), [this] {
        const QString found = tr("找到 %1 个控制器").arg(job_->found().size());
        // An error is reported ahead of a cancel, and both texts carry the count, because the rows
        // found until then stay in the table.
        if (!job_->error().isEmpty())
          say(tr("查找中断：%1。%2").arg(job_->error(), found), true);
        else if (job_->cancelled())
          say(tr("已取消。%1").arg(found));
        else if (job_->found().empty())
          say(tr("没有找到控制器：请检查接线，或加大等待时间再试"), true);
        else
          say(tr("%1：选中一行后点击“使用”即可连接").arg(found));
      }))
    return;
  say(tr("正在查找…"));
}

void ScanWindow::use() {
  const int row = Found->currentRow();
  if (row < 0 || running()) return;
  // The texts are copied out of the table before the window closes.
  const LineOwner::Connection connection{PortBox->text(), Found->item(row, 0)->text(),
                                         Found->item(row, 1)->text()};
  close();
  main.ConnectTo(connection);
}

}  // namespace k9t::care
