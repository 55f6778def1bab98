// The one factory of the program's lines: a line that becomes, at each
// open, what the port text names (line_address.h): the serial port, RTU
// over TCP, Modbus TCP or the built-in controller. The link, the screens
// and the care tools stay as they are; only the bytes' way differs.
#pragma once

#include <functional>
#include <memory>

#include "link/line/adapter_echo.h"
#include "link/line/serial_line.h"

namespace k9t {

class TcpConnections;
class VirtualController;

// The built-in controller of one program, made when a line first opens
// "sim" and shared by every line after it.
class VirtualControllerSlot {
 public:
  using Trouble = std::function<void(const QString&)>;
  explicit VirtualControllerSlot(QString statePath) : statePath_(std::move(statePath)) {}
  std::shared_ptr<VirtualController> get();
  // Who learns of a save the controller could not keep (see VirtualController).
  void setTrouble(Trouble trouble) { trouble_ = std::move(trouble); }

 private:
  QString statePath_;
  Trouble trouble_;
  std::shared_ptr<VirtualController> controller_;
};

// What the lines of one program share: the built-in controller, the
// network connections kept from one screen's line to the next, and what is
// known of the adapter's echo. One program run has one: a command-line
// run's steps all reach the same built-in controller, so that what one step
// had it save is there for the next.
struct SharedLines {
  explicit SharedLines(QString statePath);
  VirtualControllerSlot builtin;
  std::shared_ptr<TcpConnections> connections;
  AdapterEcho echo;
};

class AnyLine : public SerialLine {
  Q_OBJECT
 public:
  explicit AnyLine(std::shared_ptr<SharedLines> shared, QObject* parent = nullptr);
  ~AnyLine() override;

  bool open(const QString& device, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override;
  qint64 write(const QByteArray& bytes) override;
  QString errorText() const override;
  qint64 nowNs() const override;
  LineTiming timing() const override;
  QByteArray writtenHeader() const override;
  QByteArray receivedHeader() const override;
  AdapterEcho* adapterEcho() const override { return &shared_->echo; }

  // The line behind, for tests; null before the first open.
  SerialLine* current() const { return line_.get(); }

 private:
  std::shared_ptr<SharedLines> shared_;
  std::unique_ptr<SerialLine> line_;
  int kind_ = -1;
  bool listenOnly_ = false;
  QString refused_;  // why a listen-only open was refused
};

class Lines {
 public:
  // The built-in controller keeps its parameters in `statePath`; by
  // default next to the program's settings file.
  Lines();
  explicit Lines(QString statePath);

  std::unique_ptr<SerialLine> New() const;
  // What every line of the program knows of the adapter's echo, and the
  // setting that chooses how it is taken.
  AdapterEcho& Echo() const { return shared_->echo; }

  // Told, in words, when the built-in controller could not keep a save.
  void setBuiltinTrouble(std::function<void(const QString&)> trouble) const {
    shared_->builtin.setTrouble(std::move(trouble));
  }

 private:
  std::shared_ptr<SharedLines> shared_;
};

}  // namespace k9t
