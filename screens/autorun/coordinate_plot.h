// Both motors' coordinates against time, as the auto-run monitor reads them:
// the live history (the last five minutes, kept by the program across
// visits to the screen), or one capture (capture.h) on its own time axis,
// 0 at its trigger. Each series is drawn as its stretches between breaks (a
// line lost, a reply lost, the screen left, a paused poll), never as a line
// across a dropout, and each dropout is marked on the time axis. A
// reference capture is drawn beside, dashed in colours of its own, aligned
// at its trigger: in a capture's view at that capture's trigger, in the live
// view at the last trigger (or where it was opened). A click puts marker A,
// the next B, later ones move the nearer; their reading (capture.h) follows.
//
// Once the view holds more than kDrawnPoints samples of a series they are
// drawn thinned, the lowest and the highest of each stretch of the view's
// width / kDrawnPoints * 2 (and each stretch's newest sample), so the cost
// of one update stays the same over a whole shift and no peak is lost; the
// axes are laid out again only when their ranges change. Rows added one by
// one are drawn at most every kRedrawMs.
//
// The wheel zooms the time axis around the pointer, a drag pans it, and
// "复位" goes back to the whole view (the live one follows the newest
// sample). The context menu exports what is shown as CSV (capture_file.h)
// and the plot as a PNG picture. It only shows what it is given; it sends
// nothing.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "screens/autorun/autorun_record.h"
#include "screens/autorun/capture.h"
#include "screens/save_text.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QMenu;
class QPushButton;
class QScatterSeries;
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
  // Rows added one by one (addRow) are drawn at most this often.
  static constexpr int kRedrawMs = 400;
  // The stretches drawn apart, per series; more in one view (a line that
  // drops out every few seconds for five minutes) join from the oldest.
  static constexpr int kMostStretches = 64;
  // A press and release closer than this is a click (a marker), farther a drag.
  static constexpr int kClickPixels = 4;

  // Shows and adds to `history` when given (the program's, kept across
  // visits), else to one of its own.
  explicit CoordinatePlot(QWidget* parent = nullptr, PlotHistory* history = nullptr);
  ~CoordinatePlot() override;

  // Both coordinates (in their display units) at `seconds` since the history
  // began, drawn at once; times are expected not to go back.
  void addSample(double seconds, double coordinate1, double coordinate2);
  // One row (one reply's coordinate, or a break), drawn within kRedrawMs.
  void addRow(const PlotHistory::Sample& row);
  // Draws what came since the last drawing, now.
  void refresh();
  const PlotHistory& history() const { return *history_; }

  // What is shown: the live history, or `capture` on its own time axis.
  void showLive();
  void showCapture(std::shared_ptr<const CaptureRecord> capture);
  bool showsLive() const { return !shown_; }
  const std::shared_ptr<const CaptureRecord>& shownCapture() const { return shown_; }
  // The reference drawn beside (none: nullptr).
  void setReference(std::shared_ptr<const CaptureRecord> reference);
  const std::shared_ptr<const CaptureRecord>& reference() const { return reference_; }
  // Where a reference lies in the live view: its trigger at `seconds`.
  void setLiveAlignment(double seconds);
  double liveAlignment() const { return align_; }

  // Markers A (0) and B (1), in the shown view's time.
  void setMarker(int which, double seconds);
  void clearMarkers();
  std::optional<double> marker(int which) const { return markers_[which]; }
  // The reading between A and B of what is shown; nothing until both stand.
  std::optional<MarkerReading> reading() const;
  // A click at a time of the view: A, then B, then the nearer one moves.
  void clickAt(double seconds);

  // What the plot shows (thinned as above, every stretch in turn), for
  // tests and for anyone reading it.
  QList<QPointF> points(int motor) const;
  QList<QList<QPointF>> stretches(int motor) const;
  QList<QPointF> referencePoints(int motor) const;
  // The times of the dropouts marked on the time axis.
  QList<double> dropouts() const;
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
  // The time under a point of the chart's view, in seconds.
  double timeAt(QPointF viewPoint) const;
  // The point of the chart's view, in this widget, where `seconds` lies
  // at the middle of the coordinate axis (for a click there).
  QPoint pointAt(double seconds) const;

  // The context menu's "导出 CSV…" and "导出图片…"; tests answer the
  // question of where.
  QMenu* makeMenu();
  void setFileChooser(FileChooser choose) { choose_ = std::move(choose); }
  bool exportCsv();
  bool exportImage();
  // The CSV of what is shown (every sample kept), and the picture of the plot.
  QByteArray csv() const;
  QImage image() const;

  QPushButton* Reset;

 signals:
  void markersChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Pool {
    std::vector<QLineSeries*> series;
    QString name;
    QColor colour;
    bool dashed = false;
  };
  void redraw();
  void fill(Pool& pool, QList<QList<QPointF>> stretches);
  QLineSeries* newSeries(const Pool& pool, bool inLegend);
  // The first and last time the shown data may be viewed at.
  std::pair<double, double> bounds() const;
  void placeLabels();
  bool save(const QString& suggestedName, const QString& filter, const QByteArray& bytes);

  std::unique_ptr<PlotHistory> own_;
  PlotHistory* history_;
  std::shared_ptr<const CaptureRecord> shown_;
  std::shared_ptr<const CaptureRecord> reference_;
  double align_ = 0;
  QChart* chart_;
  QChartView* view_;
  Pool lines_[2];
  Pool references_[2];
  QLineSeries* markerLines_[2];
  QGraphicsSimpleTextItem* markerLabels_[2];
  QLineSeries* triggerLine_;
  QScatterSeries* dropouts_;
  QValueAxis* time_;
  QValueAxis* coordinate_;
  QValueAxis* nice_;  // works out round coordinate ranges; not on the chart
  std::array<std::optional<double>, 2> markers_;
  bool live_ = true;
  double viewStart_ = 0, viewEnd_ = 0;  // while not live
  bool pressed_ = false, dragging_ = false;
  double dragX_ = 0, pressX_ = 0;
  QTimer redrawTimer_;
  quint64 drawnRevision_ = ~quint64{0};
  FileChooser choose_;
};

}  // namespace k9t
