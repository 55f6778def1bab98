/*
 * Draws the two coordinates over time, either from the live history or from a capture, with an
 * optional reference, gaps, a trigger line and two markers. Setters change the state and call
 * redraw(), while addRow() gathers live rows and lets a timer do it. redraw() picks the time
 * window, Collect() cuts the rows into unbroken stretches, ThinAll() reduces them and fill() hands
 * them to pools of chart series; axes, marks and labels follow. shown_ decides between capture and
 * live data, and live_ says whether the whole view is followed or a zoomed window is held. Mouse
 * and wheel events reach zoom(), pan() and clickAt() through an event filter on the chart's
 * viewport.
 */
#include "screens/autorun/coordinate_plot.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "files/safe_file.h"
#include "screens/autorun/capture_file.h"
#include "screens/notice_box.h"

namespace k9t {

namespace {

using Sample = PlotHistory::Sample;

const QColor kColours[2] = {QColor(200, 0, 0), QColor(0, 0, 200)};
const QColor kReferenceColours[2] = {QColor(235, 140, 0), QColor(0, 160, 160)};
const QColor kMarkerColour(60, 60, 60);
const QColor kTriggerColour(0, 150, 0);
const QColor kDropoutColour(220, 0, 220);

// What one view draws of one set of rows: each series' stretches, the
// dropouts (the middle of each gap) and the coordinates' extent.
struct Drawn {
  // Indexed by series, coordinate 1 first. A stretch holds the points between two breaks and
  // becomes one chart line, so nothing is drawn across a gap.
  QList<QList<QPointF>> stretches[2];
  QList<double> dropouts;
  // The extent means something only once any is set. It includes the rows just outside the window,
  // as the lines run out to them.
  double lo = 0, hi = 0;
  bool any = false;
  // Points gathered per series over all stretches, before thinning; ThinAll() decides by it.
  int count[2] = {0, 0};
};

// The rows of [start, end] (times plus `shift`), with the rows just outside
// so that the lines reach the edges.
template <class Rows>
Drawn Collect(const Rows& rows, double start, double end, double shift) {
  // The rows must be in order of time, since both ends are found by binary search. The search runs
  // in the rows' own time, so the shift is taken off here and added back to each point: with a
  // shift of 12, a window of 10 to 20 picks the rows from -2 to 8.
  Drawn d;
  auto from = std::lower_bound(rows.begin(), rows.end(), start - shift,
                               [](const Sample& s, double t) { return s.t < t; });
  auto to = std::upper_bound(rows.begin(), rows.end(), end - shift,
                             [](double t, const Sample& s) { return t < s.t; });
  // One sample of each series beyond either edge, not past a break.
  for (bool seen[2] = {false, false}; from != rows.begin() && !(seen[0] && seen[1]);) {
    // A row may hold one coordinate and not the other, so this can take several steps until both
    // have a point beyond the edge. A series without values lets it run back to the nearest break
    // or the first row.
    const Sample& s = *std::prev(from);
    if (s.isBreak()) break;
    --from;
    seen[0] = seen[0] || !std::isnan(s.c1);
    seen[1] = seen[1] || !std::isnan(s.c2);
  }
  for (bool seen[2] = {false, false}; to != rows.end() && !(seen[0] && seen[1]);) {
    const Sample& s = *to;
    if (s.isBreak()) break;
    ++to;
    seen[0] = seen[0] || !std::isnan(s.c1);
    seen[1] = seen[1] || !std::isnan(s.c2);
  }
  // The stretch now growing for each series; it moves into the result at a break or after the last
  // row.
  QList<QPointF> open[2];
  double lastBefore = std::numeric_limits<double>::quiet_NaN();
  bool gap = false;
  for (auto it = from; it != to; ++it) {
    const double t = it->t + shift;
    if (it->isBreak()) {
      // A break ends the stretches of both series, and std::exchange leaves empty lists for the
      // next ones.
      for (int m = 0; m < 2; ++m)
        if (!open[m].isEmpty()) d.stretches[m].append(std::exchange(open[m], {}));
      gap = true;
      continue;
    }
    // The mark is placed when the first row after the gap arrives: rows at 4 and 6 with breaks
    // between them give one mark at 5, however many breaks there are. Breaks before the first row
    // or after the last give none.
    if (gap && !std::isnan(lastBefore)) d.dropouts.append((lastBefore + t) / 2);
    gap = false;
    for (int m = 0; m < 2; ++m) {
      const double v = it->value(m + 1);
      // No value for this coordinate in this row. That is no break, so the line runs on to the
      // series' next value.
      if (std::isnan(v)) continue;
      open[m].append({t, v});
      ++d.count[m];
      d.lo = d.any ? std::min(d.lo, v) : v;
      d.hi = d.any ? std::max(d.hi, v) : v;
      d.any = true;
    }
    lastBefore = t;
  }
  for (int m = 0; m < 2; ++m)
    if (!open[m].isEmpty()) d.stretches[m].append(std::move(open[m]));
  return d;
}

// A stretch thinned to the lowest and the highest of each `bucket` seconds,
// in the order they came, and its last point.
QList<QPointF> Thin(const QList<QPointF>& raw, double bucket) {
  // Bucket borders are multiples of the bucket width, not counted from the first point, so a
  // finished bucket gives the same points while new ones arrive. Keeping both extremes preserves
  // short peaks: values 3, 9, 1, 5 in one bucket become 9 and 1. The points must be in order of
  // time.
  QList<QPointF> line;
  const QPointF* low = nullptr;
  const QPointF* high = nullptr;
  double key = 0;
  auto flush = [&] {
    // The earlier point goes first, or the line would run backwards in time. In a flat bucket both
    // pointers rest on the first point, which is added once.
    if (low->x() > high->x()) std::swap(low, high);
    line.append(*low);
    if (high != low) line.append(*high);
  };
  for (const QPointF& p : raw) {
    const double k = std::floor(p.x() / bucket);
    if (low && k != key) {
      flush();
      low = high = nullptr;
    }
    key = k;
    if (!low || p.y() < low->y()) low = &p;
    if (!high || p.y() > high->y()) high = &p;
  }
  if (low) flush();
  // Lets the line end at the newest sample even when that is neither the lowest nor the highest of
  // its bucket.
  if (!raw.isEmpty() && line.back().x() != raw.back().x()) line.append(raw.back());
  return line;
}

// The limit applies to a series as a whole, not to each stretch; a series within it keeps every
// point.
void ThinAll(Drawn& d, int most, double bucket) {
  for (int m = 0; m < 2; ++m) {
    if (d.count[m] <= most) continue;
    for (QList<QPointF>& s : d.stretches[m]) s = Thin(s, bucket);
  }
}

// Where a capture's time 0 lies on its own axis: its trigger, or its first
// sample for a plain export without one.
double ZeroOf(const CaptureRecord& c) {
  return c.hasTrigger || c.rows.empty() ? 0 : c.rows.front().t;
}

}  // namespace

// A history passed in is not owned and must outlive the plot; without one the plot makes its own.
// history_ takes its pointer from own_, and view_ is built on chart_, so the members must be
// declared in that order.
CoordinatePlot::CoordinatePlot(QWidget* parent, PlotHistory* history)
    : QWidget(parent),
      own_(history ? nullptr : std::make_unique<PlotHistory>()),
      history_(history ? history : own_.get()),
      chart_(new QChart),
      view_(new QChartView(chart_, this)) {
  setObjectName(QStringLiteral("Plot"));
  setAccessibleName(tr("坐标曲线"));
  chart_->setTitle(tr("坐标曲线"));
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(4, 4, 4, 4));

  time_ = new QValueAxis;
  time_->setTitleText(tr("时间（秒）"));
  time_->setLabelFormat(QStringLiteral("%.0f"));
  // Ticks lie at whole multiples of the interval counted from 0, so they keep to round times as
  // the window slides. redraw() sets the interval.
  time_->setTickType(QValueAxis::TicksDynamic);
  time_->setTickAnchor(0);
  coordinate_ = new QValueAxis;
  coordinate_->setTitleText(tr("坐标"));
  coordinate_->setLabelFormat(QStringLiteral("%g"));
  coordinate_->setTickCount(kCoordinateTicks);
  nice_ = new QValueAxis(this);
  // The axes join the chart before the first newSeries() call, which attaches each series to them.
  chart_->addAxis(time_, Qt::AlignBottom);
  chart_->addAxis(coordinate_, Qt::AlignLeft);

  const QString names[] = {tr("当前坐标1"), tr("当前坐标2")};
  const QString referenceNames[] = {tr("参考 当前坐标1"), tr("参考 当前坐标2")};
  for (int m = 0; m < 2; ++m) {
    lines_[m].name = names[m];
    lines_[m].colour = kColours[m];
    // The first series of each pool stands for the whole pool in the legend; those that fill()
    // adds later stay out of it.
    lines_[m].series.push_back(newSeries(lines_[m], true));
    references_[m].name = referenceNames[m];
    references_[m].colour = kReferenceColours[m];
    references_[m].dashed = true;
    references_[m].series.push_back(newSeries(references_[m], true));
  }
  for (int i = 0; i < 2; ++i) {
    // A pool made just to pass the pen to newSeries(). The marker itself is one line, not a
    // growing set.
    Pool marker{{}, QString(), kMarkerColour, true};
    markerLines_[i] = newSeries(marker, false);
    markerLabels_[i] = new QGraphicsSimpleTextItem(i == 0 ? QStringLiteral("A") : QStringLiteral("B"),
                                                   chart_);
    markerLabels_[i]->setBrush(kMarkerColour);
    markerLabels_[i]->setVisible(false);
  }
  Pool trigger{{}, QString(), kTriggerColour, false};
  triggerLine_ = newSeries(trigger, false);
  dropouts_ = new QScatterSeries;
  dropouts_->setName(tr("中断"));
  dropouts_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
  dropouts_->setMarkerSize(9);
  dropouts_->setColor(kDropoutColour);
  dropouts_->setBorderColor(kDropoutColour);
  chart_->addSeries(dropouts_);
  dropouts_->attachAxis(time_);
  dropouts_->attachAxis(coordinate_);
  for (QLegendMarker* m : chart_->legend()->markers(dropouts_)) m->setVisible(false);
  // The letters are placed in pixels, so they must be placed again when the plot area moves or
  // changes size.
  connect(chart_, &QChart::plotAreaChanged, this, &CoordinatePlot::placeLabels);

  // Plain one-pixel lines: antialiased, five minutes of points cost a
  // third more to paint on every poll cycle.
  view_->setRenderHint(QPainter::Antialiasing, false);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Wheel and mouse events are delivered to the viewport of a scroll area, so a filter on the view
  // itself would miss them.
  view_->viewport()->installEventFilter(this);
  view_->setToolTip(tr("滚轮缩放时间轴，拖动平移，单击放置标记，右键导出"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  // Kept out of the layout so that it floats over the chart; resizeEvent() gives it its place.
  Reset = new QPushButton(tr("复位"), this);
  Reset->setObjectName(QStringLiteral("Reset"));
  Reset->setToolTip(tr("回到完整的视图（实时：跟随最新数据）"));
  Reset->setEnabled(false);
  connect(Reset, &QPushButton::clicked, this, &CoordinatePlot::resetView);

  redrawTimer_.setSingleShot(true);
  redrawTimer_.setInterval(kRedrawMs);
  connect(&redrawTimer_, &QTimer::timeout, this, &CoordinatePlot::refresh);
  redraw();
}

CoordinatePlot::~CoordinatePlot() = default;

// The order matters: a series can be attached to axes, and has legend entries to hide, only once
// it is in the chart. The chart then owns it.
QLineSeries* CoordinatePlot::newSeries(const Pool& pool, bool inLegend) {
  auto* s = new QLineSeries;
  s->setName(pool.name);
  QPen pen(pool.colour);
  if (pool.dashed) pen.setStyle(Qt::DashLine);
  s->setPen(pen);
  chart_->addSeries(s);
  s->attachAxis(time_);
  s->attachAxis(coordinate_);
  if (!inLegend)
    for (QLegendMarker* m : chart_->legend()->markers(s)) m->setVisible(false);
  return s;
}

void CoordinatePlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize hint = Reset->sizeHint();
  Reset->setGeometry(width() - hint.width() - 8, 8, hint.width(), hint.height());
}

// Draws at once, unlike addRow(), which leaves it to the timer.
void CoordinatePlot::addSample(double seconds, double coordinate1, double coordinate2) {
  history_->Add({seconds, coordinate1, coordinate2});
  redraw();
}

void CoordinatePlot::addRow(const PlotHistory::Sample& row) {
  if (row.isBreak())
    history_->Break(row.t);
  else
    history_->Add(row);
  // A running timer is not started again, as a steady flow of rows would otherwise keep putting
  // the redraw off. While a capture is shown the history still grows, and showLive() draws it.
  if (!shown_ && !redrawTimer_.isActive()) redrawTimer_.start();
}

// Draws waiting live rows now. The revision check makes it cheap to call when nothing has changed.
void CoordinatePlot::refresh() {
  redrawTimer_.stop();
  if (!shown_ && history_->revision() != drawnRevision_) redraw();
}

void CoordinatePlot::showLive() {
  if (!shown_) return;
  shown_.reset();
  live_ = true;
  // Marker times belong to the axis of the old view and would point at unrelated data on the new
  // one. The signal comes last, so that its receivers read the new state.
  markers_ = {};
  redraw();
  emit markersChanged();
}

void CoordinatePlot::showCapture(std::shared_ptr<const CaptureRecord> capture) {
  if (!capture) return showLive();
  // Choosing the same capture again keeps its zoom and markers. The shared pointer keeps the rows
  // alive while they are shown, even if other holders let go of them.
  if (capture == shown_) return;
  shown_ = std::move(capture);
  live_ = true;
  markers_ = {};
  redraw();
  emit markersChanged();
}

void CoordinatePlot::setReference(std::shared_ptr<const CaptureRecord> reference) {
  reference_ = std::move(reference);
  redraw();
}

// The time on the live axis where the reference's zero is put. A shown capture puts it at 0
// instead, so nothing is redrawn then.
void CoordinatePlot::setLiveAlignment(double seconds) {
  align_ = seconds;
  if (reference_ && !shown_) redraw();
}

void CoordinatePlot::fill(Pool& pool, QList<QList<QPointF>> stretches) {
  // More stretches than the plot draws apart: the oldest join.
  while (stretches.size() > kMostStretches) {
    // The price of joining is a line across the oldest gaps. With a limit of 3, stretches 1 to 5
    // become 1+2+3, 4 and 5.
    QList<QPointF> joined = stretches.takeFirst();
    joined.append(stretches.first());
    stretches.first() = std::move(joined);
  }
  // The pool grows as needed and does not shrink, so its first series, the one in the legend,
  // stays valid.
  while (pool.series.size() < static_cast<std::size_t>(stretches.size()))
    pool.series.push_back(newSeries(pool, false));
  // Spare series are emptied rather than removed, ready for the next gap. Those already empty are
  // not touched.
  for (std::size_t i = 0; i < pool.series.size(); ++i) {
    const auto at = static_cast<qsizetype>(i);
    if (at < stretches.size())
      pool.series[i]->replace(stretches[at]);
    else if (pool.series[i]->count() > 0)
      pool.series[i]->clear();
  }
}

// The whole extent that following shows and that zoom() and pan() stay within. A capture with 2 s
// before and after its trigger, and rows up to 2.4, gives -2 to 2.4.
std::pair<double, double> CoordinatePlot::bounds() const {
  if (shown_) {
    const auto& rows = shown_->rows;
    double first = -shown_->preSeconds, last = shown_->postSeconds;
    if (!rows.empty()) {
      first = std::min(first, rows.front().t);
      last = std::max(last, rows.back().t);
    }
    // The span must stay above zero: redraw() takes its logarithm, and pointAt() divides by it.
    if (last - first < kLeastSpanSeconds) last = first + kLeastSpanSeconds;
    return {first, last};
  }
  const std::deque<Sample>& samples = history_->samples();
  const double last = PlotHistory::AxisEnd(samples.empty() ? 0 : samples.back().t);
  // The start stays at 0 until the window is full, then follows the end.
  return {std::max(0.0, last - kWindowSeconds), last};
}

void CoordinatePlot::redraw() {
  // Everything waiting is drawn here, so a pending timer has nothing left to do.
  redrawTimer_.stop();
  drawnRevision_ = history_->revision();
  auto [start, end] = bounds();
  // A zoomed view holds its window, and new rows do not move it.
  if (!live_) {
    start = viewStart_;
    end = viewEnd_;
  }
  // Each bucket yields up to two points, so half the limit is the number of buckets that fit. The
  // 2 taken off leaves room for buckets cut by the edges: a limit of 1000 would give 498 widths.
  const double bucket = (end - start) / (kDrawnPoints / 2 - 2);
  Drawn d = shown_ ? Collect(shown_->rows, start, end, 0)
                   : Collect(history_->samples(), start, end, 0);
  // While following live data the bucket width is fixed, so that points already drawn do not jump
  // as the window grows. Other views share their window out evenly.
  ThinAll(d, kDrawnPoints, shown_ || !live_ ? bucket : kBucketSeconds);
  for (int m = 0; m < 2; ++m) fill(lines_[m], d.stretches[m]);

  double lo = d.lo, hi = d.hi;
  bool any = d.any;
  Drawn r;
  if (reference_) {
    // Moves the reference's zero onto the alignment point. A plain export whose first row is at 5,
    // aligned to 30, gets a shift of 25 and starts at 30; beside a capture it gets -5 and starts
    // at 0.
    const double shift = (shown_ ? 0 : align_) - ZeroOf(*reference_);
    r = Collect(reference_->rows, start, end, shift);
    ThinAll(r, kDrawnPoints, bucket);
    if (r.any) {
      lo = any ? std::min(lo, r.lo) : r.lo;
      hi = any ? std::max(hi, r.hi) : r.hi;
      any = true;
    }
  }
  bool legendChanged = false;
  for (int m = 0; m < 2; ++m) {
    // Without a reference r is empty, so this clears the lines of the last one.
    fill(references_[m], r.stretches[m]);
    for (QLegendMarker* marker : chart_->legend()->markers(references_[m].series.front()))
      if (marker->isVisible() != (reference_ != nullptr)) {
        marker->setVisible(reference_ != nullptr);
        legendChanged = true;
      }
  }
  // The legend lays itself out again only when told to.
  if (legendChanged) chart_->legend()->layout()->invalidate();

  // The axes are set only when their range changes: each change lays out
  // the axis and its labels anew, which costs far more than the lines. The
  // live time axis grows, and once the window is full slides, in steps of
  // kTimeStepSeconds rather than with every sample.
  if (time_->min() != start || time_->max() != end) {
    time_->setRange(start, end);
    // Ticks on round times, 0 among them (a capture's trigger).
    const double raw = (end - start) / 5;
    // The interval is the first of 1, 2, 5 or 10 times a power of ten that is no smaller than a
    // fifth of the range. A range of 60 gives 12, so ticks come every 20; a range of 4 gives 0.8,
    // so every 1.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double interval = magnitude;
    for (double step : {1.0, 2.0, 5.0, 10.0})
      if (step * magnitude >= raw) {
        interval = step * magnitude;
        break;
      }
    time_->setTickInterval(interval);
  }
  const QString title = shown_ ? tr("相对触发的时间（秒）") : tr("时间（秒）");
  if (time_->titleText() != title) time_->setTitleText(title);
  // Without the decimal, ticks at 1.5 and 2 would both read 2.
  const QString format = time_->tickInterval() < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
  if (time_->labelFormat() != format) time_->setLabelFormat(format);
  // Some room above and below the lines; a flat line gets a band of its own;
  // ticks on round values. The round range is worked out on an axis of its
  // own, outside the chart, so that the chart's axis only changes when the
  // round range does.
  if (!any) lo = hi = 0;
  // A tenth of the extent, but at least 1: values from 100 to 200 are given 90 to 210, and a flat
  // line at 50 is given 49 to 51, before rounding.
  const double pad = std::max((hi - lo) * 0.1, 1.0);
  // applyNiceNumbers() changes the tick count as well as the range, so each round starts again
  // from the same count.
  nice_->setTickCount(kCoordinateTicks);
  nice_->setRange(lo - pad, hi + pad);
  nice_->applyNiceNumbers();
  if (coordinate_->min() != nice_->min() || coordinate_->max() != nice_->max() ||
      coordinate_->tickCount() != nice_->tickCount()) {
    coordinate_->setRange(nice_->min(), nice_->max());
    coordinate_->setTickCount(nice_->tickCount());
  }
  // Read back after the axis is settled, as the trigger and marker lines run the full height.
  const double bottom = coordinate_->min(), top = coordinate_->max();

  // The dropouts on the time axis, the trigger and the markers across.
  QList<QPointF> marks;
  for (double t : d.dropouts) marks.append({t, bottom});
  if (marks != dropouts_->points()) dropouts_->replace(marks);
  // In the live view this line marks where the reference's zero has been aligned, so it needs a
  // reference.
  const bool trigger = shown_ ? shown_->hasTrigger : reference_ != nullptr;
  const double at = shown_ ? 0 : align_;
  if (trigger && at >= start && at <= end)
    triggerLine_->replace({{at, bottom}, {at, top}});
  else if (triggerLine_->count() > 0)
    triggerLine_->clear();
  for (int i = 0; i < 2; ++i) {
    if (markers_[i])
      markerLines_[i]->replace({{*markers_[i], bottom}, {*markers_[i], top}});
    else if (markerLines_[i]->count() > 0)
      markerLines_[i]->clear();
  }
  // Last, because the letters are mapped through the axis ranges set above.
  placeLabels();
  Reset->setEnabled(!live_);
}

void CoordinatePlot::placeLabels() {
  const auto [start, end] = timeRange();
  for (int i = 0; i < 2; ++i) {
    const bool shown = markers_[i] && *markers_[i] >= start && *markers_[i] <= end;
    markerLabels_[i]->setVisible(shown);
    if (!shown) continue;
    // The mapping needs a series to know which axes apply; the first one of the pool exists from
    // the constructor on.
    const QPointF at = chart_->mapToPosition(QPointF(*markers_[i], coordinate_->max()),
                                             lines_[0].series.front());
    markerLabels_[i]->setPos(at + QPointF(3, 0));
  }
}

void CoordinatePlot::setMarker(int which, double seconds) {
  // The mask keeps the index within the two markers.
  markers_[which & 1] = seconds;
  redraw();
  emit markersChanged();
}

void CoordinatePlot::clearMarkers() {
  if (!markers_[0] && !markers_[1]) return;
  markers_ = {};
  redraw();
  emit markersChanged();
}

void CoordinatePlot::clickAt(double seconds) {
  if (!markers_[0]) return setMarker(0, seconds);
  if (!markers_[1]) return setMarker(1, seconds);
  // With both markers set, the nearer one moves, and A on a tie: with A at 2 and B at 6, a click
  // at 4 moves A and one at 5 moves B.
  setMarker(std::abs(seconds - *markers_[0]) <= std::abs(seconds - *markers_[1]) ? 0 : 1, seconds);
}

std::optional<MarkerReading> CoordinatePlot::reading() const {
  if (!markers_[0] || !markers_[1]) return std::nullopt;
  // Measured on the stored rows, not on the thinned lines, so the figures do not depend on the
  // zoom.
  return shown_ ? Measure(shown_->rows, *markers_[0], *markers_[1])
                : Measure(history_->samples(), *markers_[0], *markers_[1]);
}

void CoordinatePlot::zoom(double factor, double atSeconds) {
  auto [start, end] = timeRange();
  // No wider than the whole view: there is nothing to show beyond it.
  const auto [first, last] = bounds();
  const double widest = last - first;
  // The lower limit is held to the widest span, because std::clamp needs its limits in order.
  double span = std::clamp((end - start) * factor, std::min(kLeastSpanSeconds, widest), widest);
  // The time under the pointer stays where it is.
  const double share = end > start ? std::clamp((atSeconds - start) / (end - start), 0.0, 1.0) : 1;
  start = atSeconds - share * span;
  viewStart_ = start;
  viewEnd_ = start + span;
  // Must come before pan(), which would otherwise take the old range back from the axis. Zooming
  // out to the full width does not resume following; resetView() does.
  live_ = false;
  pan(0);  // kept within what there is
}

void CoordinatePlot::pan(double seconds) {
  // The first move out of following starts from the range now on the axis.
  if (live_) {
    std::tie(viewStart_, viewEnd_) = timeRange();
    live_ = false;
  }
  const double span = viewEnd_ - viewStart_;
  const auto [first, last] = bounds();
  // Keeps the limits of the clamp in order even if the span exceeds the extent. With an extent of
  // 0 to 60, a view of 50 to 60 cannot move further right.
  const double lowest = std::min(first, last - span);
  const double start = std::clamp(viewStart_ + seconds, lowest, last - span);
  viewStart_ = start;
  viewEnd_ = start + span;
  redraw();
}

void CoordinatePlot::resetView() {
  live_ = true;
  redraw();
}

// Takes viewport pixels and goes through scene and chart coordinates to a share of the plot area.
// Points beside the plot give times beyond the axis; without any width the answer is the end of
// the range.
double CoordinatePlot::timeAt(QPointF viewPoint) const {
  const QRectF area = chart_->plotArea();
  const QPointF at = chart_->mapFromScene(view_->mapToScene(viewPoint.toPoint()));
  const auto [start, end] = timeRange();
  if (area.width() <= 0) return end;
  return start + (at.x() - area.left()) / area.width() * (end - start);
}

// The way back from timeAt(), at half the plot's height, but in this widget's coordinates rather
// than the viewport's.
QPoint CoordinatePlot::pointAt(double seconds) const {
  const QRectF area = chart_->plotArea();
  const auto [start, end] = timeRange();
  const double x = area.left() + (seconds - start) / (end - start) * area.width();
  const QPointF scene = chart_->mapToScene(QPointF(x, area.center().y()));
  return view_->mapTo(this, view_->mapFromScene(scene));
}

// Returning true keeps the event from the chart view; events not handled here go on to it.
bool CoordinatePlot::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const int steps = wheel->angleDelta().y();
      if (steps == 0) return true;
      // One notch narrows the view by a fifth, the other way widens it.
      zoom(std::pow(0.8, steps / 120.0), timeAt(wheel->position()));
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      pressed_ = true;
      dragging_ = false;
      dragX_ = pressX_ = mouse->position().x();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressed_) break;
      // Small movements of the hand still count as a click. dragX_ stays at the press until then,
      // so the first pan covers the whole distance.
      if (!dragging_ && std::abs(mouse->position().x() - pressX_) < kClickPixels) return true;
      if (!dragging_) view_->viewport()->setCursor(Qt::ClosedHandCursor);
      dragging_ = true;
      const double width = chart_->plotArea().width();
      const auto [start, end] = timeRange();
      // The minus sign makes the curve follow the hand: dragging to the right brings earlier times
      // into view.
      if (width > 0) pan(-(mouse->position().x() - dragX_) / width * (end - start));
      dragX_ = mouse->position().x();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressed_ || mouse->button() != Qt::LeftButton) break;
      pressed_ = false;
      // A release after a drag places no marker, and neither does a click outside the plot area,
      // such as on the legend.
      if (dragging_) {
        dragging_ = false;
        view_->viewport()->unsetCursor();
      } else if (chart_->plotArea().contains(
                     chart_->mapFromScene(view_->mapToScene(mouse->position().toPoint())))) {
        clickAt(timeAt(mouse->position()));
      }
      return true;
    }
    case QEvent::ContextMenu: {
      QMenu* menu = makeMenu();
      // popup() returns at once, so the menu has to delete itself when it closes.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// A new menu on each call, so that its enabled entries match the state at that moment. The caller
// sees to its deletion; the plot as parent is the fallback.
QMenu* CoordinatePlot::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PlotMenu"));
  menu->addAction(tr("导出 CSV…"), this, &CoordinatePlot::exportCsv);
  menu->addAction(tr("导出图片…"), this, &CoordinatePlot::exportImage);
  menu->addSeparator();
  QAction* reset = menu->addAction(tr("复位"), this, &CoordinatePlot::resetView);
  reset->setEnabled(!live_);
  QAction* clear = menu->addAction(tr("清除标记"), this, &CoordinatePlot::clearMarkers);
  clear->setEnabled(markers_[0] || markers_[1]);
  return menu;
}

// Exports all rows of the capture or history, whatever the zoom, and without thinning.
QByteArray CoordinatePlot::csv() const {
  return shown_ ? capture_file::OfCapture(*shown_) : capture_file::OfHistory(history_->samples());
}

// Grabs the chart view alone; the Reset button is a child of the plot and so stays out of the
// picture.
QImage CoordinatePlot::image() const {
  return view_->grab().toImage();
}

bool CoordinatePlot::save(const QString& suggestedName, const QString& filter,
                          const QByteArray& bytes) {
  // choose_, when set, stands in for the file dialog. An empty path counts as cancelled and
  // returns false without a message, while a failed write is reported.
  const QString path =
      choose_ ? choose_(window(), suggestedName)
              : QFileDialog::getSaveFileName(window(), tr("导出"), suggestedName, filter);
  if (path.isEmpty()) return false;
  QString error;
  if (files::WriteFile(path, bytes, &error)) return true;
  ShowWarning(window(), tr("导出"), error);
  return false;
}

bool CoordinatePlot::exportCsv() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString name = shown_ && shown_->number > 0
                           ? tr("捕获%1-%2.csv").arg(shown_->number).arg(stamp)
                           : tr("坐标曲线-%1.csv").arg(stamp);
  // The content is built before the dialog opens, so rows arriving while the user picks a name are
  // not in the file.
  return save(name, tr("CSV 文件 (*.csv);;所有文件 (*)"), csv());
}

bool CoordinatePlot::exportImage() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Encoded in memory first, so that pictures and CSV files share the same writing and error path
  // in save().
  image().save(&buffer, "PNG");
  return save(tr("坐标曲线-%1.png")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
              tr("PNG 图片 (*.png);;所有文件 (*)"), png);
}

QList<QList<QPointF>> CoordinatePlot::stretches(int motor) const {
  // Rows may still be waiting for the timer; drawing them first makes the answer current. What
  // comes back are the points as drawn, after thinning.
  const_cast<CoordinatePlot*>(this)->refresh();
  QList<QList<QPointF>> out;
  for (QLineSeries* s : lines_[motor == 1 ? 0 : 1].series)
    if (s->count() > 0) out.append(s->points());
  return out;
}

QList<QPointF> CoordinatePlot::points(int motor) const {
  QList<QPointF> all;
  for (const QList<QPointF>& s : stretches(motor)) all.append(s);
  return all;
}

QList<QPointF> CoordinatePlot::referencePoints(int motor) const {
  const_cast<CoordinatePlot*>(this)->refresh();
  QList<QPointF> all;
  // These times lie on the plot's axis, with the alignment shift applied, not on the reference's
  // own.
  for (QLineSeries* s : references_[motor == 1 ? 0 : 1].series) all.append(s->points());
  return all;
}

QList<double> CoordinatePlot::dropouts() const {
  const_cast<CoordinatePlot*>(this)->refresh();
  QList<double> times;
  for (const QPointF& p : dropouts_->points()) times.append(p.x());
  return times;
}

QString CoordinatePlot::seriesName(int motor) const {
  return lines_[motor == 1 ? 0 : 1].name;
}

QString CoordinatePlot::timeTitle() const {
  return time_->titleText();
}

QString CoordinatePlot::coordinateTitle() const {
  return coordinate_->titleText();
}

std::pair<double, double> CoordinatePlot::timeRange() const {
  // Read from the axis, so it holds while following too, when viewStart_ and viewEnd_ are out of
  // use.
  return {time_->min(), time_->max()};
}

std::pair<double, double> CoordinatePlot::coordinateRange() const {
  return {coordinate_->min(), coordinate_->max()};
}

}  // namespace k9t
