/*
 * Common ground of the care dialogs: it holds the connection fields, borrows the serial line from
 * the main screen and runs one job at a time on a line of its own. A derived window gets a checked
 * Target from target(), passes it with a job to run(), and has its callback called from finished()
 * once the line is returned. Closing during a run only cancels it.
 */
#include "care/care_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "care/window_parts.h"
#include "files/settings.h"
#include "link/line/serial_line.h"
#include "screens/line_owner.h"
#include "screens/numeric_text.h"
#include "screens/port_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

CareWindow::CareWindow(LineOwner& main, ScreenHost& host, const QString& title)
    : QDialog(main.OwnerWindow()), main(main), host(host) {
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  setAttribute(Qt::WA_DeleteOnClose);
  const LineOwner::Connection connection = main.CurrentConnection();
  PortBox = Box(this, "PortBox", connection.port);
  IdBox = Box(this, "IdBox", connection.id);
  BaudBox = Box(this, "BaudBox", connection.baud);
  Progress = new QProgressBar(this);
  Progress->setObjectName("Progress");
  Progress->setValue(0);
  CancelButton = Button(this, "CancelButton", tr("取消"));
  CancelButton->setEnabled(false);
  Status = new QLabel(this);
  Status->setObjectName("Status");
  Status->setWordWrap(true);
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  connect(CancelButton, &QPushButton::clicked, this, &CareWindow::cancel);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
          &QWidget::close);
}

Settings* CareWindow::settings() const {
  return host.KeptSettings();
}

CareWindow::~CareWindow() {
  // Closing the window ends a run at once; the main screen gets its line
  // back unless it is going itself.
  if (runner_) {
    // Disconnected first, so that nothing the runner emits while being destroyed reaches a window
    // half torn down.
    runner_->disconnect(this);
    runner_.reset();
  }
}

bool CareWindow::running() const {
  return runner_ && runner_->Running();
}

// Checks port, ID and baud in that order and shows the first fault itself, so a caller given
// nullopt just returns. Without needId the ID keeps its default.
std::optional<Target> CareWindow::target(bool needId) {
  Target t;
  t.port = PortBox->text();
  int number = 0;
  QString name, error;
  if (!ParsePortText(t.port, &number, &name, &error)) {
    say(error, true);
    return std::nullopt;
  }
  if (needId) {
    const auto id = TypedWhole(IdBox->text(), 1, 1, 247);
    if (!id) {
      say(tr("设备ID号必须在 1 到 247 之间"), true);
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

// The job stays the caller's and must outlive the run. On false, done is dropped and never called.
bool CareWindow::run(const Target& target, Job* job, std::function<void()> done) {
  if (running()) return false;
  if (!main.LendLine()) {
    say(tr("串口正被其他界面使用：请回到主界面再试"), true);
    return false;
  }
  runner_ = std::make_unique<Runner>(host.NewLine());
  connect(runner_.get(), &Runner::progress, this, [this](int done, int total) {
    // A maximum of 0 would turn the bar into a busy indicator, so a total of 0 becomes 1 and the
    // bar shows 0 of 1.
    Progress->setMaximum(std::max(total, 1));
    Progress->setValue(done);
  });
  // Queued, so finished() cannot destroy the runner inside its own signal, nor run before done_ is
  // set below.
  connect(runner_.get(), &Runner::finished, this, &CareWindow::finished, Qt::QueuedConnection);
  QString error;
  if (!runner_->Start(target, job, &error)) {
    runner_.reset();
    // The line was already lent, so a failed start has to return it here; finished() will not
    // come.
    main.TakeLineBack();
    say(error, true);
    return false;
  }
  done_ = std::move(done);
  setIdle(false);
  CancelButton->setEnabled(true);
  return true;
}

void CareWindow::finished() {
  // Queued: the runner is out of its own handlers.
  runner_.reset();
  main.TakeLineBack();
  CancelButton->setEnabled(false);
  setIdle(true);
  // Emptied before the call, so that a callback starting another run can store a new done_ without
  // losing it.
  if (auto done = std::exchange(done_, nullptr)) done();
}

void CareWindow::cancel() {
  if (runner_) runner_->Cancel();
  say(tr("正在取消…"));
}

void CareWindow::AddLineRows(QFormLayout* form) {
  form->addRow(tr("串口号"), PortBox);
  form->addRow(tr("设备ID号"), IdBox);
  form->addRow(tr("通信波特率"), BaudBox);
}

void CareWindow::say(const QString& text, bool trouble) {
  Status->setText(text);
  // An empty style sheet takes off the red of an earlier message.
  Status->setStyleSheet(trouble ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
}

void CareWindow::closeEvent(QCloseEvent* event) {
  if (running()) {
    // Nothing half done is left behind: the run is cancelled, the window
    // closes once it has stopped.
    runner_->Cancel();
    say(tr("正在取消，完成后可以关闭窗口…"));
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape reaches a QDialog here without a close event, so the rule of closeEvent() is needed
// again.
void CareWindow::reject() {
  if (running()) {
    runner_->Cancel();
    say(tr("正在取消，完成后可以关闭窗口…"));
    return;
  }
  QDialog::reject();
}

}  // namespace k9t::care
