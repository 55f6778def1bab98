// The coordinate plot on its own: what it shows, and that a whole shift of
// samples keeps its history bounded.
#include "screens/autorun/coordinate_plot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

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
    const auto [low, high] =
        std::minmax_element(points.begin(), points.end(),
                            [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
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

namespace k9t {
namespace {

TEST(CoordinatePlotView, TheWheelZoomsTheTimeAxisADragPansAndResetGoesLive) {
  CoordinatePlot plot;
  plot.resize(532, 536);
  plot.show();
  for (int i = 0; i <= 200; ++i) plot.addSample(i * 0.5, i, -i);  // 0 to 100 s
  EXPECT_TRUE(plot.isLive());
  EXPECT_EQ(plot.timeRange(), std::make_pair(0.0, 100.0));
  EXPECT_FALSE(plot.Reset->isEnabled());

  // One notch of the wheel in the middle of the plot: a fifth narrower,
  // around the time under the pointer.
  auto* view = plot.findChild<QChartView*>();
  ASSERT_NE(view, nullptr);
  const QRectF area = view->chart()->plotArea();
  const QPointF middle = view->mapFromScene(view->chart()->mapToScene(area.center()));
  QWheelEvent notch(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &notch);
  EXPECT_FALSE(plot.isLive());
  EXPECT_TRUE(plot.Reset->isEnabled());
  auto [from, to] = plot.timeRange();
  EXPECT_NEAR(to - from, 80, 1e-6);
  EXPECT_NEAR((from + to) / 2, 50, 1);
  // Narrower still, and fewer samples drawn: those in view, and one each side.
  plot.zoom(0.25, 50);
  std::tie(from, to) = plot.timeRange();
  EXPECT_NEAR(to - from, 20, 1e-6);
  EXPECT_LE(plot.points(1).size(), 20 * 2 + 3);
  EXPECT_LE(plot.points(1).front().x(), from);
  EXPECT_GE(plot.points(1).back().x(), to);
  // New samples do not move a held view.
  plot.addSample(100.5, 0, 0);
  EXPECT_EQ(plot.timeRange(), std::make_pair(from, to));

  // A drag to the right shows earlier times.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle.toPoint());
  QTest::mouseMove(view->viewport(), middle.toPoint() + QPoint(int(area.width() / 4), 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                      middle.toPoint() + QPoint(int(area.width() / 4), 0));
  const auto [panFrom, panTo] = plot.timeRange();
  EXPECT_NEAR(panFrom, from - 5, 0.5);
  EXPECT_NEAR(panTo - panFrom, 20, 1e-6);
  // Not past the oldest sample kept.
  plot.pan(-1000);
  EXPECT_EQ(plot.timeRange().first, 0);
  // Zoomed out no wider than the live view.
  plot.zoom(100, 50);
  std::tie(from, to) = plot.timeRange();
  EXPECT_EQ(std::make_pair(from, to), std::make_pair(0.0, 110.0));

  QTest::mouseClick(plot.Reset, Qt::LeftButton);
  EXPECT_TRUE(plot.isLive());
  EXPECT_EQ(plot.timeRange(), std::make_pair(0.0, 110.0));
  EXPECT_FALSE(plot.Reset->isEnabled());
}

TEST(CoordinatePlotView, ExportsTheSamplesAsCsvAndThePlotAsAPicture) {
  CoordinatePlot plot;
  plot.resize(532, 536);
  plot.show();
  for (int i = 0; i < 50; ++i) plot.addSample(i * 0.5 + 0.125, i * 1.25, -i * 0.01);
  QTemporaryDir dir;
  QString suggested;
  QString file = dir.filePath("plot.csv");
  plot.setFileChooser([&](QWidget*, const QString& name) {
    suggested = name;
    return file;
  });
  QMenu* menu = plot.makeMenu();
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, QStringList({"导出 CSV…", "导出图片…", "复位", "清除标记"}));
  menu->actions()[0]->trigger();
  delete menu;
  EXPECT_TRUE(suggested.endsWith(".csv")) << suggested.toStdString();

  // Opened again: the file's kind, the heads, then one row a sample, as kept.
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  QList<QByteArray> rows = csv.readAll().split('\n');
  ASSERT_GE(rows.size(), 2);
  // A byte order mark first, for a spreadsheet to read the Chinese heads.
  EXPECT_TRUE(rows.first().startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(rows.takeFirst().mid(3).trimmed().toStdString(), "#k9t-plot,1");
  EXPECT_EQ(rows.takeFirst().trimmed().toStdString(), "时间（秒）,当前坐标1,当前坐标2");
  if (rows.last().isEmpty()) rows.removeLast();
  const std::deque<PlotHistory::Sample>& samples = plot.history().samples();
  ASSERT_EQ(rows.size(), qsizetype(samples.size()));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const QList<QByteArray> cells = rows[qsizetype(i)].trimmed().split(',');
    ASSERT_EQ(cells.size(), 3);
    EXPECT_DOUBLE_EQ(cells[0].toDouble(), samples[i].t);
    EXPECT_DOUBLE_EQ(cells[1].toDouble(), std::round(samples[i].c1 * 100) / 100);
    EXPECT_DOUBLE_EQ(cells[2].toDouble(), samples[i].c2);
  }

  // The picture, at the plot's size.
  file = dir.filePath("plot.png");
  ASSERT_TRUE(plot.exportImage());
  EXPECT_TRUE(suggested.endsWith(".png")) << suggested.toStdString();
  QImage png(file, "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(532, 536));
  EXPECT_GT(png.pixelColor(5, 5).lightness(), 200);  // the chart's own background

  // A folder that is not there is told in words.
  file = dir.filePath("no/such/plot.csv");
  EXPECT_FALSE(plot.exportCsv());
  auto* box = plot.findChild<QMessageBox*>("MessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("不存在")) << box->text().toStdString();
}

TEST(CoordinatePlotView, AHistoryGivenToTheNextPlotIsShownAgain) {
  PlotHistory kept;
  {
    CoordinatePlot first(nullptr, &kept);
    for (int i = 0; i < 30; ++i) first.addSample(kept.SecondsAt(qint64(i) * 500'000'000), i, 0);
  }
  CoordinatePlot again(nullptr, &kept);
  ASSERT_EQ(again.points(1).size(), 30);
  EXPECT_EQ(again.points(1)[29], QPointF(14.5, 29));
  EXPECT_DOUBLE_EQ(kept.SecondsAt(20'000'000'000), 20);  // time goes on from the first sample
}

}  // namespace
}  // namespace k9t
