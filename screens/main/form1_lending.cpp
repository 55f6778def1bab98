#include "screens/main/form1.h"

#include <QCloseEvent>
#include <QDialog>

#include "link/comm_control.h"
#include "link/module1.h"
#include "screens/widgets.h"

// The main screen lends its line to a care tool (LineOwner) and takes it
// back.
namespace k9t {

Form1::~Form1() {
  // The tool windows go first, while this screen is whole: a tool may still
  // tell it, as it goes, that it no longer holds the screen's commands.
  lenderStop_ = {};
  const QList<QDialog*> tools = findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
  qDeleteAll(tools);
}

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

void Form1::HandEmergencyStopTo(std::function<void()> stop) {
  const bool had = bool(lenderStop_);
  lenderStop_ = std::move(stop);
  if (had == bool(lenderStop_)) return;
  holdCommands(bool(lenderStop_));
  // Quitting would leave the machine moving under the tool: held with the
  // rest. "急停" stays.
  Command6->setEnabled(!lenderStop_);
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

void Form1::closeEvent(QCloseEvent* event) {
  // The window stays, and its "急停" with it, until the tool is closed.
  if (lenderStop_) {
    event->ignore();
    return;
  }
  Screen::closeEvent(event);
}

}  // namespace k9t
