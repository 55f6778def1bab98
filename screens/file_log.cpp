#include "screens/file_log.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include "screens/notice_box.h"

namespace k9t {

FileLog::FileLog(QObject* parent, files::WriteSteps* steps) : QObject(parent), file_(steps) {
  timer_.setInterval(kFlushMs);
  connect(&timer_, &QTimer::timeout, this, &FileLog::flush);
}

FileLog::~FileLog() {
  // The program ends: what came last still goes in.
  if (running()) {
    flush();
    QString ignored;
    file_.Close(&ignored);
  }
}

bool FileLog::start(const QString& path, qint64 limitBytes, const QByteArray& header,
                    QString* error) {
  if (running()) stop();
  waiting_.clear();
  if (!file_.Open(path, limitBytes, error)) return false;
  lastEnd_.clear();
  if (file_.size() == 0) waiting_ = header;
  timer_.start();
  return true;
}

void FileLog::add(const QByteArray& line) {
  if (running()) waiting_ += line;
}

void FileLog::flush() {
  if (!running()) return;
  if (collect_) collect_(&waiting_);
  if (waiting_.isEmpty()) return;
  QString error;
  const files::AppendFile::Result r = file_.Append(waiting_, &error);
  waiting_.clear();
  emit written();
  switch (r) {
    case files::AppendFile::Result::Written:
      return;
    case files::AppendFile::Result::AtBound:
      return end(tr("记录文件“%1”已达到上限 %2，记录已停止；文件保留已写入的内容。")
                     .arg(QDir::toNativeSeparators(file_.path()),
                          QLocale().formattedDataSize(file_.limit())));
    case files::AppendFile::Result::Failed:
      return end(tr("%1。记录已停止；文件保留此前写入的内容。").arg(error));
  }
}

void FileLog::stop() {
  if (!running()) return;
  flush();
  if (running()) end(QString());
}

void FileLog::end(const QString& why) {
  timer_.stop();
  QString error;
  const bool closed = file_.Close(&error);
  lastEnd_ = !closed && why.isEmpty() ? error : why;
  emit ended(lastEnd_);
}

QString ChooseLogFile(QWidget* parent, const QString& suggestedName) {
  return QFileDialog::getSaveFileName(parent, LogControls::tr("记录到文件"), suggestedName,
                                      LogControls::tr("所有文件 (*)"), nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

LogControls::LogControls(FileLog& log, QString suggestedName, QByteArray header, QWidget* parent)
    : QWidget(parent),
      log_(log),
      suggestedName_(std::move(suggestedName)),
      header_(std::move(header)) {
  setObjectName(QStringLiteral("LogControls"));
  Record = new QPushButton(this);
  Record->setObjectName(QStringLiteral("Record"));
  LimitMiB = new QSpinBox(this);
  LimitMiB->setObjectName(QStringLiteral("LogLimit"));
  LimitMiB->setRange(1, FileLog::kMostLimitMiB);
  LimitMiB->setValue(FileLog::kDefaultLimitMiB);
  LimitMiB->setSuffix(QStringLiteral(" MB"));
  LimitMiB->setToolTip(tr("记录文件的大小上限：到达时记录停止，文件不会被覆盖"));
  if (auto* edit = LimitMiB->findChild<QLineEdit*>()) edit->setToolTip(LimitMiB->toolTip());
  Record->setToolTip(
      tr("连续记录到所选的文件：只在文件末尾追加，不覆盖原有内容；每秒至少写入两次"));
  auto* limitLabel = new QLabel(tr("上限"), this);
  limitLabel->setBuddy(LimitMiB);
  State = new QLabel(this);
  State->setObjectName(QStringLiteral("LogState"));
  State->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path is cut at the edge rather than widening the window; the
  // tooltip has it whole.
  State->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Record);
  row->addWidget(limitLabel);
  row->addWidget(LimitMiB);
  row->addWidget(State, 1);
  connect(Record, &QPushButton::clicked, this, &LogControls::toggle);
  connect(&log_, &FileLog::written, this, &LogControls::showState);
  connect(&log_, &FileLog::ended, this, [this](const QString& why) {
    showState();
    if (why.isEmpty() || !isVisible()) return;
    ShowWarning(window(), tr("记录到文件"), why);
  });
  showState();
}

void LogControls::toggle() {
  if (log_.running()) {
    log_.stop();
    showState();
    return;
  }
  const QString path =
      choose_ ? choose_(window(), suggestedName_) : ChooseLogFile(window(), suggestedName_);
  if (path.isEmpty()) return;
  if (begin_) begin_();
  QString error;
  if (!log_.start(path, qint64{LimitMiB->value()} << 20, header_, &error)) {
    ShowWarning(window(), tr("记录到文件"), error);
    return;
  }
  showState();
}

void LogControls::showState() {
  const bool running = log_.running();
  Record->setText(running ? tr("停止记录") : tr("记录到文件…"));
  LimitMiB->setEnabled(!running);
  if (running) {
    State->setText(
        tr("正在记录：%1（%2）")
            .arg(QDir::toNativeSeparators(log_.path()), QLocale().formattedDataSize(log_.size())));
    State->setStyleSheet(QString());
  } else if (!log_.lastEnd().isEmpty()) {
    State->setText(tr("记录已停止"));
    State->setToolTip(log_.lastEnd());
    State->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  } else {
    State->clear();
    State->setToolTip(QString());
    State->setStyleSheet(QString());
  }
}

}  // namespace k9t
