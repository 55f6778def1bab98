// What the auto-run monitor keeps while the program runs, whichever screen
// is shown: the plot's samples (bounded: the last five minutes, at most
// kMaxPoints) and the log of every poll cycle to a file. The screen itself
// starts afresh on every visit; coming back, its plot shows this history
// and its log goes on in the same file.
#pragma once

#include <QObject>
#include <deque>

#include "screens/file_log.h"

namespace k9t {

class PlotHistory {
 public:
  static constexpr double kWindowSeconds = 300;  // five minutes
  // Five minutes of two-per-second samples, with room for a faster line.
  static constexpr int kMaxPoints = 1200;
  // The time axis moves in steps of this, not with every sample.
  static constexpr double kTimeStepSeconds = 10;

  struct Sample {
    double t, c1, c2;
  };

  // The time of the line's clock `ns` in seconds since the first sample.
  double SecondsAt(qint64 ns);
  // Times are expected not to go back; what slid out of the window goes.
  void Add(const Sample& sample);
  const std::deque<Sample>& samples() const { return samples_; }
  // The live view's time axis ends at the next whole step after the newest.
  static double AxisEnd(double newest);

 private:
  std::deque<Sample> samples_;
  qint64 originNs_ = -1;
};

class AutoRunRecord : public QObject {
  Q_OBJECT
 public:
  explicit AutoRunRecord(QObject* parent = nullptr, files::WriteSteps* steps = nullptr)
      : QObject(parent), log(this, steps) {}

  PlotHistory history;
  FileLog log;  // one CSV row per poll cycle
};

}  // namespace k9t
