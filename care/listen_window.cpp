/*
 * Runs one listening session at a time: the main screen lends its line, a Listening object gets
 * one from the host, and the window shows what that object hears. start() and stop() mirror each
 * other: lend, refuse commands, create, open; then close, destroy, allow commands, give back.
 * Whether listening_ holds an object is the state both turn on, so start() returns at once when it
 * does and stop() when it doesn't. Heard lines pass through pending_ and a timer, while figures go
 * straight to their label.
 */
#include "care/listen_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/line_owner.h"
#include "care/listen.h"
#include "screens/screen_host.h"
#include "care/window_parts.h"

namespace k9t::care {

using namespace parts;

ListenWindow::ListenWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("只监听")) {
  setObjectName("ListenWindow");
  LogBox = Box(this, "LogBox", QString());
  LogBox->setPlaceholderText(tr("留空：不写日志文件"));
  StartButton = Button(this, "StartButton", tr("开始监听"));
  StopButton = Button(this, "StopButton", tr("停止监听"));
  StopButton->setEnabled(false);
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Figures = new QLabel(this);
  Figures->setObjectName("Figures");
  Heard = new QPlainTextEdit(this);
  Heard->setObjectName("Heard");
  Heard->setReadOnly(true);
  Heard->setLineWrapMode(QPlainTextEdit::NoWrap);
  Heard->setMaximumBlockCount(Listening::kMostShown);
  Heard->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Not a job's progress: the window has no use for the bar.
  Progress->hide();
  CancelButton->hide();
  auto* form = new QFormLayout;
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("通信波特率"), BaudBox);
  form->addRow(tr("日志文件"), LogBox);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      tr("监听线路上另一台主站（仪器电脑、PLC）与控制器的通信。只接收，不发送任何字节，"
         "DTR 和 RTS 保持关闭；监听时各界面都不发送命令。"),
      this));
  layout->itemAt(0)->widget()->setProperty("wordWrap", true);
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, StopButton}));
  layout->addWidget(Status);
  layout->addWidget(Figures);
  layout->addWidget(Heard, 1);
  layout->addLayout(Row({close}));
  resize(900, 600);
  // Single-shot: the first line after a flush starts it and later ones just join pending_, so a
  // quiet line causes no wake-ups.
  shower_ = new QTimer(this);
  shower_->setSingleShot(true);
  shower_->setInterval(200);
  connect(shower_, &QTimer::timeout, this, &ListenWindow::flush);
  connect(StartButton, &QPushButton::clicked, this, &ListenWindow::start);
  connect(StopButton, &QPushButton::clicked, this, &ListenWindow::stop);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

ListenWindow::~ListenWindow() {
  // Closed, the window has given the line back already; gone with the main
  // screen, there is nobody to give it to.
  if (listening_) listening_->Stop();
}

bool ListenWindow::listening() const {
  return listening_ && listening_->listening();
}

void ListenWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  StopButton->setEnabled(!idle);
  PortBox->setEnabled(idle);
  BaudBox->setEnabled(idle);
  LogBox->setEnabled(idle);
}

void ListenWindow::start() {
  if (listening_) return;
  const auto t = target(false);
  if (!t) return;
  if (!main.LendLine()) {
    say(tr("串口正被其他界面使用：请回到主界面再试"), true);
    return;
  }
  // From here every screen refuses every command, until the line is back.
  main.SetListenOnly(true);
  // The signals are connected before Start(), so that nothing told while the port is being opened
  // is missed.
  listening_ = std::make_unique<Listening>(host.NewLine());
  connect(listening_.get(), &Listening::heard, this, [this](const QString& line) {
    pending_ << line;
    if (!shower_->isActive()) shower_->start();
  });
  connect(listening_.get(), &Listening::figuresChanged, this,
          [this] { Figures->setText(listening_->FiguresText()); });
  connect(listening_.get(), &Listening::lost, this, [this](const QString& why) {
    stop();
    say(why, true);
  });
  QString error;
  if (!listening_->Start(t->port, t->baud, LogBox->text().trimmed(), &error)) {
    // The controls have not been switched yet on this path, so undoing the loan is enough. The
    // object goes first: its line must be gone before the main screen takes its own back.
    listening_.reset();
    main.SetListenOnly(false);
    main.TakeLineBack();
    say(error, true);
    return;
  }
  Figures->setText(listening_->FiguresText());
  setIdle(false);
  say(tr("只监听：不发送"));
}

void ListenWindow::flush() {
  if (pending_.isEmpty()) return;
  // No more than the list keeps.
  if (pending_.size() > Listening::kMostShown)
    pending_ = pending_.mid(pending_.size() - Listening::kMostShown);
  Heard->appendPlainText(pending_.join(u'\n'));
  pending_.clear();
}

void ListenWindow::stop() {
  if (!listening_) return;
  listening_->Stop();
  // Stop() may still tell lines, which land in pending_; flushing here shows them without waiting
  // for the timer. If the timer still fires afterwards, it finds pending_ empty and does nothing.
  flush();
  // Both texts are copied while the object exists: reset() below destroys it.
  const QString figures = listening_->FiguresText();
  const QString trouble = listening_->logTrouble();
  listening_.reset();
  main.SetListenOnly(false);
  main.TakeLineBack();
  setIdle(true);
  Figures->setText(figures);
  say(trouble.isEmpty() ? tr("已停止监听") : trouble, !trouble.isEmpty());
}

// stop() does nothing when no session is running, so closing after a stop does not give the line
// back twice.
void ListenWindow::closeEvent(QCloseEvent* event) {
  stop();
  CareWindow::closeEvent(event);
}

void ListenWindow::reject() {
  stop();
  CareWindow::reject();
}

}  // namespace k9t::care
