// What the displays that grow with the run cost per update, early and late:
// the receive display per appended reply after 1,000 and 100,000 of them,
// the traffic tap per entry after as many, and the auto-run monitor's chart
// per poll cycle with one minute and one hour of points fed to it. Every
// update is painted, as on the screen.
#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QTest>

#include "bench/figures.h"
#include "link/traffic.h"
#include "screens/autorun/coordinate_plot.h"
#include "screens/echo_display.h"

namespace k9t::bench {
namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop until `counter` has seen one more paint (or a few
// rounds have passed: an update that changed nothing paints nothing).
void PaintPending(PaintCounter& counter) {
  const int before = counter.paints;
  for (int i = 0; i < 20 && counter.paints == before; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A reply as the screens echo it: a read of one register.
const QByteArray kReply = QByteArray::fromHex("01030200017984");

// Microseconds per reply appended and painted, after `batches` replies.
double EchoCost(int batches) {
  EchoDisplay display;
  display.resize(360, 200);
  display.show();
  (void)QTest::qWaitForWindowExposed(&display);
  for (int i = 0; i < batches; ++i) display.appendBytes(kReply);
  PaintCounter counter;
  display.viewport()->installEventFilter(&counter);
  PaintPending(counter);
  constexpr int kRounds = 300;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRounds; ++i) {
    display.appendBytes(kReply);
    PaintPending(counter);
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e3 / kRounds;
}

// Microseconds per frame noted in the tap, after `entries` frames.
double TrafficCost(int entries) {
  Traffic traffic;
  const QByteArray request = QByteArray::fromHex("010300100001 85CF");
  for (int i = 0; i < entries; ++i) traffic.Note(5, TrafficKind::Written, request, i);
  constexpr int kRounds = 20000;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRounds; ++i) traffic.Note(5, TrafficKind::Written, request, entries + i);
  return static_cast<double>(clock.nsecsElapsed()) / 1e3 / kRounds;
}

// Milliseconds per poll cycle's update of the chart, painted, after
// `seconds` of cycles at the monitor's two a second.
double ChartCost(double seconds, int* points) {
  constexpr double kCycle = 0.5;
  CoordinatePlot plot;
  plot.resize(532, 536);  // as on the monitor
  plot.show();
  (void)QTest::qWaitForWindowExposed(&plot);
  double t = 0;
  auto sample = [&] {
    // Both motors going out and back, as a running project moves them.
    const double phase = std::fmod(t, 3.6) / 3.6;
    const double c = phase < 0.5 ? phase * 180 : (1 - phase) * 180;
    plot.addSample(t, c, c / 2);
    t += kCycle;
  };
  while (t < seconds) sample();
  auto* view = plot.findChild<QChartView*>();
  PaintCounter counter;
  view->viewport()->installEventFilter(&counter);
  PaintPending(counter);
  constexpr int kRounds = 60;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < kRounds; ++i) {
    sample();
    PaintPending(counter);
  }
  *points = static_cast<int>(plot.points(1).size());
  return static_cast<double>(clock.nsecsElapsed()) / 1e6 / kRounds;
}

}  // namespace

bool WidgetCost(Figures* figures) {
  Figures& f = *figures;
  f["echo.1k"] = EchoCost(1000);
  f["echo.100k"] = EchoCost(100000);
  f["traffic.1k"] = TrafficCost(1000);
  f["traffic.100k"] = TrafficCost(100000);
  int points = 0;
  f["chart.minute"] = ChartCost(60, &points);
  f["chart.minute.points"] = points;
  f["chart.hour"] = ChartCost(3600, &points);
  f["chart.hour.points"] = points;
  return true;
}

}  // namespace k9t::bench
