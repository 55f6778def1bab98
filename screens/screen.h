// The base every form derives from: its poll timer Timer1, its serial
// control MSComm1, the request state CommState and ReplyTag, the opening of
// the line, the leave that hands it over, and the receive display echo for
// the forms that have one.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "commands/ledger.h"
#include "link/protocol/registers.h"
#include "screens/screen_numbers.h"
#include "screens/state_byte.h"

namespace k9t {

class CommControl;
class EchoDisplay;
class Module1;
class Reply;
class ScreenHost;

class Screen : public QWidget {
  Q_OBJECT
 public:
  Screen(int number, Module1& link, ScreenHost& host, QWidget* parent = nullptr);
  ~Screen() override;

  int number() const { return number_; }

  // The title of every message box the screens show.
  static QString NoticeTitle();

  // Esc on a screen other than the main one presses its "返回" (Command1),
  // as a click does, so that the screen's own rules for leaving apply.
  static constexpr const char* kBackButton = "Command1";

  // Runs right after the host creates the form. The default opens the line
  // with the stored link settings, enables Timer1 and starts the request
  // state machine at 0; the main screen does its own.
  virtual void load();

  // The first step of leaving: the port closes and the form stops sending.
  void leave();

  // One timer tick; Timer1 calls it, and tests call it to step the screen.
  // While the line is closed, or may still carry the last exchange, the
  // tick sends nothing and does none of the form's tick table: no colour
  // is restored and no state advanced for a request that did not go out.
  void Tick();

  QTimer Timer1;

 private:
  // MSComm1's control, made with the screen: held here so that this header
  // names the class only.
  std::unique_ptr<CommControl> control_;

 public:
  CommControl& MSComm1;
  StateByte CommState;
  std::uint8_t ReplyTag = 0;

 protected:
  // The form's tick table and its reply rules in their order.
  virtual void OnTick() = 0;
  virtual void OnReply(const Reply& reply) = 0;

  // The control settings in their order, without opening: InputLen 1024,
  // Settings, InputMode 1, InputLen 0, RThreshold 1.
  void PrepareControl();
  // CommPort from PortNumber (or the typed device name), the settings above,
  // then PortOpen. A port that cannot be opened is reported in words; false.
  // With `keepTrying`, it is then tried again until it opens, as a line that
  // went away.
  bool OpenLine(bool keepTrying = false);

  // Opened centred on the screen: the last step of a form's layout.
  void CentreOnScreen();

  // Requests, each with RThreshold set to the exact reply length first
  // (5 + 2n for a read of n registers, 8 for every write). They return false
  // when nothing went out now.
  // The request sent last in the current state is the one the screen waits
  // for: a reply is handed to OnReply only when it answers a transmission
  // of exactly that request written since the state was last entered.
  // A write is a command's, or a field's: the command ledger decides whether
  // it may go (a once-command goes out once per press, however often the
  // tick asks; nothing goes while a stop of the screen has no outcome) and
  // keeps its handle, and its outcome is told.
  bool ReadRegisters(const HoldingRegister& first, int quantity);
  bool WriteCoil(const Coil& coil);
  bool WriteRegister(const HoldingRegister& reg, int value);
  bool WriteRegisters(const HoldingRegister& first, int quantity);  // values from TxWords

  // The operator pressed the control that gives a command (its design name
  // in the command table): the one way a command is given. The ledger
  // refuses it, and tells why, when it cannot go (nothing connected, an
  // address that takes no writes, the line away or closed for anything but
  // a stop, a stop of this screen without its outcome yet). A command the
  // state machine writes enters `state` here; one the ledger writes beside
  // it, or a queued one, needs none. False: nothing for the handler to do
  // (refused, or the same command still under way).
  bool Press(const char* control, std::optional<std::uint8_t> state = std::nullopt);
  // The form moves its own command on to `state` (a sequence of the tick, a
  // chain that starts over): the command goes on in it.
  void StepTo(std::uint8_t state);
  // The form cannot go on with the command of its state (a value it must
  // send no longer fits): the command ends, told with `why`, and the form
  // leaves the state in OnCommandEnded.
  void StopCommand(const QString& why);
  // Queued commands (the auto-run monitor's): at the screen's moment, or
  // once one has waited a response timeout for it, or at once for a stop,
  // the held command enters `state` and its coil is written. True when one
  // did.
  bool IssueQueued(std::uint8_t state, bool atMoment);
  // The command of the current state, when a queued one is under way; the
  // latest queued press still held.
  const CommandRow* CommandInFlight() const { return ledger_.InFlight(); }
  const CommandRow* QueuedCommand() const { return ledger_.HeldQueued(); }
  // A click that is no command took the screen's moment: a queued press
  // still held is replaced (told); a stop keeps its place.
  void ForgetQueued() { ledger_.ReplaceQueued(); }

  // A command of this screen ended other than by the reply rules: refused,
  // busy, not confirmed, not sent or cut short (told by the ledger), or,
  // for one beside the state machine, confirmed by its echo. StillSending:
  // a repeated command is not confirmed yet and goes on; a form that leaves
  // its state then lets it go on beside its own requests. The form puts its
  // colours back and, for the current state's command, goes where it goes
  // after a command that was not confirmed, so that no state waits for ever.
  // A refused field write: the field shows the refusal and is not written
  // again until its text changes.
  // `current` is true when the command is the one the current state waits
  // for (the form leaves that state), false for one beside the state machine
  // or left behind by a later state (only its colour goes back).
  virtual void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current);
  // The caption a command is told by; the default is the text of the button
  // of that design name.
  virtual QString CaptionOf(const CommandRow& row) const;
  // The last outcome told in words, for a field's tooltip.
  const QString& LastTold() const { return lastTold_; }
  // A line for the status strip and the traffic monitor, in red.
  void NoteStrip(const QString& text);
  // A notice for the operator, kept in the traffic monitor too: it never
  // takes the window's input. `about` names what it is about (a notice
  // about the same thing replaces it).
  void Tell(const QString& text, const QString& about = {});

  // The line came back by itself after it was lost. The pending request of
  // the current state goes out on the next tick as it would have.
  virtual void OnRestored() {}

  // A write goes only to one controller's own address (1 to 247): 0 is the
  // broadcast address, which every controller on the line obeys without
  // answering, and 248 to 255 are reserved. The connection box takes 0 to
  // 255 and reads go where it says, but a write to any other address is not
  // sent; the operator is told once per state entry (or per press).
  bool SlaveTakesWrites() const;

  // Leaves this screen for screen `target` (screens::kMain ...): this port
  // closes, this form is unloaded, the target is shown and loads, and then
  // ActiveScreen names the target. The main screen's load, which finds the
  // number of the screen left in ActiveScreen, relies on that order. No
  // request goes out during the hand-off.
  void GoTo(int target);

  // Forms with a receive display echo every received batch into it, and
  // the bytes discarded before a request as well.
  void SetEcho(EchoDisplay* display);

  Module1& link;
  ScreenHost& host;

 private:
  // The line and the screen as the ledger sees them.
  class Site : public LedgerSite {
   public:
    explicit Site(Screen& screen) : s_(screen) {}
    qint64 NowNs() const override;
    bool Connected() const override;
    bool LineOpen() const override;
    bool LineAway() const override;
    bool LineBusy() const override;
    bool ListenOnly() const override;
    void NotifyWhenFree() override;
    qint64 RtoNs() const override;
    qint64 DueSlackNs() const override;
    qint64 ResponseTimeoutNs(const QByteArray& request) const override;
    qint64 VerdictDueNs(qint64 fromNs, const QByteArray& request) const override;
    qint64 LastAnswerNs() const override;
    bool IsUnanswered(quint64 seq) const override;
    std::int16_t SlaveId() const override;
    RequestHandle WriteCoilOf(const CommandRow& row) override;
    QString CaptionOf(const CommandRow& row) const override;
    void Tell(const QString& about, const QString& text) override;
    void Withdraw(const QString& about, const QString& words) override;
    QString commandAbout(const QString& caption) const;
    void Note(const QString& text) override;
    void NoteUnconfirmed(const QString& caption) override;
    void Ended(const CommandRow& row, CommandOutcome outcome, bool current) override;

   private:
    Screen& s_;
  };

  void onComm();
  void onFault(const QString& message);
  // The line is free: a command held for it goes now.
  void onLineFree();
  // Notes an assignment to CommState made since the last look.
  void syncState();
  // A write of `row` by the state machine: whether it may go now, and its
  // handle once it went.
  bool mayWrite(const CommandRow* row);
  bool noteSent(const RequestHandle& handle, const CommandRow* row);
  const CommandRow* rowOf(WriteOf write, int number) const;

  int number_;
  EchoDisplay* echo_ = nullptr;
  Site site_;
  CommandLedger ledger_;

  std::uint64_t seenEntries_ = 0;
  quint64 entrySeq_ = 1;  // first sequence number written in the current state
  QByteArray awaited_;    // the request the current state waits for
  QString lastTold_;
  bool wrote_ = false;     // the form's tick table wrote something
  bool inTick_ = false;    // the form's tick runs: a state it steps on is its own
  bool stopOnly_ = false;  // a busy line: only a stop's first write may go
};

}  // namespace k9t
