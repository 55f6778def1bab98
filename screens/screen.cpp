#include "screen.h"

#include "echo_display.h"
#include "module1.h"
#include "screen_host.h"
#include "serial_line.h"

namespace k9t {

Screen::Screen(int number, Module1& link, ScreenHost& host, QWidget* parent)
    : QWidget(parent), MSComm1(host.NewLine()), link(link), host(host), number_(number) {
  setObjectName(QStringLiteral("Form%1").arg(number));
  setWindowTitle(objectName());
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setObjectName(QStringLiteral("Timer1"));
  connect(&Timer1, &QTimer::timeout, this, &Screen::Tick);
  connect(&MSComm1, &CommControl::OnComm, this, &Screen::onComm);
  connect(&MSComm1, &CommControl::Fault, this, &Screen::onFault);
  link.RegisterControl(number_, &MSComm1);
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
  Timer1.stop();
  MSComm1.setPortOpen(false);
  link.UnregisterControl(number_, &MSComm1);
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

bool Screen::ReadRegisters(const HoldingRegister& first, int quantity) {
  MSComm1.setRThreshold(5 + 2 * quantity);
  return link.SendReadRegisters(link.SlaveId, first.wire(), quantity);
}

bool Screen::WriteCoil(const Coil& coil) {
  MSComm1.setRThreshold(8);
  return link.SendWriteCoil(link.SlaveId, coil.wire());
}

bool Screen::WriteRegister(const HoldingRegister& reg, int value) {
  MSComm1.setRThreshold(8);
  return link.SendWriteRegister(link.SlaveId, reg.wire(), value);
}

bool Screen::WriteRegisters(const HoldingRegister& first, int quantity) {
  MSComm1.setRThreshold(8);
  return link.SendWriteRegisters(link.SlaveId, first.wire(), quantity);
}

void Screen::SetEcho(EchoDisplay* display) {
  echo_ = display;
  connect(&MSComm1, &CommControl::Discarded, display,
          [display](const QByteArray& bytes) { display->appendBytes(bytes); });
}

void Screen::onComm() {
  if (MSComm1.CommEvent() != CommControl::kReceiveEvent) return;
  const Reply reply(MSComm1.Input(), link);
  if (reply.bytes().isEmpty()) return;
  OnReply(reply);
  if (reply.accepted()) {
    MSComm1.NoteAccepted();
  } else if (reply.status() == FrameStatus::BadCrc) {
    MSComm1.NoteRejectedCrc();
  } else if (reply.status() == FrameStatus::Incomplete || reply.tooShortForRule()) {
    MSComm1.NoteRejectedLength();
  }
  if (echo_) echo_->appendBytes(reply.bytes());
}

void Screen::onFault(const QString& message) {
  host.Tell(QStringLiteral("通信错误"), message);
}

}  // namespace k9t
