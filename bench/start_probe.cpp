// The program's start, as app/main.cpp does it, with a stop watch: it ends
// as soon as its first window has been painted, and prints how long after
// K9T_SPAWNED_NS (CLOCK_MONOTONIC, set by whoever started it) that was.
// With --maps it prints the files it has mapped instead, so that a cold
// start can drop them from the page cache first.
#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <ctime>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "translations/language.h"

namespace {

qint64 NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

QStringList MappedFiles() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  QSet<QString> files;
  if (maps.open(QIODevice::ReadOnly))
    for (const QByteArray& line : maps.readAll().split('\n')) {
      const int slash = line.indexOf(" /");
      if (slash > 0) files.insert(QString::fromLocal8Bit(line.mid(slash + 1).trimmed()));
    }
  return files.values();
}

// Waits for the first paint of a window; once that pass is over, reports.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(bool maps) : maps_(maps) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && object->isWidgetType() &&
        static_cast<QWidget*>(object)->isWindow()) {
      seen_ = true;
      QTimer::singleShot(0, this, [this] { report(); });
    }
    return false;
  }

 private:
  void report() {
    const qint64 now = NowNs();
    QTextStream out(stdout);
    if (maps_) {
      for (const QString& file : MappedFiles()) out << file << '\n';
    } else {
      const qint64 spawned = qgetenv("K9T_SPAWNED_NS").toLongLong();
      out << "shown " << (spawned > 0 ? now - spawned : -1) << '\n';
    }
    out.flush();
    QCoreApplication::exit(0);
  }

  bool maps_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  FirstPaint probe(app.arguments().contains(QStringLiteral("--maps")));
  app.installEventFilter(&probe);
  k9t::InstallQtChinese(app);
  k9t::Module1 link;
  k9t::QtDialogs dialogs;
  k9t::Host host(link, dialogs, [] { return std::make_unique<k9t::SerialPortLine>(); });
  k9t::RegisterForms(host);
  host.Show(k9t::screens::kMain);
  return app.exec();
}
