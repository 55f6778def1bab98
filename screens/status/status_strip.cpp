/*
 * Shows the state of a screen's serial or network line in two rows of labels below the form.
 * Attach enlarges the form and places the strip; from then on a timer calls refresh, which pulls
 * everything from the control and the traffic tap, so neither has to notify the strip. stateWord
 * chooses the one most pressing message, and refresh fits it in, giving the second row either to a
 * hint or to the counters. The echo menu is the one path back to the line: a choice goes to the
 * AdapterEcho object and, where settings were given, is kept there.
 */
#include "screens/status/status_strip.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QToolButton>

#include "files/settings.h"
#include "link/comm_control.h"
#include "link/line/adapter_echo.h"
#include "link/line/line_address.h"
#include "link/traffic.h"
#include "screens/screen.h"
#include "screens/screen_host.h"
#include "screens/screen_numbers.h"

namespace k9t {
namespace {

// The object name lets a label be found from outside, and its text can be selected with the mouse
// for copying.
QLabel* MakeField(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A negative time means that nothing was measured and shows as a dash; 12.34 shows as "12.3".
QString Milliseconds(double ms) {
  return ms < 0 ? QStringLiteral("—") : QString::number(ms, 'f', 1);
}

}  // namespace

StatusStrip* StatusStrip::Attach(Screen& screen, const Traffic& tap) {
  // Taken before the form grows, because both the strip's place and the new size derive from it: a
  // design of 800 by 600 puts the strip at y = 600 and makes the form 800 by 644.
  const QSize design = screen.size();
  auto* strip = new StatusStrip(screen.MSComm1, tap, &screen);
  strip->mainScreen_ = screen.number() == screens::kMain;
  // Without settings, a choice from the menu takes effect but is not kept, until setEchoChoice is
  // called again with a settings object.
  strip->setEchoChoice(&screen.MSComm1.Echo(), nullptr);
  strip->setGeometry(0, design.height(), design.width(), kHeight);
  screen.setFixedSize(design.width(), design.height() + kHeight);
  // The shortcut belongs to the form, not to the strip, so it works wherever the focus is in that
  // window.
  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), &screen);
  f12->setObjectName(QStringLiteral("MonitorShortcut"));
  connect(f12, &QShortcut::activated, strip, &StatusStrip::monitorRequested);
  return strip;
}

// The control and the tap are held by reference and must outlive every refresh. The labels, menu
// and layout are children of the strip and go with it.
StatusStrip::StatusStrip(const CommControl& control, const Traffic& tap, QWidget* parent)
    : QFrame(parent), control_(control), tap_(tap) {
  setObjectName(QStringLiteral("StatusStrip"));
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setAutoFillBackground(true);

  port_ = MakeField(this, "StatusPort");
  settings_ = MakeField(this, "StatusSettings");
  state_ = MakeField(this, "StatusState");
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  counts_ = MakeField(this, "StatusCounts");
  times_ = MakeField(this, "StatusTimes");
  hint_ = MakeField(this, "StatusHint");
  hint_->hide();
  monitor_ = new QToolButton(this);
  monitor_->setObjectName(QStringLiteral("StatusMonitor"));
  monitor_->setText(tr("通信监视 F12"));
  monitor_->setToolTip(tr("打开通信监视窗口：每一帧的时间、字节和含义"));
  monitor_->setAutoRaise(true);
  connect(monitor_, &QToolButton::clicked, this, &StatusStrip::monitorRequested);

  // How the adapter's echo is taken, for the whole program.
  echoMenu_ = new QMenu(tr("适配器回显"), this);
  echoMenu_->setObjectName(QStringLiteral("EchoMenu"));
  auto* choices = new QActionGroup(echoMenu_);
  const struct {
    EchoChoice choice;
    QString text;
  } items[] = {
      {EchoChoice::Detect, tr("自动检测回显（默认）")},
      {EchoChoice::Remove, tr("总是去除回显")},
      {EchoChoice::Keep, tr("从不去除回显（适配器不回显）")},
  };
  for (const auto& item : items) {
    QAction* a = echoMenu_->addAction(item.text);
    a->setCheckable(true);
    // The enum value travels in the action as an int; showEchoMenu and chooseEcho both convert by
    // it, so the order of the entries does not matter.
    a->setData(static_cast<int>(item.choice));
    a->setObjectName(QStringLiteral("Echo_") + EchoChoiceText(item.choice));
    // The group is exclusive, so ticking one entry clears the others.
    choices->addAction(a);
    // Only a user's choice emits triggered. The setChecked calls in showEchoMenu do not, so
    // opening the menu never sets a choice.
    connect(a, &QAction::triggered, this, [this, a] { chooseEcho(a->data().toInt()); });
  }
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &StatusStrip::showEchoMenu);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 1, 4, 1);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(0);
  grid->addWidget(port_, 0, 0);
  grid->addWidget(settings_, 0, 1);
  grid->addWidget(state_, 0, 2);
  grid->addWidget(monitor_, 0, 3, Qt::AlignRight);
  grid->addWidget(counts_, 1, 0, 1, 2);
  grid->addWidget(times_, 1, 2, 1, 2);
  // The hint lies over the same cells as the counters and times. refresh must therefore show
  // either the hint or those two, never both.
  grid->addWidget(hint_, 1, 0, 1, 4);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &StatusStrip::refresh);
  timer_.start();
  // Fills the labels at once; otherwise they would stay blank until the first timeout, 500 ms
  // later.
  refresh();
}

// The first condition that holds decides, so the order is the priority: line lost, line closed,
// recent command outcome, silence, working, waiting. A lost line is tested before a closed one so
// that it is not reported as merely not open.
QString StatusStrip::stateWord(QColor* colour, QString* hint) const {
  hint->clear();
  const LineKind kind = KindOfPortText(control_.DeviceName());
  const bool network = kind == LineKind::RtuOverTcp || kind == LineKind::ModbusTcp;
  if (control_.Lost()) {
    *colour = Qt::red;
    return network ? tr("连接已断开") : tr("串口已断开");
  }
  if (!control_.PortOpen()) {
    *colour = Qt::darkGray;
    return network ? tr("未连接") : tr("串口未打开");
  }
  const TrafficFigures& f = tap_.figures();
  // A command's outcome stays in the strip for a while, the latest first.
  const qint64 now = control_.NowNs();
  // A negative time means there has been no notice. One given at 12 s is shown until just before
  // 22 s.
  const bool notice = f.lastNoticeNs >= 0 && now - f.lastNoticeNs < kUnconfirmedShownNs;
  const bool unconfirmed =
      f.lastUnconfirmedNs >= 0 && now - f.lastUnconfirmedNs < kUnconfirmedShownNs;
  // When both are recent the later one wins, and at equal times the unconfirmed command does.
  if (unconfirmed && (!notice || f.lastUnconfirmedNs >= f.lastNoticeNs)) {
    *colour = Qt::red;
    return tr("“%1”未确认").arg(f.lastUnconfirmed);
  }
  if (notice) {
    *colour = f.lastNoticeAlarm ? QColor(Qt::red) : QColor(Qt::darkGreen);
    return f.lastNotice;
  }
  // A start time still ahead of the clock does not count as silence.
  if (f.firstUnansweredNs >= 0 && control_.NowNs() >= f.firstUnansweredNs) {
    const qint64 silent = control_.NowNs() - f.firstUnansweredNs;
    if (silent >= kSilenceNs) {
      *colour = Qt::red;
      // Where the connection is set, a line that never answers is most
      // often a wrong device ID or baud rate.
      if (mainScreen_ && silent >= kSilenceHintNs)
        *hint = tr("请检查设备ID号和波特率，或用 工具 → 查找控制器…");
      // Whole seconds, rounded down: 2.7 s reads as 2. The one-second threshold above keeps this
      // from ever showing 0.
      return tr("无应答 %1 秒").arg(silent / 1'000'000'000);
    }
  }
  // Reached also while a request has been waiting for less than a second, so ordinary gaps between
  // request and answer do not make the word flicker.
  if (f.answered > 0) {  // the line works; a refusal shows in the counts
    *colour = QColor(0, 128, 0);
    return tr("通信正常");
  }
  *colour = palette().color(QPalette::WindowText);
  return tr("等待应答");
}

// Neither pointer is owned. A null echo turns the menu off, and null settings mean that the choice
// is not stored.
void StatusStrip::setEchoChoice(AdapterEcho* echo, Settings* settings) {
  echo_ = echo;
  keptSettings_ = settings;
}

void StatusStrip::showEchoMenu(const QPoint& at) {
  if (!echo_) return;
  // The ticks are read from the echo object at each opening, so a choice made elsewhere shows
  // correctly.
  for (QAction* a : echoMenu_->actions())
    a->setChecked(a->data().toInt() == static_cast<int>(echo_->choice()));
  echoMenu_->popup(mapToGlobal(at));
}

void StatusStrip::chooseEcho(int choice) {
  if (!echo_) return;
  const auto c = static_cast<EchoChoice>(choice);
  echo_->setChoice(c);
  if (keptSettings_) keptSettings_->setAdapterEcho(EchoChoiceText(c));
  refresh();
}

// Only an open serial port can have this notice; for other kinds of line the cast gives null and
// the result is empty.
QString StatusStrip::latencyNotice() {
  const auto* line = dynamic_cast<const SerialPortLine*>(&control_.line());
  const QString notice = line && line->isOpen() ? line->latencyNotice() : QString();
  if (notice.isEmpty()) return QString();
  // Shared by all strips, so a strip on the next screen does not repeat a notice already shown in
  // this run.
  static QSet<QString> told;
  const qint64 now = control_.NowNs();
  // A negative end time means this strip has not begun a notice. The first one fixes the end: seen
  // at 5 s, it shows until 35 s, and later refreshes do not extend it.
  if (latencyUntilNs_ < 0) {
    if (told.contains(notice)) return QString();
    told.insert(notice);
    latencyUntilNs_ = now + kLatencyShownNs;
  }
  return now < latencyUntilNs_ ? notice : QString();
}

void StatusStrip::refresh() {
  // The framing belongs to a serial line (a device server has one behind
  // it); Modbus TCP and the built-in controller have none.
  QString settings = QStringLiteral("—");
  if (control_.Settings().isEmpty()) {
    port_->setText(tr("串口：未设定"));
    // Clearing the tooltip also resets the comparison below, so the same port is written into the
    // label again when it comes back.
    port_->setToolTip(QString());
  } else {
    const QString device = control_.DeviceName();
    // A network line or the built-in controller is named as such.
    const QString line = LineLabel(device);
    const QString port = !line.isEmpty() ? tr("线路 %1").arg(line)
                         : control_.PortName().isEmpty()
                             ? tr("串口 %1  %2").arg(control_.CommPort()).arg(device)
                             : tr("串口 %1").arg(device);
    // The tooltip holds the full text and serves as the record of what was last set; the label
    // itself may hold a shortened form that would not compare equal.
    if (port_->toolTip() != port) {
      port_->setToolTip(port);
      port_->setText(port_->fontMetrics().elidedText(port, Qt::ElideMiddle, 260));
    }
    const LineKind kind = KindOfPortText(device);
    if (kind == LineKind::ModbusTcp)
      settings = tr("Modbus TCP");
    else if (kind != LineKind::Builtin)
      settings = control_.Settings();
  }
  // The adapter hands back every request: its echo is taken off.
  QString echoTip = tr("右键：适配器回显的处理方式");
  if (control_.PortOpen() && control_.RemovesEcho()) {
    // The echo note follows the framing, or replaces the dash where there is no framing to show.
    settings = (settings == QStringLiteral("—") ? QString() : settings + QStringLiteral("  ")) +
               tr("适配器回显：已去除");
    echoTip = tr("适配器把每个请求原样送回。这些回显已从接收的数据中去除，"
                 "只有控制器的应答才确认命令。右键可更改。");
  }
  if (settings_->text() != settings) settings_->setText(settings);
  if (settings_->toolTip() != echoTip) settings_->setToolTip(echoTip);

  QColor colour;
  QString hint;
  const QString word = stateWord(&colour, &hint);
  // Asked only when there is no advice on what to check, so the notice's 30 seconds do not start
  // while that advice occupies the row.
  if (hint.isEmpty()) hint = latencyNotice();
  // A long notice (a gateway's 0B) is whole on the second line and in the
  // tooltip; the state keeps what fits, with an ellipsis, never a word cut.
  QString shown = word;
  if (state_->toolTip() != word || state_->text() != word) {
    // The whole word goes in first so that the layout gives the label its room for the full text;
    // measuring with a shortened word could keep it short after space became available.
    state_->setText(word);
    // The room the strip's layout gives it with the whole text.
    if (layout()) layout()->activate();
    const int room = state_->width();
    // Before the strip is visible its width is not yet meaningful, so the word stays whole until a
    // later refresh.
    if (state_->isVisible() && room > 0 && state_->fontMetrics().horizontalAdvance(word) > room) {
      shown = state_->fontMetrics().elidedText(word, Qt::ElideRight, room);
      state_->setText(shown);
    }
    state_->setToolTip(shown != word ? word : QString());
  } else {
    shown = state_->text();
  }
  // A shortened state word takes the second row only if neither advice nor a latency notice needs
  // it.
  if (shown != word && hint.isEmpty()) hint = word;
  const int line = hint_->parentWidget() ? hint_->parentWidget()->width() - 12 : 0;
  // With no usable width the hint is left whole. When it is shortened, the tooltip below carries
  // the full text.
  const QString fitted = line > 0 ? hint_->fontMetrics().elidedText(hint, Qt::ElideRight, line) : hint;
  if (hint_->text() != fitted) hint_->setText(fitted);
  hint_->setToolTip(fitted != hint ? hint : QString());
  hint_->setVisible(!hint.isEmpty());
  counts_->setVisible(hint.isEmpty());
  times_->setVisible(hint.isEmpty());
  // The palette is set only when the colour changes, which spares the label an update on every
  // tick.
  if (state_->palette().color(QPalette::WindowText) != colour) {
    QPalette p = state_->palette();
    p.setColor(QPalette::WindowText, colour);
    state_->setPalette(p);
  }

  const TrafficFigures& f = tap_.figures();
  QString counts = tr("请求 %1   应答 %2   CRC 错误 %3   长度错误 %4")
                       .arg(f.written)
                       .arg(f.answered)  // every answer, used by the screen or not
                       .arg(f.badCrc)
                       .arg(f.tooShort);
  // This counter and the two after it appear only once they are above zero, which keeps the row
  // short on a line that works.
  if (f.writeFailed > 0) counts += tr("   发送失败 %1").arg(f.writeFailed);
  // Answers that were refusals by exception: counted among the answers, and
  // shown, so that a controller refusing every poll read is seen.
  if (f.refused > 0) counts += tr("   拒绝 %1").arg(f.refused);
  if (f.unconfirmed > 0) counts += tr("   未确认 %1").arg(f.unconfirmed);
  counts_->setText(counts);
  // The mean runs over accepted replies alone: 84 ms over 4 gives 21.0. With none, -1 avoids
  // dividing by zero and makes Milliseconds show a dash.
  const double average = f.accepted > 0 ? f.responseMsSum / static_cast<double>(f.accepted) : -1;
  times_->setText(
      tr("响应 %1 ms   平均 %2 ms").arg(Milliseconds(f.lastResponseMs), Milliseconds(average)));
}

}  // namespace k9t
