// The base every form derives from: its poll timer Timer1, its serial
// control MSComm1, the request state CommState and ReplyTag, the opening of
// the line, the leave that hands it over, and the receive display echo for
// the forms that have one.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "comm_control.h"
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
  static const QString kNoticeTitle;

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
  // when the builder refused the arguments and nothing was sent.
  // The request sent last in the current state is the one the screen waits
  // for: a reply is handed to OnReply only when it answers a transmission
  // of exactly that request written since the state was last entered.
  bool ReadRegisters(const HoldingRegister& first, int quantity);
  bool WriteCoil(const Coil& coil);
  bool WriteRegister(const HoldingRegister& reg, int value);
  bool WriteRegisters(const HoldingRegister& first, int quantity);  // values from TxWords

  // A coil that makes the machine act (a single run, a step): written once
  // per entry into the current state, however often the tick asks; true
  // when it went out now. The tool cannot tell a lost request from a lost
  // echo, and moving twice is worse than asking again: without its echo
  // within the response timeout, OnUnconfirmed runs.
  bool WriteCoilOnce(const Coil& coil);
  // The once-coil of the current state had no echo in time (or the line
  // was lost after it was written). The form shows it as not confirmed,
  // puts its colours back and returns to its idle state.
  virtual void OnUnconfirmed(const Coil& coil);

  // Coil buttons that send at once, beside the request state machine; their
  // echoes are only echoed. `resend`: a command that is harmless to repeat
  // (a stop, an output) waits for a line that is closed and goes out again
  // on every tick until its echo; any other is refused with a message while
  // the line is closed. Either is reported as not confirmed without an echo
  // within the response timeout. A press while a reply is on the line is
  // held for the first tick that finds the line free, since the controller
  // would not hear it; its timeout counts from the press, and a held moving
  // command is dropped, with a message, when the line goes.
  enum class Resend { Never, UntilEcho };
  bool SendCommand(const Coil& coil, const QString& caption, Resend resend);

  // The line came back by itself after it was lost. The pending request of
  // the current state goes out on the next tick as it would have.
  virtual void OnRestored() {}

  // "“<caption>”未确认：..." for a command without its echo.
  void TellUnconfirmed(const QString& caption);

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
  struct SideCommand {
    Coil coil;
    QString caption;
    Resend resend;
    quint64 firstSeq = 0;   // the first copy written; 0 before the first
    quint64 seq = 0;        // the last copy written; 0 before the first
    QByteArray frame = {};  // what each copy carries
    qint64 writtenNs = -1;  // the first copy
    qint64 timeoutNs = 0;
    bool told = false;  // reported as not confirmed
  };

  void onComm();
  void onFault(const QString& message);
  // Notes an assignment to CommState made since the last look.
  void syncState();
  // A write may go out now: the slave takes writes (or the refusal is told).
  bool writable();
  // After a helper called a builder: what went out on this screen's line.
  bool noteSent(quint64 seqBefore);
  void checkDeadlines();
  // Whether the echo of a request written at `writtenNs` is overdue. While
  // the controller is still answering requests sent before it (a controller
  // that queues them, or a slow gateway), it waits its turn: the timeout
  // runs from the last answer seen.
  bool overdue(quint64 seq, qint64 writtenNs, qint64 timeoutNs) const;
  bool resendCommand();
  void writeCommand(SideCommand& c);

  int number_;
  EchoDisplay* echo_ = nullptr;

  std::uint64_t seenEntries_ = 0;
  quint64 entrySeq_ = 1;  // first sequence number written in the current state
  QByteArray awaited_;    // the request the current state waits for
  // The once-coil of the current state: the entry it was written in, and
  // its transmission while its echo is awaited.
  std::uint64_t onceEntry_ = ~std::uint64_t{0};
  quint64 onceSeq_ = 0;
  Coil onceCoil_{0};
  qint64 onceWrittenNs_ = 0;
  qint64 onceTimeoutNs_ = 0;
  std::vector<SideCommand> commands_;
  std::uint64_t refusedEntry_ = ~std::uint64_t{0};  // the state entry told of a refused write
};

}  // namespace k9t
