// The plot's CSV file, written by "导出 CSV…" (the live history or a
// capture) and opened again into the plot, as a capture to look at or as a
// reference beside the live run:
//
//   #k9t-plot,1                          the file's kind and version
//   #trigger,<since>,<what>              a capture's: the trigger at time 0
//   #triggered,<yyyy-MM-ddTHH:mm:ss.zzz>  and when, on the wall clock
//   时间（秒）,当前坐标1,当前坐标2      the heads, in the language of the export
//   -1.998,12.34,                        one reply's coordinate a row, timed
//   -1.990,,45.00                        at the reply's arrival
//   -1.500,,                             a break: the line lost, a reply lost
//
// with a byte order mark first, so that a spreadsheet reads the heads. The
// same reading takes the poll cycles' log of "记录到文件…" (its time on the
// wall clock, a row a cycle), and a plain export of an earlier version (the
// heads and rows alone).
//
// Reading is bounded: a regular file only (never waiting on a FIFO or a
// device), at most kMostBytes and kMostRows rows; a file that is not one of
// these, a row with missing or extra columns, a time or a coordinate that is
// not a number, or times that go back, is refused in words naming the row.
#pragma once

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>

#include "screens/autorun/capture.h"

namespace k9t::capture_file {

inline constexpr qint64 kMostBytes = qint64{64} << 20;
inline constexpr qint64 kMostRows = static_cast<qint64>(CaptureRecord::kMostRows);
// The log has a row a poll cycle: rows further apart than this are drawn
// apart, as the screen was left between them.
inline constexpr double kLogGapSeconds = 2;
// The heads of the poll cycles' log, as its source text (translated in the
// context k9t::Form5).
extern const char kLogHead[];

// The file of the live history (times since the plot began) and of a capture.
QByteArray OfHistory(const std::deque<PlotHistory::Sample>& rows);
QByteArray OfCapture(const CaptureRecord& capture);

// The heads, in the program's language.
QString TimeHead();
QString CoordinateHead(int motor);

// The file's content read back: a capture (times relative to its trigger
// when it has one), or nothing with the reason in `error`.
std::unique_ptr<CaptureRecord> Parse(const QByteArray& bytes, QString* error);
// Reads `path` through the bounded reader and parses it; the error names the file.
std::unique_ptr<CaptureRecord> Open(const QString& path, QString* error);

}  // namespace k9t::capture_file
