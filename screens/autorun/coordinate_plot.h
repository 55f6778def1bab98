// Both motors' coordinates against time over the last minutes, as the
// auto-run monitor reads them. The plot keeps a bounded history: points older
// than the window are dropped and at most kMaxPoints are kept, so memory and
// the cost of one update stay the same over a whole shift; the axes are laid
// out again only when their ranges change. It only shows
// what it is given; it sends nothing.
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
  // The time axis moves in steps of this, not with every sample.
  static constexpr double kTimeStepSeconds = 10;
  static constexpr int kCoordinateTicks = 6;

  explicit CoordinatePlot(QWidget* parent = nullptr);
  ~CoordinatePlot() override;

  // One poll cycle's coordinates (in their display units) at `seconds`
  // since the screen opened; times are expected not to go back.
  void addSample(double seconds, double coordinate1, double coordinate2);

  // What the plot shows, for tests and for anyone reading it.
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
