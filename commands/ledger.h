// The command ledger: the one record of the operator's presses on a screen,
// outside the widgets. Every press is a record, in order: its row of the
// command table, the device ID it was given for, when it was pressed, what it
// waits for (a free line, the screen's moment, the line's return), its
// requests by handle, where it stands (held, written, repeating) and its one
// outcome, told once. The rules it keeps stand beside the command table
// (command_table.h); the invariants it is tested against in invariants.h.
//
// The screen base stays the one that shows: it asks the ledger whether a
// command may go, hands it the handle of every request written for one and
// of every answer, and puts the ledger's verdicts on the screen (colours,
// notices, the state the form goes to). The ledger knows the line and the
// screen only through LedgerSite, so that a test can drive it alone on a
// manual clock.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/command_table.h"
#include "commands/outcome.h"
#include "link/request_handle.h"
#include "link/rtu/exchanges.h"

namespace k9t {

// What the ledger needs of the line and of the screen whose presses it keeps.
class LedgerSite {
 public:
  virtual ~LedgerSite() = default;

  // The line, on its own clock.
  virtual qint64 NowNs() const = 0;
  // "设定" has given the link a connection.
  virtual bool Connected() const = 0;
  virtual bool LineOpen() const = 0;
  // The open line went away and is being tried again.
  virtual bool LineAway() const = 0;
  // The tool only listens to another master: nothing may be sent.
  virtual bool ListenOnly() const { return false; }
  // The line may still carry the last exchange (CommControl::LineBusy).
  virtual bool LineBusy() const = 0;
  // Asks to be told once the line is free (CommandLedger::LineFree).
  virtual void NotifyWhenFree() = 0;
  virtual qint64 RtoNs() const = 0;
  virtual qint64 DueSlackNs() const = 0;
  virtual qint64 ResponseTimeoutNs(const QByteArray& request) const = 0;
  virtual qint64 VerdictDueNs(qint64 fromNs, const QByteArray& request) const = 0;
  // When the last answer of any kind came; -1 before the first.
  virtual qint64 LastAnswerNs() const = 0;
  virtual bool IsUnanswered(quint64 seq) const = 0;
  // The device ID every request goes to now.
  virtual std::int16_t SlaveId() const = 0;
  // Writes the coil of `row` for a command the ledger issues itself.
  virtual RequestHandle WriteCoilOf(const CommandRow& row) = 0;

  // The screen.
  virtual QString CaptionOf(const CommandRow& row) const = 0;
  // An outcome the operator must read, about the command of that caption
  // (empty: about none): a notice that replaces the one about it.
  virtual void Tell(const QString& about, const QString& text) = 0;
  // The command of that caption has its outcome: its notice goes, or says
  // `words` (an echo that came after all).
  virtual void Withdraw(const QString& about, const QString& words = {}) = 0;
  // A line for the status strip only (a command done, an echo that came late).
  virtual void Note(const QString& text) = 0;
  virtual void NoteUnconfirmed(const QString& caption) = 0;
  // A command ended other than by the form's reply rules, or, beside the
  // state machine, by its echo: the form puts its colours back and, when
  // `current` (the command of the state it is in), leaves that state.
  virtual void Ended(const CommandRow& row, CommandOutcome outcome, bool current) = 0;
};

class CommandLedger {
 public:
  // A stop never waits longer than this for a line something keeps busy.
  static constexpr qint64 kStopWaitNs = 1'000'000'000;

  CommandLedger(int screen, LedgerSite& site);
  CommandLedger(const CommandLedger&) = delete;
  CommandLedger& operator=(const CommandLedger&) = delete;

  int screen() const { return screen_; }

  enum class Pressed : std::uint8_t {
    Refused,   // not sent, and the operator told why
    Accepted,  // a record of its own; a State command enters its state now (Enter)
    Joined,    // the same command, still under way: nothing new to do
  };
  // The operator pressed the control whose command starts at `first`.
  Pressed Press(const CommandRow& first);
  // The state machine entered `entry` for the command just accepted or taken.
  void Enter(std::uint64_t entry);
  // The state machine is in `entry`. `ownStep`: the screen moved its own
  // command on (its tick steps a sequence, a chain starts over), so the
  // command of the state goes on in the new one; any other change of state
  // ends what the old state carried.
  void Sync(std::uint64_t entry, bool ownStep);

  // The form cannot go on with the command of its state: it ends, told with
  // `why`.
  void Stop(const QString& why);

  // The state machine's writes. MayWrite: a write of `row` may go now (it
  // tells, and ends the command, when it never can); Wrote: its handle.
  bool MayWrite(const CommandRow* row);
  void Wrote(const CommandRow* row, const RequestHandle& handle);
  // The command of the current state is a stop that has not gone out yet,
  // or that was pressed again since its last copy.
  bool StateStopHeld() const;

  // Queued commands: the one that may go now, the screen being at its moment
  // or not; Take makes it the command of the state the screen enters next.
  const CommandRow* Due(bool atMoment) const;
  void Take(const CommandRow* row);
  // The command of the current state, when it is a queued one under way.
  const CommandRow* InFlight() const;
  // A click that is not a command took the screen's moment (the auto-run
  // monitor's run-count box): a queued press still held is replaced; a stop
  // keeps its place.
  void ReplaceQueued();
  // The latest queued press still held.
  const CommandRow* HeldQueued() const;

  // Beside the state machine: a held command goes at the first free line;
  // repeats due take turns with the state machine's own requests.
  bool SendHeld(bool stopsOnly);
  bool SendDueRepeat();
  bool BesideTurn() const { return besideTurn_; }
  void GiveTurn() { besideTurn_ = true; }
  // A stop pressed has waited kStopWaitNs for a free line.
  bool StopWaitedLong() const;
  // Something beside the state machine waits for a free line.
  bool HoldsBeside() const;

  // An answer to transmission `t`. `awaited`: `t` carries the request the
  // current state waits for. The form's reply rules see the answer when
  // `decode`, as the echo of the request when `asEcho` (exception 05).
  struct Use {
    bool ours = false;  // it answers a request of a command, or of the state
    bool decode = false;
    bool asEcho = false;
  };
  Use Answer(const Transmission& t, const QByteArray& reply, bool awaited);
  // The form's reply rules ran on the confirmed answer: the entry before and
  // after. A changed state with a step left is that step of the same press.
  void AfterReply(std::uint64_t before, std::uint64_t after);

  // What fell due: verdicts, holds that waited too long.
  void CheckDeadlines();
  // The open line went away.
  void LineLost();
  // The screen is left: every command without an outcome is told.
  void Leave();

  // How long a queued command waits for the screen's moment at most.
  qint64 CommandWaitNs() const;

 private:
  struct Record {
    std::uint64_t id = 0;
    const CommandRow* first = nullptr;  // the command: its control's first row
    const CommandRow* step = nullptr;   // the step under way
    QString caption;
    std::int16_t slave = -1;  // the device ID it was given for
    qint64 pressedNs = -1;
    bool pressed = true;  // false: a write the state machine made on its own (a field's)
    bool hurry = false;   // pressed again: the next copy goes at the first free line
    qint64 hurriedNs = -1;
    // The copies of the step under way.
    quint64 firstSeq = 0;
    quint64 lastSeq = 0;
    QByteArray frame;
    qint64 firstWrittenNs = -1;
    qint64 lastWrittenNs = -1;
    qint64 dueNs = 0;
    bool toldStill = false;
    std::vector<RequestHandle> requests;  // every request written for it
    bool written() const { return firstSeq != 0; }
    bool everWritten() const { return !requests.empty(); }
    // The answer to any copy of the step written since it began that
    // carries what the step carries now.
    bool answers(const Transmission& t) const {
      return written() && t.seq >= firstSeq && t.seq <= lastSeq && t.request == frame;
    }
    void nextStep(const CommandRow* row) {
      step = row;
      firstSeq = lastSeq = 0;
      frame.clear();
      firstWrittenNs = lastWrittenNs = -1;
      toldStill = false;
    }
  };

  Record newRecord(const CommandRow& first, bool pressed);
  void tell(const QString& about, const QString& text) { site_.Tell(about, text); }
  // The outcome of a record, told and handed to the form.
  void end(const Record& r, CommandOutcome outcome, bool current, int code = 0);
  void endNotSent(const Record& r, NotSentWhy why, bool current);
  // The command of the state is done with: the state moved on without it.
  void retireState(const QString& by);
  // Every press still held that a stop (`all`), or a later press of `issue`,
  // replaces.
  void replaceHeld(bool all, CommandIssue issue);
  // The chain of the current state, cut short by the press of `by`.
  void cutState(const QString& by);
  const Record* liveStop() const;
  // The command of `first` while it has no outcome yet; one not yet written.
  Record* liveOf(const CommandRow& first);
  Record* heldOf(const CommandRow& first);
  bool takesWrites() const;
  void writeBeside(Record& r);
  bool endForNewAddress(std::size_t i);
  qint64 verdictDueNs(const Record& r) const;
  void noteLate(const Record& r);
  static bool issued(const Record& r, CommandIssue issue) { return r.first->issue == issue; }

  int screen_;
  LedgerSite& site_;
  std::uint64_t nextId_ = 1;
  std::uint64_t entry_ = 0;  // the state machine's entry last seen
  // The command of the current state, the one accepted and about to enter
  // its state, and the one just confirmed whose reply the form is reading.
  std::optional<Record> state_;
  std::optional<Record> entering_;
  std::optional<Record> confirmed_;
  QString replacer_;  // the caption of the press that replaces the state
  // Commands beside the state machine, in press order: the manual screens'
  // buttons, queued presses held, a stop left running when its state moved
  // on, a once-command watched for its echo.
  std::vector<Record> beside_;
  // Told not confirmed or cut short: an echo that still comes is noted.
  std::vector<Record> late_;
  bool besideTurn_ = true;
  // The last command of the state machine that ended without its echo, and
  // in which entry: not written again in that entry.
  const CommandRow* endedRow_ = nullptr;
  std::uint64_t endedEntry_ = ~std::uint64_t{0};
  std::uint64_t refusedEntry_ = ~std::uint64_t{0};  // the entry told of a write to no controller
};

}  // namespace k9t
