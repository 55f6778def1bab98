#include "screens/status/traffic_monitor.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCache>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "files/settings.h"
#include "link/rtu/modbus.h"
#include "screens/screen_numbers.h"
#include "screens/status/frame_words.h"

namespace k9t {
namespace {

const QColor kRed(200, 0, 0);
const QColor kGrey(128, 128, 128);

QString Hex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString Time(qint64 wallMs) {
  return QDateTime::fromMSecsSinceEpoch(wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
}

enum Direction { kNoDirection = 0, kOut = 1, kIn = 2 };

Direction DirectionOf(TrafficKind kind) {
  if (kind == TrafficKind::Written || kind == TrafficKind::WriteFailed) return kOut;
  return kind == TrafficKind::Received || TakesPieces(kind) ? kIn : kNoDirection;
}

// The function code a frame's line stands for; -1 for bytes of no frame
// and for the lines in words.
int FunctionOf(const TrafficLine& line) {
  switch (line.entry.kind) {
    case TrafficKind::Received:
    case TrafficKind::Dropped:
    case TrafficKind::Unconfirmed:
    case TrafficKind::Notice:
      return -1;
    default:
      return line.entry.bytes.size() >= 2 ? static_cast<quint8>(line.entry.bytes[1]) & 0x7F : -1;
  }
}

// The function filter's choices, in its order; 0 for every function, -2 for
// the functions the tool does not speak.
constexpr int kFunctions[] = {0,
                              modbus::kReadHoldingRegisters,
                              modbus::kWriteSingleCoil,
                              modbus::kWriteSingleRegister,
                              modbus::kWriteMultipleRegisters,
                              -2};

bool Spoken(int function) {
  for (int f : kFunctions)
    if (f > 0 && f == function) return true;
  return false;
}

}  // namespace

// The list's rows: every line kept (bounded), and the ones the filters let
// through, by their number. A row's text is made when it is first needed:
// most rows go by without being painted or searched.
class TrafficRows : public QAbstractListModel {
 public:
  struct Row {
    TrafficLine line;
    quint64 lost = 0;  // > 0: a line for entries that left the tap unseen
    int screen = 0;
    int function = -1;
    Direction direction = kNoDirection;
    bool error = false;
    bool muted = false;
    mutable QString text;
  };
  struct Filters {
    bool errorsOnly = false;
    int screen = 0;
    int function = 0;
    int direction = kNoDirection;
  };

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return text(row);
    if (role == Qt::UserRole + 1) return shown_[index.row()];
    if (role == Qt::ForegroundRole && (row.error || row.muted))
      return QBrush(row.error ? kRed : kGrey);
    return {};
  }

  const Row& at(int shownRow) const { return all_[shown_[shownRow] - first_]; }
  const QString& text(const Row& row) const {
    if (row.text.isEmpty())
      row.text = row.lost > 0
                     ? TrafficMonitor::tr("…… %1 条记录已不在缓存中，未能显示").arg(row.lost)
                     : TrafficMonitor::LineOf(row.line);
    return row.text;
  }

  bool passes(const Row& row) const {
    if (filters_.errorsOnly && !row.error) return false;
    if (row.lost > 0) return true;
    if (filters_.screen != 0 && row.screen != filters_.screen) return false;
    if (filters_.direction != kNoDirection && row.direction != filters_.direction) return false;
    if (filters_.function == -2) return row.function >= 0 && !Spoken(row.function);
    return filters_.function == 0 || row.function == filters_.function;
  }

  static Row RowOf(TrafficLine line) {
    Row row;
    row.screen = line.entry.screen;
    row.function = FunctionOf(line);
    row.direction = DirectionOf(line.entry.kind);
    row.error = TrafficMonitor::IsError(line.entry.kind);
    row.muted = TrafficMonitor::IsMuted(line.entry.kind);
    row.line = std::move(line);
    return row;
  }
  static Row Lost(quint64 count) {
    Row row;
    row.lost = count;
    row.error = true;
    return row;
  }

  // New rows at the end, and the oldest gone past `limit`: one insertion
  // and one removal for the view, whatever the number of rows.
  void add(std::vector<Row> rows, std::size_t limit) {
    if (rows.empty()) return;
    const int before = rowCount();
    int passing = 0;
    for (Row& r : rows) {
      const bool pass = passes(r);
      all_.push_back(std::move(r));
      if (pass) {
        shown_.push_back(first_ + all_.size() - 1);
        ++passing;
      }
    }
    if (passing > 0) {
      beginInsertRows({}, before, before + passing - 1);
      endInsertRows();
    }
    trim(limit);
  }

  void trim(std::size_t limit) {
    if (all_.size() <= limit) return;
    const quint64 gone = all_.size() - limit;
    all_.erase(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(gone));
    first_ += gone;
    std::size_t hidden = 0;
    while (hidden < shown_.size() && shown_[hidden] < first_) ++hidden;
    if (hidden == 0) return;
    beginRemoveRows({}, 0, static_cast<int>(hidden) - 1);
    shown_.erase(shown_.begin(), shown_.begin() + static_cast<std::ptrdiff_t>(hidden));
    endRemoveRows();
  }

  void setFilters(const Filters& filters) {
    beginResetModel();
    filters_ = filters;
    shown_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (passes(all_[i])) shown_.push_back(first_ + i);
    endResetModel();
  }
  const Filters& filters() const { return filters_; }

  void clear() {
    beginResetModel();
    first_ += all_.size();
    all_.clear();
    shown_.clear();
    endResetModel();
  }

 private:
  std::deque<Row> all_;
  quint64 first_ = 0;  // the number of all_.front()
  std::deque<quint64> shown_;
  Filters filters_;
};

namespace {

// Paints a row's text laid out once: shaping a line of mixed Chinese and hex
// anew on every repaint, as the standard delegate does, is what a busy list
// would spend its time on. The layouts of the rows painted last are kept.
class RowPainter : public QStyledItemDelegate {
 public:
  static constexpr int kKept = 400;
  // Wide enough for the longest line a frame makes.
  static constexpr int kLineChars = 240;

  explicit RowPainter(QObject* parent) : QStyledItemDelegate(parent), kept_(kKept) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const QVariant colour = index.data(Qt::ForegroundRole);
    painter->setPen(selected           ? option.palette.color(QPalette::HighlightedText)
                    : colour.isValid() ? colour.value<QBrush>().color()
                                       : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const quint64 key = index.data(kKeyRole).toULongLong();
    QStaticText* text = kept_.object(key);
    if (!text) {
      text = new QStaticText(index.data(Qt::DisplayRole).toString());
      text->setTextFormat(Qt::PlainText);
      text->setPerformanceHint(QStaticText::AggressiveCaching);
      kept_.insert(key, text);
    }
    const int y = option.rect.top() + (option.rect.height() - option.fontMetrics.height()) / 2;
    painter->drawStaticText(option.rect.left() + 3, y, *text);
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * kLineChars,
            option.fontMetrics.height() + 2};
  }

  // The role that names a row for the kept layouts: its number in the run.
  static constexpr int kKeyRole = Qt::UserRole + 1;

  void forget() { kept_.clear(); }

 private:
  mutable QCache<quint64, QStaticText> kept_;
};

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
    case TrafficKind::Echo:
      return tr("适配器回显（已去除）");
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
    case TrafficKind::Echo:
      return false;
  }
  return false;
}

bool TrafficMonitor::IsMuted(TrafficKind kind) {
  // An answer, only to a request no longer waited for; a request's own
  // bytes back from the adapter.
  return kind == TrafficKind::Stale || kind == TrafficKind::Echo;
}

QString TrafficMonitor::LineOf(const TrafficLine& line) {
  const TrafficEntry& e = line.entry;
  const bool out = DirectionOf(e.kind) == kOut;
  QString meaning;
  switch (e.kind) {
    case TrafficKind::Written:
    case TrafficKind::WriteFailed:
    case TrafficKind::Echo:
      meaning = DescribeFrame(e.bytes, FrameSide::Request);
      break;
    case TrafficKind::Received:
      // Only bytes that made no frame come as a line of their own.
      meaning = tr("%1 字节，未成帧").arg(line.byteCount());
      break;
    case TrafficKind::Dropped:
      meaning = tr("%1 字节不属于任何应答，已丢弃").arg(line.byteCount());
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
          .arg(Time(e.wallMs))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
    case TrafficKind::Notice:
      return QStringLiteral("%1  Form%2  ! %3")
          .arg(Time(e.wallMs))
          .arg(e.screen)
          .arg(QString::fromUtf8(e.bytes));
  }
  // On Modbus TCP the frame went in an MBAP header.
  if (!e.header.isEmpty()) meaning = DescribeMbap(e.header) + QStringLiteral("  ") + meaning;
  if (line.pieces > 1)
    meaning = tr("%1  （%2 段，最大间隔 %3 ms）")
                  .arg(meaning)
                  .arg(line.pieces)
                  .arg(double(line.largestGapNs) / 1e6, 0, 'f', 1);
  // However many bytes a line stands for, it shows no more than a line keeps.
  const QString hex = line.byteCount() > e.bytes.size() || e.bytes.size() > kLineBytes
                          ? Hex(e.bytes.left(kLineBytes)) + QStringLiteral(" …")
                          : Hex(e.bytes);
  return QStringLiteral("%1  Form%2  %3 %4  %5  |  %6")
      .arg(Time(e.wallMs))
      .arg(e.screen)
      .arg(out ? QStringLiteral("→") : QStringLiteral("←"), KindText(e.kind), hex, meaning);
}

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
  List->setModel(rows_.get());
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
  for (int n = 1; n <= screens::kCount; ++n) ScreenFilter->addItem(QStringLiteral("Form%1").arg(n));
  FunctionFilter = new QComboBox(this);
  FunctionFilter->setObjectName(QStringLiteral("FunctionFilter"));
  FunctionFilter->addItems({tr("全部功能码"), tr("读寄存器(03)"), tr("写线圈(05)"),
                            tr("写寄存器(06)"), tr("写多个寄存器(16)"), tr("其他功能码")});
  DirectionFilter = new QComboBox(this);
  DirectionFilter->setObjectName(QStringLiteral("DirectionFilter"));
  DirectionFilter->addItems({tr("收发"), tr("→ 仅发送"), tr("← 仅接收")});
  Limit = new QSpinBox(this);
  Limit->setObjectName(QStringLiteral("Limit"));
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
  copy->setContext(Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] {
    QModelIndexList picked = List->selectionModel()->selectedIndexes();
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
  connect(FindText, &QLineEdit::textChanged, FindState, &QLabel::clear);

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
  for (QComboBox* box : {ScreenFilter, FunctionFilter, DirectionFilter})
    connect(box, &QComboBox::currentIndexChanged, this, &TrafficMonitor::refilter);
  connect(Limit, &QSpinBox::valueChanged, this, &TrafficMonitor::setLineLimit);
  connect(List->verticalScrollBar(), &QScrollBar::valueChanged, this, &TrafficMonitor::scrolled);
  // Rows come in and the range grows after the view has laid them out.
  connect(List->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (!following_) return;
    const QScopedValueRollback moving(moving_, true);
    List->scrollToBottom();
  });
  // While the window is shown and not paused it takes in what the tap
  // holds a few times a second; hidden or paused, the tap keeps it.
  batch_.setInterval(kBatchMs);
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
  if (!paused_) {
    takeIn();
    batch_.start();
  }
}

void TrafficMonitor::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  batch_.stop();
}

void TrafficMonitor::catchUp(std::vector<TrafficLine>* out, quint64* lastSeen,
                             TrafficFolder* folder, std::size_t most, quint64* lost) {
  const std::deque<TrafficEntry>& entries = tap_.entries();
  *lost = 0;
  if (!entries.empty() && entries.back().number > *lastSeen) {
    const quint64 first = entries.front().number;
    // Entries are numbered without gaps: the next one's place in the ring.
    std::size_t from = *lastSeen + 1 > first ? static_cast<std::size_t>(*lastSeen + 1 - first) : 0;
    if (*lastSeen + 1 < first && *lastSeen > 0) {
      *lost = first - *lastSeen - 1;
      folder->Flush(out);
    }
    // No more than the list keeps.
    if (entries.size() - from > most) {
      from = entries.size() - most;
      folder->clear();
    }
    for (std::size_t i = from; i < entries.size(); ++i) folder->Take(entries[i], out);
    *lastSeen = entries.back().number;
  }
  folder->Expire(QDateTime::currentMSecsSinceEpoch(), out);
}

void TrafficMonitor::takeIn() {
  if (paused_ || !isVisible()) return;
  std::vector<TrafficLine> lines;
  quint64 lost = 0;
  catchUp(&lines, &lastSeen_, &folder_, static_cast<std::size_t>(limit_), &lost);
  if (lines.empty() && lost == 0) return;
  std::vector<TrafficRows::Row> rows;
  rows.reserve(lines.size() + 1);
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
  catchUp(&lines, &logSeen_, &logFolder_, tap_.capacity(), &lost);
  if (lost > 0) *into += tr("…… %1 条记录已不在缓存中，未能记录").arg(lost).toUtf8() + '\n';
  for (const TrafficLine& l : lines) *into += LineOf(l).toUtf8() + '\n';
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
  if (Pause->isChecked() != paused) Pause->setChecked(paused);
  Pause->setText(paused ? tr("继续") : tr("暂停"));
  if (paused_) {
    batch_.stop();
  } else if (isVisible()) {
    takeIn();
    batch_.start();
  }
  updateCount();
}

void TrafficMonitor::setErrorsOnly(bool errorsOnly) {
  if (Filter->currentIndex() != (errorsOnly ? 1 : 0)) Filter->setCurrentIndex(errorsOnly ? 1 : 0);
  if (rows_->filters().errorsOnly == errorsOnly) return;
  refilter();
}

void TrafficMonitor::refilter() {
  TrafficRows::Filters f;
  f.errorsOnly = Filter->currentIndex() == 1;
  f.screen = ScreenFilter->currentIndex();  // 0: every screen, n: Form n
  f.function = kFunctions[std::clamp(FunctionFilter->currentIndex(), 0, 5)];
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
  if (limit_ == lines) return;
  limit_ = lines;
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
  if (moving_) return;
  const QScrollBar* bar = List->verticalScrollBar();
  setFollowing(bar->value() >= bar->maximum());
}

void TrafficMonitor::clear() {
  rows_->clear();
  updateCount();
}

void TrafficMonitor::setFileChooser(FileChooser choose) {
  choose_ = choose;
  Log->setFileChooser(std::move(choose));
}

void TrafficMonitor::saveAs() {
  const QString name =
      tr("通信记录-%1.txt")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  QStringList all = lines();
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
  const int start = current.isValid() ? current.row() : (backwards ? n : -1);
  for (int step = 1; step <= n; ++step) {
    const int i = ((backwards ? start - step : start + step) % n + n) % n;
    if (!rows_->text(rows_->at(i)).contains(text, Qt::CaseInsensitive)) continue;
    // A line found is looked at: the list stops following.
    setFollowing(false);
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
