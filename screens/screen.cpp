#include "screens/screen.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/reply.h"
#include "link/rtu/modbus.h"
#include "link/traffic.h"
#include "screens/echo_display.h"
#include "screens/screen_host.h"

namespace k9t {

// Every screen is one that Module1 routes to.
static_assert(screens::kCount == Module1::kScreens);

QString Screen::NoticeTitle() {
  return tr("提示");
}

Screen::Screen(int number, Module1& link, ScreenHost& host, QWidget* parent)
    : QWidget(parent),
      control_(std::make_unique<CommControl>(host.NewLine())),
      MSComm1(*control_),
      link(link),
      host(host),
      number_(number),
      site_(*this),
      ledger_(number, site_) {
  setObjectName(QStringLiteral("Form%1").arg(number));
  setWindowTitle(objectName());
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setObjectName(QStringLiteral("Timer1"));
  connect(&Timer1, &QTimer::timeout, this, &Screen::Tick);
  connect(&MSComm1, &CommControl::OnComm, this, &Screen::onComm);
  connect(&MSComm1, &CommControl::Fault, this, &Screen::onFault);
  connect(&MSComm1, &CommControl::Restored, this, [this] {
    this->host.Withdraw(QStringLiteral("line"));
    OnRestored();
  });
  connect(&MSComm1, &CommControl::LineFree, this, &Screen::onLineFree);
  // The pace belongs to the program's link: it survives the screen changes.
  MSComm1.setPace(&link.Pace);
  MSComm1.setTap(host.Tap(), number_);
  link.RegisterControl(number_, &MSComm1);
  if (number_ != screens::kMain) {
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    back->setAutoRepeat(false);  // a key held down presses once
    connect(back, &QShortcut::activated, this, [this] {
      if (auto* button = findChild<QPushButton*>(QString::fromLatin1(kBackButton))) button->click();
    });
  }
}

Screen::~Screen() {
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
}

void Screen::load() {
  OpenLine();
  Timer1.start();
  CommState = 0;
  ReplyTag = 0;
}

void Screen::leave() {
  // Every command pressed here that has no outcome yet is told: one that
  // never went out, one that went out without its echo (it may not have
  // been heard).
  ledger_.Leave();
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
  awaited_.clear();
}

void Screen::PrepareControl() {
  MSComm1.setInputLen(1024);
  MSComm1.setSettings(link.PortSettings);
  MSComm1.setInputMode(1);
  MSComm1.setInputLen(0);
  MSComm1.setRThreshold(1);
}

bool Screen::OpenLine(bool keepTrying) {
  MSComm1.setCommPort(link.PortNumber);
  MSComm1.setPortName(link.PortName);
  PrepareControl();
  return keepTrying ? MSComm1.OpenOrKeepTrying() : MSComm1.setPortOpen(true);
}

void Screen::CentreOnScreen() {
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void Screen::Tick() {
  // The pace never repeats faster than the screen ticks.
  MSComm1.Pace().SetTick(static_cast<qint64>(Timer1.interval()) * 1'000'000);
  MSComm1.Service();
  syncState();
  ledger_.CheckDeadlines();
  // What the form did on a verdict (left the state of a command not
  // confirmed) is no step of its own.
  syncState();
  if (!MSComm1.PortOpen()) return;
  if (MSComm1.LineBusy()) {
    // A stop never waits more than a second for a line that something
    // keeps busy (noise, a controller that keeps talking): its first write
    // goes then, and nothing else.
    if (!ledger_.StopWaitedLong()) return;
    if (ledger_.SendHeld(true)) return;
    syncState();
    stopOnly_ = true;
    inTick_ = true;
    OnTick();
    syncState();
    inTick_ = false;
    stopOnly_ = false;
    return;
  }
  if (ledger_.SendHeld(false)) return;
  // A controller slower than a request a second: polls and repeats wait for
  // its pace; a stop pressed and not yet out does not.
  if (MSComm1.PaceHolds() && !ledger_.StateStopHeld()) return;
  // A repeat due takes turns with the screen's own requests, so that
  // neither starves the other; when the screen has nothing to send, the
  // repeat goes at once.
  if (ledger_.BesideTurn() && ledger_.SendDueRepeat()) return;
  syncState();
  wrote_ = false;
  inTick_ = true;
  OnTick();
  syncState();
  inTick_ = false;
  if (!wrote_ && !MSComm1.LineBusy() && ledger_.SendDueRepeat()) return;
  ledger_.GiveTurn();
}

void Screen::syncState() {
  if (CommState.entries() == seenEntries_) return;
  seenEntries_ = CommState.entries();
  // Whatever was written before this entry answers an older request.
  entrySeq_ = MSComm1.NextSeq();
  awaited_.clear();
  ledger_.Sync(seenEntries_, inTick_);
}

const CommandRow* Screen::rowOf(WriteOf write, int number) const {
  return CommandRowOf(number_, write, number);
}

QString Screen::CaptionOf(const CommandRow& row) const {
  if (const auto* button = findChild<QAbstractButton*>(QString::fromLatin1(row.control)))
    return button->text();
  return QString::fromLatin1(row.control);
}

void Screen::OnCommandEnded(const CommandRow&, CommandOutcome, bool) {}

bool Screen::Press(const char* control, std::optional<std::uint8_t> state) {
  const CommandRow* row = CommandRowOf(number_, control);
  if (!row) {  // not a command
    if (state) CommState = *state;
    return true;
  }
  syncState();
  if (ledger_.Press(*row) != CommandLedger::Pressed::Accepted) return false;
  if (row->issue == CommandIssue::State) {
    CommState = state.value_or(static_cast<std::uint8_t>(CommState));
    seenEntries_ = CommState.entries();
    entrySeq_ = MSComm1.NextSeq();
    awaited_.clear();
    ledger_.Enter(seenEntries_);
  }
  return true;
}

void Screen::StepTo(std::uint8_t state) {
  CommState = state;
  const bool tick = inTick_;
  inTick_ = true;
  syncState();
  inTick_ = tick;
}

void Screen::Tell(const QString& text, const QString& about) {
  if (Traffic* tap = host.Tap()) tap->NoteNotice(number_, text, true, MSComm1.NowNs());
  host.Tell(NoticeTitle(), text, about);
}

void Screen::NoteStrip(const QString& text) {
  if (Traffic* tap = host.Tap()) tap->NoteNotice(number_, text, true, MSComm1.NowNs());
}

void Screen::StopCommand(const QString& why) {
  syncState();
  ledger_.Stop(why);
}

bool Screen::IssueQueued(std::uint8_t state, bool atMoment) {
  syncState();
  const CommandRow* row = ledger_.Due(atMoment);
  if (!row) return false;
  ledger_.Take(row);
  // The state first: the coil is what it waits for.
  CommState = state;
  seenEntries_ = CommState.entries();
  entrySeq_ = MSComm1.NextSeq();
  awaited_.clear();
  ledger_.Enter(seenEntries_);
  WriteCoil(Coil{row->number});
  return true;
}

bool Screen::noteSent(const RequestHandle& handle, const CommandRow* row) {
  if (row) ledger_.Wrote(row, handle);
  if (!handle.sent()) return false;  // nothing went out
  wrote_ = true;
  awaited_ = handle.frame;
  return true;
}

bool Screen::ReadRegisters(const HoldingRegister& first, int quantity) {
  syncState();
  if (stopOnly_) return false;  // the line is busy: only a stop goes
  MSComm1.setRThreshold(modbus::ReadReplyLength(quantity));
  const RequestHandle h = link.SendReadRegisters(link.SlaveId, first.wire(), quantity);
  if (!h.built) return false;
  noteSent(h, nullptr);
  return true;
}

bool Screen::SlaveTakesWrites() const {
  return link.SlaveId >= modbus::kLowestSlave && link.SlaveId <= modbus::kHighestSlave;
}

bool Screen::mayWrite(const CommandRow* row) {
  syncState();
  // The line is busy: only the first write of a stop that waited goes.
  if (stopOnly_ && !(row && row->stop && ledger_.StateStopHeld())) return false;
  return ledger_.MayWrite(row);
}

bool Screen::WriteCoil(const Coil& coil) {
  const CommandRow* row = rowOf(WriteOf::Coil, coil.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  return noteSent(link.SendWriteCoil(link.SlaveId, coil.wire()), row);
}

bool Screen::WriteRegister(const HoldingRegister& reg, int value) {
  const CommandRow* row = rowOf(WriteOf::Register, reg.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  return noteSent(link.SendWriteRegister(link.SlaveId, reg.wire(), value), row);
}

bool Screen::WriteRegisters(const HoldingRegister& first, int quantity) {
  const CommandRow* row = rowOf(WriteOf::Registers, first.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  return noteSent(link.SendWriteRegisters(link.SlaveId, first.wire(), quantity), row);
}

void Screen::onLineFree() {
  // As a tick would: what is overdue is told first, then a held command goes.
  syncState();
  ledger_.CheckDeadlines();
  if (!MSComm1.PortOpen() || MSComm1.LineBusy()) return;
  if (!ledger_.SendHeld(false)) return;
  if (ledger_.HoldsBeside()) MSComm1.NotifyWhenFree();
}

void Screen::GoTo(int target) {
  host.Show(target);
  link.ActiveScreen = static_cast<std::uint8_t>(target);
}

void Screen::SetEcho(EchoDisplay* display) {
  echo_ = display;
  connect(&MSComm1, &CommControl::Discarded, display,
          [display](const QByteArray& bytes) { display->appendBytes(bytes); });
}

void Screen::onComm() {
  if (MSComm1.CommEvent() != CommControl::kReceiveEvent) return;
  const Reply reply = Reply::Matched(MSComm1.Input(), link.SlaveId);
  if (reply.bytes().isEmpty()) return;
  const Transmission answers = MSComm1.Answered();
  const bool exception = reply.bytes().size() > 1 &&
                         (static_cast<std::uint8_t>(reply.bytes().at(1)) & modbus::kExceptionBit);
  syncState();
  const bool awaited =
      answers.seq >= entrySeq_ && !awaited_.isEmpty() && answers.request == awaited_;
  const CommandLedger::Use use = ledger_.Answer(answers, reply.bytes(), awaited);
  if (use.decode) {
    const std::uint64_t before = CommState.entries();
    OnReply(use.asEcho ? Reply::Matched(modbus::EchoOf(answers.request), link.SlaveId) : reply);
    ledger_.AfterReply(before, CommState.entries());
  }
  // Every answer to a transmission of ours counts, used or not.
  if (use.ours && exception)
    MSComm1.NoteRefused(reply.bytes());
  else if (use.ours)
    MSComm1.NoteDecoded(reply.bytes(), answers);
  else
    MSComm1.NoteStale(reply.bytes());
  // A reply to an abandoned request, or to a repeat already answered, is
  // never decoded into the current state; it is only shown.
  if (echo_) echo_->appendBytes(reply.bytes());
}

void Screen::onFault(const QString& message) {
  // One notice for the line, gone once it is back.
  host.Tell(tr("通信错误"), message, QStringLiteral("line"));
  if (!MSComm1.Lost()) return;
  syncState();
  ledger_.LineLost();
}

// --- What the ledger sees ------------------------------------------------------

qint64 Screen::Site::NowNs() const {
  return s_.MSComm1.NowNs();
}
bool Screen::Site::Connected() const {
  return !s_.link.PortSettings.isEmpty();
}
bool Screen::Site::ListenOnly() const {
  return s_.link.ListenOnly;
}
bool Screen::Site::LineOpen() const {
  return s_.MSComm1.PortOpen();
}
bool Screen::Site::LineAway() const {
  return s_.MSComm1.Lost();
}
bool Screen::Site::LineBusy() const {
  return s_.MSComm1.LineBusy();
}
void Screen::Site::NotifyWhenFree() {
  s_.MSComm1.NotifyWhenFree();
}
qint64 Screen::Site::RtoNs() const {
  return s_.MSComm1.Pace().Rto();
}
qint64 Screen::Site::DueSlackNs() const {
  return s_.MSComm1.DueSlackNs();
}
qint64 Screen::Site::ResponseTimeoutNs(const QByteArray& request) const {
  return s_.MSComm1.ResponseTimeoutNs(request);
}
qint64 Screen::Site::VerdictDueNs(qint64 fromNs, const QByteArray& request) const {
  return s_.MSComm1.VerdictDueNs(fromNs, request);
}
qint64 Screen::Site::LastAnswerNs() const {
  return s_.MSComm1.LastAnswerNs();
}
bool Screen::Site::IsUnanswered(quint64 seq) const {
  return s_.MSComm1.IsUnanswered(seq);
}
std::int16_t Screen::Site::SlaveId() const {
  return s_.link.SlaveId;
}
RequestHandle Screen::Site::WriteCoilOf(const CommandRow& row) {
  s_.MSComm1.setRThreshold(modbus::kWriteReplyLength);
  return s_.link.SendWriteCoil(s_.link.SlaveId, Coil{row.number}.wire());
}
QString Screen::Site::CaptionOf(const CommandRow& row) const {
  return s_.CaptionOf(row);
}
// A command's notice is about that command on this screen: the parameter
// screens of both motors share their captions.
QString Screen::Site::commandAbout(const QString& caption) const {
  return caption.isEmpty() ? QString() : QStringLiteral("%1|%2").arg(s_.number_).arg(caption);
}
void Screen::Site::Tell(const QString& about, const QString& text) {
  s_.lastTold_ = text;
  s_.Tell(text, commandAbout(about));
}
void Screen::Site::Withdraw(const QString& about, const QString& words) {
  s_.host.Withdraw(commandAbout(about), words);
}
void Screen::Site::Note(const QString& text) {
  if (Traffic* tap = s_.host.Tap()) tap->NoteNotice(s_.number_, text, false, NowNs());
}
void Screen::Site::NoteUnconfirmed(const QString& caption) {
  if (Traffic* tap = s_.host.Tap()) tap->NoteUnconfirmed(s_.number_, caption, NowNs());
}
void Screen::Site::Ended(const CommandRow& row, CommandOutcome outcome, bool current) {
  s_.OnCommandEnded(row, outcome, current);
}

}  // namespace k9t
