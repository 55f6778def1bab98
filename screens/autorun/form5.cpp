#include "screens/autorun/form5.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QSpinBox>
#include <QFileDialog>

#include "files/settings.h"
#include "link/comm_control.h"
#include "link/module1.h"
#include "link/protocol/pairs.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "screens/autorun/capture_file.h"
#include "screens/autorun/lamp.h"
#include "screens/notice_box.h"
#include "screens/numeric_text.h"
#include "screens/register_box.h"
#include "screens/screen_host.h"
#include "screens/tooltips.h"
#include "screens/widgets.h"

namespace k9t {
namespace {

// The poll cycle: the block each step reads and the tag it notes.
struct PollBlock {
  std::uint8_t state;
  HoldingRegister first;
  int quantity;
  std::uint8_t tag;
};
constexpr PollBlock kPoll[] = {
    {0, reg::RunCountLow, 5, 1},     // 40020-40024: run count, spare, coordinate 1
    {1, reg::RunningStep, 8, 2},     // 40042-40049: step, inputs 1-5, output 1, motor 1
    {2, reg::Output2State, 2, 3},    // 40056-40057: outputs 2 and 3
    {3, reg::Coordinate2Low, 2, 4},  // 40097-40098: coordinate 2
    {4, reg::Motor2State, 1, 5},     // 40105: motor 2
};

const PollBlock* PollAt(std::uint8_t state) {
  for (const PollBlock& b : kPoll)
    if (b.state == state) return &b;
  return nullptr;
}

bool IsButtonCode(std::uint8_t code) {
  return code >= 10 && code <= 15;
}

constexpr auto kRead = modbus::kReadHoldingRegisters;

// Most values stand still between two cycles; a line edit lays its text out
// and repaints on every setText, same text or not.
void Show(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

}  // namespace

const Form5::Command Form5::kCommands[6] = {
    {&Form5::Command2, "Command2", QT_TRANSLATE_NOOP("k9t::Form5", "工程启动00009"), 10,
     coil::ProjectStart},
    {&Form5::Command3, "Command3", QT_TRANSLATE_NOOP("k9t::Form5", "工程停止00004"), 11,
     coil::ProjectStop},
    {&Form5::Command4, "Command4", QT_TRANSLATE_NOOP("k9t::Form5", "回数据零1 00007"), 12,
     coil::DataZero1},
    {&Form5::Command5, "Command5", QT_TRANSLATE_NOOP("k9t::Form5", "坐标清零1 00011"), 13,
     coil::ClearCoordinate1},
    {&Form5::Command6, "Command6", QT_TRANSLATE_NOOP("k9t::Form5", "回数据零2 00025"), 14,
     coil::DataZero2},
    {&Form5::Command7, "Command7", QT_TRANSLATE_NOOP("k9t::Form5", "坐标清零2 00026"), 15,
     coil::ClearCoordinate2},
};

QString Form5::RunCountRange() {
  return tr("运行次数必须在 0 到 2147483647 之间；这个值不会写入控制器。");
}

QString Form5::WritingHint() {
  return tr("正在写入运行次数，显示暂停。点击任一按钮或再次点击运行次数框结束。");
}

const Form5::Command* Form5::CommandFor(std::uint8_t code) {
  for (const Command& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}

const QColor Form5::kLampOn(0, 190, 0);
const QColor Form5::kLampOff(160, 160, 160);

QColor Form5::LampColour(const QLineEdit* box) {
  const Lamp* lamp = LampOf(box);
  return lamp ? lamp->colour() : QColor();
}

QByteArray Form5::CycleHeader() {
  return tr(capture_file::kLogHead).toUtf8() + "\r\n";
}

Form5::Form5(Module1& link, ScreenHost& host)
    : Screen(kNumber, link, host),
      own_(host.KeptAutoRun() ? nullptr : std::make_unique<AutoRunRecord>()),
      record_(host.KeptAutoRun() ? host.KeptAutoRun() : own_.get()),
      recorder_(record_->history) {
  buildControls();
  placeControls();
  Timer1.setInterval(kIntervalMs);
  FastTimer.setObjectName(QStringLiteral("FastTimer"));
  FastTimer.setSingleShot(true);
  FastTimer.setTimerType(Qt::PreciseTimer);
  connect(&FastTimer, &QTimer::timeout, this, &Form5::fastDue);
  // After the base's tick: the capture's time, the panel's words.
  connect(&Timer1, &QTimer::timeout, this, &Form5::afterTimerTick);
  recorder_.onFinished([this](std::unique_ptr<CaptureRecord> c) { captureFinished(std::move(c)); });
  // The line went: the lines break there, and a trigger on it fires.
  connect(&MSComm1, &CommControl::Fault, this, [this] {
    if (!MSComm1.Lost()) return;
    addBreak();
    recorder_.Loss(Now(), tr("线路中断"));
  });
}

Form5::~Form5() {
  FastTimer.stop();
  // Leaving ends a capture under way: kept with what it holds.
  recorder_.onFinished([this](std::unique_ptr<CaptureRecord> c) {
    if (!c->rows.empty()) record_->Keep(std::move(c));
  });
  recorder_.Stop(Now());
}

void Form5::load() {
  Screen::load();
  CommandCode = kNoCommand;
  // A new visit: what the plot showed before it is no stretch of this one.
  addBreak();
}

double Form5::Now() {
  return record_->history.SecondsAt(MSComm1.NowNs());
}

std::optional<std::int64_t> Form5::TypedRunCount() const {
  return TypedWhole(Text3->text(), 1, 0, kMaxRunCount);
}

// The tick table, in its order; at most one request a tick.
void Form5::OnTick() {
  // A button's coil goes out at the start of a poll cycle, or once it has
  // waited a response timeout for one: a poll read that keeps failing does
  // not hold a command back. A stop goes at the first free line, ahead of a
  // command in flight.
  if (IssueQueued(kCommandInFlight, CommState == 0 || CommState == kFastCoordinate1)) return;
  // In flight: nothing else goes out until its outcome. A once-command is
  // written once per press, the stop until its echo.
  if (CommState == kCommandInFlight) {
    if (const CommandRow* row = CommandInFlight()) WriteCoil(Coil{row->number});
    return;
  }
  if (CommandCode == kWritingRunCount) {
    // The poll pauses: the plot's lines break here.
    if (!paused_) addBreak();
    paused_ = true;
    writeRunCount();
    return;
  }
  paused_ = false;
  // The same read again: its reply did not come (or could not be used).
  const bool again = CommState.entries() == readEntries_;
  if (CommState == kFastCoordinate1 || CommState == kFastCoordinate2) {
    const bool first = CommState == kFastCoordinate1;
    // 40022-40024 and 40097-40098: answers of different lengths, so that
    // the answer to a copy of one read, when another answer was lost,
    // is never taken for the other read's.
    if (!(first ? ReadRegisters(reg::RunCountSpare, 3) : ReadRegisters(reg::Coordinate2Low, 2)))
      return;
    ReplyTag = first ? 6 : 7;
  } else if (const PollBlock* b = PollAt(CommState)) {
    if (!ReadRegisters(b->first, b->quantity)) return;
    ReplyTag = b->tag;
    if (b->state == 0 && Capturing()) designStartNs_ = MSComm1.NowNs();
  } else {
    return;
  }
  readEntries_ = CommState.entries();
  if (again) {
    addBreak();
    recorder_.Loss(Now(), tr("应答丢失，读取重发"));
  }
}

void Form5::writeRunCount() {
  // The box as it stands at this tick; a value that does not fit the pair
  // is not written while it stands.
  showRunCountState();
  // Only what the operator's last edit left there: a text the program put
  // into the box since is never written.
  if (Text3->text() != edited_) return;
  const auto n = TypedRunCount();
  if (!n) return;
  const WordPair pair = SplitPair(*n);
  link.TxWords = {pair.low, pair.high};
  WriteRegisters(reg::RunCountLow, 2);  // its replies are not examined
}

// The reply rows, in their order; at most one matches.
void Form5::OnReply(const Reply& r) {
  // 1: the echo of the command in flight restarts the poll.
  if (CommState == kCommandInFlight && r.Is(modbus::kWriteSingleCoil)) {
    endCommand();
  } else if (ReplyTag == 1 && CommState == 0 && r.Is(kRead, 13)) {
    // Bytes 7 and 8 (40022) are not used. While the operator's count is
    // being written the box is the operator's.
    runCount_ = ShowInteger(r.Pair(3));
    if (CommandCode != kWritingRunCount) Show(Text3, runCount_);
    coordinate1_ = r.Pair(9);
    Show(Text1, ShowSignedHundredths(coordinate1_));
    addCoordinate(1, coordinate1_);
    observe(Watched::RunCount, 0, r.Pair(3));
    CommState = 1;
  } else if (ReplyTag == 2 && CommState == 1 && r.Is(kRead, 19)) {
    Show(Text2, ShowInteger(r.Word(3)));
    QLineEdit* const states[] = {Text8, Text9, Text10, Text11, Text12, Text5, Text4};
    for (int i = 0; i < 7; ++i) showState(states[i], r.Word(5 + 2 * i));
    observe(Watched::Step, 0, r.Word(3));
    for (int i = 0; i < 5; ++i) observe(Watched::Input, i + 1, r.Word(5 + 2 * i));
    observe(Watched::Output, 1, r.Word(15));
    observe(Watched::Motor, 1, r.Word(17));
    CommState = 2;
  } else if (ReplyTag == 3 && CommState == 2 && r.Is(kRead, 7)) {
    showState(Text6, r.Word(3));
    showState(Text7, r.Word(5));
    observe(Watched::Output, 2, r.Word(3));
    observe(Watched::Output, 3, r.Word(5));
    CommState = 3;
  } else if (ReplyTag == 4 && CommState == 3 && r.Is(kRead, 7)) {
    const std::uint32_t coordinate2 = r.Pair(3);
    Show(Text14, ShowSignedHundredths(coordinate2));
    addCoordinate(2, coordinate2);
    CommState = 4;
  } else if (ReplyTag == 5 && CommState == 4 && r.Is(kRead, 5)) {
    showState(Text13, r.Word(3));
    observe(Watched::Motor, 2, r.Word(3));
    logCycle();
    // The next tick starts a new cycle; while a capture runs, the fast reads.
    CommState = Capturing() ? kFastCoordinate1 : 0;
  } else if (ReplyTag == 6 && CommState == kFastCoordinate1 && r.Is(kRead, 9)) {
    // 40022 is not used, as in the design's first read.
    coordinate1_ = r.Pair(5);
    Show(Text1, ShowSignedHundredths(coordinate1_));
    addCoordinate(1, coordinate1_);
    CommState = kFastCoordinate2;
  } else if (ReplyTag == 7 && CommState == kFastCoordinate2 && r.Is(kRead, 7)) {
    Show(Text14, ShowSignedHundredths(r.Pair(3)));
    addCoordinate(2, r.Pair(3));
    // About once a second a whole design cycle, so that the boxes and the
    // triggers on them stay current.
    const bool design = !Capturing() || MSComm1.NowNs() - designStartNs_ >= kDesignCycleEveryNs;
    CommState = design ? 0 : kFastCoordinate1;
  } else {
    return;
  }
  scheduleFast();
}

void Form5::showState(QLineEdit* box, std::uint16_t value) {
  // A state register: "ON" only for exactly 1.
  const bool on = value == 1;
  Show(box, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
  if (Lamp* lamp = LampOf(box)) lamp->setColour(on ? kLampOn : kLampOff);
}

void Form5::logCycle() {
  if (!record_->log.running()) return;
  QStringList row{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                  runCount_, Text2->text(), Text1->text(), Text14->text()};
  for (QLineEdit* box : {Text8, Text9, Text10, Text11, Text12, Text5, Text6, Text7, Text4, Text13})
    row << box->text();
  record_->log.add(row.join(u',').toUtf8() + "\r\n");
}

void Form5::endCommand() {
  // The command in flight is done with; a click on another button meanwhile
  // goes out at the start of the next cycle, and a click on the run-count
  // box meanwhile (19 or 20) is kept.
  if (const CommandRow* row = CommandInFlight())
    recorder_.Outcome(Now(), tr("“%1”已确认").arg(CaptionOf(*row)));
  CommState = 0;
  ReplyTag = 0;
  if (IsButtonCode(CommandCode)) CommandCode = CodeOf(QueuedCommand());
  showRunCountState();
}

std::uint8_t Form5::CodeOf(const CommandRow* row) {
  if (row)
    for (const Command& c : kCommands)
      if (QByteArrayView(row->control) == QByteArrayView(c.name)) return c.code;
  return kNoCommand;
}

void Form5::settleCode() {
  // CommandCode names the button whose command waits or is in flight.
  if (!IsButtonCode(CommandCode)) return;
  if (const CommandRow* held = QueuedCommand())
    CommandCode = CodeOf(held);
  else if (const CommandRow* flying = CommandInFlight())
    CommandCode = CodeOf(flying);
  else
    CommandCode = kNoCommand;
}

QString Form5::CaptionOf(const CommandRow& row) const {
  if (QByteArrayView(row.control) == "Text3") return tr("运行次数");
  return Screen::CaptionOf(row);
}

void Form5::OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current) {
  recorder_.Outcome(Now(), LastTold().isEmpty() ? CaptionOf(row) : LastTold());
  if (QByteArrayView(row.control) == "Text3") {
    // Refused: the box shows why and is not written again until its text
    // changes. Not sent: the write ends and the poll goes on.
    if (outcome == CommandOutcome::Refused) {
      controllerRefusal_ = LastTold();
      CommandCode = kRunCountArmed;
      // A state entry of its own, so that the next value may be written;
      // the poll keeps its place and resumes there.
      if (CommState != kCommandInFlight) CommState = static_cast<std::uint8_t>(CommState);
    } else {
      CommandCode = kNoCommand;
    }
    showRunCountState();
    return;
  }
  // The poll resumes all the same; the operator decides what to do next.
  // A stop not confirmed yet goes on being written beside the poll.
  if (current && CommState == kCommandInFlight && outcome != CommandOutcome::Confirmed)
    endCommand();
  else
    settleCode();
}

void Form5::clickCommand(std::uint8_t code) {
  // A later click before the command has gone out replaces it; it also ends
  // a run-count write. A command that may not go now is told at once.
  if (!Press(CommandFor(code)->name)) return;
  CommandCode = code;
  showRunCountState();
}

void Form5::clickRunCount() {
  ForgetQueued();
  CommandCode = kRunCountArmed;
  showRunCountState();
}

void Form5::runCountChanged() {
  controllerRefusal_.clear();  // a new value: the refusal no longer stands for it
  showRunCountState();
}

void Form5::runCountTyped() {
  // Only the operator's own edit (a key, a paste, a cut, an undo) writes:
  // the poll's count the program puts into the box is never written back.
  // A key arms the box as a click does; focus alone does not.
  edited_ = Text3->text();
  if (CommandCode != kRunCountArmed && CommandCode != kWritingRunCount) {
    ForgetQueued();
    CommandCode = kRunCountArmed;
  }
  if (CommandCode == kRunCountArmed) CommandCode = kWritingRunCount;
  showRunCountState();
}

void Form5::showRunCountState() {
  const bool writing = CommandCode == kWritingRunCount;
  const bool refused = writing && !TypedRunCount();
  WriteHint->setVisible(writing);
  QString notNumber;
  if (refused && !ParseNumber(Text3->text()))
    notNumber = Text3->text().trimmed().isEmpty()
                    ? tr("运行次数没有填写数值，不会写入控制器。")
                    : tr("运行次数的“%1”不是一个数，不会写入控制器。")
                          .arg(register_box::Quoted(Text3->text()));
  const QString why = refused ? (notNumber.isEmpty() ? RunCountRange() : notNumber)
                              : controllerRefusal_;
  const QString tip = why.isEmpty() ? tooltips::Of(Text3) : why;
  if (refused == refused_ && tip == Text3->toolTip()) return;
  refused_ = refused;
  Text3->setStyleSheet(why.isEmpty()
                           ? QString()
                           : QStringLiteral("QLineEdit { border: 2px solid rgb(255, 0, 0); }"));
  Text3->setToolTip(tip);
}


// --- The capture ---------------------------------------------------------------

void Form5::addCoordinate(int motor, std::uint32_t pair) {
  // Timed at the reply's arrival, the moment it is decoded.
  const double v = double(SignedPair(pair)) / 100.0;
  const PlotHistory::Sample row{Now(), motor == 1 ? v : PlotHistory::kNone,
                                motor == 2 ? v : PlotHistory::kNone};
  Plot->addRow(row);
  recorder_.Row(row);
}

void Form5::addBreak() {
  const PlotHistory::Sample row{Now(), PlotHistory::kNone, PlotHistory::kNone};
  Plot->addRow(row);
  recorder_.Row(row);
}

void Form5::observe(Watched what, int index, qint64 value) {
  recorder_.Observe(Now(), what, index, value);
}

void Form5::arm() {
  if (Panel->stepRefused()) {
    Panel->TriggerStep->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid rgb(255, 0, 0); }"));
    Panel->showState(tr("“%1”不是步号（0 到 65535，空着表示任何变化），没有开始捕获")
                         .arg(register_box::Quoted(Panel->TriggerStep->text())));
    return;
  }
  Panel->TriggerStep->setStyleSheet(QString());
  recorder_.Arm(Panel->settings(), Now());
  designStartNs_ = MSComm1.NowNs();
  showCaptureState();
  scheduleFast();
}

void Form5::stopCapture() {
  recorder_.Stop(Now());
  endFast();
  showCaptureState();
}

void Form5::captureFinished(std::unique_ptr<CaptureRecord> capture) {
  const double trigger = capture->triggerSeconds;
  std::shared_ptr<const CaptureRecord> kept = record_->Keep(std::move(capture));
  // The frozen capture is shown until the next one; a reference lies at its
  // trigger in the live view.
  Plot->setLiveAlignment(trigger);
  Plot->showCapture(kept);
  fillViews();
  if (!recorder_.running()) endFast();
  showCaptureState();
}

void Form5::endFast() {
  FastTimer.stop();
  // The design's cycle resumes with its first read.
  if (CommState == kFastCoordinate1 || CommState == kFastCoordinate2) {
    CommState = 0;
    ReplyTag = 0;
  }
}

void Form5::scheduleFast() {
  if (!Capturing() || !MSComm1.PortOpen()) return;
  const bool polling = CommState <= 4 || CommState == kFastCoordinate1 ||
                       CommState == kFastCoordinate2;
  if (!polling || CommandCode == kWritingRunCount) return;
  // Looked at once the reply's batch has been dealt with: until then the
  // line still counts the reply as unfinished.
  FastTimer.start(0);
}

void Form5::fastDue() {
  if (!Capturing() || !MSComm1.PortOpen()) return;
  if (MSComm1.LineBusy()) {
    // The gap after the reply (3.5 characters), in whole milliseconds
    // rounded up: never before the line is free. Longer (a reply still
    // due) is the timer tick's, which repeats at the link's pace.
    const qint64 wait = MSComm1.LineFreeAtNs() - MSComm1.NowNs();
    if (wait < 50'000'000)
      FastTimer.start(static_cast<int>(std::max<qint64>(1, (wait + 999'999) / 1'000'000)));
    return;
  }
  Tick();
}

void Form5::afterTimerTick() {
  recorder_.Poll(Now());
  // The panel follows the capture and, in the live view, the reading
  // between the markers as rows come in.
  if (++ticks_ % 3 == 0) {
    showCaptureState();
    if (Plot->showsLive() && Plot->marker(0) && Plot->marker(1)) Panel->showReading(Plot->reading());
  }
}

void Form5::showCaptureState() {
  const bool running = Capturing();
  Panel->Arm->setEnabled(!running);
  Panel->StopCapture->setEnabled(running);
  Panel->ForceTrigger->setEnabled(recorder_.state() == CaptureRecorder::State::Armed);
  FastHint->setVisible(running);
  const auto& captures = record_->captures();
  QString last;
  if (!captures.empty()) {
    const CaptureRecord& c = *captures.back();
    last = c.end == CaptureRecord::End::Full
               ? tr("捕获 %1 已满（%2 行）：%3").arg(c.number).arg(c.rows.size()).arg(c.what)
           : c.end == CaptureRecord::End::Stopped
               ? tr("捕获 %1 提前结束：%2").arg(c.number).arg(c.what)
               : tr("已冻结：捕获 %1，%2").arg(c.number).arg(c.what);
  }
  const double now = Now();
  QString text;
  switch (recorder_.state()) {
    case CaptureRecorder::State::Idle:
      text = last.isEmpty() ? tr("未在捕获") : last;
      break;
    case CaptureRecorder::State::Armed:
      text = tr("等待触发：%1").arg(CaptureRecorder::Describe(recorder_.settings()));
      if (!last.isEmpty()) text += u'\n' + last;
      break;
    case CaptureRecorder::State::Collecting:
      text = tr("已触发：%1\n记录触发后 %2 / %3 秒")
                 .arg(recorder_.collecting()->what)
                 .arg(std::clamp(now - recorder_.triggerSeconds(), 0.0,
                                 recorder_.settings().postSeconds),
                      0, 'f', 1)
                 .arg(recorder_.settings().postSeconds, 0, 'f', 1);
      break;
  }
  Panel->showState(text);
  Panel->UseAsReference->setEnabled(!Plot->showsLive());
  Panel->ClearReference->setEnabled(Plot->reference() != nullptr);
}

void Form5::fillViews() {
  QComboBox* views = Panel->ViewChoice;
  const QSignalBlocker quiet(views);
  views->clear();
  views->addItem(tr("实时"), 0);
  if (const auto& opened = record_->opened)
    views->addItem(tr("文件 %1").arg(QFileInfo(opened->file).fileName()), -1);
  const auto& captures = record_->captures();
  for (auto it = captures.rbegin(); it != captures.rend(); ++it)
    views->addItem(tr("捕获 %1  %2  %3")
                       .arg((*it)->number)
                       .arg((*it)->triggeredAt.toString(QStringLiteral("HH:mm:ss")), (*it)->what),
                   (*it)->number);
  int at = 0;
  if (const auto& shown = Plot->shownCapture())
    at = views->findData(shown == record_->opened ? -1 : shown->number);
  views->setCurrentIndex(std::max(0, at));
  showCaptureState();
}

void Form5::viewChosen(int index) {
  const int which = Panel->ViewChoice->itemData(index).toInt();
  if (which == 0)
    Plot->showLive();
  else if (which < 0)
    Plot->showCapture(record_->opened);
  else
    Plot->showCapture(record_->Find(which));
  Panel->showReading(Plot->reading());
  showCaptureState();
}

QString Form5::chooseFile() {
  if (chooseOpen_) return chooseOpen_(window());
  return QFileDialog::getOpenFileName(window(), tr("打开"), QString(),
                                      tr("CSV 文件 (*.csv);;所有文件 (*)"));
}

void Form5::setFileChoosers(const std::function<QString()>& choose) {
  chooseOpen_ = [choose](QWidget*) { return choose(); };
  Plot->setFileChooser([choose](QWidget*, const QString&) { return choose(); });
  Log->setFileChooser([choose](QWidget*, const QString&) { return choose(); });
}

bool Form5::OpenCapture(const QString& path, bool asReference) {
  if (path.isEmpty()) return false;
  QString error;
  std::unique_ptr<CaptureRecord> opened = capture_file::Open(path, &error);
  if (!opened) {
    // Refused in words, beside the window; the plot stays as it was.
    Tell(error, QStringLiteral("capture-file"));
    return false;
  }
  host.Withdraw(QStringLiteral("capture-file"));
  std::shared_ptr<const CaptureRecord> capture(std::move(opened));
  if (asReference) {
    record_->reference = capture;
    // In the live view it lies where the last capture triggered, or, with
    // none yet, at the newest sample: its pre-trigger time before it.
    if (record_->captures().empty() && !record_->history.samples().empty())
      Plot->setLiveAlignment(record_->history.samples().back().t);
    Plot->setReference(capture);
  } else {
    record_->opened = capture;
    Plot->showCapture(capture);
    fillViews();
  }
  showCaptureState();
  return true;
}

void Form5::buildCapture() {
  Panel = new CapturePanel(this);
  FastHint = MakeGroundLabel(this, "FastHint",
                             tr("正在捕获：坐标随每次应答更新，运行次数、当前步和各状态每秒更新一次。"),
                             QColor(200, 230, 255));
  FastHint->setWordWrap(true);
  FastHint->setVisible(false);
  connect(Panel->Arm, &QPushButton::clicked, this, &Form5::arm);
  connect(Panel->StopCapture, &QPushButton::clicked, this, &Form5::stopCapture);
  connect(Panel->ForceTrigger, &QPushButton::clicked, this, [this] {
    recorder_.Force(Now());
    showCaptureState();
  });
  connect(Panel->ViewChoice, &QComboBox::activated, this, &Form5::viewChosen);
  connect(Panel->OpenFile, &QPushButton::clicked, this, [this] { OpenCapture(chooseFile(), false); });
  connect(Panel->OpenReference, &QPushButton::clicked, this,
          [this] { OpenCapture(chooseFile(), true); });
  connect(Panel->ExportCapture, &QPushButton::clicked, Plot, &CoordinatePlot::exportCsv);
  connect(Panel->UseAsReference, &QPushButton::clicked, this, [this] {
    if (!Plot->shownCapture()) return;
    record_->reference = Plot->shownCapture();
    Plot->setReference(record_->reference);
    showCaptureState();
  });
  connect(Panel->ClearReference, &QPushButton::clicked, this, [this] {
    record_->reference.reset();
    Plot->setReference(nullptr);
    showCaptureState();
  });
  connect(Panel->ClearMarkers, &QPushButton::clicked, Plot, &CoordinatePlot::clearMarkers);
  connect(Plot, &CoordinatePlot::markersChanged, this, [this] { Panel->showReading(Plot->reading()); });
  connect(Panel->TriggerStep, &QLineEdit::textChanged, this,
          [this] { Panel->TriggerStep->setStyleSheet(QString()); });
  // How many captures the program keeps: remembered in the settings.
  Settings* settings = host.KeptSettings();
  if (settings)
    if (const auto n = settings->capturesKept()) record_->setCapturesKept(*n);
  Panel->CapturesKept->setValue(record_->capturesKept());
  connect(Panel->CapturesKept, &QSpinBox::valueChanged, this, [this](int n) {
    record_->setCapturesKept(n);
    if (Settings* s = this->host.KeptSettings()) s->setCapturesKept(n);
    fillViews();
  });
  connect(record_, &AutoRunRecord::capturesChanged, this, &Form5::fillViews);
  // What the program kept from the visits before.
  if (record_->reference) Plot->setReference(record_->reference);
  if (!record_->captures().empty()) Plot->setLiveAlignment(record_->captures().back()->triggerSeconds);
  fillViews();
}

}  // namespace k9t
