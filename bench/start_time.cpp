// Start to first window painted, of the program's own start (start_probe),
// warm and cold, under a private Xvfb when there is one. Cold: the program
// and every file it maps (Qt, fonts, translations) are dropped from the page
// cache first, as far as the kernel lets a user: pages other running
// programs have mapped stay.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include "bench/figures.h"

namespace k9t::bench {
namespace {

qint64 NowNs() {
  return static_cast<qint64>(MonotonicSeconds() * 1e9);
}

// One start; milliseconds to the first window painted, or -1.
double StartOnce(const QProcessEnvironment& env, const QString& probe) {
  QProcess process;
  QProcessEnvironment e = env;
  e.insert(QStringLiteral("K9T_SPAWNED_NS"), QString::number(NowNs()));
  process.setProcessEnvironment(e);
  process.start(probe, {});
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
    if (line.startsWith("shown ")) return line.mid(6).toDouble() / 1e6;
  return -1;
}

void DropFromCache(const QStringList& files) {
  for (const QString& file : files) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

}  // namespace

bool StartTime(const Options& options, Figures* figures) {
  const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath("start_probe");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QProcess xvfb;
  bool x = false;
  if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
    xvfb.start(QStringLiteral("Xvfb"),
               {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) {
      const QString display = QString::fromLatin1(xvfb.readAllStandardOutput().trimmed());
      if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), ":" + display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x = true;
      }
    }
  }
  if (!x) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QProcess list;
  list.setProcessEnvironment(env);
  list.start(probe, {QStringLiteral("--maps")});
  list.waitForFinished(20000);
  QStringList files =
      QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  files << probe;

  std::vector<double> warm, cold;
  StartOnce(env, probe);  // caches filled
  for (int i = 0; i < options.starts; ++i) warm.push_back(StartOnce(env, probe));
  for (int i = 0; i < 3; ++i) {
    DropFromCache(files);
    cold.push_back(StartOnce(env, probe));
  }
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  if (std::count(warm.begin(), warm.end(), -1.0) > 0) {
    QTextStream(stderr) << "start_probe did not show its window\n";
    return false;
  }
  Figures& f = *figures;
  f["start.warm.p50"] = Percentile(warm, 0.5);
  f["start.warm.max"] = Percentile(warm, 1);
  f["start.cold.p50"] = Percentile(cold, 0.5);
  f["start.cold.max"] = Percentile(cold, 1);
  f["start.x"] = x ? 1 : 0;
  f["start.files"] = static_cast<double>(files.size());
  return true;
}

}  // namespace k9t::bench
