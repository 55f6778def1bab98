#include "screen.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "echo_display.h"
#include "modbus.h"
#include "module1.h"
#include "screen_host.h"
#include "serial_line.h"
#include "traffic.h"

namespace k9t {
namespace {
// A write-single-coil request as far as its timing goes: its length and
// function, and so its echo's length.
const QByteArray kCoilRequestShape = QByteArray::fromHex("01050000FF000000");

// A command done is named in the strip when it is one the strip names.
void NoteDone(ScreenHost& host, int screen, const CommandRow* last, qint64 now) {
  const QString text = last ? DoneText(*last) : QString();
  if (Traffic* tap = host.Tap(); tap && !text.isEmpty()) tap->NoteNotice(screen, text, false, now);
}
}  // namespace

QString Screen::NoticeTitle() {
  return tr("提示");
}

Screen::Screen(int number, Module1& link, ScreenHost& host, QWidget* parent)
    : QWidget(parent), MSComm1(host.NewLine()), link(link), host(host), number_(number) {
  setObjectName(QStringLiteral("Form%1").arg(number));
  setWindowTitle(objectName());
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setObjectName(QStringLiteral("Timer1"));
  connect(&Timer1, &QTimer::timeout, this, &Screen::Tick);
  connect(&MSComm1, &CommControl::OnComm, this, &Screen::onComm);
  connect(&MSComm1, &CommControl::Fault, this, &Screen::onFault);
  connect(&MSComm1, &CommControl::Restored, this, [this] { OnRestored(); });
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
  // A stop pressed here that has not gone out goes with the screen: the
  // operator is told, never left to think it was sent.
  // One that went out without its echo yet is told too: it may not have
  // been heard.
  std::vector<QString> unsent, unconfirmed;
  if (book_.pending && book_.pending->row->stop) unsent.push_back(CaptionOf(*book_.pending->row));
  book_.pending.reset();
  if (book_.state && book_.state->row && book_.state->row->stop && book_.state->written())
    unconfirmed.push_back(book_.state->caption);
  for (const Life& c : book_.side)
    if (c.row->stop) (c.written() ? unconfirmed : unsent).push_back(c.caption);
  for (const QString& caption : unsent) tell(NotSentText(caption, NotSentWhy::Left), true);
  for (const QString& caption : unconfirmed) tell(LeftUnconfirmedText(caption), true);
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
  // Nothing the screen held goes out or is told after this: the line is
  // closed, so no echo can come for what was written.
  book_ = {};
}

void Screen::PrepareControl() {
  MSComm1.setInputLen(1024);
  MSComm1.setSettings(link.PortSettings);
  MSComm1.setInputMode(1);
  MSComm1.setInputLen(0);
  MSComm1.setRThreshold(1);
}

bool Screen::OpenLine() {
  MSComm1.setCommPort(link.PortNumber);
  MSComm1.setPortName(link.PortName);
  PrepareControl();
  return MSComm1.setPortOpen(true);
}

void Screen::Tick() {
  // The pace never repeats faster than the screen ticks.
  MSComm1.Pace().SetTick(static_cast<qint64>(Timer1.interval()) * 1'000'000);
  MSComm1.Service();
  checkDeadlines();
  if (!MSComm1.PortOpen()) return;
  if (MSComm1.LineBusy()) {
    // A stop never waits more than a second for a line that something
    // keeps busy (noise, a controller that keeps talking): it goes then.
    if (!stopWaitedLong()) return;
    if (sendHeld(true)) return;
    if (book_.pending && book_.pending->row->stop) OnTick();
    return;
  }
  if (sendHeld(false)) return;
  // A controller slower than a request a second: polls and repeats wait for its pace, a stop does not.
  if (MSComm1.PaceHolds() && !(book_.pending && book_.pending->row->stop)) return;
  // A repeat due takes turns with the screen's own requests, so that
  // neither starves the other; when the screen has nothing to send, the
  // repeat goes at once.
  if (book_.sideTurn && sendDueRepeat()) return;
  book_.wrote = false;
  OnTick();
  if (!book_.wrote && !MSComm1.LineBusy() && sendDueRepeat()) return;
  book_.sideTurn = true;
}

void Screen::syncState() {
  if (CommState.entries() == seenEntries_) return;
  seenEntries_ = CommState.entries();
  // Whatever was written before this entry answers an older request.
  entrySeq_ = MSComm1.NextSeq();
  book_.awaited.clear();
  retireStateLife();
  // A command pressed for an earlier entry that a later one replaced
  // before its request went out is not the state's any more. A stop is
  // never given up that way: it is held beside the state machine and goes
  // at the first free line, as a stop pressed beside it would.
  if (book_.pending && book_.pending->entry != 0 && book_.pending->entry < seenEntries_) {
    const Pending p = *book_.pending;
    book_.pending.reset();
    if (p.row->stop) {
      const bool held = std::any_of(book_.side.begin(), book_.side.end(), [&](const Life& c) {
        return c.row == p.row && !c.written();
      });
      if (!held) {
        Life life;
        life.row = p.row;
        life.caption = CaptionOf(*p.row);
        life.pressedNs = p.pressedNs;
        life.slave = p.slave;
        book_.side.push_back(std::move(life));
        MSComm1.NotifyWhenFree();
      }
    }
  }
}

void Screen::retireStateLife() {
  if (!book_.state) return;
  Life life = std::move(*book_.state);
  book_.state.reset();
  if (!life.written() || !life.row) return;
  // A command sent once is still watched for its verdict; a stop goes on
  // until its echo. What else a state repeats ends with the state.
  if (life.row->kind == CommandKind::Once || life.row->stop) {
    life.dueNs = life.lastWrittenNs + MSComm1.Pace().Rto();
    book_.side.push_back(std::move(life));
  }
}

const CommandRow* Screen::rowOf(WriteOf write, int number) const {
  return CommandRowOf(number_, write, number);
}

const CommandRow* Screen::nextStep(const CommandRow* row) {
  if (!row) return nullptr;
  const std::span<const CommandRow> rows = CommandRows();
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    if (&rows[i] == row) {
      const CommandRow& next = rows[i + 1];
      const bool same = next.screen == row->screen &&
                        QByteArrayView(next.control) == QByteArrayView(row->control);
      return same ? &next : nullptr;
    }
  return nullptr;
}

QString Screen::CaptionOf(const CommandRow& row) const {
  if (const auto* button = findChild<QAbstractButton*>(QString::fromLatin1(row.control)))
    return button->text();
  return QString::fromLatin1(row.control);
}

void Screen::OnCommandEnded(const CommandRow&, CommandOutcome, bool) {}

void Screen::tell(const QString& text, bool alarm) {
  book_.lastTold = text;
  if (Traffic* tap = host.Tap()) tap->NoteNotice(number_, text, alarm, MSComm1.NowNs());
  host.Tell(NoticeTitle(), text);
}

void Screen::noteLate(const Life& life) {
  if (Traffic* tap = host.Tap())
    tap->NoteNotice(number_, ConfirmedLateText(life.caption, MSComm1.NowNs() - life.firstWrittenNs),
                    false, MSComm1.NowNs());
}

void Screen::endLife(const Life& life, CommandOutcome outcome, bool current, int code) {
  switch (outcome) {
    case CommandOutcome::Refused:
      tell(RefusedText(life.caption, code), true);
      break;
    case CommandOutcome::Busy:
      tell(BusyText(life.caption), true);
      break;
    case CommandOutcome::NotConfirmed:
      if (Traffic* tap = host.Tap()) tap->NoteUnconfirmed(number_, life.caption, MSComm1.NowNs());
      tell(NotConfirmedText(life.caption), true);
      // An echo that still comes is noted as a late one.
      book_.late.push_back(life);
      break;
    case CommandOutcome::NotSent:
      tell(NotSentText(life.caption, MSComm1.Lost()       ? NotSentWhy::LineAway
                                     : MSComm1.PortOpen() ? NotSentWhy::LineBusy
                                                          : NotSentWhy::LineClosed),
           true);
      break;
    case CommandOutcome::Confirmed:
      NoteDone(host, number_, life.row, MSComm1.NowNs());
      break;
    case CommandOutcome::StillSending:
      break;
  }
  if (current) {
    book_.endedRow = life.row;
    book_.endedEntry = CommState.entries();
  }
  if (life.row) OnCommandEnded(*life.row, outcome, current);
}

bool Screen::mayPress(const CommandRow* row) {
  if (!SlaveTakesWrites()) return TellNoWriteAddress();
  if (MSComm1.PortOpen() || (row->stop && MSComm1.Lost())) return true;
  // Anything but a stop would surprise when the line is back.
  tell(NotSentText(CaptionOf(*row), MSComm1.Lost() ? NotSentWhy::LineAway : NotSentWhy::LineClosed),
       true);
  return false;
}

bool Screen::Press(const char* control, bool queued) {
  const CommandRow* row = CommandRowOf(number_, control);
  if (!row) return true;  // not a command
  if (!mayPress(row)) return false;
  syncState();
  if (queued && !(book_.pending && book_.pending->row == row)) tellStopReplaced();
  book_.pending =
      Pending{row, queued ? 0 : CommState.entries() + 1, MSComm1.NowNs(), true, link.SlaveId};
  return true;
}

void Screen::tellStopReplaced() {
  // A queued stop that a later action replaces is told, never dropped in
  // silence: the operator may have relied on it.
  if (!book_.pending || book_.pending->entry != 0 || !book_.pending->row->stop) return;
  const CommandRow* row = book_.pending->row;
  book_.pending.reset();
  tell(NotSentText(CaptionOf(*row), NotSentWhy::Replaced), true);
  OnCommandEnded(*row, CommandOutcome::NotSent, true);
}

qint64 Screen::CommandWaitNs() const {
  return MSComm1.ResponseTimeoutNs(kCoilRequestShape);
}

void Screen::ForgetQueued() {
  tellStopReplaced();
  if (book_.pending && book_.pending->entry == 0) book_.pending.reset();
}

bool Screen::noteSent(quint64 seq, const CommandRow* row) {
  if (seq == 0) return false;  // nothing went out
  book_.wrote = true;
  book_.awaited = link.TxFrame;
  if (!row) return true;
  const qint64 now = MSComm1.NowNs();
  if (book_.state && book_.state->entry == CommState.entries() && book_.state->frame == link.TxFrame) {
    book_.state->lastSeq = seq;
    book_.state->lastWrittenNs = now;
    return true;
  }
  retireStateLife();
  Life life;
  life.row = row;
  life.caption = CaptionOf(*row);
  life.entry = CommState.entries();
  life.firstSeq = life.lastSeq = seq;
  life.frame = link.TxFrame;
  life.firstWrittenNs = life.lastWrittenNs = now;
  life.pressedNs = now;
  life.slave = link.SlaveId;
  if (book_.pending && QByteArrayView(book_.pending->row->control) == QByteArrayView(row->control)) {
    life.pressedNs = book_.pending->pressedNs;
    book_.pending.reset();
  }
  book_.state = std::move(life);
  return true;
}

bool Screen::ReadRegisters(const HoldingRegister& first, int quantity) {
  syncState();
  MSComm1.setRThreshold(modbus::ReadReplyLength(quantity));
  if (!link.SendReadRegisters(link.SlaveId, first.wire(), quantity)) return false;
  noteSent(link.TxSeq, nullptr);
  return true;
}

bool Screen::SlaveTakesWrites() const {
  return link.SlaveId >= modbus::kLowestSlave && link.SlaveId <= modbus::kHighestSlave;
}

bool Screen::TellNoWriteAddress() {
  tell(tr("设备ID号 %1 不是一台控制器的地址（0 是广播地址，248 到 255 保留），"
          "命令没有发送。请输入控制器的设备ID号（1 到 247）后点击“设定”。")
           .arg(link.SlaveId),
       true);
  return false;
}

bool Screen::mayWrite(const CommandRow* row) {
  syncState();
  const std::uint64_t entry = CommState.entries();
  if (!SlaveTakesWrites()) {
    if (book_.refusedEntry != entry) {
      book_.refusedEntry = entry;
      TellNoWriteAddress();
      // The state does not wait for a write that never goes.
      book_.pending.reset();
      if (row) {
        book_.endedRow = row;
        book_.endedEntry = entry;
        OnCommandEnded(*row, CommandOutcome::NotSent, true);
      }
    }
    return false;
  }
  if (!row) return true;
  // Ended without its echo in this state: not written again until a new one.
  if (book_.endedRow == row && book_.endedEntry == entry) return false;
  // Once per entry, however often the tick asks.
  if (row->kind == CommandKind::Once && book_.state && book_.state->row == row && book_.state->entry == entry)
    return false;
  return true;
}

bool Screen::WriteCoil(const Coil& coil) {
  const CommandRow* row = rowOf(WriteOf::Coil, coil.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteCoil(link.SlaveId, coil.wire())) return false;
  return noteSent(link.TxSeq, row);
}

bool Screen::WriteRegister(const HoldingRegister& reg, int value) {
  const CommandRow* row = rowOf(WriteOf::Register, reg.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteRegister(link.SlaveId, reg.wire(), value)) return false;
  return noteSent(link.TxSeq, row);
}

bool Screen::WriteRegisters(const HoldingRegister& first, int quantity) {
  const CommandRow* row = rowOf(WriteOf::Registers, first.number);
  if (!mayWrite(row)) return false;
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteRegisters(link.SlaveId, first.wire(), quantity)) return false;
  return noteSent(link.TxSeq, row);
}

bool Screen::SendCommand(const Coil& coil, const char* control) {
  const CommandRow* row = CommandRowOf(number_, control);
  if (!row) row = rowOf(WriteOf::Coil, coil.number);
  if (!row || !mayPress(row)) return false;
  // A command pressed again while it is pending is the same command.
  for (auto it = book_.side.begin(); it != book_.side.end(); ++it)
    if (it->row == row) {
      book_.side.erase(it);
      break;
    }
  Life life;
  life.row = row;
  life.caption = CaptionOf(*row);
  life.pressedNs = MSComm1.NowNs();
  life.slave = link.SlaveId;
  book_.side.push_back(std::move(life));
  // A reply, or the answer to the last request, may be on the two-wire
  // line, where the controller would not hear the command: it then goes
  // out as soon as the line is free (or on a tick that finds it free).
  if (MSComm1.PortOpen() && !MSComm1.LineBusy())
    writeSide(book_.side.back());
  else
    MSComm1.NotifyWhenFree();
  return true;
}

void Screen::onLineFree() {
  // As a tick would: what is overdue is told first, then a held command goes.
  checkDeadlines();
  if (!MSComm1.PortOpen() || MSComm1.LineBusy()) return;
  if (!sendHeld(false)) return;
  for (const Life& c : book_.side)
    if (!c.written()) {
      MSComm1.NotifyWhenFree();
      break;
    }
}

void Screen::writeSide(Life& c) {
  MSComm1.setRThreshold(modbus::kWriteReplyLength);
  if (!link.SendWriteCoil(link.SlaveId, Coil{c.row->number}.wire()) || link.TxSeq == 0) return;
  const quint64 seq = link.TxSeq;
  const qint64 now = MSComm1.NowNs();
  if (c.firstSeq == 0) {
    c.firstSeq = seq;
    c.firstWrittenNs = now;
  }
  c.lastSeq = seq;
  c.lastWrittenNs = now;
  c.dueNs = now + MSComm1.Pace().Rto();  // as the link reckons the line free again
  c.frame = link.TxFrame;
}

bool Screen::stopWaitedLong() const {
  const qint64 since = MSComm1.NowNs() - kStopWaitNs;
  if (book_.pending && book_.pending->row->stop && book_.pending->pressedNs <= since) return true;
  for (const Life& c : book_.side)
    if (!c.written() && c.row->stop && c.pressedNs <= since) return true;
  return false;
}

bool Screen::endForNewAddress(std::size_t i) {
  const Life& c = book_.side[i];
  if (c.slave == link.SlaveId && SlaveTakesWrites()) return false;
  // Given for the controller at the old address: another controller, or a
  // broadcast, must not take it, nor its echo confirm it.
  const Life life = c;
  book_.side.erase(book_.side.begin() + static_cast<std::ptrdiff_t>(i));
  if (life.written()) {
    endLife(life, CommandOutcome::NotConfirmed, false);
  } else {
    tell(NotSentText(life.caption, NotSentWhy::NewAddress), true);
    if (life.row) OnCommandEnded(*life.row, CommandOutcome::NotSent, false);
  }
  return true;
}

bool Screen::sendHeld(bool stopsOnly) {
  // A command held at its press goes first: commands before polls.
  for (std::size_t i = 0; i < book_.side.size(); ++i)
    if (!book_.side[i].written() && (!stopsOnly || book_.side[i].row->stop)) {
      if (!endForNewAddress(i)) writeSide(book_.side[i]);
      return true;
    }
  return false;
}

bool Screen::sendDueRepeat() {
  const qint64 now = MSComm1.NowNs();
  for (std::size_t i = 0; i < book_.side.size(); ++i) {
    Life& c = book_.side[i];
    if (c.row->kind != CommandKind::Repeated) continue;
    if (now < c.dueNs - MSComm1.DueSlackNs()) continue;
    if (endForNewAddress(i)) return true;
    writeSide(c);
    book_.sideTurn = false;
    return true;
  }
  return false;
}

qint64 Screen::verdictDueNs(const Life& life) const {
  // While the controller answers requests written before this one, its
  // own answer is still to come: the time counts from the last answer.
  qint64 from = life.firstWrittenNs;
  const qint64 answered = MSComm1.LastAnswerNs();
  if (answered > from && MSComm1.IsUnanswered(life.firstSeq)) from = answered;
  return MSComm1.VerdictDueNs(from, life.frame);
}

void Screen::checkDeadlines() {
  syncState();
  const qint64 now = MSComm1.NowNs();
  if (book_.state && book_.state->written() && book_.state->row->kind != CommandKind::FieldWrite &&
      !book_.state->toldStill && now >= verdictDueNs(*book_.state)) {
    if (book_.state->row->kind == CommandKind::Once) {
      const Life life = std::move(*book_.state);
      book_.state.reset();
      endLife(life, CommandOutcome::NotConfirmed, true);
    } else {
      book_.state->toldStill = true;
      tell(StillSendingText(book_.state->caption), true);
      // It goes on; a form may let it go on beside its own requests.
      OnCommandEnded(*book_.state->row, CommandOutcome::StillSending, true);
    }
  }
  // A press held for a busy line: a stop waits for the line however long;
  // anything else has its response timeout from the press.
  const qint64 heldFor = MSComm1.ResponseTimeoutNs(kCoilRequestShape);
  for (std::size_t i = 0; i < book_.side.size();) {
    Life& c = book_.side[i];
    if (!c.written()) {
      if (c.row->stop || now < c.pressedNs + heldFor) {
        ++i;
        continue;
      }
    } else if (c.toldStill || now < verdictDueNs(c)) {
      ++i;
      continue;
    } else if (c.row->kind != CommandKind::Once) {
      c.toldStill = true;
      tell(StillSendingText(c.caption), true);
      ++i;
      continue;
    }
    const Life life = std::move(c);
    book_.side.erase(book_.side.begin() + static_cast<std::ptrdiff_t>(i));
    endLife(life, life.written() ? CommandOutcome::NotConfirmed : CommandOutcome::NotSent, false);
  }
  // A late echo can come only while a copy is kept.
  std::erase_if(book_.late, [this](const Life& l) {
    for (quint64 s = l.firstSeq; s <= l.lastSeq; ++s)
      if (MSComm1.IsUnanswered(s)) return false;
    return true;
  });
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
  int code = 0;
  const CommandOutcome outcome = OutcomeOfAnswer(reply.bytes(), &code);
  const bool exception = reply.bytes().size() > 1 &&
                         (static_cast<std::uint8_t>(reply.bytes().at(1)) & modbus::kExceptionBit);
  bool used = false;
  // The copies of a repeated command are alike, and an answer is matched
  // to the oldest one still kept: the answer to any copy of this press is
  // its answer.
  for (std::size_t i = 0; i < book_.side.size(); ++i) {
    if (!book_.side[i].answers(answers)) continue;
    used = true;
    if (outcome == CommandOutcome::Busy && book_.side[i].row->kind != CommandKind::Once) break;
    const Life life = std::move(book_.side[i]);
    book_.side.erase(book_.side.begin() + static_cast<std::ptrdiff_t>(i));
    if (outcome == CommandOutcome::Confirmed && life.toldStill) noteLate(life);
    endLife(life, outcome, false, code);
    break;
  }
  for (auto it = book_.late.begin(); it != book_.late.end(); ++it)
    if (it->answers(answers)) {
      used = true;
      if (outcome == CommandOutcome::Confirmed) noteLate(*it);
      book_.late.erase(it);
      break;
    }
  syncState();
  if (answers.seq >= entrySeq_ && !book_.awaited.isEmpty() && answers.request == book_.awaited) {
    used = true;
    if (book_.state && book_.state->answers(answers)) {
      if (outcome == CommandOutcome::Confirmed) {
        const Life life = std::move(*book_.state);
        book_.state.reset();
        if (life.toldStill) noteLate(life);
        const std::uint64_t entries = CommState.entries();
        // Exception 05: taken and still being carried out; the form sees
        // the echo it waits for.
        OnReply(exception ? Reply::Matched(modbus::EchoOf(answers.request), link.SlaveId) : reply);
        // The next step of a chain is the same press.
        if (CommState.entries() != entries) {
          if (const CommandRow* next = nextStep(life.row)) {
            syncState();
            book_.pending = Pending{next, CommState.entries(), life.pressedNs, false, life.slave};
          } else {
            NoteDone(host, number_, life.row, MSComm1.NowNs());
          }
        }
      } else if (outcome != CommandOutcome::Busy || book_.state->row->kind == CommandKind::Once) {
        const Life life = std::move(*book_.state);
        book_.state.reset();
        endLife(life, outcome, true, code);
      }
      // Busy: a repeated request goes again at its due time.
    } else if (!exception) {
      OnReply(reply);
    }
  }
  // Every answer to a transmission of ours counts, used or not.
  if (used && exception)
    MSComm1.NoteRefused(reply.bytes());
  else if (used)
    MSComm1.NoteDecoded(reply.bytes(), answers);
  else
    MSComm1.NoteStale(reply.bytes());
  // A reply to an abandoned request, or to a repeat already answered, is
  // never decoded into the current state; it is only shown.
  if (echo_) echo_->appendBytes(reply.bytes());
}

void Screen::onFault(const QString& message) {
  host.Tell(tr("通信错误"), message);
  if (!MSComm1.Lost()) return;
  syncState();
  // Only a stop goes out when the line is back: starting the machine then
  // would surprise. A command sent once may have run before the line went.
  // A repeated chain under way (a download) goes on when the line is back.
  if (book_.pending && !book_.pending->row->stop &&
      (book_.pending->press || book_.pending->row->kind == CommandKind::Once)) {
    const Pending p = *book_.pending;
    book_.pending.reset();
    Life life;
    life.row = p.row;
    life.caption = CaptionOf(*p.row);
    endLife(life, CommandOutcome::NotSent, p.entry == 0 || p.entry == CommState.entries());
  }
  if (book_.state && book_.state->row->kind == CommandKind::Once) {
    const Life life = std::move(*book_.state);
    book_.state.reset();
    endLife(life, CommandOutcome::NotConfirmed, true);
  }
  for (std::size_t i = 0; i < book_.side.size();) {
    Life& c = book_.side[i];
    if (c.row->stop) {
      ++i;
      continue;
    }
    const Life life = std::move(c);
    book_.side.erase(book_.side.begin() + static_cast<std::ptrdiff_t>(i));
    endLife(life, life.written() ? CommandOutcome::NotConfirmed : CommandOutcome::NotSent, false);
  }
}

}  // namespace k9t
