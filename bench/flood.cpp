// The program under a flood on a network line: a hostile device server on
// the loopback address sends 100 MB of bytes that make no frame, as fast as
// the connection takes them, to the main screen connected over tcp://, with
// the traffic monitor open (and closed and reopened every 5 s) or closed.
// Prints the resident memory idle, at its peak and at the end, the CPU time,
// and how long a click through the X server (xdotool, under a private Xvfb
// when there is no display) waits before the program takes it.
//
//   flood_bench [--megabytes N] [--monitor open|reopen|closed] [--seconds S] [--after S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/screen_numbers.h"
#include "screens/status/traffic_monitor.h"

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

qint64 RssKb() {
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One connection, `bytes` of garbage as fast as it is taken, then held
// open until told to stop. Bounded in count and time: it stops by itself.
class FloodServer {
 public:
  explicit FloodServer(qint64 bytes) : bytes_(bytes) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
    thread_ = std::thread([this] { serve(); });
  }
  ~FloodServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }
  qint64 sent() const { return sent_; }
  qint64 doneNs() const { return doneNs_; }
  qint64 startNs() const { return startNs_; }

 private:
  void serve() {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    std::mt19937 random(7);
    std::vector<char> chunk(64 * 1024);
    for (char& b : chunk) b = static_cast<char>(random());
    startNs_ = NowNs();
    while (!stop_ && sent_ < bytes_) {
      const qint64 n = ::send(c, chunk.data(), std::min<qint64>(qint64(chunk.size()), bytes_ - sent_),
                              MSG_NOSIGNAL);
      if (n <= 0) break;
      sent_ += n;
    }
    doneNs_ = NowNs();
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::close(c);
  }

  qint64 bytes_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<qint64> sent_{0};
  std::atomic<qint64> startNs_{0}, doneNs_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The program's message boxes, counted.
class CountedDialogs : public k9t::QtDialogs {
 public:
  void Tell(QWidget* parent, const QString& title, const QString& text, const QString& about = {}) override {
    told.push_back(title + QStringLiteral(": ") + text);
    QtDialogs::Tell(parent, title, text, about);
  }
  std::vector<QString> told;
};

// Records when a click reaches the program.
class PressWatch : public QObject {
 public:
  std::atomic<qint64> pressedNs{0};

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) pressedNs = NowNs();
    return QObject::eventFilter(o, e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A private X server, so that clicks go through one.
  QProcess xvfb;
  if (qEnvironmentVariableIsEmpty("DISPLAY") && !QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000))
      qputenv("DISPLAY", ":" + xvfb.readAllStandardOutput().trimmed());
  }
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY") &&
                   !QStandardPaths::findExecutable("xdotool").isEmpty();
  qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addOptions({{"megabytes", "flood size", "N", "100"},
                   {"monitor", "open, reopen (every 5 s) or closed", "M", "reopen"},
                   {"seconds", "longest run", "S", "120"},
                   {"after", "seconds the run goes on once the flood is over", "S", "12"}});
    cl.process(app);
    const qint64 bytes = cl.value("megabytes").toLongLong() << 20;
    const QString monitorMode = cl.value("monitor");
    const int longest = cl.value("seconds").toInt();
    const qint64 afterNs = cl.value("after").toLongLong() * 1'000'000'000LL;

    k9t::Module1 link;
    CountedDialogs dialogs;
    const k9t::Lines lines(QString{});
    k9t::Host host(link, dialogs, [&lines] { return lines.New(); });
    k9t::RegisterForms(host);
    host.Show(k9t::screens::kMain);
    PressWatch watch;
    app.installEventFilter(&watch);
    const auto settle = [](int ms) {
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    if (monitorMode != "closed") host.ShowMonitor();
    settle(2000);
    const qint64 idleKb = RssKb();
    const double idleCpu = CpuSeconds();

    FloodServer flood(bytes);
    auto* main = host.current();
    main->findChild<QLineEdit*>("Text5")->setText(QStringLiteral("tcp://127.0.0.1:%1").arg(flood.port()));
    main->findChild<QPushButton*>("Command4")->click();

    // Memory sampled and clicks made from threads of their own: a program
    // that does not answer delays neither.
    std::atomic<bool> over{false};
    std::atomic<qint64> peakKb{idleKb};
    std::thread sampler([&] {
      while (!over) {
        peakKb = std::max<qint64>(peakKb, RssKb());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    std::vector<double> latencyMs;
    int unanswered = 0;
    std::atomic<int> clickX{0}, clickY{0};
    const auto aim = [&] {
      // A label of the main screen: a click there changes nothing.
      QWidget* target = main->findChild<QLabel*>();
      const QPoint at = target->mapToGlobal(target->rect().center());
      clickX = at.x();
      clickY = at.y();
    };
    aim();
    std::thread clicker([&] {
      if (!x11) return;
      bool first = true;  // brings the pointer into the window; not counted
      while (!over) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const qint64 before = watch.pressedNs;
        const qint64 t0 = NowNs();
        const QByteArray command = QStringLiteral("xdotool mousemove %1 %2 click 1 >/dev/null 2>&1")
                                       .arg(clickX.load())
                                       .arg(clickY.load())
                                       .toLatin1();
        if (std::system(command.constData()) != 0) continue;
        // Waits for the program to take it, 10 s at most.
        while (!over && watch.pressedNs == before && NowNs() - t0 < 10'000'000'000LL)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::exchange(first, false)) continue;
        if (over && watch.pressedNs == before) break;  // the run ended first
        if (watch.pressedNs == before) {
          ++unanswered;
          continue;
        }
        latencyMs.push_back(double(watch.pressedNs - t0) / 1e6);
      }
    });

    QElapsedTimer run;
    run.start();
    QTimer reopen;
    QObject::connect(&reopen, &QTimer::timeout, [&] {
      if (host.monitor()) host.monitor()->close();
      host.ShowMonitor();
      aim();
    });
    if (monitorMode == "reopen") reopen.start(5000);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      const bool done = flood.doneNs() > 0 && NowNs() - flood.doneNs() > afterNs;
      if (done || run.elapsed() > longest * 1000) app.quit();
    });
    check.start(100);
    app.exec();
    over = true;
    sampler.join();
    clicker.join();
    const qint64 endKb = RssKb();
    std::sort(latencyMs.begin(), latencyMs.end());
    const auto pct = [&](double p) {
      return latencyMs.empty() ? -1.0 : latencyMs[std::size_t(p * double(latencyMs.size() - 1))];
    };
    std::printf("monitor %s, %lld MB sent in %.1f s\n", qPrintable(monitorMode),
                static_cast<long long>(flood.sent() >> 20),
                flood.doneNs() > 0 ? double(flood.doneNs() - flood.startNs()) / 1e9 : -1.0);
    std::printf("resident memory: idle %lld MB, peak %lld MB (+%lld), end %lld MB\n",
                static_cast<long long>(idleKb / 1024), static_cast<long long>(peakKb / 1024),
                static_cast<long long>((peakKb - idleKb) / 1024),
                static_cast<long long>(endKb / 1024));
    std::printf("CPU during the run: %.1f s of %.1f s\n", CpuSeconds() - idleCpu,
                double(run.elapsed()) / 1000);
    std::printf("messages told: %zu\n", dialogs.told.size());
    for (std::size_t i = 0; i < dialogs.told.size() && i < 3; ++i)
      std::printf("  %s\n", qPrintable(dialogs.told[i]));
    if (x11)
      std::printf("clicks through the X server: %zu taken, %d not within 10 s; "
                  "p50 %.1f ms, p90 %.1f ms, max %.1f ms\n",
                  latencyMs.size(), unanswered, pct(0.5), pct(0.9), pct(1.0));
    else
      std::printf("no X server and xdotool: clicks not measured\n");
  }
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  return rc;
}
