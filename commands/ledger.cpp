#include "commands/ledger.h"

#include <algorithm>

#include "link/rtu/modbus.h"

namespace k9t {
namespace {

// A write-single-coil request as far as its timing goes: its length and
// function, and so its echo's length.
const QByteArray kCoilRequestShape = QByteArray::fromHex("01050000FF000000");

}  // namespace

CommandLedger::CommandLedger(int screen, LedgerSite& site) : screen_(screen), site_(site) {}

CommandLedger::Record CommandLedger::newRecord(const CommandRow& first, bool pressed) {
  Record r;
  r.id = nextId_++;
  r.first = r.step = &first;
  r.caption = site_.CaptionOf(first);
  r.slave = site_.SlaveId();
  r.pressedNs = site_.NowNs();
  r.pressed = pressed;
  return r;
}

bool CommandLedger::takesWrites() const {
  const int slave = site_.SlaveId();
  return slave >= modbus::kLowestSlave && slave <= modbus::kHighestSlave;
}

qint64 CommandLedger::CommandWaitNs() const {
  return site_.ResponseTimeoutNs(kCoilRequestShape);
}

// --- Presses ------------------------------------------------------------------

const CommandLedger::Record* CommandLedger::liveStop() const {
  if (state_ && state_->first->stop) return &*state_;
  if (entering_ && entering_->first->stop) return &*entering_;
  for (const Record& r : beside_)
    if (r.first->stop) return &r;
  return nullptr;
}

CommandLedger::Record* CommandLedger::heldOf(const CommandRow& first) {
  for (Record* r : {state_ ? &*state_ : nullptr, entering_ ? &*entering_ : nullptr})
    if (r && r->first == &first && !r->everWritten()) return r;
  for (Record& r : beside_)
    if (r.first == &first && !r.everWritten()) return &r;
  return nullptr;
}

CommandLedger::Record* CommandLedger::liveOf(const CommandRow& first) {
  if (state_ && state_->first == &first) return &*state_;
  if (entering_ && entering_->first == &first) return &*entering_;
  for (Record& r : beside_)
    if (r.first == &first) return &r;
  return nullptr;
}

CommandLedger::Pressed CommandLedger::Press(const CommandRow& first) {
  const QString caption = site_.CaptionOf(first);
  if (site_.ListenOnly()) {
    tell(caption, NotSentText(caption, NotSentWhy::ListenOnly));
    return Pressed::Refused;
  }
  if (!site_.Connected()) {
    tell(caption, NotSentText(caption, NotSentWhy::NotConnected));
    return Pressed::Refused;
  }
  if (!takesWrites()) {
    tell(caption, NoWriteAddressText(site_.SlaveId()));
    return Pressed::Refused;
  }
  const bool away = site_.LineAway();
  if (!site_.LineOpen() && !(first.stop && away)) {
    // Anything but a stop would surprise when the line is back.
    tell(caption, NotSentText(caption, away ? NotSentWhy::LineAway : NotSentWhy::LineClosed));
    return Pressed::Refused;
  }
  if (const Record* stop = liveStop()) {
    // The stop goes first and is never followed by a later command.
    if (stop->first != &first) {
      tell(caption, StopFirstText(stop->caption, caption));
      return Pressed::Refused;
    }
    // The same stop pressed again: its next copy goes at the first free
    // line, after at most kStopWaitNs of a busy one.
    Record* same = liveOf(first);
    if (same && same->written() && !same->hurry) {
      same->hurry = true;
      same->hurriedNs = site_.NowNs();
    }
    site_.NotifyWhenFree();
    return Pressed::Joined;
  }
  const bool restart = state_ && state_->first == &first && first.issue == CommandIssue::State &&
                       (!state_->everWritten() || first.kind == CommandKind::Repeated);
  // The same button again before its press went out: that press, written
  // once. After it went out, a press is a new one (a once-command goes once
  // per press), and each is told its own outcome.
  if (!restart && heldOf(first)) return Pressed::Joined;

  if (first.stop) {
    // A stop ends every press still held and every chain under way here.
    replaceHeld(true, first.issue);
    cutState(caption);
  } else if (first.issue != CommandIssue::State) {
    replaceHeld(false, first.issue);
  }
  Record r = newRecord(first, true);
  if (restart) {
    // Pressed again before it went out, or while a repeated command is under
    // way: the same command, started again with what the screen holds now.
    r.id = state_->id;
    r.requests = std::move(state_->requests);
    state_.reset();
  }
  if (away) tell(caption, StopHeldText(caption));
  switch (first.issue) {
    case CommandIssue::State:
      replacer_ = caption;
      entering_ = std::move(r);
      break;
    case CommandIssue::Beside:
      beside_.push_back(std::move(r));
      // A reply, or the answer to the last request, may be on the two-wire
      // line, where the controller would not hear the command: it then goes
      // as soon as the line is free.
      if (site_.LineOpen() && !site_.LineBusy())
        writeBeside(beside_.back());
      else
        site_.NotifyWhenFree();
      break;
    case CommandIssue::Queued:
      beside_.push_back(std::move(r));
      break;
  }
  return Pressed::Accepted;
}

void CommandLedger::replaceHeld(bool all, CommandIssue issue) {
  if (all && state_ && !state_->everWritten() && state_->pressed) {
    const Record r = std::move(*state_);
    state_.reset();
    endNotSent(r, NotSentWhy::Replaced, true);
  }
  for (std::size_t i = 0; i < beside_.size();) {
    Record& r = beside_[i];
    if (r.everWritten() || r.first->stop || (!all && !issued(r, issue))) {
      ++i;
      continue;
    }
    const Record gone = std::move(r);
    beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
    endNotSent(gone, NotSentWhy::Replaced, false);
  }
}

void CommandLedger::cutState(const QString& by) {
  // A chain under way: its next steps never go. A command of one step left
  // (a save, a once-command watched for its echo) waits for the stop.
  if (!state_ || !state_->everWritten() || !NextStepOf(state_->step)) return;
  Record r = std::move(*state_);
  state_.reset();
  tell(r.caption, CutText(r.caption, by));
  late_.push_back(r);
  end(r, CommandOutcome::Cut, true);
}

void CommandLedger::ReplaceQueued() {
  for (std::size_t i = 0; i < beside_.size();) {
    Record& r = beside_[i];
    if (!issued(r, CommandIssue::Queued) || r.everWritten() || r.first->stop) {
      ++i;
      continue;
    }
    const Record gone = std::move(r);
    beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
    endNotSent(gone, NotSentWhy::Replaced, false);
  }
}

const CommandRow* CommandLedger::HeldQueued() const {
  for (auto it = beside_.rbegin(); it != beside_.rend(); ++it)
    if (issued(*it, CommandIssue::Queued) && !it->everWritten()) return it->first;
  return nullptr;
}

// --- The state machine ----------------------------------------------------------

void CommandLedger::Enter(std::uint64_t entry) {
  if (state_) retireState(replacer_);
  entry_ = entry;
  if (entering_) {
    state_ = std::move(*entering_);
    entering_.reset();
  }
  replacer_.clear();
}

void CommandLedger::Sync(std::uint64_t entry, bool ownStep) {
  if (entry == entry_) return;
  entry_ = entry;
  if (state_ && !ownStep) retireState(QString());
}

void CommandLedger::retireState(const QString& by) {
  if (!state_) return;
  Record r = std::move(*state_);
  state_.reset();
  if (r.step->kind == CommandKind::FieldWrite) return;  // a field's write ends with its state
  if (r.first->stop) {
    // Never given up: it goes on beside the state machine, held or repeating.
    if (r.written()) r.dueNs = r.lastWrittenNs + site_.RtoNs();
    beside_.push_back(std::move(r));
    site_.NotifyWhenFree();
    return;
  }
  if (!r.everWritten()) {
    if (r.pressed) endNotSent(r, NotSentWhy::Replaced, false);
    return;
  }
  if (r.written() && r.step->kind == CommandKind::Once && !NextStepOf(r.step)) {
    // Sent once: still watched for its verdict.
    beside_.push_back(std::move(r));
    return;
  }
  // A chain, or a repeated write, that the new state leaves unfinished.
  if (r.pressed) {
    tell(r.caption, CutText(r.caption, by));
    late_.push_back(r);
    end(r, CommandOutcome::Cut, false);
  }
}

void CommandLedger::Stop(const QString& why) {
  if (!state_ || !state_->pressed) {
    tell(QString(), why);
    return;
  }
  Record r = std::move(*state_);
  state_.reset();
  tell(r.caption, StoppedText(r.caption, why));
  if (r.written()) late_.push_back(r);
  end(r, CommandOutcome::Cut, true);
}

bool CommandLedger::StateStopHeld() const {
  return state_ && state_->first->stop && (!state_->written() || state_->hurry);
}

bool CommandLedger::MayWrite(const CommandRow* row) {
  if (site_.ListenOnly()) return false;  // every press was refused in words
  if (!takesWrites()) {
    if (refusedEntry_ != entry_) {
      refusedEntry_ = entry_;
      tell(state_ ? state_->caption : QString(), NoWriteAddressText(site_.SlaveId()));
      // The state does not wait for a write that never goes.
      if (state_) {
        const Record r = std::move(*state_);
        state_.reset();
        endedRow_ = r.step;
        endedEntry_ = entry_;
        if (r.pressed) site_.Ended(*r.step, CommandOutcome::NotSent, true);
      } else if (row) {
        endedRow_ = row;
        endedEntry_ = entry_;
        site_.Ended(*row, CommandOutcome::NotSent, true);
      }
    }
    return false;
  }
  if (!row) return true;
  // Ended without its echo in this state: not written again until a new one.
  if (endedRow_ == row && endedEntry_ == entry_) return false;
  const Record* stop = liveStop();
  if (stop && !SameControl(stop->first->control, row->control)) return false;  // the stop first
  if (state_ && SameControl(state_->first->control, row->control)) {
    Record& r = *state_;
    if (r.slave != site_.SlaveId()) {
      // Given for the controller at another address: never written here.
      const Record gone = std::move(r);
      state_.reset();
      endedRow_ = gone.step;
      endedEntry_ = entry_;
      endNotSent(gone, NotSentWhy::NewAddress, true);
      return false;
    }
    // Once per press, however often the tick asks.
    if (row->kind == CommandKind::Once && r.step == row && r.written()) return false;
  }
  return true;
}

void CommandLedger::Wrote(const CommandRow* row, const RequestHandle& handle) {
  if (!row || !handle.built) return;
  if (state_ && !SameControl(state_->first->control, row->control)) retireState(QString());
  if (!state_) {
    // A write the state machine makes on its own: a field's, or a chain it
    // starts over.
    const CommandRow* first = CommandRowOf(screen_, row->control);
    state_ = newRecord(first ? *first : *row, false);
  }
  Record& r = *state_;
  if (r.step != row) r.nextStep(row);
  const qint64 now = site_.NowNs();
  if (!handle.sent()) {
    // The line refused it, or there was none: a once-command did not go
    // and is not tried again; a repeated one goes again at the next tick.
    if (row->kind == CommandKind::Once && !r.written() && site_.LineOpen() && r.pressed) {
      const Record gone = std::move(r);
      state_.reset();
      endedRow_ = row;
      endedEntry_ = entry_;
      endNotSent(gone, NotSentWhy::WriteFailed, true);
    }
    return;
  }
  // A step written again with other values (a box changed meanwhile) waits
  // for the answer to what it carries now, from any copy of that.
  if (!r.written()) {
    r.firstSeq = handle.seq;
    r.firstWrittenNs = now;
  }
  r.lastSeq = handle.seq;
  r.lastWrittenNs = now;
  r.frame = handle.frame;
  r.hurry = false;
  r.requests.push_back(handle);
}

// --- Queued commands ------------------------------------------------------------

const CommandRow* CommandLedger::Due(bool atMoment) const {
  const bool inFlight = state_ && issued(*state_, CommandIssue::Queued);
  for (const Record& r : beside_) {
    if (!issued(r, CommandIssue::Queued) || r.everWritten()) continue;
    // A stop never waits for the screen's moment, nor for a command in
    // flight: on a controller that answers late its verdict may take
    // seconds, and the ledger watches it for its echo beside the stop.
    if (r.first->stop) return r.first;
    if (inFlight) return nullptr;
    // A poll read that keeps failing does not hold a command back longer
    // than a response timeout.
    if (atMoment || site_.NowNs() >= r.pressedNs + CommandWaitNs()) return r.first;
    return nullptr;
  }
  return nullptr;
}

void CommandLedger::Take(const CommandRow* row) {
  for (auto it = beside_.begin(); it != beside_.end(); ++it)
    if (it->first == row && !it->everWritten()) {
      entering_ = std::move(*it);
      beside_.erase(it);
      return;
    }
}

const CommandRow* CommandLedger::InFlight() const {
  if (state_ && issued(*state_, CommandIssue::Queued)) return state_->step;
  return nullptr;
}

// --- Beside the state machine ---------------------------------------------------------

void CommandLedger::writeBeside(Record& r) {
  const RequestHandle h = site_.WriteCoilOf(*r.step);
  if (!h.sent()) return;
  const qint64 now = site_.NowNs();
  if (!r.written() || r.frame != h.frame) {
    r.firstSeq = h.seq;
    r.firstWrittenNs = now;
    r.frame = h.frame;
  }
  r.lastSeq = h.seq;
  r.lastWrittenNs = now;
  r.dueNs = now + site_.RtoNs();  // as the link reckons the line free again
  r.hurry = false;
  r.requests.push_back(h);
}

bool CommandLedger::endForNewAddress(std::size_t i) {
  const Record& c = beside_[i];
  if (c.slave == site_.SlaveId() && takesWrites()) return false;
  // Given for the controller at the old address: another controller, or a
  // broadcast, must not take it, nor its echo confirm it.
  const Record r = c;
  beside_.erase(beside_.begin() + static_cast<std::ptrdiff_t>(i));
  if (r.written())
    end(r, CommandOutcome::NotConfirmed, false);
  else
    endNotSent(r, NotSentWhy::NewAddress, false);
  return true;
}

bool CommandLedger::SendHeld(bool stopsOnly) {
  // A command held at its press goes first: commands before polls. A queued
  // one waits for the screen to take it.
  for (std::size_t i = 0; i < beside_.size(); ++i) {
    Record& r = beside_[i];
    if (stopsOnly && !r.first->stop) continue;
    // A held queued press waits for the screen to take it.
    if (issued(r, CommandIssue::Queued) && !r.everWritten()) continue;
    // On a busy line a stop pressed again goes too, once.
    if (r.written() && !(stopsOnly && r.hurry)) continue;
    if (!endForNewAddress(i)) writeBeside(beside_[i]);
    return true;
  }
  return false;
}

bool CommandLedger::HoldsBeside() const {
  for (const Record& r : beside_)
    if (!r.written() && !(issued(r, CommandIssue::Queued) && !r.everWritten())) return true;
  return false;
}

bool CommandLedger::SendDueRepeat() {
  const qint64 now = site_.NowNs();
  for (std::size_t i = 0; i < beside_.size(); ++i) {
    Record& r = beside_[i];
    if (!r.written() || r.step->kind != CommandKind::Repeated) continue;
    if (!r.hurry && now < r.dueNs - site_.DueSlackNs()) continue;
    if (endForNewAddress(i)) return true;
    writeBeside(beside_[i]);
    besideTurn_ = false;
    return true;
  }
  return false;
}

bool CommandLedger::StopWaitedLong() const {
  const qint64 since = site_.NowNs() - kStopWaitNs;
  auto waited = [since](const Record& r) {
    return r.first->stop &&
           ((!r.written() && r.pressedNs <= since) || (r.hurry && r.hurriedNs <= since));
  };
  if (state_ && waited(*state_)) return true;
  return std::any_of(beside_.begin(), beside_.end(), waited);
}

}  // namespace k9t
