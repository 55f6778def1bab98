// The controller built into the program ("sim" in the port box): the same
// machine model as k9t-sim (homing, runs, jogging, outputs, the step
// program), answered by the model's own Modbus responder, with nothing of a
// pseudo-terminal or the system's serial ports, so that the tool can be
// learnt and shown without a machine on any system. Its saved parameters
// live in the program's settings folder. For tests it takes k9t-sim's line
// faults from the environment: K9T_SIM_FAULTS holds --fault rules separated
// by ";" ("echo;drop,coil=4"); queue is not among them, as the built-in
// controller answers each request as it comes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "link/line/serial_line.h"

namespace k9t {

namespace sim {
class FaultPlan;
class Model;
class Responder;
}  // namespace sim

// The one machine behind every line to "sim" in a program: the screens'
// lines come and go, the machine goes on moving.
class VirtualController {
 public:
  // Told when the controller could not keep what it was asked to save, in
  // words ("参数保存失败：…").
  using Trouble = std::function<void(const QString&)>;

  // `statePath`: the file its saved parameters are kept in; empty keeps
  // them in memory only.
  explicit VirtualController(const QString& statePath, Trouble trouble = nullptr);
  ~VirtualController();

  // The reply to one whole RTU request, after the machine has moved on to
  // now; empty when the controller stays silent. A save that did not reach
  // its file is answered with exception 04 (server device failure), never
  // with the echo that confirms it; `trouble`, when given, learns why.
  QByteArray Answer(const QByteArray& request, QString* trouble = nullptr);
  // What goes back on the line for one request, with its faults: the
  // adapter's echo first when one is set, then the reply's pieces, each
  // `pauseMs` after the one before (the first after the request).
  struct Piece {
    int pauseMs = 0;
    QByteArray bytes;
  };
  std::vector<Piece> Serve(const QByteArray& request, QString* trouble = nullptr);
  // The fault rules (K9T_SIM_FAULTS); false with the reason for a bad one.
  bool setFaults(const QString& rules, QString* error);

  sim::Model& model() { return *model_; }

  // Where the program keeps it: next to its settings file.
  static QString DefaultStatePath();

 private:
  void Advance();

  std::unique_ptr<sim::Model> model_;
  std::unique_ptr<sim::Responder> responder_;
  std::unique_ptr<sim::FaultPlan> faults_;
  long served_ = 0;
  long heard_ = 0;
  QElapsedTimer clock_;
  qint64 doneMs_ = 0;  // how far the model has moved
  Trouble trouble_;
  QString saveFailed_;  // why the save of the request being answered failed
};

class SimLine : public SerialLine {
  Q_OBJECT
 public:
  explicit SimLine(std::shared_ptr<VirtualController> controller, QObject* parent = nullptr);

  bool open(const QString& device, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return open_; }
  qint64 write(const QByteArray& bytes) override;
  QString errorText() const override { return {}; }
  // No wire: the controller answers each request as it comes.
  LineTiming timing() const override { return {false, false, false}; }

 private:
  void deliver();

  std::shared_ptr<VirtualController> controller_;
  bool open_ = false;
  // Replies are delivered from the event loop, as a port's bytes are:
  // each when it is due on the clock of the line.
  struct Due {
    qint64 atNs = 0;
    QByteArray bytes;
  };
  std::deque<Due> replies_;
  QTimer delivery_;
};

}  // namespace k9t
