#include "coordinate_plot.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace k9t {
namespace {

// The end of the time axis for the newest sample: the next whole step.
double TimeAxisEnd(double newest) {
  const double step = CoordinatePlot::kTimeStepSeconds;
  return std::max(step, std::ceil(newest / step) * step);
}

}  // namespace

CoordinatePlot::CoordinatePlot(QWidget* parent)
    : QWidget(parent), chart_(new QChart), view_(new QChartView(chart_, this)) {
  setObjectName(QStringLiteral("Plot"));
  setAccessibleName(tr("坐标曲线"));
  chart_->setTitle(tr("坐标曲线"));
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(4, 4, 4, 4));

  time_ = new QValueAxis;
  time_->setTitleText(tr("时间（秒）"));
  time_->setLabelFormat(QStringLiteral("%.0f"));
  time_->setTickCount(6);
  coordinate_ = new QValueAxis;
  coordinate_->setTitleText(tr("坐标"));
  coordinate_->setLabelFormat(QStringLiteral("%g"));
  coordinate_->setTickCount(kCoordinateTicks);
  nice_ = new QValueAxis(this);
  chart_->addAxis(time_, Qt::AlignBottom);
  chart_->addAxis(coordinate_, Qt::AlignLeft);

  const QString names[] = {tr("当前坐标1"), tr("当前坐标2")};
  const QColor colours[] = {QColor(200, 0, 0), QColor(0, 0, 200)};
  for (int m = 0; m < 2; ++m) {
    series_[m] = new QLineSeries;
    series_[m]->setName(names[m]);
    series_[m]->setColor(colours[m]);
    chart_->addSeries(series_[m]);
    series_[m]->attachAxis(time_);
    series_[m]->attachAxis(coordinate_);
  }

  // Plain one-pixel lines: antialiased, five minutes of points cost a
  // third more to paint on every poll cycle.
  view_->setRenderHint(QPainter::Antialiasing, false);
  view_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  redraw();
}

CoordinatePlot::~CoordinatePlot() = default;

void CoordinatePlot::addSample(double seconds, double coordinate1, double coordinate2) {
  samples_.push_back({seconds, coordinate1, coordinate2});
  // What has slid off the time axis goes.
  const double start = TimeAxisEnd(seconds) - kWindowSeconds;
  while (!samples_.empty() &&
         (samples_.front().t < start || samples_.size() > static_cast<std::size_t>(kMaxPoints)))
    samples_.pop_front();
  redraw();
}

namespace {

// The line of one coordinate: every sample, or once there are more than
// `most`, the lowest and the highest of each stretch of `bucket` seconds in
// the order they came, so that the drawn line keeps every peak, and the
// newest sample.
template <typename Samples, typename Value>
QList<QPointF> LineOf(const Samples& samples, Value value, int most, double bucket) {
  using Sample = typename Samples::value_type;
  QList<QPointF> line;
  line.reserve(std::min(static_cast<qsizetype>(samples.size()), static_cast<qsizetype>(most)));
  if (samples.size() <= static_cast<std::size_t>(most)) {
    for (const Sample& s : samples) line.append({s.t, value(s)});
    return line;
  }
  auto flush = [&](const Sample* low, const Sample* high) {
    if (low->t > high->t) std::swap(low, high);
    line.append({low->t, value(*low)});
    if (high != low) line.append({high->t, value(*high)});
  };
  const Sample* low = nullptr;
  const Sample* high = nullptr;
  double key = 0;
  for (const Sample& s : samples) {
    const double k = std::floor(s.t / bucket);
    if (low && k != key) {
      flush(low, high);
      low = high = nullptr;
    }
    key = k;
    if (!low || value(s) < value(*low)) low = &s;
    if (!high || value(s) > value(*high)) high = &s;
  }
  if (low) flush(low, high);
  // The line ends at the newest sample, whatever its stretch held.
  if (line.back().x() != samples.back().t) line.append({samples.back().t, value(samples.back())});
  return line;
}

}  // namespace

void CoordinatePlot::redraw() {
  const QList<QPointF> p1 = LineOf(
      samples_, [](const Sample& s) { return s.c1; }, kDrawnPoints, kBucketSeconds);
  const QList<QPointF> p2 = LineOf(
      samples_, [](const Sample& s) { return s.c2; }, kDrawnPoints, kBucketSeconds);
  double lo = 0, hi = 0;
  bool first = true;
  for (const Sample& s : samples_) {
    const auto [a, b] = std::minmax(s.c1, s.c2);
    lo = first ? a : std::min(lo, a);
    hi = first ? b : std::max(hi, b);
    first = false;
  }
  // One replacement a series: one repaint, whatever the number of points.
  series_[0]->replace(p1);
  series_[1]->replace(p2);

  // The axes are set only when their range changes: each change lays out
  // the axis and its labels anew, which costs far more than the lines. The
  // time axis grows, and once the window is full slides, in steps of
  // kTimeStepSeconds rather than with every sample.
  const double newest = samples_.empty() ? 0 : samples_.back().t;
  const double end = TimeAxisEnd(newest);
  const double start = std::max(0.0, end - kWindowSeconds);
  if (time_->min() != start || time_->max() != end) time_->setRange(start, end);
  // Some room above and below the lines; a flat line gets a band of its own;
  // ticks on round values. The round range is worked out on an axis of its
  // own, outside the chart, so that the chart's axis only changes when the
  // round range does.
  const double pad = std::max((hi - lo) * 0.1, 1.0);
  nice_->setTickCount(kCoordinateTicks);
  nice_->setRange(lo - pad, hi + pad);
  nice_->applyNiceNumbers();
  if (coordinate_->min() != nice_->min() || coordinate_->max() != nice_->max() ||
      coordinate_->tickCount() != nice_->tickCount()) {
    coordinate_->setRange(nice_->min(), nice_->max());
    coordinate_->setTickCount(nice_->tickCount());
  }
}

QList<QPointF> CoordinatePlot::points(int motor) const {
  return series_[motor == 1 ? 0 : 1]->points();
}

QString CoordinatePlot::seriesName(int motor) const {
  return series_[motor == 1 ? 0 : 1]->name();
}

QString CoordinatePlot::timeTitle() const {
  return time_->titleText();
}

QString CoordinatePlot::coordinateTitle() const {
  return coordinate_->titleText();
}

std::pair<double, double> CoordinatePlot::timeRange() const {
  return {time_->min(), time_->max()};
}

std::pair<double, double> CoordinatePlot::coordinateRange() const {
  return {coordinate_->min(), coordinate_->max()};
}

}  // namespace k9t
