#include "care/program.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

#include "files/safe_file.h"
#include "link/protocol/pairs.h"
#include "link/rtu/modbus.h"
#include "screens/captions.h"
#include "screens/numeric_text.h"

namespace k9t::care {
namespace {

const QString kFormat = QStringLiteral("k9t-program");
const QString kBackupFormat = QStringLiteral("k9t-parameters");
const int kHeader[] = {kProjectNumber, kTotalStepsRegister, kCurrentStepRegister, kProjectLoops};

// The program's texts: its checks and its file's.
struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Program)
};

// A whole number within [lo, hi]; JSON numbers are doubles.
std::optional<int> WholeIn(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<int>(d);
}

QString Number(double v) {
  return ShowDecimal(v);
}

}  // namespace

// --- Columns -------------------------------------------------------------------

std::int64_t ProgramColumn::highest() const {
  // The project screen writes a single register with function 06.
  return pair() ? 2147483647 : 32767;
}

QString ProgramColumn::caption() const {
  return pair() ? PairCaption(reg.number) : RegisterCaption(reg.number);
}

QString ProgramColumn::registers() const {
  return pair() ? QStringLiteral("%1 %2").arg(reg.number).arg(reg.number + 1)
                : QString::number(reg.number);
}

QString ProgramColumn::shown(double value) const {
  return reg.unit == RegUnit::Hundredths ? ShowHundredths(value) : ShowDecimal(value);
}

double ProgramColumn::typed(const QString& text) const {
  const double x = ReadNumber(text) * (reg.unit == RegUnit::Hundredths ? 100.0 : 1.0);
  return std::isfinite(x) ? RoundHalfEven(x) : x;
}

bool ProgramColumn::fits(double value) const {
  return std::isfinite(value) && value >= 0 && value <= double(highest()) &&
         value == std::floor(value);
}

const std::vector<ProgramColumn>& ProgramColumns() {
  using namespace reg;
  static const std::vector<ProgramColumn> columns = {
      {StepStartInput}, {StepStopInput},   {StepStartFreq1},   {StepAccelFreq1},
      {StepDirection1}, {StepSpeed1},      {StepDistance1Low}, {StepOutput},
      {StepDelayLow},   {LoopFromStep},    {LoopToStep},       {LoopRepetitions},
      {StepStartFreq2}, {StepAccelFreq2},  {StepDirection2},   {StepSpeed2},
      {StepDistance2Low},
  };
  return columns;
}

int ColumnOf(int number) {
  const auto& columns = ProgramColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int n = columns[i].reg.number;
    if (n == number || (columns[i].pair() && n + 1 == number)) return static_cast<int>(i);
  }
  return -1;
}

// --- Checks --------------------------------------------------------------------

QString ColumnRange(const ProgramColumn& c) {
  return Text::tr("0 到 %1").arg(c.shown(double(c.highest())));
}

QString HeaderProblem(const Program& p, int number) {
  const auto whole = [](double v, double lo, double hi) {
    return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
  };
  switch (number) {
    case kProjectNumber:
      if (p.projectNumber != 1)
        return Text::tr("工程号（40025）为 %1：工程号必须为1").arg(Number(p.projectNumber));
      return {};
    case kTotalStepsRegister:
      if (p.total() == 0) return Text::tr("工程总步数（40026）不能为0：至少要有一步");
      if (p.total() > kMaxSteps)
        return Text::tr("工程有 %1 步：总步数最大%2").arg(p.total()).arg(kMaxSteps);
      return {};
    case kCurrentStepRegister:
      if (!whole(p.currentStep, 1, std::max(p.total(), 1)))
        return Text::tr("当前步（40040）为 %1：必须在 1 到总步数 %2 之间")
            .arg(Number(p.currentStep))
            .arg(p.total());
      return {};
    case kProjectLoops:
      if (!whole(p.loops, 0, 32767))
        return Text::tr("工程循环次数（40050）为 %1：必须在 0 到 32767 之间").arg(Number(p.loops));
      return {};
    default:
      return {};
  }
}

QString CellProblem(const Program& p, int step, int column) {
  const ProgramColumn& c = ProgramColumns().at(static_cast<std::size_t>(column));
  const double v = p.steps.at(static_cast<std::size_t>(step - 1)).at(static_cast<std::size_t>(column));
  if (c.fits(v)) return {};
  return Text::tr("第%1步“%2”（%3）为 %4：必须在 %5 之间")
      .arg(step)
      .arg(c.caption(), c.registers(), c.shown(v), ColumnRange(c));
}

std::vector<ProgramProblem> CheckProgram(const Program& p) {
  std::vector<ProgramProblem> out;
  for (int number : kHeader)
    if (QString why = HeaderProblem(p, number); !why.isEmpty())
      out.push_back({0, -1, number, why});
  for (int s = 1; s <= p.total(); ++s) {
    if (p.steps[static_cast<std::size_t>(s - 1)].size() != ProgramColumns().size()) {
      out.push_back({s, -1, 0, Text::tr("第%1步的字段不全").arg(s)});
      continue;
    }
    for (int c = 0; c < static_cast<int>(ProgramColumns().size()); ++c)
      if (QString why = CellProblem(p, s, c); !why.isEmpty())
        out.push_back({s, c, ProgramColumns()[static_cast<std::size_t>(c)].reg.number, why});
  }
  return out;
}

// --- Words ---------------------------------------------------------------------

Values HeaderWords(const Program& p) {
  return {{kProjectNumber, static_cast<quint16>(p.projectNumber)},
          {kTotalStepsRegister, static_cast<quint16>(p.total())},
          {kCurrentStepRegister, static_cast<quint16>(p.currentStep)},
          {kProjectLoops, static_cast<quint16>(p.loops)}};
}

Values StepWords(const Program::Step& step) {
  Values out;
  const auto& columns = ProgramColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int n = columns[i].reg.number;
    if (columns[i].pair()) {
      const WordPair w = SplitPair(static_cast<std::int64_t>(step.at(i)));
      out.insert(n, static_cast<quint16>(w.low));
      out.insert(n + 1, static_cast<quint16>(w.high));
    } else {
      out.insert(n, static_cast<quint16>(step.at(i)));
    }
  }
  return out;
}

Program::Step StepFromWords(const Values& words) {
  Program::Step step = Program::EmptyStep();
  const auto& columns = ProgramColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int n = columns[i].reg.number;
    step[i] = columns[i].pair() ? double(PairFromWords(words.value(n), words.value(n + 1)))
                                : double(words.value(n));
  }
  return step;
}

Program ProgramFromWords(const Values& header, const QMap<int, Values>& steps) {
  Program p;
  p.projectNumber = header.value(kProjectNumber);
  p.currentStep = header.value(kCurrentStepRegister, 1);
  p.loops = header.value(kProjectLoops);
  const int total = header.value(kTotalStepsRegister);
  for (int s = 1; s <= total; ++s) p.steps.push_back(StepFromWords(steps.value(s)));
  return p;
}

std::vector<ProgramDifference> CompareProgram(const Program& a, const Program& b) {
  std::vector<ProgramDifference> out;
  if (a.projectNumber != b.projectNumber) out.push_back({0, -1, kProjectNumber});
  if (a.total() != b.total()) out.push_back({0, -1, kTotalStepsRegister});
  if (a.currentStep != b.currentStep) out.push_back({0, -1, kCurrentStepRegister});
  if (a.loops != b.loops) out.push_back({0, -1, kProjectLoops});
  const int columns = static_cast<int>(ProgramColumns().size());
  for (int s = 1; s <= std::max(a.total(), b.total()); ++s) {
    for (int c = 0; c < columns; ++c) {
      const auto value = [&](const Program& p) -> std::optional<double> {
        if (s > p.total()) return std::nullopt;
        return p.steps[static_cast<std::size_t>(s - 1)].at(static_cast<std::size_t>(c));
      };
      if (value(a) != value(b)) out.push_back({s, c, 0});
    }
  }
  return out;
}

QString DescribeRegister(int step, int number) {
  const QString what = QStringLiteral("%1 %2").arg(number).arg(RegisterCaption(number));
  return step > 0 ? Text::tr("第%1步 %2").arg(step).arg(what) : what;
}

QString DescribeDifference(const ProgramDifference& d) {
  if (d.step == 0) return DescribeRegister(0, d.number);
  const ProgramColumn& c = ProgramColumns()[static_cast<std::size_t>(d.column)];
  return Text::tr("第%1步 %2 %3").arg(d.step).arg(c.registers(), c.caption());
}

QString ShownValue(const Program& p, const ProgramDifference& d) {
  if (d.step == 0) return QString::number(HeaderWords(p).value(d.number));
  if (d.step > p.total()) return QStringLiteral("-");
  const ProgramColumn& c = ProgramColumns()[static_cast<std::size_t>(d.column)];
  return c.shown(p.steps[static_cast<std::size_t>(d.step - 1)][static_cast<std::size_t>(d.column)]);
}

// --- The file ------------------------------------------------------------------

QByteArray ProgramToJson(const Program& p, int deviceId) {
  const auto word = [](int number, quint16 value) {
    return QJsonObject{{"number", number}, {"caption", RegisterCaption(number)}, {"value", int(value)}};
  };
  QJsonArray header;
  const Values h = HeaderWords(p);
  for (auto it = h.begin(); it != h.end(); ++it) header.append(word(it.key(), it.value()));
  QJsonArray steps;
  for (int s = 1; s <= p.total(); ++s) {
    const Program::Step& step = p.steps[static_cast<std::size_t>(s - 1)];
    QJsonArray registers;
    const Values words = StepWords(step);
    for (auto it = words.begin(); it != words.end(); ++it) registers.append(word(it.key(), it.value()));
    QJsonObject shown;
    for (std::size_t i = 0; i < ProgramColumns().size(); ++i) {
      const ProgramColumn& c = ProgramColumns()[i];
      shown.insert(c.registers(), c.shown(step[i]));
    }
    steps.append(QJsonObject{{"step", s}, {"registers", registers}, {"shown", shown}});
  }
  const QJsonObject root{
      {"format", kFormat},
      {"version", kProgramFileVersion},
      {"time", QDateTime::currentDateTime().toString(Qt::ISODate)},
      {"deviceId", deviceId},
      {"header", header},
      {"steps", steps},
  };
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// Register words from a JSON array of {number, value}: exactly the registers
// `wanted`, each once.
bool Words(const QJsonValue& json, const QList<int>& wanted, const QString& where, Values* out,
           QString* error) {
  if (!json.isArray()) {
    *error = Text::tr("%1的“registers”不是数组").arg(where);
    return false;
  }
  for (const QJsonValue& v : json.toArray()) {
    const QJsonObject o = v.toObject();
    const auto number = WholeIn(o.value("number"), 40001, 49999);
    if (!v.isObject() || !number) {
      *error = Text::tr("%1有一个寄存器没有有效的“number”").arg(where);
      return false;
    }
    if (!wanted.contains(*number)) {
      *error = Text::tr("%1的寄存器 %2 不属于工程").arg(where).arg(*number);
      return false;
    }
    if (out->contains(*number)) {
      *error = Text::tr("%1的寄存器 %2 出现了两次").arg(where).arg(*number);
      return false;
    }
    const auto value = WholeIn(o.value("value"), 0, 65535);
    if (!value) {
      *error = Text::tr("%1的寄存器 %2 的值不是 0 到 65535 之间的整数").arg(where).arg(*number);
      return false;
    }
    out->insert(*number, static_cast<quint16>(*value));
  }
  for (int n : wanted) {
    if (!out->contains(n)) {
      *error = Text::tr("%1缺少寄存器 %2").arg(where).arg(n);
      return false;
    }
  }
  return true;
}

QList<int> StepNumbers() {
  QList<int> out;
  for (const Parameter& p : StepParameters()) out.append(p.number);
  return out;
}

std::optional<Program> Checked(Program p, QString* error, bool sendable) {
  if (!sendable) return p;
  const auto problems = CheckProgram(p);
  if (!problems.empty()) {
    *error = problems.front().text;
    return std::nullopt;
  }
  return p;
}

std::optional<Program> FromBackup(const QByteArray& json, QString* error, bool sendable) {
  const auto backup = FromJson(json, error);
  if (!backup) return std::nullopt;
  const int total = backup->totalSteps();
  for (int s = 1; s <= total; ++s) {
    if (!backup->steps.contains(s)) {
      *error = Text::tr("参数备份中没有第%1步：备份的工程不全").arg(s);
      return std::nullopt;
    }
  }
  Values header = backup->registers;
  // A backup keeps no current step.
  header.insert(kCurrentStepRegister, 1);
  return Checked(ProgramFromWords(header, backup->steps), error, sendable);
}

}  // namespace

std::optional<Program> ProgramFromJson(const QByteArray& json, QString* error, bool sendable) {
  const std::optional<QJsonObject> object = JsonObjectOf(json, error);
  if (!object) return std::nullopt;
  const QJsonObject& root = *object;
  const QString format = root.value("format").toString();
  if (format == kBackupFormat) return FromBackup(json, error, sendable);
  if (format != kFormat) {
    *error = Text::tr("文件不是工程文件（“format”应为“%1”）").arg(kFormat);
    return std::nullopt;
  }
  const QJsonValue version = root.value("version");
  if (WholeIn(version, kProgramFileVersion, kProgramFileVersion) != kProgramFileVersion) {
    *error = VersionRefusal(version, kProgramFileVersion);
    return std::nullopt;
  }
  Values header;
  if (!Words(root.value("header"), QList<int>(std::begin(kHeader), std::end(kHeader)),
             Text::tr("工程头"), &header, error))
    return std::nullopt;
  const QJsonValue steps = root.value("steps");
  if (!steps.isArray()) {
    *error = Text::tr("“steps”不是数组");
    return std::nullopt;
  }
  const QJsonArray list = steps.toArray();
  // The table holds no more than the controller could: a file of thousands
  // of steps is not built up.
  if (list.size() > 10 * kMaxSteps) {
    *error = Text::tr("文件有 %1 步：总步数最大%2").arg(list.size()).arg(kMaxSteps);
    return std::nullopt;
  }
  if (list.size() != header.value(kTotalStepsRegister)) {
    *error = Text::tr("文件有 %1 步，工程总步数（40026）却为 %2")
                 .arg(list.size())
                 .arg(header.value(kTotalStepsRegister));
    return std::nullopt;
  }
  QMap<int, Values> words;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const int s = static_cast<int>(i) + 1;
    if (WholeIn(list[i].toObject().value("step"), s, s) != s) {
      *error = Text::tr("“steps”的第%1项应为第%1步").arg(s);
      return std::nullopt;
    }
    if (!Words(list[i].toObject().value("registers"), StepNumbers(), Text::tr("第%1步").arg(s),
               &words[s], error))
      return std::nullopt;
  }
  return Checked(ProgramFromWords(header, words), error, sendable);
}

bool SaveProgram(const QString& path, const Program& program, int deviceId, QString* error) {
  if (const auto problems = CheckProgram(program); !problems.empty()) {
    *error = problems.front().text;
    return false;
  }
  return files::WriteFile(path, ProgramToJson(program, deviceId), error);
}

std::optional<Program> LoadProgram(const QString& path, QString* error, bool sendable) {
  const auto bytes = files::ReadFile(path, error);
  if (!bytes) return std::nullopt;
  QString why;
  auto p = ProgramFromJson(*bytes, &why, sendable);
  if (!p) *error = Text::tr("文件“%1”：%2").arg(path, why);
  return p;
}

// --- CSV and pasted text -------------------------------------------------------

namespace {

QString CsvField(const QString& s) {
  if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n')) return s;
  QString q = s;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// A CSV text's rows, split at one separator, as RFC 4180 reads them: a
// field that begins with a quote runs to the quote that closes it and may
// hold separators, quotes (doubled) and line breaks; after the closing quote
// only the separator or the line's end may follow. A line ends at CR, LF or
// CR LF. Rows with nothing in them (a blank line, ",,,") are left out.
struct CsvRow {
  int line = 0;  // the file's line the row begins on, from 1
  QStringList cells;
};

bool CsvRows(const QString& text, QChar separator, std::vector<CsvRow>* rows, QString* error) {
  CsvRow row{1, {}};
  QString field;
  bool quoted = false, closed = false, anyQuoted = false;
  int line = 1, quoteLine = 0;
  const auto endField = [&] {
    row.cells.append(field);
    field.clear();
    closed = false;
  };
  const auto endRow = [&] {
    endField();
    const bool blank =
        !anyQuoted && std::all_of(row.cells.begin(), row.cells.end(),
                                  [](const QString& c) { return c.trimmed().isEmpty(); });
    if (!blank) rows->push_back(row);
    row = CsvRow{line, {}};
    anyQuoted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool lineEnd = c == u'\n' || c == u'\r';
    if (lineEnd && c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (quoted) {
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
        closed = true;
      } else {
        field += lineEnd ? QChar(u'\n') : c;
        if (lineEnd) ++line;
      }
      continue;
    }
    if (closed && c != separator && !lineEnd) {
      *error = Text::tr("CSV 第%1行：引号结束后应为分隔符或行尾").arg(line);
      return false;
    }
    if (c == u'"' && field.isEmpty() && !closed) {
      quoted = anyQuoted = true;
      quoteLine = line;
    } else if (c == separator) {
      endField();
    } else if (lineEnd) {
      ++line;
      endRow();
    } else {
      field += c;
    }
  }
  if (quoted) {
    *error = Text::tr("CSV 第%1行开始的引号没有结束").arg(quoteLine);
    return false;
  }
  endRow();
  return true;
}

// The column a heading names by its register number ("40031 电机1速度",
// "40032 40033 电机1距离"); -1 for none.
int HeadingColumn(const QString& heading) {
  bool ok = false;
  const int number = heading.simplified().section(u' ', 0, 0).toInt(&ok);
  return ok ? ColumnOf(number) : -1;
}

// The separator of a file: the one of comma, semicolon and tab that splits
// its header row into the most columns named by a register. A header row
// that two of them split equally well, each standing in it, is refused.
std::optional<QChar> CsvSeparator(const QString& text, QString* error) {
  // The header row: the text up to the first line end outside quotes.
  qsizetype end = 0;
  for (bool quoted = false; end < text.size(); ++end) {
    if (text[end] == u'"') quoted = !quoted;
    if (!quoted && (text[end] == u'\n' || text[end] == u'\r')) {
      if (QStringView(text).left(end).trimmed().isEmpty()) continue;  // blank lines first
      break;
    }
  }
  const QString header = text.left(end);
  struct Candidate {
    QChar separator;
    int named = 0;
    bool stands = false;
  };
  std::vector<Candidate> candidates = {{u','}, {u';'}, {u'\t'}};
  for (Candidate& c : candidates) {
    std::vector<CsvRow> rows;
    QString ignored;
    if (!CsvRows(header, c.separator, &rows, &ignored) || rows.empty()) continue;
    for (const QString& cell : rows.front().cells) c.named += HeadingColumn(cell) >= 0 ? 1 : 0;
    bool quoted = false;
    for (QChar ch : header) {
      if (ch == u'"') quoted = !quoted;
      if (!quoted && ch == c.separator) c.stands = true;
    }
  }
  int best = 0;
  for (const Candidate& c : candidates) best = std::max(best, c.named);
  if (best == 0) return QChar(u',');  // no header at all: told as such by the caller
  std::vector<QChar> standing, all;
  for (const Candidate& c : candidates) {
    if (c.named != best) continue;
    all.push_back(c.separator);
    if (c.stands) standing.push_back(c.separator);
  }
  if (all.size() == 1) return all.front();
  if (standing.empty()) return QChar(u',');  // one column: no separator to tell
  if (standing.size() == 1) return standing.front();
  *error = Text::tr("无法确定 CSV 的分隔符：标题行中逗号、分号或制表符都可作分隔符，请只用其中一种");
  return std::nullopt;
}

QString SeparatorName(QChar separator) {
  return separator == u';'   ? Text::tr("分号")
         : separator == u'\t' ? Text::tr("制表符")
                             : Text::tr("逗号");
}

}  // namespace

QByteArray StepsToCsv(const Program& p) {
  QStringList header{Text::tr("步")};
  for (const ProgramColumn& c : ProgramColumns())
    header.append(CsvField(QStringLiteral("%1 %2").arg(c.registers(), c.caption())));
  QString out = header.join(u',') + QStringLiteral("\r\n");
  for (int s = 1; s <= p.total(); ++s) {
    QStringList row{QString::number(s)};
    for (std::size_t i = 0; i < ProgramColumns().size(); ++i)
      row.append(ProgramColumns()[i].shown(p.steps[static_cast<std::size_t>(s - 1)][i]));
    out += row.join(u',') + QStringLiteral("\r\n");
  }
  // A byte order mark: spreadsheet programs then read the captions as UTF-8.
  return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

std::optional<std::vector<Program::Step>> StepsFromCsv(const QByteArray& csv, QString* error,
                                                        std::vector<CsvRefusal>* refusals) {
  // UTF-8 as the tool writes it; a file in another encoding keeps its
  // digits (ASCII in every one of them), and any other byte in a number
  // makes that cell no number.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(csv);
  if (utf8.hasError()) text = QString::fromLatin1(csv);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  const std::optional<QChar> separator = CsvSeparator(text, error);
  if (!separator) return std::nullopt;
  std::vector<CsvRow> rows;
  if (!CsvRows(text, *separator, &rows, error)) return std::nullopt;
  if (rows.empty()) {
    *error = Text::tr("CSV 文件是空的");
    return std::nullopt;
  }
  // The header row names each column by its register number.
  std::vector<int> columnOf;
  QSet<int> seen;
  for (const QString& cell : rows.front().cells) {
    const int column = HeadingColumn(cell);
    if (column >= 0 && seen.contains(column)) {
      *error = Text::tr("CSV 的标题行中“%1”出现了两次").arg(cell.trimmed());
      return std::nullopt;
    }
    if (column >= 0) seen.insert(column);
    columnOf.push_back(column);
  }
  if (seen.isEmpty()) {
    *error = Text::tr("CSV 的第一行不是标题行：没有一列以寄存器号开头（例如“40031 电机1速度”）");
    return std::nullopt;
  }
  if (rows.size() == 1) {
    *error = Text::tr("CSV 文件中只有标题行，没有步");
    return std::nullopt;
  }
  if (rows.size() - 1 > std::size_t{kMaxSteps}) {
    *error = Text::tr("CSV 有 %1 步：总步数最大%2").arg(rows.size() - 1).arg(kMaxSteps);
    return std::nullopt;
  }
  // One decimal mark a file: where the separator leaves the comma free, a
  // comma in a number is the decimal comma, and then a point is not.
  bool decimalComma = false;
  if (*separator != u',') {
    for (std::size_t r = 1; r < rows.size(); ++r)
      for (qsizetype i = 0; i < rows[r].cells.size() && i < qsizetype(columnOf.size()); ++i)
        if (columnOf[std::size_t(i)] >= 0 && rows[r].cells[i].contains(u',')) decimalComma = true;
  }
  const QStringList& headings = rows.front().cells;
  std::vector<CsvRefusal> refused;
  const auto refuse = [&](const CsvRow& row, qsizetype i, const QString& why) {
    refused.push_back({row.line, int(i) + 1, i < headings.size() ? headings[i].trimmed() : QString(),
                       i < row.cells.size() ? row.cells[i] : QString(), why});
  };
  std::vector<Program::Step> steps;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    Program::Step step = Program::EmptyStep();
    for (qsizetype i = 0; i < qsizetype(columnOf.size()); ++i) {
      const int c = columnOf[std::size_t(i)];
      if (c < 0) continue;
      if (i >= row.cells.size()) {
        refuse(row, i, Text::tr("缺少这一格"));
        continue;
      }
      QString cell = row.cells[i].trimmed();
      if (cell.isEmpty()) {
        refuse(row, i, Text::tr("是空的"));
        continue;
      }
      if (cell.contains(u',')) {
        if (!decimalComma || cell.count(u',') > 1) {
          refuse(row, i,
                 *separator == u','
                     ? Text::tr("含有逗号：是千位分隔还是小数点无法确定")
                     : Text::tr("不是数字"));
          continue;
        }
        cell.replace(u',', u'.');
      } else if (decimalComma && cell.contains(u'.')) {
        refuse(row, i, Text::tr("含有小数点，而本文件以逗号作小数点：含义无法确定"));
        continue;
      }
      const ProgramColumn& column = ProgramColumns()[std::size_t(c)];
      const double value = IsNumberText(cell) ? column.typed(cell) : qQNaN();
      if (!std::isfinite(value)) {
        refuse(row, i, Text::tr("不是数字"));
        continue;
      }
      step[std::size_t(c)] = value;
    }
    for (qsizetype i = qsizetype(columnOf.size()); i < row.cells.size(); ++i)
      if (!row.cells[i].trimmed().isEmpty()) refuse(row, i, Text::tr("标题行没有这一列"));
    steps.push_back(step);
  }
  if (!refused.empty()) {
    // Every cell refused is named; the table stays as it was.
    constexpr std::size_t kNamed = 5;
    QStringList named;
    for (std::size_t k = 0; k < refused.size() && k < kNamed; ++k) {
      const CsvRefusal& f = refused[k];
      named << Text::tr("第%1行第%2列%3“%4”%5")
                   .arg(f.line)
                   .arg(f.column)
                   .arg(f.heading.isEmpty() ? QString() : Text::tr("（%1）").arg(f.heading),
                        f.text.trimmed(), f.why);
    }
    *error = Text::tr("CSV（以%1分隔）中有 %2 个单元格不能读作数值：%3%4")
                 .arg(SeparatorName(*separator))
                 .arg(refused.size())
                 .arg(named.join(Text::tr("；")),
                      refused.size() > kNamed ? Text::tr("；……") : QString());
    if (refusals) *refusals = std::move(refused);
    return std::nullopt;
  }
  return steps;
}

QString CellsToText(const std::vector<std::vector<QString>>& rows) {
  QStringList lines;
  for (const auto& row : rows) lines.append(QStringList(row.begin(), row.end()).join(u'\t'));
  return lines.join(u'\n') + u'\n';
}

std::vector<std::vector<QString>> TextToCells(const QString& text) {
  QStringList lines = QString(text).remove(u'\r').split(u'\n');
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  std::vector<std::vector<QString>> rows;
  for (const QString& line : lines) {
    const QStringList cells = line.split(u'\t');
    rows.emplace_back(cells.begin(), cells.end());
  }
  return rows;
}

}  // namespace k9t::care
