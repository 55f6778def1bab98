// What the auto-run monitor keeps while the program runs, whichever screen
// is shown: the plot's samples (bounded: the last five minutes, at most
// kMaxPoints rows), the last captures (capture.h) and the log of every poll
// cycle to a file. The screen itself starts afresh on every visit; coming
// back, its plot shows this history and its log goes on in the same file.
//
// A row of the history is one reply's coordinate, timed at the reply's
// arrival: coordinate 1 or coordinate 2, the other one absent (NaN). A row
// with neither is a break: the line was lost, a reply did not come and its
// read went again, the screen was left, the poll paused for a run-count
// write. The plot draws each series as stretches between breaks and marks
// the dropout on its time axis, instead of a straight line across it.
#pragma once

#include <QObject>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

#include "screens/file_log.h"

namespace k9t {

class PlotHistory {
 public:
  static constexpr double kWindowSeconds = 300;  // five minutes
  // Five minutes of the fast capture's rows (up to some 130 a second), so
  // that the live view and a capture's pre-trigger time never run short.
  static constexpr int kMaxPoints = 40000;
  // The time axis moves in steps of this, not with every sample.
  static constexpr double kTimeStepSeconds = 10;
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  struct Sample {
    double t, c1, c2;
    // Neither coordinate: the series stop here and start again after.
    bool isBreak() const { return std::isnan(c1) && std::isnan(c2); }
    // The coordinate of motor 1 or 2; NaN when the row has none.
    double value(int motor) const { return motor == 1 ? c1 : c2; }
  };

  // The time of the line's clock `ns` in seconds since the first sample.
  double SecondsAt(qint64 ns);
  // Times are expected not to go back; what slid out of the window goes.
  void Add(const Sample& sample);
  // A loss at `seconds`: the lines break there. Nothing before the first
  // sample, and never two in a row.
  void Break(double seconds);
  const std::deque<Sample>& samples() const { return samples_; }
  // Changes with every row added: a plot redraws only what changed.
  quint64 revision() const { return revision_; }
  // The live view's time axis ends at the next whole step after the newest.
  static double AxisEnd(double newest);

 private:
  std::deque<Sample> samples_;
  qint64 originNs_ = -1;
  quint64 revision_ = 0;
};

struct CaptureRecord;

class AutoRunRecord : public QObject {
  Q_OBJECT
 public:
  // How many captures are kept unless the settings say otherwise, and the
  // most the settings may ask for.
  static constexpr int kDefaultCapturesKept = 10;
  static constexpr int kMostCapturesKept = 100;
  // Whatever the number, the captures kept hold at most this many rows
  // together (some 48 MB): the oldest go first.
  static constexpr qint64 kMostRowsKept = 2'000'000;

  explicit AutoRunRecord(QObject* parent = nullptr, files::WriteSteps* steps = nullptr);
  ~AutoRunRecord() override;

  PlotHistory history;
  FileLog log;  // one CSV row per poll cycle

  // The captures of this run of the program, oldest first; each has a
  // number of its own, counted from 1.
  const std::deque<std::shared_ptr<const CaptureRecord>>& captures() const { return captures_; }
  // Keeps `capture` (numbered here) and lets the oldest go beyond the
  // bounds; a plot that shows one that went keeps it until it shows another.
  std::shared_ptr<const CaptureRecord> Keep(std::unique_ptr<CaptureRecord> capture);
  std::shared_ptr<const CaptureRecord> Find(int number) const;
  // The file opened last into the plot, and the reference drawn beside
  // the live run or a capture: kept across visits, as the history is.
  std::shared_ptr<const CaptureRecord> opened;
  std::shared_ptr<const CaptureRecord> reference;
  int capturesKept() const { return kept_; }
  void setCapturesKept(int n);

 signals:
  void capturesChanged();

 private:
  void trim();

  std::deque<std::shared_ptr<const CaptureRecord>> captures_;
  int kept_ = kDefaultCapturesKept;
  int next_ = 1;
};

}  // namespace k9t
