// The virtual controller as a child process of a test: started with the
// options the test gives, its pseudo-terminal read from its first line, and
// ended by the test (SIGTERM) or when the object goes.
//
// The tool reaches it by its pseudo-terminal, or, on the loopback address
// only, through a TCP relay to that pseudo-terminal (socat: a serial device
// server, "tcp://"), or with k9t-sim as a Modbus TCP gateway in front of the
// controller ("mbtcp://"). K9T_TEST_LINE=tcp or mbtcp picks one of the
// network routes for a whole test program, so that the same end-to-end
// tests run over every line; device() is then the port text that reaches it.
#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace k9t::testing {

enum class SimRoute { Pty, TcpRelay, ModbusTcp };

// The route K9T_TEST_LINE names; the pseudo-terminal unless set.
SimRoute RouteFromEnvironment();
// A TCP port on 127.0.0.1 that nothing listens on now.
quint16 FreeLoopbackPort();

class SimProcess {
 public:
  explicit SimProcess(QStringList args = {}, SimRoute route = RouteFromEnvironment())
      : route_(route) {
    start(std::move(args));
  }
  ~SimProcess() { stop(); }

  bool start(QStringList args);
  // SIGTERM, then wait; returns the exit code (-1 if it had to be killed).
  int stop();
  void kill();  // as a power cut: no clean-up
  bool running() const { return process_.state() == QProcess::Running; }

  // The port text that reaches the controller: its pseudo-terminal, or the
  // network address of its route.
  const QString& device() const { return device_; }
  // The pseudo-terminal itself (empty on the Modbus TCP route).
  const QString& pty() const { return pty_; }
  SimRoute route() const { return route_; }
  // The relay of the TCP route goes away (the connection drops) and comes
  // back on the same port.
  void cutRelay();
  bool restoreRelay();
  const QString& error() const { return error_; }
  QString dir() const { return dir_.path(); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The registers the controller wrote to its dump file (--dump), by number.
  QMap<int, int> registers(const QString& dumpFile) const;
  QProcess& process() { return process_; }

 private:
  bool startRelay();

  SimRoute route_;
  QTemporaryDir dir_;
  QProcess process_;
  QProcess relay_;
  quint16 port_ = 0;
  QString pty_;
  QString device_;
  QString error_;
};

}  // namespace k9t::testing
