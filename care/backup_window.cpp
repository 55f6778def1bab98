/*
 * Builds the backup dialog and drives one read of the controller into a file. A click on the start
 * button fixes the path, checks the connection fields and hands a ReadJob to the run() of
 * CareWindow; when the run ends, the callback saves the snapshot or tells why nothing was written.
 * The suggested file name follows the device ID until the operator types another.
 */
#include "care/backup_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "care/window_parts.h"
#include "files/settings.h"
#include "link/line/serial_line.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

BackupWindow::BackupWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("备份参数")) {
  setObjectName("BackupWindow");
  FileBox = Box(this, "FileBox", QString());
  refreshDefaultName();
  FileBox->setPlaceholderText(tr("备份文件（.json）"));
  StartButton = Button(this, "StartButton", tr("开始备份"));
  auto* close = Button(this, "CloseButton", tr("关闭"));
  auto* form = new QFormLayout;
  AddLineRows(form);
  form->addRow(tr("备份到"), FileRow(this, FileBox, true, settings(), &BrowseButton));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("读取全部参数和工程的每一步，保存到文件。"), this));
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Status);
  layout->addStretch();
  layout->addLayout(Row({close}));
  resize(480, 300);
  connect(StartButton, &QPushButton::clicked, this, &BackupWindow::start);
  connect(IdBox, &QLineEdit::textChanged, this, &BackupWindow::refreshDefaultName);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
  BrowseButton->setEnabled(idle);
}

void BackupWindow::refreshDefaultName() {
  // Text equal to the last suggestion counts as untouched, so only that is replaced.
  if (FileBox->text() != defaultPath_) return;  // the operator's own
  const auto id = TypedWhole(IdBox->text(), 1, 1, 247);
  // While the ID is half typed or outside 1 to 247, the earlier suggestion stays.
  if (!id) return;
  const QString folder = parts::StartFolder(settings());
  defaultPath_ =
      DefaultBackupPath(folder, static_cast<int>(*id), QDateTime::currentDateTime());
  FileBox->setText(defaultPath_);
}

void BackupWindow::start() {
  // The time in the name is the backup's.
  refreshDefaultName();
  // Kept in a member because the box stays editable during the run: the callback must save to the
  // path chosen at the start.
  path_ = FileBox->text().trimmed();
  if (path_.isEmpty()) {
    say(tr("请先选择备份文件"), true);
    return;
  }
  const auto t = target();
  if (!t) return;
  // The window owns the job, as run() gets a bare pointer and the callback still reads its error
  // and snapshot.
  job_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, job_.get(), [this] {
        if (!job_->error().isEmpty()) {
          say(tr("备份失败，没有写入文件：%1").arg(job_->error()), true);
        } else if (job_->cancelled()) {
          say(tr("已取消，没有写入文件"));
        } else {
          QString error;
          if (!SaveFile(path_, job_->snapshot(), &error)) {
            say(error, true);
            return;
          }
          // Remembered only after a successful save; settings() may be null.
          if (Settings* kept = settings()) kept->setCareFile(path_);
          say(tr("备份完成：%1 个寄存器、%2 步工程已写入“%3”")
                  .arg(job_->snapshot().registers.size())
                  .arg(job_->snapshot().steps.size())
                  .arg(path_));
        }
      }))
    return;
  say(tr("正在读取控制器…"));
}

}  // namespace k9t::care
