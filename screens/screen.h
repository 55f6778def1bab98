// The base every form derives from: its poll timer Timer1, its serial
// control MSComm1, the request state CommState and ReplyTag, the opening of
// the line, the leave that hands it over, and the receive display echo for
// the forms that have one.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "comm_control.h"
#include "registers.h"
#include "reply.h"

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

  // Runs right after the host creates the form. The default opens the line
  // with the stored link settings, enables Timer1 and starts the request
  // state machine at 0; the main screen does its own.
  virtual void load();

  // The first step of leaving: the port closes and the form stops sending.
  void leave();

  // One timer tick; Timer1 calls it, and tests call it to step the screen.
  void Tick() { OnTick(); }

  QTimer Timer1;
  CommControl MSComm1;
  std::uint8_t CommState = 0;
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
  bool ReadRegisters(const HoldingRegister& first, int quantity);
  bool WriteCoil(const Coil& coil);
  bool WriteRegister(const HoldingRegister& reg, int value);
  bool WriteRegisters(const HoldingRegister& first, int quantity);  // values from TxWords

  // Forms with a receive display echo every received batch into it, and
  // the bytes discarded before a request as well.
  void SetEcho(EchoDisplay* display);

  Module1& link;
  ScreenHost& host;

 private:
  void onComm();
  void onFault(const QString& message);

  int number_;
  EchoDisplay* echo_ = nullptr;
};

}  // namespace k9t
