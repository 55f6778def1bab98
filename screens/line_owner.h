// What owns the controller's line and lends it: the main screen, for the
// care tools. They read the connection it was set up with, borrow the line
// for a run (it stops its requests and closes its port), give it back, and
// may have it connect somewhere else.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace k9t {

class LineOwner {
 public:
  // The port, device ID and baud rate, as the owner's boxes hold them.
  struct Connection {
    QString port, id, baud;
  };

  virtual ~LineOwner() = default;

  virtual Connection CurrentConnection() const = 0;
  // False when the line cannot be lent now (another screen owns the port,
  // or it is lent already).
  virtual bool LendLine() = 0;
  virtual void TakeLineBack() = 0;
  // While the line is lent to listen to another master: every screen
  // refuses every command in words, and nothing is sent.
  virtual void SetListenOnly(bool on) = 0;
  // While a tool that moves the machine stands open over the owner: every
  // command of the owner but its emergency stop is held (and quitting with
  // it), and the emergency stop, while the tool has the line, calls `stop`
  // (the tool's own stop of the machine) instead of writing on a line it
  // has lent. An empty `stop` lets go.
  virtual void HandEmergencyStopTo(std::function<void()> stop) = 0;
  // Connects with these settings, as "设定" does.
  virtual void ConnectTo(const Connection& connection) = 0;
  // The window the tools stand over.
  virtual QWidget* OwnerWindow() = 0;
};

}  // namespace k9t
