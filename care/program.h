// The step program as one piece: the project header and every step, each
// field of a step as the project screen shows it (hundredths as 12.34, a
// pair as one value). Checked, compared, kept in a file of its own and in
// CSV, and turned into the register words the controller holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "care/parameters.h"
#include "link/protocol/registers.h"

namespace k9t::care {

// One column of the program's table: a field of a step, one register or a
// pair (its low word).
struct ProgramColumn {
  HoldingRegister reg;
  bool pair() const { return reg.kind == RegKind::PairLow; }
  // The largest value the project screen sends for the field.
  std::int64_t highest() const;
  // "电机1速度", "电机1距离".
  QString caption() const;
  // "40031", "40032 40033".
  QString registers() const;
  // The value as the project screen shows it.
  QString shown(double value) const;
  // The value a typed text gives, by the project screen's numeric rule,
  // rounded but not yet checked against the range (NaN for no number).
  double typed(const QString& text) const;
  bool fits(double value) const;
};

// The step fields in the table's order, register order with the input that
// ends a step beside the one that starts it.
const std::vector<ProgramColumn>& ProgramColumns();
// The column of a register (either word of a pair); -1 for none.
int ColumnOf(int number);

inline constexpr int kProjectNumber = 40025;
inline constexpr int kTotalStepsRegister = 40026;
inline constexpr int kCurrentStepRegister = 40040;
inline constexpr int kProjectLoops = 40050;

struct Program {
  using Step = std::vector<double>;  // one value a column, ProgramColumns() order

  double projectNumber = 1;
  double currentStep = 1;
  double loops = 1;
  std::vector<Step> steps;

  int total() const { return static_cast<int>(steps.size()); }
  static Step EmptyStep() { return Step(ProgramColumns().size(), 0.0); }
  bool operator==(const Program&) const = default;
};

// A reason the program cannot be sent: a header register (step 0) or a step's
// column.
struct ProgramProblem {
  int step = 0;
  int column = -1;   // the header register in `number` when step is 0
  int number = 0;    // the register
  QString text;
};
// Every problem, the header's first, then the steps' in their order.
std::vector<ProgramProblem> CheckProgram(const Program& program);
// The problem one header register or cell has; empty when none.
QString HeaderProblem(const Program& program, int number);
QString CellProblem(const Program& program, int step, int column);
// The range words of a column, for its tooltip.
QString ColumnRange(const ProgramColumn& column);

// The register words: the header (40025, 40026, 40040, 40050) and a step's
// fields (every register of StepParameters). Only for a program without
// problems.
Values HeaderWords(const Program& program);
Values StepWords(const Program::Step& step);
Program::Step StepFromWords(const Values& words);
// A program from what a controller or a backup holds: the header registers
// and the steps by number (1 ...).
Program ProgramFromWords(const Values& header, const QMap<int, Values>& steps);

// Where two programs differ: header registers (step 0) and cells.
struct ProgramDifference {
  int step = 0;     // 0: the header
  int column = -1;  // a step's column
  int number = 0;   // the header's register
};
std::vector<ProgramDifference> CompareProgram(const Program& a, const Program& b);
// "40040 当前步", "第5步 40032 40033 电机1距离".
QString DescribeDifference(const ProgramDifference& d);
// A register written: "40026 工程总步数", "第5步 40031 电机1速度".
QString DescribeRegister(int step, int number);
// The value one side holds, as shown; "-" for a step it lacks.
QString ShownValue(const Program& program, const ProgramDifference& d);

// The program file: a JSON object with its format name and version, the
// register words and, for people, the values as shown.
inline constexpr int kProgramFileVersion = 1;
QByteArray ProgramToJson(const Program& program, int deviceId);
// Refuses, with the reason, a text that is no program (a parameter backup's
// project is taken), has a step missing or out of order, a register twice or
// missing, a value that is no register word, and with `sendable` a program
// with a problem (CheckProgram). The editor opens the latter to mend it.
std::optional<Program> ProgramFromJson(const QByteArray& json, QString* error, bool sendable = true);
bool SaveProgram(const QString& path, const Program& program, int deviceId, QString* error);
std::optional<Program> LoadProgram(const QString& path, QString* error, bool sendable = true);

// The steps as CSV with a header row (a column's register numbers and its
// caption), one row a step, values as shown.
QByteArray StepsToCsv(const Program& program);

// A cell of a CSV file that is no number for its column.
struct CsvRefusal {
  int line = 0;    // the file's line, from 1 (the header row is 1)
  int column = 0;  // from 1
  QString heading;
  QString text;
  QString why;
};
// Reading matches columns by their register number; a column the file
// lacks keeps 0. One separator a file (comma, semicolon or tab, told by the
// header row), one decimal mark a file (the comma where the separator
// leaves it free), CR, LF and CR LF line ends, quotes as RFC 4180 has them.
// Every cell of a named column must be wholly a number: a file with any
// cell that is not (empty, "abc", "N/A", "NaN", "1,500" between commas,
// "15\xff00") is refused whole, each such cell named in `error` and listed
// in `refusals`; so is a file with no step.
std::optional<std::vector<Program::Step>> StepsFromCsv(const QByteArray& csv, QString* error,
                                                        std::vector<CsvRefusal>* refusals = nullptr);

// Rows of text cells (tab-separated, as a spreadsheet copies them) and back.
QString CellsToText(const std::vector<std::vector<QString>>& rows);
std::vector<std::vector<QString>> TextToCells(const QString& text);

}  // namespace k9t::care
