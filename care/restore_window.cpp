#include "restore_window.h"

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

#include "comparison_table.h"
#include "numeric_text.h"
#include "screen_host.h"
#include "serial_line.h"
#include "window_parts.h"

namespace k9t::care {

using namespace parts;

RestoreWindow::RestoreWindow(LineOwner& main, ScreenHost& host)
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
  WriteButton->setEnabled(idle && file_ && controller_);
}

void RestoreWindow::readAndCompare() {
  QString error;
  controller_.reset();
  file_ = LoadFile(FileBox->text().trimmed(), &error);
  if (!file_) {
    say(error, true);
    setIdle(true);
    return;
  }
  const auto t = target();
  if (!t) return;
  target_ = *t;
  read_ = std::make_unique<ReadJob>(t->id);
  if (!run(*t, read_.get(), [this] {
        if (!read_->error().isEmpty() || read_->cancelled()) {
          say(read_->cancelled() ? QStringLiteral("已取消")
                                 : QStringLiteral("无法读取控制器：%1").arg(read_->error()),
              !read_->cancelled());
          return;
        }
        controller_ = read_->snapshot();
        Table->show(Compare(*file_, *controller_), QStringLiteral("文件"), QStringLiteral("控制器"),
                    true);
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
  if (!file_ || !controller_) return;
  const QSet<Key> ticked = Table->ticked();
  if (ticked.isEmpty()) {
    say(QStringLiteral("没有勾选要写入的项"), true);
    return;
  }
  restore_ = std::make_unique<RestoreJob>(*file_, *controller_, ticked);
  if (!restore_->error().isEmpty()) {
    say(QStringLiteral("没有写入任何寄存器：%1").arg(restore_->error()), true);
    return;
  }
  if (run(target_, restore_.get(), [this] { written(); })) say(QStringLiteral("正在写入…"));
}

void RestoreWindow::written() {
  // What the controller holds now is no longer what was read.
  controller_.reset();
  setIdle(true);
  QStringList done, bad;
  for (const Key& k : restore_->written()) done.append(Describe(k.step, k.number));
  for (const auto& [k, why] : restore_->unverified())
    bad.append(QStringLiteral("%1（%2）").arg(Describe(k.step, k.number), why));
  QString text = QStringLiteral("已写入 %1 项").arg(done.size());
  if (!done.isEmpty()) text += QStringLiteral("：") + done.join(QStringLiteral("、"));
  if (!bad.isEmpty())
    text += QStringLiteral("\n校验未通过 %1 项：").arg(bad.size()) + bad.join(QStringLiteral("、"));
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
  if (restore_->written().isEmpty()) return;
  if (host.Ask(QStringLiteral("提示"),
               QStringLiteral("写入完成。要让控制器保存参数（参数保存00001）吗？")))
    save();
}

void RestoreWindow::save() {
  save_ = std::make_unique<SaveJob>();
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

}  // namespace k9t::care
