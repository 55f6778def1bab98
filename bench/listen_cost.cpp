// The listener on a saturated 115200 baud line: k9t-tool listen on a
// pseudo-terminal into which this program writes another master's reads of
// ten registers and their replies back to back, at the pace of the wire
// (10 bits a byte), for --seconds (default 10). Prints the frames a second
// written and heard, the listener's share of one core, and its resident
// memory at the start and at the end (bounded: nothing is kept but the
// frame under way).
//
//   listen_cost [--seconds N] [--log]     (--log: with a log file as well)
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

QByteArray WithCrc(QByteArray b) {
  std::uint16_t crc = 0xFFFF;
  for (char ch : b) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  b.append(static_cast<char>(crc & 0xFF)).append(static_cast<char>(crc >> 8));
  return b;
}

// utime + stime of `pid`, in clock ticks.
long long CpuTicks(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray s = f.readAll();
  const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
  return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

long long RssKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int seconds = args.contains("--seconds") ? args.value(args.indexOf("--seconds") + 1).toInt() : 10;
  const bool withLog = args.contains("--log");
  int master = -1, slave = -1;
  char name[256] = {};
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  QTemporaryDir dir;
  QProcess listener;
  listener.setStandardOutputFile(QProcess::nullDevice());
  QStringList largs{"listen", "--port", QString::fromLatin1(name), "--baud", "115200"};
  if (withLog) largs << "--log" << dir.filePath("heard.log");
  listener.start(QStringLiteral(K9T_TOOL_PATH), largs);
  if (!listener.waitForStarted(5000)) return 1;
  QThread::msleep(1000);  // started, the port open
  const qint64 pid = listener.processId();
  const long long rss0 = RssKb(pid);
  QByteArray exchange = WithCrc(QByteArray::fromHex("01030000000a"));
  QByteArray reply = QByteArray::fromHex("010314");
  for (int i = 0; i < 20; ++i) reply.append(static_cast<char>(i * 7));
  exchange += WithCrc(reply);
  const double bytesPerSecond = 115200.0 / 10;
  const long long cpu0 = CpuTicks(pid);
  QElapsedTimer clock;
  clock.start();
  qint64 written = 0;
  long long frames = 0;
  while (clock.elapsed() < seconds * 1000LL) {
    // As far as the wire's pace allows by now.
    const qint64 due = static_cast<qint64>(bytesPerSecond * clock.nsecsElapsed() / 1e9);
    while (written + exchange.size() <= due) {
      if (::write(master, exchange.constData(), static_cast<size_t>(exchange.size())) < 0) break;
      written += exchange.size();
      frames += 2;
    }
    QThread::usleep(2000);
  }
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const long long cpu1 = CpuTicks(pid);
  const long long rss1 = RssKb(pid);
  listener.terminate();
  listener.waitForFinished(10000);
  const double cpuShare = 100.0 * static_cast<double>(cpu1 - cpu0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed;
  std::printf("listen at 115200 baud, saturated%s: %.0f frames/s written for %.1f s; "
              "listener %.1f %% of a core; resident %lld kB at the start, %lld kB at the end\n",
              withLog ? " (with a log file)" : "", static_cast<double>(frames) / elapsed, elapsed,
              cpuShare, rss0, rss1);
  if (withLog) {
    // Kept up: every exchange written is in the log as a request and its reply.
    QFile log(dir.filePath("heard.log"));
    long long requests = 0, replies = 0;
    if (log.open(QIODevice::ReadOnly))
      for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.contains("  \xe2\x86\x92 ")) ++requests;  // →
        if (line.contains("  \xe2\x86\x90 ")) ++replies;   // ←
      }
    std::printf("log: %lld bytes; heard %lld requests and %lld replies of %lld exchanges written\n",
                static_cast<long long>(log.size()), requests, replies, frames / 2);
  }
  ::close(master);
  ::close(slave);
  return 0;
}
