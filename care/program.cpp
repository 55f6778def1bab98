/*
 * Validates, compares and converts a step program between three shapes: doubles in raw register
 * units held in table-column order, 16-bit register words, and a JSON file. ProgramColumns ties
 * them together: a column's position is the index into a step's vector, and its register says how
 * the value is split, shown and limited. Saving runs CheckProgram, then turns the values into
 * words and the words into JSON. Loading goes the other way, checks the text's structure before
 * building a Program, and applies CheckProgram last and only when asked. The word conversions cast
 * without checking, so a program has to pass CheckProgram before it goes through them.
 */
#include "care/program.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
// Accepted when loading, through FromBackup; ProgramToJson writes only kFormat.
const QString kBackupFormat = QStringLiteral("k9t-parameters");
// Serves twice: as the order in which CheckProgram reports header problems, and as the exact set
// of registers a file's header must hold.
const int kHeader[] = {kProjectNumber, kTotalStepsRegister, kCurrentStepRegister, kProjectLoops};

// The program's texts: its checks and its file's.
struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Program)
};

// A whole number within [lo, hi]; JSON numbers are doubles.
std::optional<int> WholeIn(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The range test comes before the cast, so the double is known to fit an int. 3.0 gives 3, while
  // 3.5 fails the floor test.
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

// Also the key of a value in the file's "shown" object, and the start of a CSV heading, where the
// first number is what finds the column again. Changing this form changes both files.
QString ProgramColumn::registers() const {
  return pair() ? QStringLiteral("%1 %2").arg(reg.number).arg(reg.number + 1)
                : QString::number(reg.number);
}

QString ProgramColumn::shown(double value) const {
  return reg.unit == RegUnit::Hundredths ? ShowHundredths(value) : ShowDecimal(value);
}

// Inverse of shown: a hundredths column turns "12.34" into 1234, the raw register value, and
// rounding removes what the multiplication leaves behind the point. Infinity and NaN skip the
// rounding and come back as they are, for fits to refuse.
double ProgramColumn::typed(const QString& text) const {
  const double x = ReadNumber(text) * (reg.unit == RegUnit::Hundredths ? 100.0 : 1.0);
  return std::isfinite(x) ? RoundHalfEven(x) : x;
}

// Takes the raw value, not the shown one: a single hundredths register may hold up to 32767, so
// 1234 fits but 12.34 does not, being no whole number.
bool ProgramColumn::fits(double value) const {
  return std::isfinite(value) && value >= 0 && value <= double(highest()) &&
         value == std::floor(value);
}

const std::vector<ProgramColumn>& ProgramColumns() {
  using namespace reg;
  // The position here is the index used in every Program::Step, and EmptyStep takes its length
  // from this list. The registers covered, counting both words of a pair, have to match
  // StepParameters: a file's step is accepted only with exactly those registers, and StepWords
  // writes only these.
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
    // Both words of a pair lead to the same column, so 40032 and 40033 each find the distance
    // stored at 40032.
    if (n == number || (columns[i].pair() && n + 1 == number)) return static_cast<int>(i);
  }
  return -1;
}

// --- Checks --------------------------------------------------------------------

QString ColumnRange(const ProgramColumn& c) {
  // The limit goes through shown, so it reads in the units the user types: 32767 in a hundredths
  // column appears as 327.67.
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
      // The total is the length of the steps vector, not a stored field, so it cannot disagree
      // with the steps held.
      if (p.total() == 0) return Text::tr("工程总步数（40026）不能为0：至少要有一步");
      if (p.total() > kMaxSteps)
        return Text::tr("工程有 %1 步：总步数最大%2").arg(p.total()).arg(kMaxSteps);
      return {};
    case kCurrentStepRegister:
      // With no steps the upper limit is still 1, so an empty program with current step 1 gets the
      // complaint about its total and not a second one here.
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

// Steps count from 1 and columns from 0. Both are looked up with at(), which throws when out of
// range, so the caller must pass an existing step whose vector has that column.
QString CellProblem(const Program& p, int step, int column) {
  const ProgramColumn& c = ProgramColumns().at(static_cast<std::size_t>(column));
  const double v = p.steps.at(static_cast<std::size_t>(step - 1)).at(static_cast<std::size_t>(column));
  if (c.fits(v)) return {};
  return Text::tr("第%1步“%2”（%3）为 %4：必须在 %5 之间")
      .arg(step)
      .arg(c.caption(), c.registers(), c.shown(v), ColumnRange(c));
}

// The order matters to callers: Checked and SaveProgram report only the first problem, so a header
// problem hides those of the steps.
std::vector<ProgramProblem> CheckProgram(const Program& p) {
  std::vector<ProgramProblem> out;
  for (int number : kHeader)
    if (QString why = HeaderProblem(p, number); !why.isEmpty())
      out.push_back({0, -1, number, why});
  for (int s = 1; s <= p.total(); ++s) {
    // A step of the wrong length is reported once, with column -1, and its cells are skipped,
    // since CellProblem would throw on a missing one.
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
      // The low word goes to the column's own register and the high word to the next. 70000 is 1 ×
      // 65536 + 4464, so 40032 gets 4464 and 40033 gets 1.
      const WordPair w = SplitPair(static_cast<std::int64_t>(step.at(i)));
      out.insert(n, static_cast<quint16>(w.low));
      out.insert(n + 1, static_cast<quint16>(w.high));
    } else {
      out.insert(n, static_cast<quint16>(step.at(i)));
    }
  }
  return out;
}

// Inverse of StepWords. A register absent from the words reads as 0, and nothing is checked: a
// single register holding 65535 becomes 65535, which fits later refuses.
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
  // A missing current step becomes 1, the lowest valid one, while the other header registers
  // default to 0.
  p.currentStep = header.value(kCurrentStepRegister, 1);
  p.loops = header.value(kProjectLoops);
  const int total = header.value(kTotalStepsRegister);
  // The header's total decides how many steps are built. A step number absent from the map becomes
  // a step of zeros without any error, so callers that need whole programs must check for gaps
  // first, as FromBackup does.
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
  // Runs to the longer program. If one has 3 steps and the other 5, every cell of steps 4 and 5 is
  // listed, along with the total in the header.
  for (int s = 1; s <= std::max(a.total(), b.total()); ++s) {
    for (int c = 0; c < columns; ++c) {
      const auto value = [&](const Program& p) -> std::optional<double> {
        // No value is distinct from 0, so a step of zeros still differs from a step that is not
        // there.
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
  // Reading through HeaderWords lets the total, which has no field of its own, be shown like the
  // other header registers.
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
    // These words are what loading reads back. The "shown" object beside them is ignored there, so
    // editing it in the file has no effect.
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
  // `out` must come in empty, because registers already in it count as duplicates. On failure it
  // may be partly filled and should be dropped.
  if (!json.isArray()) {
    *error = Text::tr("%1的“registers”不是数组").arg(where);
    return false;
  }
  for (const QJsonValue& v : json.toArray()) {
    const QJsonObject o = v.toObject();
    const auto number = WholeIn(o.value("number"), 40001, 49999);
    // An entry that is no object turns into an empty one above, so its number is missing as well
    // and both cases end here.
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
  // Foreign and repeated registers were refused above, so once none is missing the set is exactly
  // `wanted`.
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
  // Without `sendable` the program passes with its problems, so that an editor can show and mend
  // them.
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
    // Has to come before ProgramFromWords, which would fill a missing step with zeros and pass it
    // off as part of the project.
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

// Picks the reader by "format", then checks version, header, step count and each step in that
// order, stopping at the first fault. `error` is written without a null test, so a valid pointer
// is required.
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
  // WholeIn gives no value for a missing, fractional or different version, and an empty optional
  // is unequal to any number, so one comparison refuses them all.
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
  // The count is stored twice in the file, as the list's length and as register 40026. Both must
  // agree, because ProgramFromWords goes by the register.
  if (list.size() != header.value(kTotalStepsRegister)) {
    *error = Text::tr("文件有 %1 步，工程总步数（40026）却为 %2")
                 .arg(list.size())
                 .arg(header.value(kTotalStepsRegister));
    return std::nullopt;
  }
  QMap<int, Values> words;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const int s = static_cast<int>(i) + 1;
    // The range is the single number s, so the first entry must say 1, the second 2, and so on.
    // This leaves `words` with keys 1 to the total, without the gaps that would turn into zeros.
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
  // Checked whatever the caller did before, because the casts in HeaderWords and StepWords need
  // values in range. A refused program returns before the file is touched.
  if (const auto problems = CheckProgram(program); !problems.empty()) {
    *error = problems.front().text;
    return false;
  }
  return files::WriteFile(path, ProgramToJson(program, deviceId), error);
}

std::optional<Program> LoadProgram(const QString& path, QString* error, bool sendable) {
  const auto bytes = files::ReadFile(path, error);
  if (!bytes) return std::nullopt;
  // Kept apart from `error` so that the reason can be given with the path in front; a read failure
  // keeps the message ReadFile set.
  QString why;
  auto p = ProgramFromJson(*bytes, &why, sendable);
  if (!p) *error = Text::tr("文件“%1”：%2").arg(path, why);
  return p;
}

}  // namespace k9t::care
