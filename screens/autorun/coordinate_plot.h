// Both motors' coordinates against time over the last minutes, as the
// auto-run monitor reads them. The samples live in a PlotHistory, bounded:
// older than the window they go, and at most kMaxPoints are kept; the
// program keeps its history across visits to the screen. Once the view
// holds more than kDrawnPoints samples they are drawn thinned, the lowest
// and the highest of each stretch of the view's width / kDrawnPoints * 2
// (and the newest sample, where the line ends), so the cost of one update
// stays the same over a whole shift and no peak is lost; the axes are laid
// out again only when their ranges change.
//
// The wheel zooms the time axis around the pointer, a drag pans it, and
// "复位" goes back to the live view that follows the newest sample. The
// context menu exports the samples as CSV and the plot as a PNG picture.
// It only shows what it is given; it sends nothing.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "screens/autorun/autorun_record.h"
#include "screens/save_text.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
class QMenu;
class QPushButton;
class QValueAxis;
QT_END_NAMESPACE

namespace k9t {

class CoordinatePlot : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kWindowSeconds = PlotHistory::kWindowSeconds;
  static constexpr int kMaxPoints = PlotHistory::kMaxPoints;
  // At most this many points a line: more are not told apart on the plot's
  // few hundred pixels, but cost their paint on every cycle.
  static constexpr int kDrawnPoints = 240;
  // Any five minutes touch at most kDrawnPoints / 2 - 1 stretches of this
  // length: two points each, and the newest sample.
  static constexpr double kBucketSeconds = kWindowSeconds / (kDrawnPoints / 2 - 2);
  static constexpr double kTimeStepSeconds = PlotHistory::kTimeStepSeconds;
  static constexpr int kCoordinateTicks = 6;
  // The narrowest view the wheel zooms to.
  static constexpr double kLeastSpanSeconds = 2;

  // Shows and adds to `history` when given (the program's, kept across
  // visits), else to one of its own.
  explicit CoordinatePlot(QWidget* parent = nullptr, PlotHistory* history = nullptr);
  ~CoordinatePlot() override;

  // One poll cycle's coordinates (in their display units) at `seconds`
  // since the history began; times are expected not to go back.
  void addSample(double seconds, double coordinate1, double coordinate2);
  const PlotHistory& history() const { return *history_; }

  // What the plot shows (thinned as above), for tests and for anyone reading it.
  QList<QPointF> points(int motor) const;
  QString seriesName(int motor) const;
  QString timeTitle() const;
  QString coordinateTitle() const;
  std::pair<double, double> timeRange() const;
  std::pair<double, double> coordinateRange() const;

  // The view: live follows the newest sample; a zoom or a pan holds it
  // where the operator put it until resetView().
  bool isLive() const { return live_; }
  // Narrows (factor < 1) or widens the time axis around `atSeconds`.
  void zoom(double factor, double atSeconds);
  void pan(double seconds);
  void resetView();

  // The context menu's "导出 CSV…" and "导出图片…"; tests answer the
  // question of where.
  QMenu* makeMenu();
  void setFileChooser(FileChooser choose) { choose_ = std::move(choose); }
  bool exportCsv();
  bool exportImage();
  // The CSV text of every sample kept, and the picture of the plot.
  QByteArray csv() const;
  QImage image() const;

  QPushButton* Reset;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void redraw();
  // The time under a point of the view, in seconds.
  double timeAt(QPointF viewPoint) const;
  bool save(const QString& suggestedName, const QString& filter, const QByteArray& bytes);

  std::unique_ptr<PlotHistory> own_;
  PlotHistory* history_;
  QChart* chart_;
  QChartView* view_;
  QLineSeries* series_[2];
  QValueAxis* time_;
  QValueAxis* coordinate_;
  QValueAxis* nice_;  // works out round coordinate ranges; not on the chart
  bool live_ = true;
  double viewStart_ = 0, viewEnd_ = 0;  // while not live
  bool dragging_ = false;
  double dragX_ = 0;
  FileChooser choose_;
};

}  // namespace k9t
