// The base every form derives from: its poll timer Timer1, its serial
// control MSComm1, the request state CommState and ReplyTag, the opening of
// the line, the leave that hands it over, and the receive display echo for
// the forms that have one.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "comm_control.h"
#include "command_kinds.h"
#include "commands.h"
#include "registers.h"
#include "reply.h"
#include "screen_numbers.h"
#include "state_byte.h"

namespace k9t {

class EchoDisplay;
class Module1;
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
  CommControl MSComm1;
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
  bool OpenLine();

  // Requests, each with RThreshold set to the exact reply length first
  // (5 + 2n for a read of n registers, 8 for every write). They return false
  // when nothing went out now.
  // The request sent last in the current state is the one the screen waits
  // for: a reply is handed to OnReply only when it answers a transmission
  // of exactly that request written since the state was last entered.
  // A write is a command, or a field's write: its kind comes from the
  // command table by this screen and the coil or register written (a
  // once-command goes out once per entry into the state, however often the
  // tick asks), and the base tells its outcome.
  bool ReadRegisters(const HoldingRegister& first, int quantity);
  bool WriteCoil(const Coil& coil);
  bool WriteRegister(const HoldingRegister& reg, int value);
  bool WriteRegisters(const HoldingRegister& first, int quantity);  // values from TxWords

  // The operator pressed the control that gives a command (its design name
  // in the command table): whether the command may go. It is refused, and
  // the operator told why, while the connection's address takes no writes
  // and, for anything but a stop, while the line is away or closed; a stop
  // pressed while the line is away is held and goes out when it is back.
  // The state the press handler enters next is the command's. A `queued`
  // command (the auto-run monitor's) waits for the screen's own moment and
  // is bound to its first write instead.
  bool Press(const char* control, bool queued = false);
  // A queued command that has not gone out was replaced by another action.
  void ForgetQueued();
  // The press handler found the command cannot start after all (a value
  // that does not fit): nothing is pending.
  void ForgetPress() { book_.pending.reset(); }
  // How long a queued command waits for the screen's moment at most: the
  // response timeout of a coil write.
  qint64 CommandWaitNs() const;

  // A command of this screen ended other than by the reply rules: refused,
  // busy, not confirmed or not sent (told by the base), or, for one beside
  // the state machine, confirmed by its echo. StillSending: a repeated
  // command is not confirmed yet and goes on; a form that leaves its state
  // then lets it go on beside its own requests. The form puts its colours
  // back and, for the current state's command, goes where it goes after a
  // command that was not confirmed, so that no state waits for ever. A
  // refused field write: the field shows the refusal and is not written
  // again until its text changes.
  // `current` is true when the command is the one the current state waits
  // for (the form leaves that state), false for one beside the state machine
  // or left behind by a later state (only its colour goes back).
  virtual void OnCommandEnded(const CommandRow& row, CommandOutcome outcome, bool current);
  // The caption a command is told by; the default is the text of the button
  // of that design name.
  virtual QString CaptionOf(const CommandRow& row) const;
  // The last outcome told in words, for a field's tooltip.
  const QString& LastTold() const { return book_.lastTold; }

  // Coil buttons that send at once, beside the request state machine: their
  // kind comes from the command table. A press while a reply is on the line
  // is held for the first tick that finds the line free, since the
  // controller would not hear it; its time counts from the press. Repeated
  // ones take turns with the screen's own requests, so that neither starves.
  bool SendCommand(const Coil& coil, const char* control);

  // The line came back by itself after it was lost. The pending request of
  // the current state goes out on the next tick as it would have.
  virtual void OnRestored() {}

  // A write goes only to one controller's own address (1 to 247): 0 is the
  // broadcast address, which every controller on the line obeys without
  // answering, and 248 to 255 are reserved. The connection box takes 0 to
  // 255 and reads go where it says, but a write to any other address is not
  // sent; the operator is told once per state entry (or per press).
  bool SlaveTakesWrites() const;
  // Tells why a command is not sent to the connection's address; false.
  bool TellNoWriteAddress();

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
  // One command from its press (or its first write) to its outcome.
  struct Life {
    const CommandRow* row = nullptr;
    QString caption;
    std::uint64_t entry = 0;  // the state entry it is the request of (not side)
    quint64 firstSeq = 0;     // its first copy; 0 while none went out
    quint64 lastSeq = 0;      // its last copy
    QByteArray frame;         // what its copies carry
    qint64 pressedNs = -1;    // when the operator gave it
    qint64 firstWrittenNs = -1;
    qint64 lastWrittenNs = -1;
    qint64 dueNs = 0;        // a repeated one goes again from then on
    bool toldStill = false;  // told still sending
    std::int16_t slave = -1;  // the device ID it was given for
    bool written() const { return firstSeq != 0; }
    bool answers(const Transmission& t) const {
      return written() && t.seq >= firstSeq && t.seq <= lastSeq && t.request == frame;
    }
  };
  // A command pressed whose first request has not gone out.
  struct Pending {
    const CommandRow* row = nullptr;
    std::uint64_t entry = 0;  // the state entry it belongs to; 0 for a queued one
    qint64 pressedNs = 0;
    bool press = true;  // false: a later step of a chain under way
    std::int16_t slave = -1;  // the device ID it was given for
  };

  void onComm();
  void onFault(const QString& message);
  // The line is free: a command held for it goes now.
  void onLineFree();
  // Notes an assignment to CommState made since the last look.
  void syncState();
  // A write of `row` may go out now: the slave takes writes (or the
  // refusal is told), and a once-command has not gone out in this state.
  bool mayWrite(const CommandRow* row);
  // After a builder: the transmission it made on this screen's line (its
  // sequence number, 0 when nothing went out).
  bool noteSent(quint64 seq, const CommandRow* row);
  void checkDeadlines();
  qint64 verdictDueNs(const Life& life) const;
  // A queued stop that has not gone out is replaced: told, and ended.
  void tellStopReplaced();
  // Side commands: held ones first, repeats taking turns with OnTick.
  bool sendHeld(bool stopsOnly);
  // A side command given for another device ID than the link's now, or
  // for one that takes no writes, is never written: it ends, told.
  bool endForNewAddress(std::size_t i);
  // A stop pressed has waited kStopWaitNs for a free line.
  bool stopWaitedLong() const;
  static constexpr qint64 kStopWaitNs = 1'000'000'000;
  bool sendDueRepeat();
  void writeSide(Life& c);
  // The outcome of a life, told and acted upon; returns whether it ended.
  void tell(const QString& text, bool alarm);
  void endLife(const Life& life, CommandOutcome outcome, bool current, int code = 0);
  void noteLate(const Life& life);
  // A command of `row` may not go now: the operator is told why.
  bool mayPress(const CommandRow* row);
  // The state's command is done with (a new entry, or its echo).
  void retireStateLife();
  const CommandRow* rowOf(WriteOf write, int number) const;
  static const CommandRow* nextStep(const CommandRow* row);

  int number_;
  EchoDisplay* echo_ = nullptr;

  std::uint64_t seenEntries_ = 0;
  quint64 entrySeq_ = 1;  // first sequence number written in the current state
  // Every command the screen holds, from its press to its outcome. Leaving
  // the screen ends them all at once: a screen that has left holds none.
  struct Book {
    QByteArray awaited;         // the request the current state waits for
    std::optional<Life> state;  // the command of the current state
    std::optional<Pending> pending;
    std::vector<Life> side;  // coil buttons and stops left running
    std::vector<Life> late;  // told not confirmed: a late echo is still noted
    QString lastTold;
    bool wrote = false;    // the form's tick table wrote something
    bool sideTurn = true;  // a side repeat goes before the screen's next request
    std::uint64_t refusedEntry = ~std::uint64_t{0};  // the state entry told of a refused write
    // The last command of the state machine that ended without its echo,
    // and in which entry: it is not written again in that entry.
    const CommandRow* endedRow = nullptr;
    std::uint64_t endedEntry = ~std::uint64_t{0};
  } book_;
};

}  // namespace k9t
