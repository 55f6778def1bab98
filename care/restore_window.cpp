/*
 * Restores a parameter file to a controller by comparing first, writing the ticked differences,
 * then reading everything back. Work that talks to the controller is a job handed to run(), and
 * its callback carries on when the job ends: written() leads to readAgain(), which may offer
 * save(). The state shared between the steps is file_, controller_ and target_. An empty
 * controller_ means that nothing current is known of the controller, and writing stays blocked
 * until a read fills it again.
 */
#include "care/restore_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "care/comparison_table.h"
#include "care/window_parts.h"
#include "files/settings.h"
#include "link/line/serial_line.h"
#include "screens/numeric_text.h"
#include "screens/screen_host.h"

namespace k9t::care {

using namespace parts;

RestoreWindow::RestoreWindow(LineOwner& main, ScreenHost& host)
    : CareWindow(main, host, tr("恢复参数")) {
  setObjectName("RestoreWindow");
  FileBox = Box(this, "FileBox", LastFile(settings()));
  ReadButton = Button(this, "ReadButton", tr("读取并比较"));
  WriteButton = Button(this, "WriteButton", tr("写入勾选项"));
  WriteButton->setEnabled(false);
  auto* close = Button(this, "CloseButton", tr("关闭"));
  Table = new ComparisonTable(this);
  auto* form = new QFormLayout;
  form->addRow(tr("备份文件"), FileRow(this, FileBox, false, settings()));
  AddLineRows(form);
  auto* note = new QLabel(tr("只写入勾选的不同项，每项写入后读回校验。设备ID号和波特率"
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

// Writing needs both sides of a comparison, so WriteButton stays off, even when idle, until a file
// is loaded and a read has succeeded.
void RestoreWindow::setIdle(bool idle) {
  ReadButton->setEnabled(idle);
  WriteButton->setEnabled(idle && file_ && controller_);
}

void RestoreWindow::readAndCompare() {
  QString error;
  // Dropped before anything can fail: whichever way this attempt ends early, an older reading
  // cannot be paired with the new file and written from.
  controller_.reset();
  file_ = LoadFile(FileBox->text().trimmed(), &error);
  if (!file_) {
    say(error, true);
    setIdle(true);
    return;
  }
  // The path is remembered only once the file has loaded, so a mistyped name does not replace the
  // last good one.
  if (Settings* kept = settings()) kept->setCareFile(FileBox->text().trimmed());
  const auto t = target();
  if (!t) return;
  // Kept for the later steps: the write, the second read and the save go to the controller
  // compared here, not to whatever the line fields say by then.
  target_ = *t;
  read_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, read_.get(), [this] {
        if (!read_->error().isEmpty() || read_->cancelled()) {
          say(read_->cancelled() ? tr("已取消")
                                 : tr("无法读取控制器：%1").arg(read_->error()),
              !read_->cancelled());
          return;
        }
        controller_ = read_->snapshot();
        Table->show(Compare(*file_, *controller_), tr("文件"), tr("控制器"),
                    true);
        // controller_ has only now been filled, so the buttons are worked out again to enable
        // WriteButton.
        setIdle(true);
        say(Table->differences() == 0
                ? tr("控制器与文件完全相同，无需写入")
                : tr("有 %1 项不同：勾选要写入的项，然后点击“写入勾选项”")
                      .arg(Table->differences()));
      }))
    return;
  say(tr("正在读取控制器…"));
}

void RestoreWindow::write() {
  if (!file_ || !controller_) return;
  const QSet<Key> ticked = Table->ticked();
  if (ticked.isEmpty()) {
    say(tr("没有勾选要写入的项"), true);
    return;
  }
  restore_ = std::make_unique<RestoreJob>(*file_, *controller_, ticked);
  // An error at this point comes from preparing the job, before run() has started it, so no
  // register has been touched.
  if (!restore_->error().isEmpty()) {
    say(tr("没有写入任何寄存器：%1").arg(restore_->error()), true);
    return;
  }
  if (run(target_, restore_.get(), [this] { written(); })) say(tr("正在写入…"));
}

void RestoreWindow::written() {
  // What the controller holds now is no longer what was read.
  controller_.reset();
  setIdle(true);
  QStringList done, bad;
  // Both words of a pair written name it once, as the table shows it.
  std::vector<Difference> lines;
  // Only step and number come from the write; 0 and 1 are fixed fillers, unequal so that each line
  // counts as a difference.
  for (const Key& k : restore_->written()) lines.push_back({k.step, k.number, 0, 1});
  for (const ShownRow& r : ShownRows(lines)) done.append(r.describe());
  for (const auto& [k, why] : restore_->unverified())
    bad.append(tr("%1（%2）").arg(Describe(k.step, k.number), why));
  const QString separator = tr("、");
  // The names go in with the count through one arg() call, which fills both places in a single
  // pass, so a percent sign within a name is not taken for a marker.
  QString text = done.isEmpty()
                     ? tr("已写入 %1 项").arg(0)
                     : tr("已写入 %1 项：%2").arg(QString::number(done.size()), done.join(separator));
  if (!bad.isEmpty())
    text = tr("%1\n校验未通过 %2 项：%3")
               .arg(text, QString::number(bad.size()), bad.join(separator));
  if (!restore_->error().isEmpty()) {
    const QString stop =
        restore_->cancelled() ? tr("已取消") : tr("写入中断");
    text = tr("%1：%2\n%3").arg(stop, restore_->error(), text);
    // A lost line has nothing to read again.
    if (!restore_->cancelled() && restore_->written().isEmpty()) {
      Table->show({}, tr("文件"), tr("控制器"), false);
      say(text, true);
      return;
    }
    readAgain(text, true, false);
    return;
  }
  if (restore_->cancelled()) {
    readAgain(tr("已取消。%1").arg(text), true, false);
    return;
  }
  // The save is offered when at least one register was written, even if some failed verification;
  // after an error or a cancel it is not.
  readAgain(text, !bad.isEmpty(), !restore_->written().isEmpty());
}

void RestoreWindow::readAgain(const QString& said, bool trouble, bool offerSave) {
  // A device ID or baud rate written may take effect at once: when the
  // read-back at the old setting went unanswered, the controller is read
  // at the new one; when it answered, it is still where it was.
  const auto movedTo = [this](int number) {
    if (!restore_->written().contains(Key{0, number})) return false;
    for (const auto& [key, why] : restore_->unverified())
      if (key == Key{0, number}) return true;
    return false;
  };
  // From here on target_ holds the new ID, so the save that may follow uses it too.
  if (movedTo(40017)) target_.id = file_->registers.value(40017, target_.id);
  if (movedTo(40074) || movedTo(40075)) {
    // The low word is in 40074 and the high word in 40075: 49664 and 1 give 49664 + 65536 =
    // 115200. One unverified word is enough to get here, and a sum that is no standard rate leaves
    // target_.baud as it was.
    const qint64 baud =
        file_->registers.value(40074) + 65536LL * file_->registers.value(40075);
    if (ParseStandardBaud(QString::number(baud))) target_.baud = static_cast<int>(baud);
  }
  read_ = std::make_unique<ReadJob>(target_.id);
  // The callback runs after this method has returned, so it holds its own copy of `said` rather
  // than the reference.
  const bool started = run(target_, read_.get(), [this, said, trouble, offerSave] {
    if (!read_->error().isEmpty() || read_->cancelled()) {
      // The table would show values the controller may no longer hold.
      Table->show({}, tr("文件"), tr("控制器"), false);
      say(tr("%1\n无法重新读取控制器：%2")
              .arg(said, read_->cancelled() ? tr("已取消") : read_->error()),
          true);
      // What was written and verified can still be kept.
      if (offerSave && !read_->cancelled()) offerToSave();
      // controller_ is still empty here, so another write needs a fresh comparison first.
      return;
    }
    controller_ = read_->snapshot();
    Table->show(Compare(*file_, *controller_), tr("文件"), tr("控制器"), true);
    setIdle(true);
    const int left = Table->differences();
    say(tr("%1\n重新读取控制器：%2 项不同").arg(said).arg(left), trouble);
    if (offerSave) offerToSave();
  });
  if (started) {
    say(tr("%1\n正在重新读取控制器…").arg(said), trouble);
  } else {
    // Fetched before say() replaces the status line, so the reason the read did not start is kept
    // in the message.
    const QString why = Status->text();
    Table->show({}, tr("文件"), tr("控制器"), false);
    say(tr("%1\n无法重新读取控制器：%2").arg(said, why), true);
  }
}

void RestoreWindow::offerToSave() {
  if (host.Ask(tr("提示"), tr("写入完成。要让控制器保存参数（参数保存00001）吗？"))) save();
}

void RestoreWindow::save() {
  save_ = std::make_unique<SaveJob>();
  // Taken before the progress text is shown: the result is then appended to the report of the
  // write and replaces the progress line instead of following it.
  const QString before = Status->text();
  if (!run(target_, save_.get(), [this, before] {
        if (save_->error().isEmpty())
          say(tr("%1\n控制器已保存参数").arg(before));
        else
          say(tr("%1\n参数保存失败：%2").arg(before, save_->error()), true);
      }))
    return;
  say(tr("%1\n正在保存…").arg(before));
}

}  // namespace k9t::care
