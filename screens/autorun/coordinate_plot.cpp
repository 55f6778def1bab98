#include "screens/autorun/coordinate_plot.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "files/safe_file.h"
#include "screens/notice_box.h"

namespace k9t {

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
  view_->setContextMenuPolicy(Qt::DefaultContextMenu);
  view_->viewport()->installEventFilter(this);
  view_->setToolTip(tr("滚轮缩放时间轴，拖动平移，右键导出"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  Reset = new QPushButton(tr("复位"), this);
  Reset->setObjectName(QStringLiteral("Reset"));
  Reset->setToolTip(tr("回到跟随最新数据的视图"));
  Reset->setEnabled(false);
  connect(Reset, &QPushButton::clicked, this, &CoordinatePlot::resetView);
  redraw();
}

CoordinatePlot::~CoordinatePlot() = default;

void CoordinatePlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize hint = Reset->sizeHint();
  Reset->setGeometry(width() - hint.width() - 8, 8, hint.width(), hint.height());
}

void CoordinatePlot::addSample(double seconds, double coordinate1, double coordinate2) {
  history_->Add({seconds, coordinate1, coordinate2});
  redraw();
}

namespace {

using Sample = PlotHistory::Sample;

// The line of one coordinate over [from, to): every sample, or once there
// are more than `most`, the lowest and the highest of each stretch of
// `bucket` seconds in the order they came, so that the drawn line keeps
// every peak, and the last sample.
template <typename It, typename Value>
QList<QPointF> LineOf(It from, It to, Value value, int most, double bucket) {
  QList<QPointF> line;
  const auto count = std::distance(from, to);
  line.reserve(std::min(static_cast<qsizetype>(count), static_cast<qsizetype>(most)));
  if (count <= most) {
    for (It s = from; s != to; ++s) line.append({s->t, value(*s)});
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
  for (It it = from; it != to; ++it) {
    const Sample& s = *it;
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
  const Sample& last = *std::prev(to);
  if (line.back().x() != last.t) line.append({last.t, value(last)});
  return line;
}

}  // namespace

void CoordinatePlot::redraw() {
  const std::deque<Sample>& samples = history_->samples();
  const double newest = samples.empty() ? 0 : samples.back().t;
  const double liveEnd = PlotHistory::AxisEnd(newest);
  double start = std::max(0.0, liveEnd - kWindowSeconds), end = liveEnd;
  if (!live_) {
    start = viewStart_;
    end = viewEnd_;
  }
  // The samples in view, and one on either side so that the lines reach
  // the edges.
  auto from = std::lower_bound(samples.begin(), samples.end(), start,
                               [](const Sample& s, double t) { return s.t < t; });
  auto to = std::upper_bound(samples.begin(), samples.end(), end,
                             [](double t, const Sample& s) { return t < s.t; });
  if (from != samples.begin()) --from;
  if (to != samples.end()) ++to;
  const double bucket = live_ ? kBucketSeconds : (end - start) / (kDrawnPoints / 2 - 2);
  QList<QPointF> p1, p2;
  double lo = 0, hi = 0;
  if (from != to) {
    p1 = LineOf(
        from, to, [](const Sample& s) { return s.c1; }, kDrawnPoints, bucket);
    p2 = LineOf(
        from, to, [](const Sample& s) { return s.c2; }, kDrawnPoints, bucket);
    bool first = true;
    for (auto it = from; it != to; ++it) {
      const auto [a, b] = std::minmax(it->c1, it->c2);
      lo = first ? a : std::min(lo, a);
      hi = first ? b : std::max(hi, b);
      first = false;
    }
  }
  // One replacement a series: one repaint, whatever the number of points.
  series_[0]->replace(p1);
  series_[1]->replace(p2);

  // The axes are set only when their range changes: each change lays out
  // the axis and its labels anew, which costs far more than the lines. The
  // live time axis grows, and once the window is full slides, in steps of
  // kTimeStepSeconds rather than with every sample.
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
  Reset->setEnabled(!live_);
}

void CoordinatePlot::zoom(double factor, double atSeconds) {
  auto [start, end] = timeRange();
  // No wider than the live view: there is nothing to show beyond it.
  const std::deque<Sample>& samples = history_->samples();
  const double liveEnd = PlotHistory::AxisEnd(samples.empty() ? 0 : samples.back().t);
  const double widest = liveEnd - std::max(0.0, liveEnd - kWindowSeconds);
  double span = std::clamp((end - start) * factor, kLeastSpanSeconds, widest);
  // The time under the pointer stays where it is.
  const double share = end > start ? std::clamp((atSeconds - start) / (end - start), 0.0, 1.0) : 1;
  start = atSeconds - share * span;
  viewStart_ = start;
  viewEnd_ = start + span;
  live_ = false;
  pan(0);  // kept within what there is
}

void CoordinatePlot::pan(double seconds) {
  if (live_) {
    std::tie(viewStart_, viewEnd_) = timeRange();
    live_ = false;
  }
  const double span = viewEnd_ - viewStart_;
  const std::deque<Sample>& samples = history_->samples();
  const double newest = samples.empty() ? 0 : samples.back().t;
  const double last = PlotHistory::AxisEnd(newest);
  const double first = std::min(std::max(0.0, last - kWindowSeconds), last - span);
  const double start = std::clamp(viewStart_ + seconds, first, last - span);
  viewStart_ = start;
  viewEnd_ = start + span;
  redraw();
}

void CoordinatePlot::resetView() {
  live_ = true;
  redraw();
}

double CoordinatePlot::timeAt(QPointF viewPoint) const {
  const QRectF area = chart_->plotArea();
  const QPointF at = chart_->mapFromScene(view_->mapToScene(viewPoint.toPoint()));
  const auto [start, end] = timeRange();
  if (area.width() <= 0) return end;
  return start + (at.x() - area.left()) / area.width() * (end - start);
}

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
      dragging_ = true;
      dragX_ = mouse->position().x();
      view_->viewport()->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!dragging_) break;
      const double width = chart_->plotArea().width();
      const auto [start, end] = timeRange();
      if (width > 0) pan(-(mouse->position().x() - dragX_) / width * (end - start));
      dragX_ = mouse->position().x();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!dragging_) break;
      dragging_ = false;
      view_->viewport()->unsetCursor();
      return true;
    case QEvent::ContextMenu: {
      QMenu* menu = makeMenu();
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

QMenu* CoordinatePlot::makeMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PlotMenu"));
  menu->addAction(tr("导出 CSV…"), this, &CoordinatePlot::exportCsv);
  menu->addAction(tr("导出图片…"), this, &CoordinatePlot::exportImage);
  menu->addSeparator();
  QAction* reset = menu->addAction(tr("复位"), this, &CoordinatePlot::resetView);
  reset->setEnabled(!live_);
  return menu;
}

QByteArray CoordinatePlot::csv() const {
  // With a byte order mark, so that a spreadsheet reads the Chinese heads.
  QByteArray out("\xEF\xBB\xBF");
  out += QStringLiteral("%1,%2,%3\r\n")
             .arg(time_->titleText(), series_[0]->name(), series_[1]->name())
             .toUtf8();
  for (const Sample& s : history_->samples())
    out += QByteArray::number(s.t, 'f', 3) + ',' + QByteArray::number(s.c1, 'f', 2) + ',' +
           QByteArray::number(s.c2, 'f', 2) + "\r\n";
  return out;
}

QImage CoordinatePlot::image() const {
  return view_->grab().toImage();
}

bool CoordinatePlot::save(const QString& suggestedName, const QString& filter,
                          const QByteArray& bytes) {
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
  return save(tr("坐标曲线-%1.csv")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
              tr("CSV 文件 (*.csv);;所有文件 (*)"), csv());
}

bool CoordinatePlot::exportImage() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image().save(&buffer, "PNG");
  return save(tr("坐标曲线-%1.png")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
              tr("PNG 图片 (*.png);;所有文件 (*)"), png);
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
