// Both motors' coordinates against time over the last minutes, as the
// auto-run monitor reads them. The plot keeps a bounded history: samples
// older than the window are dropped and at most kMaxPoints are kept, and once
// the window holds more than kDrawnPoints they are drawn thinned, the lowest
// and the highest of each stretch of kBucketSeconds (and the newest sample,
// where the line ends), so memory and the cost of one update stay the same
// over a whole shift and no peak is lost; the axes are laid out again only
// when their ranges change. It only shows what it is given; it sends nothing.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <deque>
#include <utility>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace k9t {

class CoordinatePlot : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kWindowSeconds = 300;  // five minutes
  // Five minutes of two-per-second samples, with room for a faster line.
  static constexpr int kMaxPoints = 1200;
  // At most this many points a line: more are not told apart on the plot's
  // few hundred pixels, but cost their paint on every cycle.
  static constexpr int kDrawnPoints = 240;
  // Any five minutes touch at most kDrawnPoints / 2 - 1 stretches of this
  // length: two points each, and the newest sample.
  static constexpr double kBucketSeconds = kWindowSeconds / (kDrawnPoints / 2 - 2);
  // The time axis moves in steps of this, not with every sample.
  static constexpr double kTimeStepSeconds = 10;
  static constexpr int kCoordinateTicks = 6;

  explicit CoordinatePlot(QWidget* parent = nullptr);
  ~CoordinatePlot() override;

  // One poll cycle's coordinates (in their display units) at `seconds`
  // since the screen opened; times are expected not to go back.
  void addSample(double seconds, double coordinate1, double coordinate2);

  // What the plot shows (thinned as above), for tests and for anyone reading it.
  QList<QPointF> points(int motor) const;
  QString seriesName(int motor) const;
  QString timeTitle() const;
  QString coordinateTitle() const;
  std::pair<double, double> timeRange() const;
  std::pair<double, double> coordinateRange() const;

 private:
  struct Sample {
    double t, c1, c2;
  };
  void redraw();

  std::deque<Sample> samples_;
  QChart* chart_;
  QChartView* view_;
  QLineSeries* series_[2];
  QValueAxis* time_;
  QValueAxis* coordinate_;
  QValueAxis* nice_;  // works out round coordinate ranges; not on the chart
};

}  // namespace k9t
