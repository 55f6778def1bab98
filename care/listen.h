// Listening to another master on the line: the port opened only to read
// (never written, DTR and RTS held off), its bytes cut into frames by the
// bus listener, each request shown with its reply, named by the register
// map, and written to a log as it comes. For the command line
// (k9t-tool listen) and the window "只监听".
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <memory>

#include "link/rtu/bus_listener.h"
#include "link/line/serial_line.h"

namespace k9t::care {

class Listening : public QObject {
  Q_OBJECT
 public:
  // Lines as many as are kept for the window (the log keeps all).
  static constexpr int kMostShown = 20000;

  explicit Listening(std::unique_ptr<SerialLine> line, QObject* parent = nullptr);
  ~Listening() override;

  // Opens `port` at `baud` only to listen; `logPath` (may be empty) gets
  // every line. False with the reason in words.
  bool Start(const QString& port, int baud, const QString& logPath, QString* error);
  // Closes the port; what was left unfinished is told first.
  void Stop();
  bool listening() const { return line_ && line_->isOpen(); }

  const HeardFigures& figures() const { return bus_.figures(); }
  // "帧 120，请求 60，应答 59，CRC 错误 1，缺少应答 1，不成帧的字节 3"
  QString FiguresText() const;
  // What went wrong with the log file, if anything (it stops; listening goes on).
  const QString& logTrouble() const { return logTrouble_; }

 signals:
  // A line for the reader: a request, its reply, a piece of noise.
  void heard(const QString& line);
  void lost(const QString& why);
  void figuresChanged();

 private:
  void onEvent(const HeardEvent& e);
  void tell(const QString& line);
  QString stamp(qint64 atNs) const;

  std::unique_ptr<SerialLine> line_;
  BusListener bus_;
  QTimer idle_;
  QElapsedTimer clock_;
  qint64 startWallMs_ = 0;
  qint64 startNs_ = 0;
  QFile log_;
  qint64 logWhole_ = 0;  // the log's size after its last whole line
  QString logTrouble_;
};

// Words for one frame as the listener shows it: its bytes and its meaning.
QString HeardFrameText(const QByteArray& bytes, bool request);

}  // namespace k9t::care
