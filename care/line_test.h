// The line test: timed reads at each baud rate asked, and what they show of
// the line: the replies and the losses, CRC and length errors, bytes that
// made no frame, the round trips (median, 99th percentile, longest, a
// histogram), answers that came after their wait, the adapter's echo, the
// controller's turnaround, and on Linux the USB adapter and its latency
// timer. It only reads: nothing is written to the controller. A job on the
// care runner with a result of its own, so that the window, the command
// line and a longer commissioning run share it.
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

#include "care/runner.h"
#include "link/line/serial_line.h"

namespace k9t::care {

// The reads of one baud rate, as they went.
struct BaudResult {
  int baud = 0;
  int asked = 0;     // reads written
  int answered = 0;  // answered within the wait
  int late = 0;      // answered after the wait was over
  int refused = 0;   // answered with an exception
  int refusedCode = 0;  // the last exception code
  quint64 crcErrors = 0;
  quint64 lengthErrors = 0;
  quint64 strayBytes = 0;  // bytes that started no reply (a bad frame's included)
  quint64 echoes = 0;      // the adapter's echoes taken off
  bool echoSeen = false;
  // Every answer's round trip, in time and late, in the order they came,
  // and the wire time of its request and reply at this rate.
  std::vector<qint64> roundTripsNs;
  std::vector<qint64> wiresNs;
  qint64 waitNs = 0;  // how long the longest read waited for its answer
  // The exchange crosses an RS-485 wire at the rate (a serial port, a device
  // server): its wire time is not the controller's.
  bool wireCounted = false;

  int lost() const { return asked - answered - late - refused; }
  // The losses of which nothing at all came back (not a broken answer).
  int silent() const {
    return std::max<int>(0, lost() - static_cast<int>(crcErrors + lengthErrors));
  }
  double lostPercent() const { return asked > 0 ? 100.0 * lost() / asked : 0; }
  // The round trips' percentile `p` (0 to 100, nearest rank); -1 without any.
  qint64 PercentileNs(double p) const;
  qint64 MaxNs() const { return PercentileNs(100); }
  // The controller's turnaround: the median of the round trips less their
  // wire time where the line has one; -1 without answers.
  qint64 TurnaroundNs() const;
  // The wire time of an exchange, on average.
  qint64 WireNs() const;
  // The round trips show the wire time: they are not shorter than it (a
  // pseudo-terminal, or a controller without a wire, hands bytes on at once).
  bool WireShown() const;
};

// The round trips in bins, for a histogram: below 1 ms, 1-2, 2-5, 5-10, 10-20,
// 20-50, 50-100, 100-200, 200-500 ms, 0.5-1, 1-2, 2-5 s, 5 s and more.
struct Histogram {
  static const std::vector<qint64>& EdgesNs();  // the upper edge of each bin but the last
  std::vector<int> counts;
};
Histogram HistogramOf(const BaudResult& baud);

struct LineTestResult {
  QString port;    // as given
  QString device;  // the serial device it names; empty on a network line and sim
  int id = 1;
  int count = 0;  // reads asked per baud rate
  int first = 0;  // the registers read: from `first`, `least` to `most` of them
  int least = 0, most = 0;
  std::vector<BaudResult> bauds;
  // The adapter, on a serial port.
  bool serialPort = false;
  UsbAdapter adapter;
  QString error;  // the line was lost, or could not be opened
  bool cancelled = false;
};

// What the test found, each a kind with the baud rate it is about (0: the
// whole line). A problem makes the line bad; a warning leaves it usable.
struct LineFinding {
  enum class Kind {
    NoReplies,      // nothing answered at this rate
    Lost,           // reads without any answer
    Late,           // answers after their wait
    CrcErrors,
    LengthErrors,   // replies cut short
    StrayBytes,     // bytes that made no reply, without CRC or length errors
    Refused,        // the device refused the read
    Echo,           // the adapter hands back what it sends
    SlowTurnaround, // the controller takes long for each answer
    Uneven,         // the round trips spread far beyond their median
    LatencyTimer,   // a USB adapter's latency timer above 1 ms
  };
  Kind kind;
  int baud = 0;
  bool problem = true;
};
std::vector<LineFinding> Judge(const LineTestResult& result);
// No problem: the line is good (warnings aside).
bool LineIsGood(const LineTestResult& result);

// Timed reads from `first`, `count` at each rate of `bauds`, in that
// order; the first rate is the one the line opens at. The reads take turns
// at kShapes lengths: an answer is told to its read by its length, so that
// one that comes late is never taken for the answer to the read after it
// (which the link would take it for when all reads were alike and the one
// before had been lost).
class LineTestJob : public Job {
 public:
  static constexpr int kDefaultCount = 100;
  static constexpr int kMostCount = 10000;
  static constexpr int kFirst = 40001;
  static constexpr int kQuantity = 10;
  static constexpr int kShapes = 8;  // 10 to 17 registers
  // Answers may still come after the last read of a rate: it waits for
  // them as long as the latest so far took, at most this long.
  static constexpr qint64 kMostGraceNs = 10'000'000'000;

  // `sysfs`: where the adapter is looked up (a test's own tree).
  LineTestJob(const QString& port, int id, std::vector<int> bauds, int count = kDefaultCount,
              const QString& sysfs = QStringLiteral("/sys"));

  std::optional<Request> Next() override;
  void Took(const Request& request, const Outcome& outcome) override;
  void TookLate(const Request& request, int slave, const Outcome& outcome) override;
  void Attached(const CommControl& line) override;
  void LineLost(const QString& why) override;
  void Cancel() override { result_.cancelled = true; }
  int Done() const override { return done_; }
  int Total() const override;

  const LineTestResult& result() const { return result_; }
  // Called as each rate begins.
  std::function<void(int baud)> onBaud;

 private:
  void beginBaud();
  void endBaud();
  // An answer's round trip and wire time.
  void note(BaudResult& b, const Request& request, const Outcome& outcome) const;
  BaudResult& current() { return result_.bauds.back(); }

  std::vector<int> bauds_;
  QString sysfs_;
  LineTestResult result_;
  const CommControl* line_ = nullptr;
  LinkFigures before_;  // the line's figures as the current rate began
  std::size_t index_ = 0;
  int readsLeft_ = 0;
  int reads_ = 0;  // written over the whole test, for the turns of length
  bool started_ = false;  // the current rate's reads have begun
  bool graced_ = false;   // its wait for late answers is under way or done
  int done_ = 0;
};

// "9600,19200": each a rate the main screen takes, none empty, and none
// twice unless `allowTwice`; false with what is wrong in `why`.
bool ParseBaudList(const QString& text, bool allowTwice, std::vector<int>* bauds, QString* why);
// Where the adapter is looked up: /sys, or the tree K9T_SYSFS names (a
// test's own).
QString SysfsRoot();

// --- Words ---------------------------------------------------------------------

// "线路良好", "线路可用，但请注意下面的情况", "线路有问题".
QString VerdictText(const LineTestResult& result);
// A finding in words: what is wrong and what to try.
QString FindingText(const LineFinding& finding, const LineTestResult& result);
// "USB 转换器（ftdi_sio，ttyUSB0），延迟计时器 1 ms", "不是 USB 适配器（伪终端）" ...
QString AdapterText(const LineTestResult& result);
// The table the command line prints: a row per baud rate.
QStringList TableHeader();
QStringList TableRow(const BaudResult& baud);
// "12.3 ms", "1.50 s", "—".
QString DurationMs(qint64 ns);
// The histogram of one rate, a line a bin with a bar.
QString HistogramText(const BaudResult& baud, int barWidth = 40);
// Everything, as the command line prints it.
QString ReportText(const LineTestResult& result);

}  // namespace k9t::care
