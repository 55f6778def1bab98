// The virtual controller as a child process of a test: started with the
// options the test gives, its pseudo-terminal read from its first line, and
// ended by the test (SIGTERM) or when the object goes.
#pragma once

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace k9t::testing {

class SimProcess {
 public:
  explicit SimProcess(QStringList args = {}) { start(std::move(args)); }
  ~SimProcess() { stop(); }

  bool start(QStringList args);
  // SIGTERM, then wait; returns the exit code (-1 if it had to be killed).
  int stop();
  void kill();  // as a power cut: no clean-up
  bool running() const { return process_.state() == QProcess::Running; }

  const QString& device() const { return device_; }
  const QString& error() const { return error_; }
  QString dir() const { return dir_.path(); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The registers the controller wrote to its dump file (--dump), by number.
  QMap<int, int> registers(const QString& dumpFile) const;
  QProcess& process() { return process_; }

 private:
  QTemporaryDir dir_;
  QProcess process_;
  QString device_;
  QString error_;
};

}  // namespace k9t::testing
