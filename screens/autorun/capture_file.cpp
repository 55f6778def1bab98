/*
 * Writes plot rows and captures as CSV and reads them back, together with the poll cycles' log. A
 * written file has a byte order mark, a signature line with the format version, optional notes
 * starting with #, the heads and the rows. Parse chooses the format by the first line that is not
 * blank and stops at the first row it cannot accept, naming its line number. Lines and cells are
 * views into the caller's bytes, which must stay alive and unchanged while parsing goes on. Open
 * reads the file and adds its name to a parsing error.
 */
#include "screens/autorun/capture_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <charconv>
#include <cmath>

#include "files/safe_file.h"

namespace k9t::capture_file {

// The poll cycles' log heads (the auto-run monitor writes them).
const char kLogHead[] = QT_TRANSLATE_NOOP(
    "k9t::Form5",
    "时间,运行次数,当前步,当前坐标1,当前坐标2,输入1,输入2,输入3,输入4,输入5,"
    "输出1,输出2,输出3,电机1状态,电机2状态");

namespace {

constexpr char kSignature[] = "#k9t-plot";
constexpr int kVersion = 1;
constexpr char kBom[] = "\xEF\xBB\xBF";
// The plot's own heads, as it names its axis and its lines.
constexpr char kTimeHead[] = QT_TRANSLATE_NOOP("k9t::CoordinatePlot", "时间（秒）");
constexpr char kHead1[] = QT_TRANSLATE_NOOP("k9t::CoordinatePlot", "当前坐标1");
constexpr char kHead2[] = QT_TRANSLATE_NOOP("k9t::CoordinatePlot", "当前坐标2");
constexpr int kLogColumns = 15;
constexpr int kLogCoordinate1 = 3, kLogCoordinate2 = 4;

// A text marked for translation in the context k9t::CaptureFile.
QString Words(const char* text) {
  return QCoreApplication::translate("k9t::CaptureFile", text);
}

// A cell as a spreadsheet may give it back: blanks around it, in quotes.
QByteArrayView Bare(QByteArrayView cell) {
  cell = cell.trimmed();
  // The size is tested so that a lone quote is not taken for both the opening and the closing one.
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
    cell = cell.sliced(1, cell.size() - 2).trimmed();
  return cell;
}

// A decimal number, the whole cell of it, finite.
std::optional<double> Number(QByteArrayView cell) {
  cell = Bare(cell);
  // from_chars accepts no leading plus sign, so it is dropped first.
  if (cell.startsWith('+')) cell = cell.sliced(1);
  if (cell.isEmpty()) return std::nullopt;
  double v = 0;
  const char* end = cell.data() + cell.size();
  const auto [at, ec] = std::from_chars(cell.data(), end, v);
  // Text left over after the number refuses the cell, so 12abc is no number. from_chars also reads
  // inf and nan, which isfinite turns away.
  if (ec != std::errc() || at != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

QByteArray Quote(const QString& text) {
  // Lines cuts at each line feed even inside quotes, so line ends in the text become blanks;
  // otherwise one note would be read back as two lines.
  QByteArray t = text.toUtf8();
  t.replace('"', "\"\"");
  t.replace('\r', ' ');
  t.replace('\n', ' ');
  return '"' + t + '"';
}

QString Unquote(QByteArrayView cell) {
  cell = cell.trimmed();
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
    // Undoes Quote. Unlike Bare, it keeps the blanks inside the quotes, which belong to the text,
    // and makes doubled quotes single again.
    QByteArray inner = cell.sliced(1, cell.size() - 2).toByteArray();
    inner.replace("\"\"", "\"");
    return QString::fromUtf8(inner);
  }
  return QString::fromUtf8(cell);
}

QByteArray Cell(double v) {
  // An absent coordinate becomes an empty cell, which Parse reads back as absent. A break at 1.5
  // is written as 1.500 and two commas.
  return std::isnan(v) ? QByteArray() : QByteArray::number(v, 'f', 2);
}

QByteArray Rows(const QByteArray& head, const auto& rows) {
  QByteArray out = head;
  // The 22 bytes a row are only an estimate that saves regrowing; longer rows still fit.
  out.reserve(out.size() + static_cast<qsizetype>(rows.size()) * 22);
  for (const PlotHistory::Sample& s : rows)
    out += QByteArray::number(s.t, 'f', 3) + ',' + Cell(s.c1) + ',' + Cell(s.c2) + "\r\n";
  return out;
}

QByteArray Heads() {
  return QStringLiteral("%1,%2,%3\r\n").arg(TimeHead(), CoordinateHead(1), CoordinateHead(2)).toUtf8();
}

QByteArray Start() {
  return QByteArray(kBom) + kSignature + ',' + QByteArray::number(kVersion) + "\r\n";
}

// The lines of the file, each without its line end.
std::vector<QByteArrayView> Lines(QByteArrayView bytes) {
  std::vector<QByteArrayView> lines;
  qsizetype from = 0;
  // A line end at the very end adds no empty line: two lines that both end in a line feed give two
  // entries. Blank lines in between are kept, so an index plus one is the line number.
  while (from < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', from);
    if (end < 0) end = bytes.size();
    QByteArrayView line = bytes.sliced(from, end - from);
    if (line.endsWith('\r')) line.chop(1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

std::vector<QByteArrayView> Cells(QByteArrayView line) {
  std::vector<QByteArrayView> cells;
  qsizetype from = 0;
  for (;;) {
    // Splits at each comma, quoted or not, which is why Parse takes the trigger's words apart by
    // itself. An empty line gives one empty cell.
    const qsizetype comma = line.indexOf(',', from);
    if (comma < 0) {
      cells.push_back(line.sliced(from));
      return cells;
    }
    cells.push_back(line.sliced(from, comma - from));
    from = comma + 1;
  }
}

bool IsHeads(QByteArrayView line, std::initializer_list<const char*> heads, const char* context) {
  const std::vector<QByteArrayView> cells = Cells(line);
  if (cells.size() != heads.size()) return false;
  auto want = heads.begin();
  for (QByteArrayView cell : cells) {
    const QString have = QString::fromUtf8(Bare(cell));
    // Either the untranslated head or its translation in the current language will do.
    if (have != QString::fromUtf8(*want) &&
        have != QCoreApplication::translate(context, *want))
      return false;
    ++want;
  }
  return true;
}

bool IsLogHeads(QByteArrayView line) {
  // The log's heads are translated as one text, so the line is compared whole and not cell by
  // cell.
  const QString have = QString::fromUtf8(line).trimmed();
  return have == QString::fromUtf8(kLogHead) ||
         have == QCoreApplication::translate("k9t::Form5", kLogHead);
}

// "yyyy-MM-dd HH:mm:ss.zzz" as the log writes it, in seconds on a day count
// of its own (the log's times are only compared with each other).
std::optional<double> LogTime(QByteArrayView cell) {
  cell = Bare(cell);
  // The exact length lets the code below read fixed positions without testing bounds again.
  if (cell.size() != 23) return std::nullopt;
  const char* c = cell.data();
  auto digits = [&](int at, int n, int* out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
      const char d = c[at + i];
      if (d < '0' || d > '9') return false;
      v = v * 10 + (d - '0');
    }
    *out = v;
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  if (c[4] != '-' || c[7] != '-' || c[10] != ' ' || c[13] != ':' || c[16] != ':' || c[19] != '.')
    return std::nullopt;
  if (!digits(0, 4, &y) || !digits(5, 2, &mo) || !digits(8, 2, &d) || !digits(11, 2, &h) ||
      !digits(14, 2, &mi) || !digits(17, 2, &s) || !digits(20, 3, &ms))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  // Days from the civil date (Howard Hinnant's algorithm).
  const int yy = y - (mo <= 2);
  // Years are counted here from 1 March, which puts the leap day last; January and February belong
  // to the year before. 400 such years always have 146097 days.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  // Day of that year: 1 March gives 0 and 1 January gives 306.
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const double days = era * 146097.0 + doe;
  return days * 86400.0 + h * 3600.0 + mi * 60.0 + s + ms / 1000.0;
}

// At most `n` bytes of a cell or line, for the words of a refusal.
QString Shown(QByteArrayView v, qsizetype n) {
  // first() must not be asked for more bytes than there are, hence the smaller of the two.
  return QString::fromUtf8(v.first(std::min(n, v.size())));
}

QString RowError(qsizetype line, const QString& what) {
  return Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "第 %1 行%2")).arg(line).arg(what);
}

}  // namespace

QString TimeHead() {
  return QCoreApplication::translate("k9t::CoordinatePlot", kTimeHead);
}

QString CoordinateHead(int motor) {
  return QCoreApplication::translate("k9t::CoordinatePlot", motor == 1 ? kHead1 : kHead2);
}

QByteArray OfHistory(const std::deque<PlotHistory::Sample>& rows) {
  return Rows(Start() + Heads(), rows);
}

QByteArray OfCapture(const CaptureRecord& c) {
  QByteArray head = Start();
  if (c.hasTrigger) {
    // The note holds the time of the last read without the change, then the words. NaN leaves the
    // first cell empty; Parse cannot read a number there and keeps its NaN.
    head += QByteArray("#trigger,") +
            (std::isnan(c.sinceSeconds) ? QByteArray() : QByteArray::number(c.sinceSeconds, 'f', 3)) +
            ',' + Quote(c.what) + "\r\n";
    if (c.triggeredAt.isValid())
      head += "#triggered," + c.triggeredAt.toString(Qt::ISODateWithMs).toUtf8() + "\r\n";
  }
  // The pre- and post-trigger times are not written; Parse works them out from the rows.
  return Rows(head + Heads(), c.rows);
}

std::unique_ptr<CaptureRecord> Parse(const QByteArray& bytes, QString* error) {
  const auto fail = [&](const QString& why) {
    *error = why;
    return nullptr;
  };
  QByteArrayView all(bytes);
  // Skips the three bytes of the mark, or the first line would not match any of the formats.
  if (all.startsWith(kBom)) all = all.sliced(3);
  // Bounded before anything is split: a million rows are not one of ours.
  const qsizetype newlines = all.count('\n');
  // The 8 leaves room for lines that are not rows, such as the signature, the notes and the heads.
  if (newlines > kMostRows + 8)
    return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "文件超过 %1 行，超出一次捕获的上限")).arg(kMostRows));
  const std::vector<QByteArrayView> lines = Lines(all);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].trimmed().isEmpty()) ++at;
  if (at == lines.size()) return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "文件是空的")));

  auto capture = std::make_unique<CaptureRecord>();
  // The record's default is true; only a trigger note sets it again.
  capture->hasTrigger = false;
  bool log = false;
  QByteArrayView first = lines[at];
  if (first.startsWith(kSignature)) {
    const std::vector<QByteArrayView> cells = Cells(first);
    // A missing, extra or unreadable version cell ends up as 0, which the next test refuses.
    const std::optional<double> read = cells.size() == 2 ? Number(cells[1]) : std::nullopt;
    const double version = read.value_or(0);
    // A longer word that merely begins with the signature is refused here, and so is a version
    // such as 1.5.
    if (Bare(cells[0]) != QByteArrayView(kSignature) || version < 1 ||
        version != std::floor(version))
      return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "第一行“%1”不是本程序的文件标记")).arg(Shown(first, 80)));
    if (version > kVersion)
      return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "文件来自更新版本的程序（格式 %1），这个版本读不了")).arg(version));
    // What the capture says of itself, up to the heads.
    for (++at; at < lines.size() && lines[at].startsWith('#'); ++at) {
      const QByteArrayView line = lines[at];
      const qsizetype comma = line.indexOf(',');
      const QByteArrayView key = comma < 0 ? line : line.first(comma);
      const QByteArrayView rest = comma < 0 ? QByteArrayView() : line.sliced(comma + 1);
      if (key == "#trigger") {
        capture->hasTrigger = true;
        // Split at the first comma only, since the words after it may hold commas of their own.
        const qsizetype split = rest.indexOf(',');
        const QByteArrayView since = split < 0 ? rest : rest.first(split);
        if (const auto s = Number(since)) capture->sinceSeconds = *s;
        if (split >= 0) capture->what = Unquote(rest.sliced(split + 1));
      } else if (key == "#triggered") {
        capture->triggeredAt = QDateTime::fromString(QString::fromUtf8(rest), Qt::ISODateWithMs);
      }
      // Other notes of a later minor version are no reason to refuse it.
    }
    if (at == lines.size()) return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "缺少表头（时间、当前坐标1、当前坐标2）")));
    // Only the number of heads is tested: the signature has already settled the format, so heads
    // in another language pass.
    const std::size_t heads = Cells(lines[at]).size();
    if (heads != 3)
      return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "表头应有 3 列（时间、当前坐标1、当前坐标2），这里有 %1 列")).arg(heads));
    ++at;
  } else if (IsHeads(first, {kTimeHead, kHead1, kHead2}, "k9t::CoordinatePlot")) {
    ++at;  // a plain export of an earlier version: heads and rows
  } else if (IsLogHeads(first)) {
    log = true;
    ++at;
  } else {
    return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "这不是本程序导出的坐标曲线或运行记录文件：第一行是“%1”"))
                    .arg(Shown(first, 80)));
  }

  const std::size_t columns = log ? kLogColumns : 3;
  std::vector<PlotHistory::Sample>& rows = capture->rows;
  rows.reserve(lines.size() - at);
  // Minus infinity lets the first row have any time; those of a capture usually start below zero.
  double origin = 0, last = -std::numeric_limits<double>::infinity();
  bool any = false;
  for (; at < lines.size(); ++at) {
    const QByteArrayView line = lines[at];
    // Blank lines are skipped but still counted, so the number matches what a text editor shows.
    const auto number = static_cast<qsizetype>(at) + 1;
    if (line.trimmed().isEmpty()) continue;
    const std::vector<QByteArrayView> cells = Cells(line);
    if (cells.size() != columns)
      return fail(RowError(number, Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "应有 %1 列，这里有 %2 列")).arg(columns).arg(cells.size())));
    std::optional<double> t = log ? LogTime(cells[0]) : Number(cells[0]);
    if (!t)
      return fail(RowError(number, log ? Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "的时间“%1”不是“年-月-日 时:分:秒.毫秒”"))
                                              .arg(Shown(Bare(cells[0]), 40))
                                        : Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "的时间“%1”不是一个数"))
                                              .arg(Shown(Bare(cells[0]), 40))));
    if (log) {
      // Log times become seconds since the first row: 12:00:05.500 after a first row at
      // 12:00:00.000 gives 5.5.
      if (rows.empty()) origin = *t;
      *t -= origin;
    }
    // Equal times pass; a break may share the time of the row before it.
    if (*t < last) return fail(RowError(number, Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "的时间早于上一行"))));
    double values[2] = {PlotHistory::kNone, PlotHistory::kNone};
    const std::size_t where[2] = {log ? std::size_t(kLogCoordinate1) : 1u,
                                  log ? std::size_t(kLogCoordinate2) : 2u};
    for (int m = 0; m < 2; ++m) {
      const QByteArrayView cell = Bare(cells[where[m]]);
      // In a plot file an empty cell means no coordinate, and two of them make a break. A log row
      // must have both, so there an empty cell goes on to be refused.
      if (cell.isEmpty() && !log) continue;
      const auto v = Number(cell);
      if (!v)
        return fail(RowError(number, Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "的%1“%2”不是一个数"))
                                         .arg(CoordinateHead(m + 1),
                                              Shown(cell, 40))));
      values[m] = *v;
      any = true;
    }
    // The log has no breaks of its own: cycles far apart were not one stretch.
    if (log && !rows.empty() && *t - last > kLogGapSeconds)
      rows.push_back({last, PlotHistory::kNone, PlotHistory::kNone});
    // A break put in above carries the previous row's time, so the rows stay sorted for the
    // searches in capture.h.
    rows.push_back({*t, values[0], values[1]});
    last = *t;
  }
  // Ensures at least one row with a coordinate, so trimming the breaks at the end cannot empty the
  // rows and front() and back() below are valid.
  if (!any) return fail(Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "文件里没有任何坐标")));
  while (!rows.empty() && rows.back().isBreak()) rows.pop_back();
  // Rows from -2 to 3.5 give 2 before and 3.5 after the trigger. Times that start at 0 give 0
  // before.
  capture->preSeconds = std::max(0.0, -rows.front().t);
  capture->postSeconds = std::max(0.0, rows.back().t);
  return capture;
}

std::unique_ptr<CaptureRecord> Open(const QString& path, QString* error) {
  const auto bytes = files::ReadFile(path, error, kMostBytes);
  if (!bytes) return nullptr;
  // Parse reports into a string of its own, so that the file's name can be put in front of the
  // reason.
  QString why;
  auto capture = Parse(*bytes, &why);
  if (!capture) {
    *error = Words(QT_TRANSLATE_NOOP("k9t::CaptureFile", "无法打开“%1”：%2")).arg(QFileInfo(path).fileName(), why);
    return nullptr;
  }
  capture->file = path;
  return capture;
}

}  // namespace k9t::capture_file
