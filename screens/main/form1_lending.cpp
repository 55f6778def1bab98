#include "screens/main/form1.h"

#include "link/comm_control.h"
#include "link/module1.h"
#include "screens/widgets.h"

// The main screen lends its line to a care tool (LineOwner) and takes it
// back.
namespace k9t {

bool Form1::LendLine() {
  const bool shown = link.ActiveScreen == 0 || link.ActiveScreen == kNumber;
  if (lent_ || !shown || !isVisible()) return false;
  lent_ = true;
  reopen_ = Timer1.isActive();
  Timer1.stop();
  MSComm1.setPortOpen(false);
  Label4->setVisible(false);
  return true;
}

void Form1::TakeLineBack() {
  if (!lent_) return;
  lent_ = false;
  if (!reopen_) return;
  // A device lost while the tool had it is tried again until it is back,
  // as a line lost on any screen; the connection is checked again then.
  OpenLine(true);
  Timer1.start();
  SetBackColour(Command4, colour::Red);
  reconnect_ = true;
}

void Form1::SetListenOnly(bool on) {
  link.ListenOnly = on;
}

LineOwner::Connection Form1::CurrentConnection() const {
  return {Text5->text(), Text2->text(), Text1->text()};
}

void Form1::ConnectTo(const Connection& connection) {
  Text5->setText(connection.port);
  Text2->setText(connection.id);
  Text1->setText(connection.baud);
  Command4->click();  // "设定"
}

}  // namespace k9t
