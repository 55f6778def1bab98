#include "commands/ledger.h"

#include <algorithm>

#include "link/rtu/modbus.h"

// How the ledger's commands end: the answers they get, the outcome each is
// told, the deadlines, and the line lost or the screen left under them.
namespace k9t {
namespace {

bool IsException(const QByteArray& reply) {
  return reply.size() > 1 && (static_cast<std::uint8_t>(reply.at(1)) & modbus::kExceptionBit);
}

}  // namespace

// --- Answers ----------------------------------------------------------------------

void CommandLedger::noteLate(const Record& r) {
  // A notice that it was not confirmed, or still sending, says so now.
  const QString late = ConfirmedLateText(r.caption, site_.NowNs() - r.firstWrittenNs);
  site_.Note(late);
  site_.Withdraw(r.caption, late);
}

CommandLedger::Use CommandLedger::Answer(const Transmission& t, const QByteArray& reply,
                                         bool awaited) {
  int code = 0;
  const CommandOutcome outcome = OutcomeOfAnswer(reply, &code);
  const bool exception = IsException(reply);
  Use use;
  // The copies of a repeated command are alike, and an answer is matched
  // to the oldest one still kept: the answer to any copy of this press is
  // its answer.
  for (std::size_t i = 0; i < beside_.size(); ++i) {
    if (!beside_[i].answers(t)) continue;
    use.ours = true;
    if (outcome == CommandOutcome::Busy && beside_[i].step->kind != CommandKind::Once) break;
    const Record r = std::move(beside_[i]);
    beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
    if (outcome == CommandOutcome::Confirmed && r.toldStill) noteLate(r);
    end(r, outcome, false, code);
    break;
  }
  for (auto it = late_.begin(); it != late_.end(); ++it)
    if (it->answers(t)) {
      use.ours = true;
      if (outcome == CommandOutcome::Confirmed) noteLate(*it);
      late_.erase(it);
      break;
    }
  if (!awaited) return use;
  use.ours = true;
  if (state_ && state_->answers(t)) {
    if (outcome == CommandOutcome::Confirmed) {
      confirmed_ = std::move(*state_);
      state_.reset();
      if (confirmed_->toldStill) noteLate(*confirmed_);
      // Exception 05: taken and still being carried out; the form sees
      // the echo it waits for.
      use.decode = true;
      use.asEcho = exception;
    } else if (outcome != CommandOutcome::Busy || state_->step->kind == CommandKind::Once) {
      const Record r = std::move(*state_);
      state_.reset();
      end(r, outcome, true, code);
    }
    // Busy: a repeated request goes again at its due time.
  } else if (!exception) {
    use.decode = true;
  }
  return use;
}

void CommandLedger::AfterReply(std::uint64_t before, std::uint64_t after) {
  if (!confirmed_) return;
  Record r = std::move(*confirmed_);
  confirmed_.reset();
  entry_ = after;
  if (after == before) {
    // The state stays (a field goes on being written as the operator
    // types); a once-command is not written again in it.
    if (r.step->kind == CommandKind::Once) {
      endedRow_ = r.step;
      endedEntry_ = before;
    }
    return;
  }
  // The next step of a chain is the same press.
  if (const CommandRow* next = NextStepOf(r.step)) {
    if (state_) retireState(QString());
    r.nextStep(next);
    state_ = std::move(r);
    return;
  }
  if (r.pressed) {
    const QString done = DoneText(*r.step);
    if (!done.isEmpty()) site_.Note(done);
    if (!r.toldStill) site_.Withdraw(r.caption);
  }
}

// --- Outcomes -----------------------------------------------------------------------

void CommandLedger::endNotSent(const Record& r, NotSentWhy why, bool current) {
  tell(r.caption, NotSentText(r.caption, why));
  if (current) {
    endedRow_ = r.step;
    endedEntry_ = entry_;
  }
  site_.Ended(*r.step, CommandOutcome::NotSent, current);
}

void CommandLedger::end(const Record& r, CommandOutcome outcome, bool current, int code) {
  switch (outcome) {
    case CommandOutcome::Refused:
      tell(r.caption, RefusedText(r.caption, code));
      break;
    case CommandOutcome::Busy:
      tell(r.caption, BusyText(r.caption));
      break;
    case CommandOutcome::NotConfirmed:
      site_.NoteUnconfirmed(r.caption);
      tell(r.caption, NotConfirmedText(r.caption));
      // An echo that still comes is noted as a late one.
      late_.push_back(r);
      break;
    case CommandOutcome::NotSent:
      tell(r.caption, NotSentText(r.caption, site_.LineAway()   ? NotSentWhy::LineAway
                                  : site_.LineOpen() ? NotSentWhy::LineBusy
                                                     : NotSentWhy::LineClosed));
      break;
    case CommandOutcome::Confirmed: {
      const QString done = r.pressed ? DoneText(*r.step) : QString();
      if (!done.isEmpty() && !NextStepOf(r.step)) site_.Note(done);
      // What an earlier press of it was told is outdated now.
      if (!r.toldStill) site_.Withdraw(r.caption);
      break;
    }
    case CommandOutcome::StillSending:
    case CommandOutcome::Cut:
      break;
  }
  if (current) {
    endedRow_ = r.step;
    endedEntry_ = entry_;
  }
  site_.Ended(*r.step, outcome, current);
}

qint64 CommandLedger::verdictDueNs(const Record& r) const {
  // While the controller answers requests written before this one, its
  // own answer is still to come: the time counts from the last answer.
  qint64 from = r.firstWrittenNs;
  const qint64 answered = site_.LastAnswerNs();
  if (answered > from && site_.IsUnanswered(r.firstSeq)) from = answered;
  return site_.VerdictDueNs(from, r.frame);
}

void CommandLedger::CheckDeadlines() {
  const qint64 now = site_.NowNs();
  if (state_ && state_->written() && state_->step->kind != CommandKind::FieldWrite &&
      !state_->toldStill && now >= verdictDueNs(*state_)) {
    if (state_->step->kind == CommandKind::Once) {
      const Record r = std::move(*state_);
      state_.reset();
      end(r, CommandOutcome::NotConfirmed, true);
    } else {
      state_->toldStill = true;
      tell(state_->caption, StillSendingText(state_->caption));
      // It goes on; a form may let it go on beside its own requests.
      site_.Ended(*state_->step, CommandOutcome::StillSending, true);
    }
  }
  // A press held for a busy line: a stop waits for the line however long;
  // anything else has its response timeout from the press (and a queued one
  // the wait for its moment before that).
  const qint64 heldFor = CommandWaitNs();
  for (std::size_t i = 0; i < beside_.size();) {
    Record& r = beside_[i];
    if (!r.written()) {
      const qint64 wait = heldFor + (issued(r, CommandIssue::Queued) ? heldFor : 0);
      if (r.first->stop || now < r.pressedNs + wait) {
        ++i;
        continue;
      }
    } else if (r.toldStill || now < verdictDueNs(r)) {
      ++i;
      continue;
    } else if (r.step->kind != CommandKind::Once) {
      r.toldStill = true;
      tell(r.caption, StillSendingText(r.caption));
      ++i;
      continue;
    }
    const Record gone = std::move(r);
    beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
    end(gone, gone.written() ? CommandOutcome::NotConfirmed : CommandOutcome::NotSent, false);
  }
  // A late echo can come only while a copy is kept.
  std::erase_if(late_, [this](const Record& l) {
    for (quint64 s = l.firstSeq; s <= l.lastSeq && s != 0; ++s)
      if (site_.IsUnanswered(s)) return false;
    return true;
  });
}

// --- The line and the screen ----------------------------------------------------------

void CommandLedger::LineLost() {
  // Only a stop goes out when the line is back: starting the machine then
  // would surprise. A command sent once may have run before the line went.
  // A repeated chain under way (a download) goes on when the line is back.
  if (state_ && !state_->first->stop && state_->pressed) {
    Record& s = *state_;
    if (!s.written() && (s.step == s.first || s.step->kind == CommandKind::Once)) {
      const Record r = std::move(s);
      state_.reset();
      endNotSent(r, NotSentWhy::LineAway, true);
    } else if (s.written() && s.step->kind == CommandKind::Once) {
      const Record r = std::move(s);
      state_.reset();
      end(r, CommandOutcome::NotConfirmed, true);
    }
  }
  for (std::size_t i = 0; i < beside_.size();) {
    Record& c = beside_[i];
    if (c.first->stop) {
      ++i;
      continue;
    }
    const Record r = std::move(c);
    beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
    if (r.written())
      end(r, CommandOutcome::NotConfirmed, false);
    else
      endNotSent(r, NotSentWhy::LineAway, false);
  }
}

void CommandLedger::Leave() {
  // Every command that has no outcome yet is told: one held never went out,
  // one written may not have been heard.
  std::vector<Record> open;
  if (entering_) open.push_back(std::move(*entering_));
  if (state_ && state_->pressed && state_->step->kind != CommandKind::FieldWrite)
    open.push_back(std::move(*state_));
  for (Record& r : beside_) open.push_back(std::move(r));
  std::sort(open.begin(), open.end(), [](const Record& a, const Record& b) { return a.id < b.id; });
  for (const Record& r : open)
    if (r.pressed)
      tell(r.caption, r.everWritten() ? LeftUnconfirmedText(r.caption) : LeftUnsentText(r.caption, r.first->stop));
  // Nothing the screen held goes out or is told after this: the line is
  // closed, so no echo can come for what was written.
  state_.reset();
  entering_.reset();
  confirmed_.reset();
  beside_.clear();
  late_.clear();
}

}  // namespace k9t
