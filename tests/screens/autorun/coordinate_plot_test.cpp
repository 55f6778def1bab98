// The coordinate plot on its own: what it shows, and that a whole shift of
// samples keeps its history bounded.
#include "coordinate_plot.h"

#include <gtest/gtest.h>

#include <QChartView>
#include <QSignalSpy>
#include <QValueAxis>
#include <algorithm>

namespace k9t {
namespace {

TEST(CoordinatePlot, ShowsBothCoordinatesOverTheLastMinutes) {
  CoordinatePlot plot;
  plot.addSample(0.5, 1.5, -2);
  plot.addSample(1.0, 3, 4);
  ASSERT_EQ(plot.points(1).size(), 2);
  EXPECT_EQ(plot.points(1)[1], QPointF(1.0, 3));
  EXPECT_EQ(plot.points(2)[0], QPointF(0.5, -2));
  const auto [lo, hi] = plot.coordinateRange();
  EXPECT_LT(lo, -2);
  EXPECT_GT(hi, 4);
  const auto [from, to] = plot.timeRange();
  EXPECT_EQ(from, 0);
  EXPECT_GE(to, 1.0);
}

TEST(CoordinatePlot, AShiftOfSamplesKeepsOnlyTheWindowAndAtMostTheCap) {
  CoordinatePlot plot;
  // Eight hours at two samples a second.
  double t = 0;
  for (int i = 0; i < 8 * 3600 * 2; ++i, t += 0.5) plot.addSample(t, i % 100, -(i % 50));
  for (int motor : {1, 2}) {
    SCOPED_TRACE(motor);
    const QList<QPointF> points = plot.points(motor);
    // Thinned to what the plot can show, in time order, inside the window.
    EXPECT_LE(points.size(), CoordinatePlot::kDrawnPoints);
    EXPECT_GE(points.size(), CoordinatePlot::kDrawnPoints - 4);
    EXPECT_GE(points.front().x(), points.back().x() - CoordinatePlot::kWindowSeconds);
    EXPECT_EQ(points.back().x(), t - 0.5);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    // No peak is lost: the lowest and the highest of the window are drawn.
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_EQ(low->y(), motor == 1 ? 0 : -49);
    EXPECT_EQ(high->y(), motor == 1 ? 99 : 0);
  }
  const auto [from, to] = plot.timeRange();
  EXPECT_NEAR(to - from, CoordinatePlot::kWindowSeconds, 1e-9);

  // A short history is drawn as it came.
  CoordinatePlot short_;
  for (int i = 0; i < CoordinatePlot::kDrawnPoints; ++i) short_.addSample(i * 0.5, i, -i);
  ASSERT_EQ(short_.points(1).size(), CoordinatePlot::kDrawnPoints);
  EXPECT_EQ(short_.points(2)[7], QPointF(3.5, -7));

  // Faster samples than the window can hold are capped, and drawn thinned.
  CoordinatePlot fast;
  for (int i = 0; i < 5000; ++i) fast.addSample(i * 0.01, i % 7, 0);
  EXPECT_LE(fast.points(1).size(), CoordinatePlot::kDrawnPoints);
  EXPECT_EQ(fast.points(1).back().x(), 4999 * 0.01);
}

// Laying out an axis costs far more than the lines: the axes are set again
// only when their ranges change, not with every sample.
TEST(CoordinatePlot, TheAxesMoveInStepsNotWithEverySample) {
  CoordinatePlot plot;
  QValueAxis* time = nullptr;
  QValueAxis* coordinate = nullptr;
  const auto* view = plot.findChild<QChartView*>();
  ASSERT_NE(view, nullptr);
  for (QAbstractAxis* a : view->chart()->axes()) {
    auto* axis = qobject_cast<QValueAxis*>(a);
    if (!axis) continue;
    if (axis->titleText() == plot.timeTitle()) time = axis;
    if (axis->titleText() == plot.coordinateTitle()) coordinate = axis;
  }
  ASSERT_NE(time, nullptr);
  ASSERT_NE(coordinate, nullptr);
  plot.addSample(0.5, 10, 20);
  QSignalSpy timeMoves(time, &QValueAxis::rangeChanged);
  QSignalSpy coordinateMoves(coordinate, &QValueAxis::rangeChanged);
  // Within one time step and inside the coordinate band.
  for (double t = 1; t < CoordinatePlot::kTimeStepSeconds; t += 0.5) plot.addSample(t, 11, 19);
  EXPECT_EQ(timeMoves.count(), 0);
  EXPECT_EQ(coordinateMoves.count(), 0);
  // The next step moves the time axis once; a coordinate outside the band
  // widens its axis at once.
  plot.addSample(CoordinatePlot::kTimeStepSeconds + 0.5, 11, 500);
  EXPECT_EQ(timeMoves.count(), 1);
  EXPECT_EQ(coordinateMoves.count(), 1);
  EXPECT_GE(plot.timeRange().second, CoordinatePlot::kTimeStepSeconds + 0.5);
  EXPECT_GT(plot.coordinateRange().second, 500);
}

}  // namespace
}  // namespace k9t
