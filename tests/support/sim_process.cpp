#include "tests/support/sim_process.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <csignal>

namespace k9t::testing {

SimRoute RouteFromEnvironment() {
  const QByteArray line = qgetenv("K9T_TEST_LINE");
  if (line == "tcp") return SimRoute::TcpRelay;
  if (line == "mbtcp") return SimRoute::ModbusTcp;
  return SimRoute::Pty;
}

quint16 FreeLoopbackPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

bool SimProcess::start(QStringList args) {
  device_.clear();
  pty_.clear();
  error_.clear();
  if (route_ == SimRoute::ModbusTcp) {
    if (port_ == 0) port_ = FreeLoopbackPort();
    args << QStringLiteral("--modbus-tcp") << QStringLiteral("127.0.0.1:%1").arg(port_);
  }
  process_.setProgram(QStringLiteral(K9T_SIM_PATH));
  process_.setArguments(args);
  process_.start();
  if (!process_.waitForStarted(5000)) {
    error_ = QStringLiteral("k9t-sim did not start: ") + process_.errorString();
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  QByteArray out;
  while (clock.elapsed() < 5000 && !out.contains('\n')) {
    if (!process_.waitForReadyRead(100) && process_.state() != QProcess::Running) break;
    out += process_.readAllStandardOutput();
  }
  const QString first = QString::fromUtf8(out.left(out.indexOf('\n')));
  const QString prefix = route_ == SimRoute::ModbusTcp ? QStringLiteral("k9t-sim: modbus tcp ")
                                                       : QStringLiteral("k9t-sim: device ");
  if (!first.startsWith(prefix)) {
    error_ = QStringLiteral("k9t-sim said: ") + QString::fromUtf8(out) +
             QString::fromUtf8(process_.readAllStandardError());
    return false;
  }
  if (route_ == SimRoute::ModbusTcp) {
    device_ = QStringLiteral("mbtcp://") + first.mid(prefix.size()).trimmed();
    return true;
  }
  pty_ = first.mid(prefix.size()).trimmed();
  device_ = pty_;
  if (route_ == SimRoute::TcpRelay) {
    if (port_ == 0) port_ = FreeLoopbackPort();
    if (!startRelay()) return false;
    device_ = QStringLiteral("tcp://127.0.0.1:%1").arg(port_);
  }
  return true;
}

bool SimProcess::startRelay() {
  const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
  if (socat.isEmpty()) {
    error_ = QStringLiteral("socat is not installed (scripts/install-deps.sh installs it)");
    return false;
  }
  // A serial device server: the pseudo-terminal's bytes as they come, to
  // one connection at a time (a connection that ends lets go of the terminal
  // at once, and the next waits for that), on the loopback address only. The terminal is
  // left as k9t-sim set it (raw): a socat given terminal options would put
  // its own back when it ends, under the next connection's feet.
  relay_.setProgram(socat);
  // A group of its own, so that the socat serving a connection goes with it.
  relay_.setChildProcessModifier([] { ::setpgid(0, 0); });
  relay_.setArguments(
      {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("-t"), QStringLiteral("0.02"),
       QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,max-children=1").arg(port_),
       QStringLiteral("FILE:%1").arg(pty_)});
  relay_.start();
  if (!relay_.waitForStarted(5000)) {
    error_ = QStringLiteral("socat did not start: ") + relay_.errorString();
    return false;
  }
  // It says when it listens (no probe connection: its socat would read the
  // terminal for a while after).
  QElapsedTimer clock;
  clock.start();
  QByteArray said;
  while (clock.elapsed() < 5000 && !said.contains("listening on")) {
    if (!relay_.waitForReadyRead(100) && relay_.state() != QProcess::Running) break;
    said += relay_.readAllStandardError();
  }
  if (said.contains("listening on")) return true;
  error_ = QStringLiteral("socat does not listen on port %1: %2")
               .arg(port_)
               .arg(QString::fromUtf8(said));
  return false;
}

void SimProcess::cutRelay() {
  if (relay_.state() == QProcess::NotRunning) return;
  // The relay and the connection's own socat: killing the group ends both.
  ::kill(-static_cast<pid_t>(relay_.processId()), SIGKILL);
  relay_.kill();
  relay_.waitForFinished(2000);
}

bool SimProcess::restoreRelay() {
  return startRelay();
}

int SimProcess::stop() {
  cutRelay();
  if (process_.state() == QProcess::NotRunning) return process_.exitCode();
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(2000);
    return -1;
  }
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void SimProcess::kill() {
  cutRelay();
  process_.kill();
  process_.waitForFinished(2000);
}

QMap<int, int> SimProcess::registers(const QString& dumpFile) const {
  QMap<int, int> values;
  QFile file(dumpFile);
  if (!file.open(QIODevice::ReadOnly)) return values;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const int eq = line.indexOf('=');
    // "40026=2" stores 2 under 40026; lines without a key are skipped, and a repeated key keeps
    // its last value.
    if (eq > 0) values.insert(line.left(eq).toInt(), line.mid(eq + 1).toInt());
  }
  return values;
}

}  // namespace k9t::testing
