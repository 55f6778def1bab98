/*
 * Compares a backup file with the controller's parameters or with a second file and shows the
 * result in a table. start loads the first file, then either loads the second and shows both at
 * once, or starts a ReadJob and leaves the comparison to its end handler. Both ways finish in
 * show, which fills the table and words the summary from it.
 */
#include "care/compare_window.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "care/comparison_table.h"
#include "care/window_parts.h"
#include "files/settings.h"
#include "link/line/serial_line.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

CompareWindow::CompareWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("比较参数")) {
  setObjectName("CompareWindow");
  FileBox = Box(this, "FileBox", LastFile(settings()));
  OtherFileBox = Box(this, "OtherFileBox", QString());
  auto* controller = new QRadioButton(tr("与控制器比较"), this);
  controller->setObjectName("AgainstController");
  auto* other = new QRadioButton(tr("与另一个文件比较"), this);
  other->setObjectName("AgainstFile");
  Against = new QButtonGroup(this);
  Against->addButton(controller, 0);
  Against->addButton(other, 1);
  controller->setChecked(true);
  StartButton = Button(this, "StartButton", tr("比较"));
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Table = new ComparisonTable(this);
  auto* form = new QFormLayout;
  form->addRow(tr("备份文件"), FileRow(this, FileBox, false, settings()));
  form->addRow(Row({controller, other}));
  AddLineRows(form);
  form->addRow(tr("另一个文件"), FileRow(this, OtherFileBox, false, settings()));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(Row({StartButton, CancelButton}));
  layout->addWidget(Progress);
  layout->addWidget(Table, 1);
  layout->addWidget(Status);
  layout->addLayout(Row({close}));
  resize(640, 640);
  // Only the inputs of the chosen side are enabled. It is called once by hand because idClicked
  // comes from clicks, not from the setChecked above.
  const auto mode = [this] {
    const bool file = Against->checkedId() == 1;
    OtherFileBox->setEnabled(file);
    for (QLineEdit* b : {PortBox, IdBox, BaudBox}) b->setEnabled(!file);
  };
  mode();
  connect(Against, &QButtonGroup::idClicked, this, mode);
  connect(StartButton, &QPushButton::clicked, this, &CompareWindow::start);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::setIdle(bool idle) {
  StartButton->setEnabled(idle);
}

// Hides QWidget::show() inside this class, so showing the window needs a base pointer or a
// qualified call. The table is filled first, since differences() counts the rows of its latest
// show.
void CompareWindow::show(const Snapshot& left, const Snapshot& right, const QString& rightTitle) {
  const auto rows = Compare(left, right);
  Table->show(rows, tr("文件"), rightTitle, false);
  say(AnyDifference(rows) ? tr("有 %1 项不同").arg(Table->differences())
                          : tr("完全相同"));
}

void CompareWindow::start() {
  QString error;
  file_ = LoadFile(FileBox->text().trimmed(), &error);
  if (!file_) {
    say(error, true);
    return;
  }
  // Remembered only after the file has loaded, so a mistyped path doesn't become the next
  // suggestion. settings() may be null.
  if (Settings* kept = settings()) kept->setCareFile(FileBox->text().trimmed());
  if (Against->checkedId() == 1) {
    const auto other = LoadFile(OtherFileBox->text().trimmed(), &error);
    if (!other) {
      say(error, true);
      return;
    }
    show(*file_, *other, tr("另一个文件"));
    return;
  }
  const auto t = target();
  if (!t) return;
  // The job is a member because run gets only a plain pointer to it and it is used beyond this
  // call.
  job_ = std::make_unique<ReadJob>(t->id);
  // The snapshot is used only when there was neither an error nor a cancel, as it may be
  // incomplete otherwise. The file comes from file_, loaded before the read, so editing the box
  // meanwhile doesn't change what is compared.
  if (!run(*t, job_.get(), [this] {
        if (!job_->error().isEmpty())
          say(tr("无法比较：%1").arg(job_->error()), true);
        else if (job_->cancelled())
          say(tr("已取消"));
        else
          show(*file_, job_->snapshot(), tr("控制器"));
      }))
    return;
  say(tr("正在读取控制器…"));
}

}  // namespace k9t::care
