// What the benchmark report shares: order statistics, the process's own CPU
// time and resident memory, and the report lines every part prints.
#pragma once

#include <QMap>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <numeric>
#include <vector>

namespace k9t::bench {

// The p-quantile (0..1) by the nearest rank; 0 for no samples.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

inline double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// CPU time of every thread of this process, in seconds.
double ProcessCpuSeconds();
// Monotonic time in seconds.
double MonotonicSeconds();
// Resident memory of this process, in MiB.
double ResidentMiB();

// The figures of the report by name.
using Figures = QMap<QString, double>;

// Figures as "@ key value" lines, so that a part run as a child process
// hands them to the report, and back.
void Print(QTextStream& out, const Figures& figures);
void Parse(const QByteArray& text, Figures* figures);

struct Options {
  int polls = 300;       // requests for the reply path
  int intervalMs = 20;   // tick of the reply path's poll
  double minutes = 1;    // the auto-run monitor's run for CPU and memory
  int idleSeconds = 20;  // the idle screen's run
  int starts = 10;       // warm starts to time
};

// The parts of the report. Each adds its figures; false when it could not
// run (the reason is on stderr).
bool ReplyPath(const Options& options, Figures* figures);
bool RunningCost(const Options& options, Figures* figures);
bool TrafficMonitorCost(const Options& options, Figures* figures);
bool WidgetCost(Figures* figures);
bool StartTime(const Options& options, Figures* figures);
bool CareOperations(const Options& options, Figures* figures);
bool CaptureRate(const Options& options, Figures* figures);

}  // namespace k9t::bench
