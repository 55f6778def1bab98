/*
 * Takes time and memory readings from the Linux kernel, and turns figures into text lines and
 * back, to the ten significant digits Print keeps.
 */
#include "bench/figures.h"

#include <unistd.h>

#include <QFile>
#include <ctime>

namespace k9t::bench {

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double ResidentMiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  // The second field counts resident pages, not bytes: 25600 pages of 4096 bytes give 100 MiB.
  return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Print(QTextStream& out, const Figures& figures) {
  for (auto it = figures.begin(); it != figures.end(); ++it)
    out << "@ " << it.key() << ' ' << QString::number(it.value(), 'g', 10) << '\n';
  out.flush();
}

void Parse(const QByteArray& text, Figures* figures) {
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    // Lines of another shape are skipped, so a key holding one space, which makes four parts, is
    // lost without an error.
    if (parts.size() == 3 && parts[0] == "@")
      figures->insert(QString::fromUtf8(parts[1]), parts[2].toDouble());
  }
}

}  // namespace k9t::bench
