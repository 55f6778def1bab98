/*
 * Shows the tap's traffic in a filtered, searchable list and feeds the same traffic to a log file.
 * A timer calls takeIn, which has catchUp read the entries after lastSeen_, fold them into lines
 * and hand them to the row model. The log goes through catchUp too, but with its own position and
 * folder, so pausing or hiding the window does not hold it up. Setters and their controls call
 * each other through signals, and an equality check ends the loop. moving_ marks scrolling done by
 * the code, taking_ marks values that come from the settings.
 */
#include "screens/status/traffic_monitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "files/settings.h"
#include "screens/screen_numbers.h"
#include "screens/status/traffic_format.h"
#include "screens/status/traffic_rows.h"

namespace k9t {

TrafficMonitor::TrafficMonitor(const Traffic& tap, Settings* settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tap_(tap),
      settings_(settings),
      rows_(std::make_unique<TrafficRows>()),
      log_(std::make_unique<FileLog>()) {
  setObjectName(QStringLiteral("TrafficMonitor"));
  setWindowTitle(tr("通信监视"));
  resize(980, 560);
  // Closing the last screen ends the program, whether this window is open or not.
  setAttribute(Qt::WA_QuitOnClose, false);

  List = new QListView(this);
  List->setObjectName(QStringLiteral("TrafficList"));
  // The view does not own its model; rows_ does.
  List->setModel(rows_.get());
  // Lets the view measure one row and use its height for all, which keeps long lists quick. It
  // holds only while every row has the same height.
  List->setUniformItemSizes(true);
  List->setItemDelegate(new RowPainter(List));
  List->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  List->setSelectionMode(QAbstractItemView::ExtendedSelection);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  List->setAccessibleName(tr("通信记录"));

  Pause = new QPushButton(tr("暂停"), this);
  Pause->setObjectName(QStringLiteral("Pause"));
  Pause->setCheckable(true);
  Clear = new QPushButton(tr("清空"), this);
  Clear->setObjectName(QStringLiteral("Clear"));
  Save = new QPushButton(tr("另存为…"), this);
  Save->setObjectName(QStringLiteral("Save"));
  Follow = new QCheckBox(tr("跟随"), this);
  Follow->setObjectName(QStringLiteral("Follow"));
  Follow->setChecked(true);
  Follow->setToolTip(tr("跟随最新的一行；向上滚动时关闭，滚动到末尾时打开"));
  Filter = new QComboBox(this);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->addItems({tr("全部"), tr("仅错误")});
  ScreenFilter = new QComboBox(this);
  ScreenFilter->setObjectName(QStringLiteral("ScreenFilter"));
  ScreenFilter->addItem(tr("全部界面"));
  // Item n is Form n and item 0 is every screen, so refilter can use the index as the screen
  // number.
  for (int n = 1; n <= screens::kCount; ++n) ScreenFilter->addItem(QStringLiteral("Form%1").arg(n));
  FunctionFilter = new QComboBox(this);
  FunctionFilter->setObjectName(QStringLiteral("FunctionFilter"));
  // The order must match TrafficFormat::kFunctions, since refilter looks the code up by index.
  FunctionFilter->addItems({tr("全部功能码"), tr("读寄存器(03)"), tr("写线圈(05)"),
                            tr("写寄存器(06)"), tr("写多个寄存器(16)"), tr("其他功能码")});
  DirectionFilter = new QComboBox(this);
  DirectionFilter->setObjectName(QStringLiteral("DirectionFilter"));
  // The order must match TrafficFormat::Direction: index 1 is kOut and 2 is kIn.
  DirectionFilter->addItems({tr("收发"), tr("→ 仅发送"), tr("← 仅接收")});
  Limit = new QSpinBox(this);
  Limit->setObjectName(QStringLiteral("Limit"));
  // The range comes before the value: a spin box cuts a value to its current range, which is 0 to
  // 99 at first.
  Limit->setRange(kLeastLineLimit, kMostLineLimit);
  Limit->setSingleStep(1000);
  Limit->setValue(limit_);
  Limit->setSuffix(tr(" 行"));
  Count = new QLabel(this);
  Count->setObjectName(QStringLiteral("Count"));
  Log = new LogControls(
      *log_,
      tr("通信记录-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
      QByteArray(), this);
  Log->onStart([this] {
    // The log starts with what comes from now on.
    logSeen_ = tap_.entries().empty() ? 0 : tap_.entries().back().number;
    // Pieces left over from an earlier log must not join the first frame of the new one.
    logFolder_.clear();
  });
  log_->setCollect([this](QByteArray* into) { collectLog(into); });

  FindBar = new QWidget(this);
  FindBar->setObjectName(QStringLiteral("FindBar"));
  FindText = new QLineEdit(FindBar);
  FindText->setObjectName(QStringLiteral("FindText"));
  FindText->setPlaceholderText(tr("查找"));
  FindText->setClearButtonEnabled(true);
  auto* next = new QPushButton(tr("下一个"), FindBar);
  next->setObjectName(QStringLiteral("FindNext"));
  auto* previous = new QPushButton(tr("上一个"), FindBar);
  previous->setObjectName(QStringLiteral("FindPrevious"));
  auto* closeFind = new QPushButton(tr("关闭"), FindBar);
  closeFind->setObjectName(QStringLiteral("FindClose"));
  FindState = new QLabel(FindBar);
  FindState->setObjectName(QStringLiteral("FindState"));
  auto* findRow = new QHBoxLayout(FindBar);
  findRow->setContentsMargins(0, 0, 0, 0);
  auto* findLabel = new QLabel(tr("查找："), FindBar);
  findLabel->setBuddy(FindText);
  findRow->addWidget(findLabel);
  findRow->addWidget(FindText, 1);
  findRow->addWidget(previous);
  findRow->addWidget(next);
  findRow->addWidget(FindState);
  findRow->addWidget(closeFind);
  FindBar->hide();

  // Three short rows rather than one long one: the window fits a small or
  // scaled screen.
  auto* bar = new QHBoxLayout;
  bar->addWidget(Pause);
  bar->addWidget(Clear);
  bar->addWidget(Save);
  bar->addWidget(Follow);
  bar->addStretch(1);
  bar->addWidget(Count);
  auto* filters = new QHBoxLayout;
  auto* showLabel = new QLabel(tr("显示"), this);
  showLabel->setBuddy(Filter);
  filters->addWidget(showLabel);
  filters->addWidget(Filter);
  filters->addWidget(ScreenFilter);
  filters->addWidget(FunctionFilter);
  filters->addWidget(DirectionFilter);
  filters->addStretch(1);
  auto* keep = new QHBoxLayout;
  auto* keepLabel = new QLabel(tr("最多保留"), this);
  keepLabel->setBuddy(Limit);
  keep->addWidget(keepLabel);
  keep->addWidget(Limit);
  keep->addSpacing(12);
  keep->addWidget(Log, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addLayout(filters);
  layout->addLayout(keep);
  layout->addWidget(FindBar);
  layout->addWidget(List, 1);

  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
    // Esc closes the find bar first, then the window.
    if (FindBar->isVisible() && FindBar->isAncestorOf(focusWidget())) {
      FindBar->hide();
      List->setFocus();
    } else {
      close();
    }
  });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
          &QWidget::close);
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
          &TrafficMonitor::showFind);
  auto* copy = new QShortcut(QKeySequence::Copy, List);
  // Works only while the list itself has the focus, so Ctrl+C in the find field still copies the
  // text selected there.
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] {
    QModelIndexList picked = List->selectionModel()->selectedIndexes();
    // The selection lists rows in the order they were picked; sorting puts the copied lines back
    // in the list's order.
    std::sort(picked.begin(), picked.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& i : picked) texts << rows_->text(rows_->at(i.row()));
    if (!texts.isEmpty()) QApplication::clipboard()->setText(texts.join(u'\n') + u'\n');
  });
  connect(FindText, &QLineEdit::returnPressed, this, [this] { find(FindText->text()); });
  connect(next, &QPushButton::clicked, this, [this] { find(FindText->text()); });
  connect(previous, &QPushButton::clicked, this, [this] { find(FindText->text(), true); });
  connect(closeFind, &QPushButton::clicked, FindBar, &QWidget::hide);
  // A "not found" message applies to the old text only.
  connect(FindText, &QLineEdit::textChanged, FindState, &QLabel::clear);

  // Comes after the controls are built, which it sets, and before their change signals are
  // connected. The setters therefore do the whole work themselves here, without being called again
  // through a signal.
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
  connect(Follow, &QCheckBox::toggled, this, &TrafficMonitor::setFollowing);
  connect(Filter, &QComboBox::currentIndexChanged, this, [this](int i) { setErrorsOnly(i == 1); });
  // Filter is left out because setErrorsOnly, connected above, already calls refilter.
  for (QComboBox* box : {ScreenFilter, FunctionFilter, DirectionFilter})
    connect(box, &QComboBox::currentIndexChanged, this, &TrafficMonitor::refilter);
  connect(Limit, &QSpinBox::valueChanged, this, &TrafficMonitor::setLineLimit);
  connect(List->verticalScrollBar(), &QScrollBar::valueChanged, this, &TrafficMonitor::scrolled);
  // Rows come in and the range grows after the view has laid them out.
  connect(List->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (!following_) return;
    // The range can grow after takeIn has scrolled, so the list is scrolled again. The flag keeps
    // scrolled() from reading this as the operator's own move.
    const QScopedValueRollback moving(moving_, true);
    List->scrollToBottom();
  });
  // While the window is shown and not paused it takes in what the tap
  // holds a few times a second; hidden or paused, the tap keeps it.
  batch_.setInterval(kBatchMs);
  // The timer is only set up here; showEvent and setPaused start it.
  connect(&batch_, &QTimer::timeout, this, &TrafficMonitor::takeIn);
  updateCount();
  // A count of fixed size: its new text on every batch then asks for no new
  // layout of the whole window.
  Count->setFixedSize(Count->fontMetrics().horizontalAdvance(
                          tr("%1 行%2").arg(kMostLineLimit * 10).arg(tr("（已暂停）"))) +
                          8,
                      Count->sizeHint().height());
  Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TrafficMonitor::~TrafficMonitor() {
  // The log's last lines are taken in while everything they come from is
  // still there.
  log_->stop();
}

void TrafficMonitor::takeSettings() {
  // Setting the controls below fires their change signals; while this flag is up, the handlers do
  // not store the values as the operator's choice. It is put back on every way out.
  const QScopedValueRollback taking(taking_, true);
  const auto errorsOnly = settings_ ? settings_->monitorErrorsOnly() : std::nullopt;
  setErrorsOnly(errorsOnly.value_or(false));
  auto lines = settings_ ? settings_->monitorLineLimit() : std::nullopt;
  // A stored limit outside the range is reported and dropped for the default, not cut to the
  // nearest bound.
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
  if (!paused_) {
    // Fills the list at once instead of after the first timer interval.
    takeIn();
    batch_.start();
  }
}

void TrafficMonitor::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  batch_.stop();
}

// Brings one reader up to date with the tap: `lastSeen` is the number of the last entry it has
// read, `folder` holds its unfinished pieces, `most` caps the entries read in one go. `lost` gets
// the number of entries that left the ring before they were read. The list and the log each pass
// their own position and folder, so neither takes entries from the other.
void TrafficMonitor::catchUp(std::vector<TrafficLine>* out, quint64* lastSeen,
                             TrafficFolder* folder, std::size_t most, quint64* lost) {
  const std::deque<TrafficEntry>& entries = tap_.entries();
  *lost = 0;
  if (!entries.empty() && entries.back().number > *lastSeen) {
    // If the ring starts at 15 and 20 was the last one read, reading begins at index 20 + 1 - 15 =
    // 6, which is entry 21. If the next entry is already gone, it begins at index 0.
    const quint64 first = entries.front().number;
    // Entries are numbered without gaps: the next one's place in the ring.
    std::size_t from = *lastSeen + 1 > first ? static_cast<std::size_t>(*lastSeen + 1 - first) : 0;
    // With 10 read last and 15 now the oldest, entries 11 to 14 are gone: 15 - 10 - 1 = 4. A
    // reader still at 0 has read nothing, so nothing is counted as lost.
    if (*lastSeen + 1 < first && *lastSeen > 0) {
      *lost = first - *lastSeen - 1;
      // Pieces from before the gap must not be joined to bytes from after it, so they come out now
      // as lines of their own.
      folder->Flush(out);
    }
    // No more than the list keeps.
    if (entries.size() - from > most) {
      // With 26 entries in the ring and room for 10, reading starts at index 16. The waiting
      // pieces are dropped, as the entries that followed them are passed over.
      from = entries.size() - most;
      folder->clear();
    }
    for (std::size_t i = from; i < entries.size(); ++i) folder->Take(entries[i], out);
    *lastSeen = entries.back().number;
  }
  // Runs even when nothing new came, so that pieces left on a quiet line still come out once they
  // have waited long enough.
  folder->Expire(QDateTime::currentMSecsSinceEpoch(), out);
}

void TrafficMonitor::takeIn() {
  // lines() calls this too; on a paused or hidden window it then returns the rows as they stand.
  if (paused_ || !isVisible()) return;
  std::vector<TrafficLine> lines;
  quint64 lost = 0;
  catchUp(&lines, &lastSeen_, &folder_, static_cast<std::size_t>(limit_), &lost);
  if (lines.empty() && lost == 0) return;
  std::vector<TrafficRows::Row> rows;
  rows.reserve(lines.size() + 1);
  // The note about lost entries goes ahead of the rows read in the same batch.
  if (lost > 0) rows.push_back(TrafficRows::Lost(lost));
  for (TrafficLine& l : lines) rows.push_back(TrafficRows::RowOf(std::move(l)));
  rows_->add(std::move(rows), static_cast<std::size_t>(limit_));
  if (following_) {
    const QScopedValueRollback moving(moving_, true);
    List->scrollToBottom();
  }
  updateCount();
}

void TrafficMonitor::collectLog(QByteArray* into) {
  std::vector<TrafficLine> lines;
  quint64 lost = 0;
  // The limit is the tap's capacity, not limit_: the length chosen for the list must not shorten
  // the log.
  catchUp(&lines, &logSeen_, &logFolder_, tap_.capacity(), &lost);
  if (lost > 0) *into += tr("…… %1 条记录已不在缓存中，未能记录").arg(lost).toUtf8() + '\n';
  for (const TrafficLine& l : lines) *into += TrafficFormat::LineOf(l).toUtf8() + '\n';
}

QStringList TrafficMonitor::lines() {
  takeIn();
  QStringList out;
  for (int i = 0; i < rows_->rowCount(); ++i) out << rows_->text(rows_->at(i));
  return out;
}

bool TrafficMonitor::lineIsRed(int i) const {
  return i >= 0 && i < rows_->rowCount() && rows_->at(i).error;
}

void TrafficMonitor::setPaused(bool paused) {
  paused_ = paused;
  // Setting the button calls this method again through toggled. paused_ already has the new value,
  // so the inner call finds the button in step and goes no deeper.
  if (Pause->isChecked() != paused) Pause->setChecked(paused);
  Pause->setText(paused ? tr("继续") : tr("暂停"));
  if (paused_) {
    batch_.stop();
  } else if (isVisible()) {
    // Takes in what the tap gathered during the pause; entries it could not hold that long are
    // counted as lost.
    takeIn();
    batch_.start();
  }
  updateCount();
}

void TrafficMonitor::setErrorsOnly(bool errorsOnly) {
  if (Filter->currentIndex() != (errorsOnly ? 1 : 0)) Filter->setCurrentIndex(errorsOnly ? 1 : 0);
  // Once the signals are connected, setting the index has already led to refilter through a nested
  // call, and this check prevents a second run. In the constructor nothing is connected yet, so
  // refilter is called from here.
  if (rows_->filters().errorsOnly == errorsOnly) return;
  refilter();
}

void TrafficMonitor::refilter() {
  TrafficRows::Filters f;
  f.errorsOnly = Filter->currentIndex() == 1;
  f.screen = ScreenFilter->currentIndex();  // 0: every screen, n: Form n
  // A combo box without a selection has index -1, which the clamp turns into 0, every function.
  // The upper bound is the last index of kFunctions.
  f.function = TrafficFormat::kFunctions[std::clamp(FunctionFilter->currentIndex(), 0, 5)];
  f.direction = DirectionFilter->currentIndex();
  rows_->setFilters(f);
  if (following_) {
    const QScopedValueRollback moving(moving_, true);
    List->scrollToBottom();
  }
  updateCount();
}

void TrafficMonitor::setLineLimit(int lines) {
  lines = std::clamp(lines, kLeastLineLimit, kMostLineLimit);
  if (Limit->value() != lines) Limit->setValue(lines);
  // When the spin box had to change, its signal has already applied the limit in a nested call.
  if (limit_ == lines) return;
  limit_ = lines;
  // A lower limit takes effect at once, not with the next batch.
  rows_->trim(static_cast<std::size_t>(limit_));
  updateCount();
}

void TrafficMonitor::setFollowing(bool follow) {
  if (Follow->isChecked() != follow) Follow->setChecked(follow);
  if (following_ == follow) return;
  following_ = follow;
  if (following_) {
    const QScopedValueRollback moving(moving_, true);
    List->scrollToBottom();
  }
}

void TrafficMonitor::scrolled() {
  // Only scrolling by the operator decides about following: at the very end it is switched on,
  // anywhere else off.
  if (moving_) return;
  const QScrollBar* bar = List->verticalScrollBar();
  setFollowing(bar->value() >= bar->maximum());
}

void TrafficMonitor::clear() {
  // lastSeen_ stays as it is, so cleared entries do not come back from the tap. The log has its
  // own position and is not affected.
  rows_->clear();
  updateCount();
}

void TrafficMonitor::setFileChooser(FileChooser choose) {
  // Both "save as" and the log controls ask for a file, so the chooser is copied here before it is
  // moved on.
  choose_ = choose;
  Log->setFileChooser(std::move(choose));
}

void TrafficMonitor::saveAs() {
  const QString name =
      tr("通信记录-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  QStringList all = lines();
  // The last line ends in a newline too, but an empty list gives empty text, not a lone newline.
  SaveTextAs(this, choose_, name, all.isEmpty() ? QString() : all.join(u'\n') + u'\n');
}

void TrafficMonitor::showFind() {
  FindBar->show();
  FindText->setFocus();
  FindText->selectAll();
}

bool TrafficMonitor::find(const QString& text, bool backwards) {
  FindState->clear();
  const int n = rows_->rowCount();
  if (text.isEmpty() || n == 0) return false;
  const QModelIndex current = List->currentIndex();
  // Without a current row, a forward search begins at row 0 and a backward one at the last row.
  const int start = current.isValid() ? current.row() : (backwards ? n : -1);
  for (int step = 1; step <= n; ++step) {
    // Wraps at both ends. Backwards from row 2 of 5, step 3 gives -1, and the added n makes it row
    // 4. The current row comes last, at step n, so a sole match there is still found.
    const int i = ((backwards ? start - step : start + step) % n + n) % n;
    if (!rows_->text(rows_->at(i)).contains(text, Qt::CaseInsensitive)) continue;
    // A line found is looked at: the list stops following.
    setFollowing(false);
    // Without the flag, a match near the end could bring the scroll bar to its maximum, and
    // scrolled() would switch following on again.
    const QScopedValueRollback moving(moving_, true);
    const QModelIndex at = rows_->index(i);
    List->setCurrentIndex(at);
    List->scrollTo(at, QAbstractItemView::PositionAtCenter);
    return true;
  }
  FindState->setText(tr("未找到“%1”").arg(text));
  return false;
}

void TrafficMonitor::updateCount() {
  Count->setText(tr("%1 行%2").arg(rows_->rowCount()).arg(paused_ ? tr("（已暂停）") : QString()));
}

}  // namespace k9t
