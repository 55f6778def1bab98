#include "traffic_monitor.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "frame_words.h"
#include "settings.h"

namespace k9t {
namespace {

const QColor kRed(200, 0, 0);
const QColor kGrey(128, 128, 128);

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace

QString TrafficMonitor::KindText(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::Written:
      return tr("发送");
    case TrafficKind::WriteFailed:
      return tr("发送失败");
    case TrafficKind::Received:
      return tr("接收");
    case TrafficKind::Accepted:
      return tr("应答已接受");
    case TrafficKind::Stale:
      return tr("过期应答（未采用）");
    case TrafficKind::Refused:
      return tr("拒绝");
    case TrafficKind::Dropped:
      return tr("丢弃的字节");
    case TrafficKind::BadCrc:
      return tr("CRC 错误");
    case TrafficKind::TooShort:
      return tr("长度不足");
    case TrafficKind::Unconfirmed:
      return tr("未确认");
    case TrafficKind::Notice:
      return tr("提示");
  }
  return {};
}

bool TrafficMonitor::IsError(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::WriteFailed:
    case TrafficKind::Dropped:
    case TrafficKind::BadCrc:
    case TrafficKind::TooShort:
    case TrafficKind::Unconfirmed:
      return true;
    case TrafficKind::Written:
    case TrafficKind::Received:
    case TrafficKind::Accepted:
    case TrafficKind::Stale:
    case TrafficKind::Refused:
    case TrafficKind::Notice:
      return false;
  }
  return false;
}

bool TrafficMonitor::IsMuted(TrafficKind kind) {
  // An answer, only to a request no longer waited for.
  return kind == TrafficKind::Stale;
}

QString TrafficMonitor::LineOf(const TrafficEntry& e) {
  const bool out = e.kind == TrafficKind::Written || e.kind == TrafficKind::WriteFailed;
  QString meaning;
  switch (e.kind) {
    case TrafficKind::Written:
    case TrafficKind::WriteFailed:
      meaning = DescribeFrame(e.bytes, FrameSide::Request);
      break;
    case TrafficKind::Received:
      meaning = tr("%1 字节").arg(e.bytes.size());
      break;
    case TrafficKind::Dropped:
      meaning = tr("%1 字节不属于任何应答，已丢弃").arg(e.bytes.size());
      break;
    case TrafficKind::Accepted:
    case TrafficKind::Stale:
    case TrafficKind::Refused:
    case TrafficKind::BadCrc:
    case TrafficKind::TooShort:
      meaning = DescribeFrame(e.bytes, FrameSide::Reply);
      break;
    case TrafficKind::Unconfirmed:
      // No bytes of the line: the command's caption.
      return tr("%1  Form%2  ! 未确认  “%3”没有及时应答，命令可能已经执行")
          .arg(QDateTime::fromMSecsSinceEpoch(e.wallMs).toString(QStringLiteral("HH:mm:ss.zzz")))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
    case TrafficKind::Notice:
      return QStringLiteral("%1  Form%2  ! %3")
          .arg(QDateTime::fromMSecsSinceEpoch(e.wallMs).toString(QStringLiteral("HH:mm:ss.zzz")))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
  }
  // On Modbus TCP the frame went in an MBAP header.
  if (!e.header.isEmpty()) meaning = DescribeMbap(e.header) + QStringLiteral("  ") + meaning;
  return QStringLiteral("%1  Form%2  %3 %4  %5  |  %6")
      .arg(QDateTime::fromMSecsSinceEpoch(e.wallMs).toString(QStringLiteral("HH:mm:ss.zzz")))
      .arg(e.screen)
      .arg(out ? QStringLiteral("→") : QStringLiteral("←"), KindText(e.kind), Hex(e.bytes),
           meaning);
}

TrafficMonitor::TrafficMonitor(const Traffic& tap, Settings* settings, QWidget* parent)
    : QWidget(parent, Qt::Window), tap_(tap), settings_(settings) {
  setObjectName(QStringLiteral("TrafficMonitor"));
  setWindowTitle(tr("通信监视"));
  resize(980, 520);
  // Closing the last screen ends the program, whether this window is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);

  List = new QPlainTextEdit(this);
  List->setObjectName(QStringLiteral("TrafficList"));
  List->setReadOnly(true);
  List->setLineWrapMode(QPlainTextEdit::NoWrap);
  List->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  List->setUndoRedoEnabled(false);

  Pause = new QPushButton(tr("暂停"), this);
  Pause->setObjectName(QStringLiteral("Pause"));
  Pause->setCheckable(true);
  Clear = new QPushButton(tr("清空"), this);
  Clear->setObjectName(QStringLiteral("Clear"));
  Save = new QPushButton(tr("另存为…"), this);
  Save->setObjectName(QStringLiteral("Save"));
  Filter = new QComboBox(this);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->addItems({tr("全部"), tr("仅错误")});
  Limit = new QSpinBox(this);
  Limit->setObjectName(QStringLiteral("Limit"));
  Limit->setRange(kLeastLineLimit, kMostLineLimit);
  Limit->setSingleStep(1000);
  Limit->setValue(limit_);
  Limit->setSuffix(tr(" 行"));
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("Count"));

  auto* bar = new QHBoxLayout;
  bar->addWidget(Pause);
  bar->addWidget(Clear);
  bar->addWidget(Save);
  bar->addSpacing(16);
  bar->addWidget(new QLabel(tr("显示"), this));
  bar->addWidget(Filter);
  bar->addSpacing(16);
  bar->addWidget(new QLabel(tr("最多保留"), this));
  bar->addWidget(Limit);
  bar->addStretch(1);
  bar->addWidget(Count);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(List, 1);

  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);

  takeSettings();
  if (settings_) connect(settings_, &Settings::forgotten, this, &TrafficMonitor::takeSettings);
  // What the operator chooses is remembered; what the settings give is not
  // written back.
  connect(Filter, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (settings_ && !taking_) settings_->setMonitorErrorsOnly(i == 1);
  });
  connect(Limit, &QSpinBox::valueChanged, this, [this](int lines) {
    if (settings_ && !taking_) settings_->setMonitorLineLimit(lines);
  });
  connect(Pause, &QPushButton::toggled, this, &TrafficMonitor::setPaused);
  connect(Clear, &QPushButton::clicked, this, &TrafficMonitor::clear);
  connect(Save, &QPushButton::clicked, this, &TrafficMonitor::saveAs);
  connect(Filter, &QComboBox::currentIndexChanged, this, [this](int i) { setErrorsOnly(i == 1); });
  connect(Limit, &QSpinBox::valueChanged, this, &TrafficMonitor::setLineLimit);
  // While the window is hidden or paused the tap keeps the entries; they
  // are taken in when it shows or goes on.
  connect(&tap_, &Traffic::added, this, [this] {
    if (!paused_ && isVisible()) catchUp();
  });
  updateCount();
}

void TrafficMonitor::takeSettings() {
  const QScopedValueRollback taking(taking_, true);
  const auto errorsOnly = settings_ ? settings_->monitorErrorsOnly() : std::nullopt;
  setErrorsOnly(errorsOnly.value_or(false));
  auto lines = settings_ ? settings_->monitorLineLimit() : std::nullopt;
  if (lines && (*lines < kLeastLineLimit || *lines > kMostLineLimit)) {
    Settings::Ignore(QStringLiteral("monitor/lineLimit"), QStringLiteral("%1 is outside %2 to %3")
                                                              .arg(*lines)
                                                              .arg(kLeastLineLimit)
                                                              .arg(kMostLineLimit));
    lines.reset();
  }
  setLineLimit(lines.value_or(kDefaultLineLimit));
}

void TrafficMonitor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!paused_) catchUp();
}

void TrafficMonitor::catchUp() {
  const std::deque<TrafficEntry>& entries = tap_.entries();
  if (entries.empty() || entries.back().number <= lastSeen_) return;
  const quint64 first = entries.front().number;
  // Entries are numbered without gaps: the next one's place in the ring.
  std::size_t from = lastSeen_ + 1 > first ? static_cast<std::size_t>(lastSeen_ + 1 - first) : 0;
  if (lastSeen_ + 1 < first && lastSeen_ > 0)
    add({tr("…… %1 条记录已不在缓存中，未能显示").arg(first - lastSeen_ - 1), true});
  // No more than the list keeps.
  if (entries.size() - from > static_cast<std::size_t>(limit_))
    from = entries.size() - static_cast<std::size_t>(limit_);
  for (std::size_t i = from; i < entries.size(); ++i)
    add({LineOf(entries[i]), IsError(entries[i].kind), IsMuted(entries[i].kind)});
  lastSeen_ = entries.back().number;
  updateCount();
}

void TrafficMonitor::add(Row row) {
  while (rows_.size() >= static_cast<std::size_t>(limit_)) {
    if (passes(rows_.front())) removeFirstShown();
    rows_.pop_front();
  }
  rows_.push_back(std::move(row));
  if (passes(rows_.back())) append(rows_.back());
}

void TrafficMonitor::append(const Row& row) {
  QScrollBar* bar = List->verticalScrollBar();
  const bool followEnd = bar->value() >= bar->maximum();
  QTextCursor cursor(List->document());
  cursor.movePosition(QTextCursor::End);
  if (shownRows_ > 0) cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(row.error   ? QBrush(kRed)
                       : row.muted ? QBrush(kGrey)
                                   : List->palette().brush(QPalette::Text));
  cursor.insertText(row.text, format);
  ++shownRows_;
  if (followEnd) bar->setValue(bar->maximum());
}

void TrafficMonitor::removeFirstShown() {
  QTextCursor cursor(List->document());
  cursor.movePosition(QTextCursor::Start);
  if (shownRows_ > 1)
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  else
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  --shownRows_;
}

void TrafficMonitor::rebuild() {
  List->clear();
  shownRows_ = 0;
  for (const Row& row : rows_)
    if (passes(row)) append(row);
  updateCount();
}

QStringList TrafficMonitor::lines() const {
  QStringList out;
  if (shownRows_ == 0) return out;
  for (QTextBlock b = List->document()->begin(); b.isValid(); b = b.next()) out << b.text();
  return out;
}

bool TrafficMonitor::lineIsRed(int i) const {
  const QTextBlock b = List->document()->findBlockByNumber(i);
  if (!b.isValid() || b.begin().atEnd()) return false;
  return b.begin().fragment().charFormat().foreground().color() == kRed;
}

void TrafficMonitor::setPaused(bool paused) {
  paused_ = paused;
  if (Pause->isChecked() != paused) Pause->setChecked(paused);
  Pause->setText(paused ? tr("继续") : tr("暂停"));
  if (!paused_ && isVisible()) catchUp();
  updateCount();
}

void TrafficMonitor::setErrorsOnly(bool errorsOnly) {
  if (Filter->currentIndex() != (errorsOnly ? 1 : 0)) Filter->setCurrentIndex(errorsOnly ? 1 : 0);
  if (errorsOnly_ == errorsOnly) return;
  errorsOnly_ = errorsOnly;
  rebuild();
}

void TrafficMonitor::setLineLimit(int lines) {
  lines = std::clamp(lines, kLeastLineLimit, kMostLineLimit);
  if (Limit->value() != lines) Limit->setValue(lines);
  if (limit_ == lines) return;
  limit_ = lines;
  if (rows_.size() <= static_cast<std::size_t>(limit_)) return;
  while (rows_.size() > static_cast<std::size_t>(limit_)) rows_.pop_front();
  rebuild();
}

void TrafficMonitor::clear() {
  rows_.clear();
  List->clear();
  shownRows_ = 0;
  updateCount();
}

void TrafficMonitor::saveAs() {
  const QString name =
      tr("通信记录-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  QStringList all = lines();
  SaveTextAs(this, choose_, name, all.isEmpty() ? QString() : all.join(u'\n') + u'\n');
}

void TrafficMonitor::updateCount() {
  Count->setText(tr("%1 行%2").arg(shownRows_).arg(paused_ ? tr("（已暂停）") : QString()));
}

}  // namespace k9t
