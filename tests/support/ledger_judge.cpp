#include "tests/support/ledger_judge.h"

#include <algorithm>
#include <set>

#include "commands/ledger.h"
#include "commands/outcome.h"
#include "link/rtu/modbus.h"

namespace k9t::testing {
namespace {

constexpr NotSentWhy kWhys[] = {NotSentWhy::LineAway,     NotSentWhy::LineClosed,
                                NotSentWhy::LineBusy,     NotSentWhy::Replaced,
                                NotSentWhy::Left,         NotSentWhy::NewAddress,
                                NotSentWhy::NotConnected, NotSentWhy::WriteFailed};

bool IsNoWriteAddress(const QString& text) {
  const QString probe = NoWriteAddressText(0);
  const qsizetype cut = probe.indexOf(u'0');
  if (!text.startsWith(probe.left(cut))) return false;
  for (int n = -1; n <= 256; ++n)
    if (text == NoWriteAddressText(n)) return true;
  return false;
}

}  // namespace

LedgerJudge::LedgerJudge(CaptionOf caption, qint64 tickMs)
    : caption_(std::move(caption)), tickMs_(tickMs) {}

void LedgerJudge::fail(Invariant i, const QString& what) {
  violations_.push_back({i, what});
}

LedgerJudge::Press* LedgerJudge::openOf(const CommandRow* first) {
  for (auto it = presses_.rbegin(); it != presses_.rend(); ++it)
    if (it->open && it->first == first) return &*it;
  return nullptr;
}

LedgerJudge::Press* LedgerJudge::byId(int id) {
  for (Press& p : presses_)
    if (p.id == id) return &p;
  return nullptr;
}

void LedgerJudge::close(Press& p, const char* how) {
  (void)how;
  p.open = false;
  p.waitingStop = false;
}

bool LedgerJudge::isPassing(const QString& text, const QString& c) const {
  return text == StillSendingText(c) || text == StopHeldText(c);
}

bool LedgerJudge::isFinal(const QString& text, const QString& c) const {
  if (!text.contains(c)) return false;
  if (text.startsWith(StoppedText(c, QString())) && text.size() > StoppedText(c, QString()).size())
    return true;
  if (text == BusyText(c) || text == NotConfirmedText(c) || text == LeftUnconfirmedText(c) ||
      text == LeftUnsentText(c, false) || text == CutText(c, QString()))
    return true;
  for (NotSentWhy why : kWhys)
    if (text == NotSentText(c, why)) return true;
  for (int code = 1; code <= 16; ++code)
    if (text == RefusedText(c, code)) return true;
  for (const Press& p : presses_) {
    if (text == CutText(c, p.caption) || text == StopFirstText(p.caption, c)) return true;
  }
  if (pressing_ && text == CutText(c, pressing_->caption)) return true;
  return false;
}

LedgerJudge::Press* LedgerJudge::outcomeOf(const QString& text, bool* known) {
  *known = false;
  // The oldest open press of a caption the text is the outcome of: one that
  // never went out for "not sent", one that went out for the rest.
  // A chain cut short is the newest press of its button (the one its state
  // carried).
  Press* any = nullptr;
  Press* cut = nullptr;
  // A refusal belongs to the press whose request the controller refused, not
  // to an older press of the same button still waiting for its echo.
  for (Press& p : presses_)
    if (p.open && p.refusedWith > 0 && text == RefusedText(p.caption, p.refusedWith)) {
      *known = true;
      return &p;
    }
  for (Press& p : presses_) {
    if (!p.open || !isFinal(text, p.caption)) continue;
    *known = true;
    if (!any) any = &p;
    bool isCut = text == CutText(p.caption, QString());
    for (const Press& q : presses_) isCut = isCut || text == CutText(p.caption, q.caption);
    if (pressing_) isCut = isCut || text == CutText(p.caption, pressing_->caption);
    if (isCut) {
      if (!p.writes.empty()) cut = &p;
      continue;
    }
    bool unsent = text == LeftUnsentText(p.caption, false);
    for (NotSentWhy why : kWhys) unsent = unsent || text == NotSentText(p.caption, why);
    if (unsent == p.writes.empty()) return &p;
  }
  if (cut) return cut;
  if (any) return any;
  std::set<QString> captions;
  for (const Press& p : presses_) captions.insert(p.caption);
  for (const QString& c : captions)
    if (isFinal(text, c) || isPassing(text, c)) *known = true;
  return nullptr;
}

void LedgerJudge::Pressing(const CommandRow& first, std::int16_t slave, qint64 nowNs) {
  if (pressing_) Pressed();
  Press p;
  p.id = nextId_++;
  p.first = &first;
  p.caption = caption_(first);
  p.slave = slave;
  p.pressedNs = nowNs;
  pressing_ = p;
  toldPressing_.clear();
  ++counts_.presses;
}

void LedgerJudge::Withdrawn() {
  pressing_.reset();
  toldPressing_.clear();
  --counts_.presses;
}

void LedgerJudge::Pressed() {
  if (!pressing_) return;
  Press p = *pressing_;
  // Told during the press: its refusal.
  const bool refused = !toldPressing_.isEmpty();
  pressing_.reset();
  if (refused) {
    ++counts_.refused;
    toldPressing_.clear();
    return;
  }
  toldPressing_.clear();
  Press* q = openOf(p.first);
  if (q && q->writes.empty()) {
    // Pressed again before it went out: that press.
    ++counts_.joined;
    return;
  }
  if (q && p.first->stop) {
    // The same stop, still without its outcome: its next copy goes within a
    // second of free line.
    ++counts_.joined;
    if (!standing_.empty()) ++counts_.stopsBesideNotices;
    if (q->waitSinceNs < 0) q->waitSinceNs = p.pressedNs;
    q->waitingStop = true;
    q->freeMs = q->openMs = 0;
    return;
  }
  if (q && p.first->issue == CommandIssue::State && p.first->kind == CommandKind::Repeated) {
    // A repeated command under way, pressed again: it starts again as this press.
    ++counts_.joined;
    close(*q, "joined");
  }
  p.waitingStop = p.first->stop;
  if (p.waitingStop) p.waitSinceNs = p.pressedNs;
  if (p.first->stop && !standing_.empty()) ++counts_.stopsBesideNotices;
  presses_.push_back(std::move(p));
}

const CommandRow* LedgerJudge::rowOf(int screen, const QByteArray& frame) const {
  if (frame.size() < 6) return nullptr;
  const int function = static_cast<std::uint8_t>(frame[1]);
  const int address =
      (static_cast<std::uint8_t>(frame[2]) << 8) | static_cast<std::uint8_t>(frame[3]);
  switch (function) {
    case modbus::kWriteSingleCoil:
      return CommandRowOf(screen, WriteOf::Coil, address + 1);
    case modbus::kWriteSingleRegister:
      return CommandRowOf(screen, WriteOf::Register, address + 40001);
    case modbus::kWriteMultipleRegisters:
      return CommandRowOf(screen, WriteOf::Registers, address + 40001);
    default:
      return nullptr;
  }
}

void LedgerJudge::Written(int screen, const QByteArray& frame, quint64 seq, qint64 nowNs,
                          qint64 rtoNs, qint64 slackNs) {
  const CommandRow* row = rowOf(screen, frame);
  // A write while the press is given: it went, so the press was taken.
  if (pressing_ && row && SameControl(row->control, pressing_->first->control)) Pressed();
  if (row && row->kind == CommandKind::FieldWrite) fieldWritten(*row, frame);
  Press* p = nullptr;
  if (row && row->kind != CommandKind::FieldWrite) {
    p = openOf(CommandRowOf(screen, row->control));
    if (!p) {
      fail(Invariant::NothingInSilence,
           QStringLiteral("%1 written with no press open").arg(QString::fromLatin1(frame.toHex())));
    }
  }
  if (seq == 0) {
    // Refused by the line: nothing went out, but a stop was tried on time.
    if (p && row && row->stop) p->waitingStop = false;
    return;
  }
  // No flood: one unanswered request at a time within the RTO.
  bool busy = false;
  QString busyWith;
  // Each request keeps the line for the RTO the link reckoned when it was
  // written, less the slack of a tick that comes a little early.
  for (const auto& [s, f] : frames_)
    if (!f.answered && nowNs < f.dueNs - slackNs) {
      busy = true;
      busyWith = QStringLiteral("%1, %2 ms ago").arg(s).arg((nowNs - f.writtenNs) / 1'000'000);
    }
  if (busy) {
    const bool stopWaited = p && row && row->stop && p->waitSinceNs >= 0 &&
                            nowNs - p->waitSinceNs >= CommandLedger::kStopWaitNs - 5'000'000;
    if (!stopWaited)
      fail(Invariant::NoFlood, QStringLiteral("%1 written while request %2 is unanswered")
                                   .arg(QString::fromLatin1(frame.toHex()), busyWith));
  }
  if (p) {
    if (frame.size() > 0 && static_cast<std::int16_t>(static_cast<std::uint8_t>(frame[0])) != p->slave)
      fail(Invariant::OwnDevice, QStringLiteral("%1 pressed for device %2")
                                     .arg(QString::fromLatin1(frame.toHex()))
                                     .arg(p->slave));
    p->latest[row] = frame;
    if (++p->writes[row] > 1 && row->kind == CommandKind::Once)
      fail(Invariant::OncePerPress,
           QStringLiteral("%1 written again for one press").arg(QString::fromLatin1(frame.toHex())));
    if (row->stop) {
      p->waitingStop = false;
      p->waitSinceNs = -1;
    }
  }
  frames_[seq] = Frame{p ? p->id : 0, row, frame, nowNs, nowNs + rtoNs, false};
}

void LedgerJudge::Answered(quint64 seq, const QByteArray& reply) {
  const auto it = frames_.find(seq);
  if (it == frames_.end()) return;
  // The answer to any copy of a request answers it: the copies are alike.
  for (auto& [s, f] : frames_)
    if (f.bytes == it->second.bytes) f.answered = true;
  const Frame& f = it->second;
  Press* p = f.press ? byId(f.press) : nullptr;
  if (!p || !p->open || !f.row) return;
  // A step written again with other values (a box changed meanwhile) is
  // confirmed only by the answer to what it carries now.
  if (p->latest[f.row] != f.bytes) return;
  int code = 0;
  const CommandOutcome outcome = OutcomeOfAnswer(reply, &code);
  if (outcome == CommandOutcome::Refused) p->refusedWith = code;
  if (outcome == CommandOutcome::Confirmed && !NextStepOf(f.row)) {
    confirmedNow_.push_back(p->caption);
    close(*p, "confirmed");
    ++counts_.confirmed;
  }
}

void LedgerJudge::Lost() {
  for (auto& [s, f] : frames_) f.answered = true;
}

void LedgerJudge::Told(const QString& text) {
  if (pressing_) {
    // A press is refused in these words, or in words that name no command
    // (a value out of range, "回零" first); anything else told meanwhile
    // is the outcome of earlier presses (replaced, cut short), an earlier
    // press of the same button among them.
    const QString& c = pressing_->caption;
    bool refusal = text == NotSentText(c, NotSentWhy::NotConnected) ||
                   text == NotSentText(c, NotSentWhy::LineAway) ||
                   text == NotSentText(c, NotSentWhy::LineClosed) || IsNoWriteAddress(text);
    for (const Press& q : presses_) refusal = refusal || text == StopFirstText(q.caption, c);
    bool named = isPassing(text, c);
    for (const Press& q : presses_) named = named || isFinal(text, q.caption) || isPassing(text, q.caption);
    if (refusal || !named) {
      toldPressing_.append(text);
      return;
    }
    if (isPassing(text, c)) return;
  }
  bool known = false;
  if (Press* p = outcomeOf(text, &known)) {
    close(*p, "told");
    ++counts_.told;
    return;
  }
  if (IsNoWriteAddress(text)) {
    if (pressing_) return;
    // A write of the state machine to an address of no controller: the
    // command of its state ends.
    for (auto it = presses_.rbegin(); it != presses_.rend(); ++it)
      if (it->open && it->first->issue != CommandIssue::Beside) {
        close(*it, "no address");
        ++counts_.told;
        return;
      }
    return;
  }
  if (!known || pressing_) return;
  // A final word for a command that has none open: a second outcome.
  for (const Press& q : presses_)
    if (isFinal(text, q.caption))
      fail(Invariant::OneOutcome, QStringLiteral("told with no press open: %1").arg(text));
}

void LedgerJudge::Passed(qint64 ms, bool open, bool free) {
  if (!open) return;
  for (Press& p : presses_) {
    if (!p.open || !p.waitingStop) continue;
    if (free) p.freeMs += ms;
    p.openMs += ms;
    const qint64 slack = 2 * tickMs_;
    if (p.freeMs > 1000 + slack || p.openMs > CommandLedger::kStopWaitNs / 1'000'000 + slack) {
      fail(Invariant::StopWithinASecond,
           QStringLiteral("“%1” not written after %2 ms of free line, %3 ms of open line")
               .arg(p.caption)
               .arg(p.freeMs)
               .arg(p.openMs));
      p.waitingStop = false;
    }
  }
}

void LedgerJudge::Left() {
  if (pressing_) Pressed();
  for (const Press& p : presses_)
    if (p.open)
      fail(Invariant::OneOutcome, QStringLiteral("“%1” left without its outcome told").arg(p.caption));
  presses_.clear();
  frames_.clear();
}

void LedgerJudge::Red(const char* control) {
  for (const Press& p : presses_)
    if (p.open && SameControl(p.first->control, control)) return;
  fail(Invariant::ColourWhileLive,
       QStringLiteral("%1 shows its pressed colour with no command of it live")
           .arg(QString::fromLatin1(control)));
}

void LedgerJudge::Edited(const QString& control, const QString& text) {
  Field& f = fields_[control];
  ++f.edits;
  f.edited = text;
  f.showsEdit = true;
}

void LedgerJudge::SetByProgram(const QString& control, const QString& text) {
  Field& f = fields_[control];
  f.showsEdit = f.edits > 0 && text == f.edited;
}

void LedgerJudge::fieldWritten(const CommandRow& row, const QByteArray& frame) {
  const QString control = QString::fromLatin1(row.control);
  Field& f = fields_[control];
  if (f.frames.count(frame)) return;
  if (control == editing_) {
    f.frames.insert(frame);
    return;
  }
  if (f.edits == 0 || !f.showsEdit) {
    fail(Invariant::OperatorEditsOnly,
         QStringLiteral("%1 written for %2, which shows a text the program set, not the operator's edit")
             .arg(QString::fromLatin1(frame.toHex()), QString::fromLatin1(row.control)));
    return;
  }
  --f.edits;
  f.frames.insert(frame);
}

void LedgerJudge::Stands(const QString& about, const QString& text) {
  if (!about.isEmpty()) standing_[about] = text;
}

void LedgerJudge::Gone(const QString& about) { standing_.erase(about); }

void LedgerJudge::Settled() {
  for (const QString& c : confirmedNow_) {
    const auto it = standing_.find(c);
    if (it != standing_.end() && isPassing(it->second, c))
      fail(Invariant::NoticeOutlived,
           QStringLiteral("“%1” confirmed, its notice still says: %2").arg(c, it->second));
  }
  confirmedNow_.clear();
}

void LedgerJudge::Blocking(const QString& what) {
  fail(Invariant::NoticeNeverBlocks, QStringLiteral("%1 takes the window's input").arg(what));
}

QString LedgerJudge::Report() const {
  QStringList lines;
  for (const Violation& v : violations_)
    lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(InvariantName(v.invariant)), v.what);
  return lines.join(u'\n');
}

}  // namespace k9t::testing
