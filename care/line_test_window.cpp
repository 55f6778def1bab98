/*
 * Lets the user set up a timed read test of the line and shows what came of it. start() checks the
 * boxes, builds a LineTestJob and hands it to the base window's run(), with showResult() as the
 * step at the end. The job gathers the figures, and showResult() renders them through the shared
 * functions that judge and word a result. job_ has to outlive its run, because showResult() reads
 * the result out of it.
 */
#include "care/line_test_window.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "care/line_test.h"
#include "screens/numeric_text.h"
#include "care/window_parts.h"

namespace k9t::care {

using namespace parts;

// PortBox, IdBox, BaudBox, CancelButton, Progress and Status are not made here: they come from
// CareWindow and must exist before the layouts below take them.
LineTestWindow::LineTestWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("线路测试")) {
  setObjectName("LineTestWindow");
  RatesBox = Box(this, "RatesBox", QString());
  RatesBox->setPlaceholderText(tr("留空：只测试上面的波特率；或如 9600,19200"));
  CountBox = Box(this, "CountBox", QString::number(LineTestJob::kDefaultCount));
  StartButton = Button(this, "StartButton", tr("开始测试"));
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Verdict = new QLabel(this);
  Verdict->setObjectName("Verdict");
  Verdict->setWordWrap(true);
  QFont bold = Verdict->font();
  bold.setBold(true);
  Verdict->setFont(bold);
  // showResult() fills these columns by position from TableRow(), so header and row have to keep
  // the same order and length.
  const QStringList header = TableHeader();
  Table = new QTableWidget(0, static_cast<int>(header.size()), this);
  Table->setObjectName("Table");
  Table->setHorizontalHeaderLabels(header);
  Table->verticalHeader()->hide();
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  Details = new QPlainTextEdit(this);
  Details->setObjectName("Details");
  Details->setReadOnly(true);
  Details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The histograms' names are padded to one width.
  Details->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* form = new QFormLayout;
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("设备ID号"), IdBox);
  form->addRow(tr("通信波特率"), BaudBox);
  form->addRow(tr("测试的波特率"), RatesBox);
  form->addRow(tr("每种波特率读取次数"), CountBox);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      tr("定时读取控制器的寄存器，统计应答、丢失、错误和往返时间。只读取，不写入控制器。"), this));
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Status);
  layout->addWidget(Verdict);
  layout->addWidget(Table, 1);
  layout->addWidget(Details, 2);
  layout->addLayout(Row({close}));
  resize(760, 600);
  connect(StartButton, &QPushButton::clicked, this, &LineTestWindow::start);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// Defined here, where LineTestJob is a complete type: the header only declares it, and unique_ptr
// can't delete an incomplete type.
LineTestWindow::~LineTestWindow() = default;

// While `idle` is false the start button is off, so a click can't make start() replace job_ under
// a run that was given its raw pointer.
void LineTestWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  RatesBox->setEnabled(idle);
  CountBox->setEnabled(idle);
}

// Input is checked before anything is replaced, so a wrong entry leaves the last result on show.
void LineTestWindow::start() {
  const auto t = target();
  if (!t) return;
  std::vector<int> bauds = {t->baud};
  QString why;
  if (!RatesBox->text().trimmed().isEmpty() &&
      !ParseBaudList(RatesBox->text(), false, &bauds, &why)) {
    say(why, true);
    return;
  }
  const auto count = TypedWhole(CountBox->text(), 1, 1, LineTestJob::kMostCount);
  if (!count) {
    say(tr("读取次数必须在 1 到 %1 之间").arg(LineTestJob::kMostCount), true);
    return;
  }
  Target at = *t;
  // The job needs the line opened at its first rate: with 19200 and 38400 listed, that is 19200
  // even if the baud box says 9600.
  at.baud = bauds.front();
  job_ = std::make_unique<LineTestJob>(at.port, at.id, bauds, static_cast<int>(*count),
                                       SysfsRoot());
  job_->onBaud = [this](int baud) { say(tr("正在以 %1 波特读取…").arg(baud)); };
  Verdict->clear();
  Table->setRowCount(0);
  Details->clear();
  if (!run(at, job_.get(), [this] { showResult(); })) return;
  say(tr("正在读取控制器…"));
}

void LineTestWindow::showResult() {
  const LineTestResult& r = job_->result();
  const bool good = LineIsGood(r);
  Verdict->setText(VerdictText(r));
  Verdict->setStyleSheet(good ? QString() : QStringLiteral("color: #b00000"));
  Table->setRowCount(static_cast<int>(r.bauds.size()));
  for (std::size_t i = 0; i < r.bauds.size(); ++i) {
    const QStringList row = TableRow(r.bauds[i]);
    for (qsizetype c = 0; c < row.size(); ++c) {
      auto* item = new QTableWidgetItem(row[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Table->setItem(static_cast<int>(i), static_cast<int>(c), item);
    }
  }
  // The words first, then the adapter and the histograms, as the command
  // line prints them.
  QStringList lines;
  for (const LineFinding& f : Judge(r))
    lines << (f.problem ? tr("问题：%1") : tr("注意：%1")).arg(FindingText(f, r));
  lines << tr("适配器：%1").arg(AdapterText(r));
  for (const BaudResult& b : r.bauds) {
    // A rate without answers has no round trips to draw; its table row still shows it.
    if (b.roundTripsNs.empty()) continue;
    lines << tr("往返时间（%1 波特）：").arg(b.baud) << HistogramText(b, 30);
  }
  Details->setPlainText(lines.join(u'\n'));
  // An error outranks a cancel in the closing words.
  say(r.error.isEmpty() ? (r.cancelled ? tr("测试已取消") : tr("测试完成")) : r.error,
      !r.error.isEmpty());
}

}  // namespace k9t::care
