#include "care/program.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

#include "screens/numeric_text.h"

// The program's steps as CSV and as the cells of pasted text.
namespace k9t::care {
namespace {

// The program's texts, as the rest of the program's.
struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Program)
};

}  // namespace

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
