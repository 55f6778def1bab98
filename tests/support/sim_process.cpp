/*
 * Launches the controller program and learns its device name from the first line it prints, so
 * device() stays empty until start succeeds. Ending it waits for the process to finish, while
 * register values come from a dump file, whatever the process state.
 */
#include "sim_process.h"

#include <QElapsedTimer>
#include <csignal>

namespace k9t::testing {

bool SimProcess::start(QStringList args) {
  device_.clear();
  error_.clear();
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
  // The line may arrive in pieces; a 100 ms wait without data ends the loop only once the process
  // has stopped.
  while (clock.elapsed() < 5000 && !out.contains('\n')) {
    if (!process_.waitForReadyRead(100) && process_.state() != QProcess::Running) break;
    out += process_.readAllStandardOutput();
  }
  // Without a newline, indexOf gives -1 and left returns nothing, so the prefix test fails.
  const QString first = QString::fromUtf8(out.left(out.indexOf('\n')));
  const QString prefix = QStringLiteral("k9t-sim: device ");
  if (!first.startsWith(prefix)) {
    error_ = QStringLiteral("k9t-sim said: ") + QString::fromUtf8(out) +
             QString::fromUtf8(process_.readAllStandardError());
    return false;
  }
  device_ = first.mid(prefix.size()).trimmed();
  return true;
}

int SimProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return process_.exitCode();
  process_.terminate();
  if (!process_.waitForFinished(5000)) {
    process_.kill();
    process_.waitForFinished(2000);
    return -1;
  }
  // A child that the signal itself ended has no exit code of its own, hence -1.
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void SimProcess::kill() {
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
