// The step program without a line: its register words, its checks, its file
// and CSV, pasted text, the comparison, and the write plan carried out on a
// small controller model that pages as the controller does: the total is
// written before a step beyond it is paged to, 40040 never stands above the
// total, a cancel leaves only whole steps, and what is written is read back.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "care/program.h"
#include "care/program_jobs.h"

namespace k9t::care {
namespace {

// Gives each step its own values, so a step read from or written to the wrong page cannot compare
// equal to the right one. Steps count from 1 here but sit at index s - 1 in the vector; fields not
// set below keep what EmptyStep gives them.
Program Sample(int steps, int current = 1) {
  Program p;
  p.currentStep = current;
  p.loops = 3;
  for (int s = 1; s <= steps; ++s) {
    Program::Step step = Program::EmptyStep();
    step[std::size_t(ColumnOf(40031))] = 100 + s;
    step[std::size_t(ColumnOf(40032))] = 100000.0 * s;  // 1000.00 x s
    step[std::size_t(ColumnOf(40035))] = 10 * s;
    // Stays above 65535, so the high word of the pair is 1 and a lost or swapped word changes the
    // value.
    step[std::size_t(ColumnOf(40103))] = 70000 + s;
    p.steps.push_back(step);
  }
  return p;
}

// A pair is one value in the program and two registers on the wire, the low word at the lower
// number. 100000 is 1 x 65536 + 34464, so 40032 takes 34464 and 40033 takes 1; joining the words
// must give the same step again.
TEST(Program, PairsAreSplitAsTheProjectScreenWritesThem) {
  const Program p = Sample(2);
  const Values words = StepWords(p.steps[0]);
  EXPECT_EQ(words.size(), 20);  // every register of a step, the loop fields among them
  EXPECT_EQ(words.value(40032), 34464);
  EXPECT_EQ(words.value(40033), 1);
  EXPECT_EQ(words.value(40103), 70001 - 65536);
  EXPECT_EQ(words.value(40104), 1);
  EXPECT_EQ(StepFromWords(words), p.steps[0]);
  // The second register of a pair finds the pair's column too, so callers may look it up by either
  // number. The column holds hundredths: 1234 is shown as 12.34.
  const ProgramColumn& distance = ProgramColumns()[std::size_t(ColumnOf(40033))];
  EXPECT_EQ(distance.shown(1234), "12.34");
  // 12.345 is 1234.5 hundredths, a tie between 1234 and 1235 that goes to the even one.
  EXPECT_EQ(distance.typed("12.345"), 1234);  // the project screen's rule: half to even
  EXPECT_EQ(distance.typed("abc"), 0);
  // A column without decimals rounds by the same rule: 2.5 lies midway between 2 and 3 and becomes
  // 2.
  EXPECT_EQ(ProgramColumns()[std::size_t(ColumnOf(40031))].typed("2.5"), 2);
  // 40040 belongs to the header, so no step column has it. Check for -1 before casting to size_t
  // whenever the number may not be a step register, as the cast would turn it into a huge index.
  EXPECT_EQ(ColumnOf(40040), -1);
}

// Each case spoils one thing in a sound program of three steps and expects one problem at that
// place. Step 0 stands for the header. The distance case uses 2147483648, one more than the
// largest value allowed, which is shown as 21474836.47.
TEST(Program, ProblemsAreFoundWithTheirPlace) {
  const int speed = ColumnOf(40031), distance = ColumnOf(40032);
  const struct {
    const char* what;
    std::function<void(Program&)> change;
    int step, number;
    const char* says;
  } cases[] = {
      {"project number", [](Program& p) { p.projectNumber = 2; }, 0, 40025, "工程号必须为1"},
      {"no steps", [](Program& p) { p.steps.clear(); }, 0, 40026, "不能为0"},
      {"25 steps", [](Program& p) { p.steps.resize(25, Program::EmptyStep()); }, 0, 40026, "最大24"},
      {"current beyond", [](Program& p) { p.currentStep = 4; }, 0, 40040, "1 到总步数 3"},
      {"current 0", [](Program& p) { p.currentStep = 0; }, 0, 40040, "40040"},
      {"loops", [](Program& p) { p.loops = 32768; }, 0, 40050, "32767"},
      {"speed", [speed](Program& p) { p.steps[1][std::size_t(speed)] = 32768; }, 2, 40031,
       "0 到 32767"},
      {"negative", [speed](Program& p) { p.steps[2][std::size_t(speed)] = -1; }, 3, 40031, "-1"},
      {"distance", [distance](Program& p) { p.steps[0][std::size_t(distance)] = 2147483648.0; },
       1, 40032, "21474836.47"},
      {"huge", [distance](Program& p) { p.steps[0][std::size_t(distance)] = INFINITY; }, 1, 40032,
       "40032 40033"},
  };
  // The unspoiled sample must pass, otherwise a problem found below could come from the sample and
  // not from the change.
  EXPECT_TRUE(CheckProgram(Sample(3)).empty());
  for (const auto& c : cases) {
    Program p = Sample(3);
    c.change(p);
    const auto problems = CheckProgram(p);
    // Exactly one, so a fault must not draw others after it: with no steps left the current step 1
    // is beyond the total 0 as well, yet only 40026 is reported.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_EQ(problems[0].step, c.step) << c.what;
    EXPECT_EQ(problems[0].number, c.number) << c.what;
    EXPECT_TRUE(problems[0].text.contains(QString::fromUtf8(c.says)))
        << c.what << ": " << problems[0].text.toStdString();
  }
}

TEST(Program, TheFileKeepsTheProgramAndRefusesWhatCannotBeSent) {
  const Program p = Sample(24, 7);
  const QByteArray json = ProgramToJson(p, 3);
  QString error;
  const auto back = ProgramFromJson(json, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(*back, p);
  // Step 2 holds 200000 hundredths, which is shown as 2000 without trailing zeros.
  EXPECT_TRUE(json.contains("\"40032 40033\": \"2000\""));  // the shown values, for people

  // Applies one text edit to the file of a sound program with three steps, so a refusal can be put
  // down to that edit. The edits rely on the writer's spacing after the colon; if that changes, a
  // replace finds nothing and the file is accepted.
  const auto edited = [&](const std::function<void(QString&)>& f) {
    QString text = QString::fromUtf8(ProgramToJson(Sample(3), 1));
    f(text);
    return text.toUtf8();
  };
  const struct {
    const char* what;
    QByteArray text;
    const char* says;
  } refused[] = {
      {"broken", json.left(json.size() / 2), "不是有效的 JSON"},
      {"no object", "[1, 2]", "不是 JSON 对象"},
      {"a key twice", edited([](QString& t) {
         // Both copies say 1, so it is the repeated key itself that is refused and not a conflict
         // between values.
         t.replace("\"version\": 1", "\"version\": 1, \"version\": 1");
       }),
       "出现了两次"},
      {"other format", R"({"format": "k9t-x", "version": 1})", "不是工程文件"},
      {"version", edited([](QString& t) { t.replace("\"version\": 1", "\"version\": 2"); }),
       "版本 2"},
      {"out of range",
       edited([](QString& t) { t.replace("\"value\": 101", "\"value\": 40000"); }),
       "第1步“电机1速度”（40031）为 40000：必须在 0 到 32767 之间"},
      {"current beyond", edited([](QString& t) {
         // Tied to the register number, because the bare text "value": 1 is also the beginning of
         // other entries such as 101. The new 4 is one beyond the three steps.
         t.replace(QRegularExpression(R"("number": 40040,\s*"value": 1)"),
                   "\"number\": 40040, \"value\": 4");
       }),
       "当前步（40040）为 4"},
      {"total differs", edited([](QString& t) {
         // The file still carries three steps while its total says 2; the reader must refuse this
         // and not drop the third step.
         t.replace(QRegularExpression(R"("number": 40026,\s*"value": 3)"),
                   "\"number\": 40026, \"value\": 2");
       }),
       "文件有 3 步，工程总步数（40026）却为 2"},
      {"25 steps", ProgramToJson([] {
         // ProgramToJson writes a program that cannot be sent without complaint, which is what
         // lets this case build its file; the check is made by the reader, and by SaveProgram
         // further down.
         Program q = Sample(24);
         q.steps.push_back(Program::EmptyStep());
         return q;
       }(), 1),
       "工程有 25 步"},
      {"register missing", edited([](QString& t) { t.replace("40051", "40052"); }),
       "不属于工程"},
      {"not a word", edited([](QString& t) { t.replace("\"value\": 102", "\"value\": 1.5"); }),
       "0 到 65535"},
  };
  for (const auto& r : refused) {
    // Cleared so that the message of the case before cannot satisfy the check on this one.
    error.clear();
    EXPECT_FALSE(ProgramFromJson(r.text, &error)) << r.what;
    EXPECT_TRUE(error.contains(QString::fromUtf8(r.says))) << r.what << ": " << error.toStdString();
    // The editor opens a program that only cannot be sent, to mend it.
    const bool mendable = QString::fromUtf8(r.what) == "out of range" ||
                          QString::fromUtf8(r.what) == "current beyond" ||
                          QString::fromUtf8(r.what) == "25 steps";
    // With false as the third argument only the limits for sending are lifted. Broken JSON, a
    // wrong version, a repeated key or a total that contradicts the steps is refused either way,
    // since no definite program can be read from it.
    EXPECT_EQ(ProgramFromJson(r.text, &error, false).has_value(), mendable) << r.what;
  }

  // A parameter backup's project opens as a program.
  Snapshot backup;
  // The header registers and the step words are kept apart in a backup. No 40040 is set here, and
  // the backup must open as a program all the same.
  backup.registers = {{40025, 1}, {40026, 2}, {40050, 5}};
  backup.steps[1] = StepWords(Sample(2).steps[0]);
  backup.steps[2] = StepWords(Sample(2).steps[1]);
  const auto fromBackup = ProgramFromJson(ToJson(backup), &error);
  ASSERT_TRUE(fromBackup) << error.toStdString();
  EXPECT_EQ(fromBackup->steps, Sample(2).steps);
  EXPECT_EQ(fromBackup->loops, 5);
  // 40026 still says 2, so the gap must be reported and not filled with an empty step.
  backup.steps.remove(2);
  EXPECT_FALSE(ProgramFromJson(ToJson(backup), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("没有第2步"))) << error.toStdString();

  // Through the files' writer and reader; a program with a problem is not saved.
  QTemporaryDir dir;
  ASSERT_TRUE(SaveProgram(dir.filePath("p.json"), p, 3, &error)) << error.toStdString();
  EXPECT_EQ(LoadProgram(dir.filePath("p.json"), &error), p);
  Program bad = p;
  // Beyond the 24 steps of the program, so the save must fail before anything is left on the disk.
  bad.currentStep = 30;
  EXPECT_FALSE(SaveProgram(dir.filePath("bad.json"), bad, 3, &error));
  EXPECT_FALSE(QFile::exists(dir.filePath("bad.json")));
  EXPECT_FALSE(LoadProgram(dir.path(), &error));  // a folder
}

TEST(Program, CsvAndPastedTextCarryTheShownValues) {
  const Program p = Sample(4);
  QString error;
  const QByteArray csv = StepsToCsv(p);
  // The UTF-8 byte order mark, by which spreadsheets recognise the encoding of the Chinese
  // captions.
  EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(csv.contains("40032 40033 "));
  const auto back = StepsFromCsv(csv, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(*back, p.steps);

  // Columns in another order, found by their register; one left out keeps 0;
  // quoted fields, semicolons and CRLF as spreadsheets write them.
  const auto other = StepsFromCsv("\"40103 40104 distance, motor 2\";40031 speed\r\n12.5;7\r\n\r\n", &error);
  ASSERT_TRUE(other) << error.toStdString();
  ASSERT_EQ(other->size(), 1u);
  // The cell 12.5 is in shown units and the column keeps hundredths, hence 1250. The comma inside
  // the quoted heading must not be counted as a separator.
  EXPECT_EQ((*other)[0][std::size_t(ColumnOf(40103))], 1250);
  EXPECT_EQ((*other)[0][std::size_t(ColumnOf(40031))], 7);
  EXPECT_EQ((*other)[0][std::size_t(ColumnOf(40035))], 0);

  const struct {
    QByteArray csv;
    const char* says;
  } refused[] = {
      {"", "空的"},
      {"a,b\n1,2\n", "不是标题行"},
      {"40031,40031 again\n1,2\n", "出现了两次"},
      {QByteArray("40031\n") + QByteArray("1\n").repeated(25), "CSV 有 25 步"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(StepsFromCsv(r.csv, &error)) << r.csv.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(r.says))) << error.toStdString();
  }

  // The text form carries cells as they stand, empty ones and words included; whether a cell is a
  // number is not decided here.
  const std::vector<std::vector<QString>> cells = {{"1", "2.5"}, {"", "x"}};
  EXPECT_EQ(CellsToText(cells), "1\t2.5\n\tx\n");
  // The carriage returns are dropped and the last line end adds no empty row, so text copied from
  // a spreadsheet gives the same grid.
  EXPECT_EQ(TextToCells("1\t2.5\r\n\tx\r\n"), cells);
}

// CSV files as spreadsheets and people write them: each is read whole, to
// the value every cell stands for, or refused whole with every cell that
// is no number for its column named (line and column); nothing is guessed.
TEST(Program, EachCsvFileIsReadWholeOrRefusedWhole) {
  struct Cell {
    int line, column;
  };
  // One CSV text and what must come of it. With says left null the file must be read and steps,
  // first and last apply; otherwise it must be refused and says and cells apply.
  struct Case {
    const char* what;
    QByteArray csv;
    // Read: the steps and some of their values (register, value).
    int steps = 0;
    // Values as the program stores them, not as the file shows them: 12.34 in a distance column is
    // listed as 1234. This list is checked against the first step, the next one against the last
    // step.
    std::vector<std::pair<int, double>> first = {};
    std::vector<std::pair<int, double>> last = {};
    // Refused: part of the reason and the cells named.
    const char* says = nullptr;
    // Left empty for a refusal that concerns the file as a whole, such as a missing header or an
    // open quote.
    std::vector<Cell> cells = {};
  };
  // In the row read by the project screen's rules, blanks inside 1 500 are skipped, &H10 is
  // hexadecimal 16 and so 1600 hundredths, and 1e1 is 10. With semicolons between the cells 12,34
  // is a decimal number, but a point in the same file is then refused, as it could mean either.
  const Case cases[] = {
      {"commas, LF", "40031,40032 40033\n1500,12.34\n", 1, {{40031, 1500}, {40032, 1234}}},
      {"commas, CRLF", "40031,40032 40033\r\n1500,12.34\r\n7,1\r\n", 2, {{40031, 1500}}, {{40031, 7}, {40032, 100}}},
      {"commas, CR only", "40031,40032 40033\r1500,12.34\r7,1\r", 2, {{40032, 1234}}, {{40031, 7}}},
      {"no line end at the end", "40031,40032 40033\n1500,12.34", 1, {{40032, 1234}}},
      {"semicolons, decimal comma",
       "步;40031 电机1速度;40032 40033 电机1距离;40034 输出\n1;1500;12,34;2\n",
       1,
       {{40031, 1500}, {40032, 1234}, {40034, 2}}},
      {"tabs, decimal comma", "40031\t40032 40033\n1500\t0,5\n", 1, {{40031, 1500}, {40032, 50}}},
      {"semicolons, decimal point", "40031;40032 40033\n1500;12.34\n", 1, {{40032, 1234}}},
      {"a byte order mark and quoted headings",
       "\xEF\xBB\xBF\"40031 \"\"speed\"\"\",\"40103 40104 distance, motor 2\"\n7,1.5\n",
       1,
       {{40031, 7}, {40103, 150}}},
      {"a heading over two lines", "\"40031\nspeed\",40034\n1,2\n", 1, {{40031, 1}, {40034, 2}}},
      {"blank rows and rows of separators", "40031,40034\n\n1,2\n,,\n\n3,4\n", 2, {{40034, 2}}, {{40031, 3}}},
      {"numbers as the project screen reads them", "40031,40032 40033,40034\n 1 500 ,&H10,1e1\n", 1,
       {{40031, 1500}, {40032, 1600}, {40034, 10}}},
      {"captions in another encoding", "40031 \xb5\xe7\xbb\xfa,40034\n5,6\n", 1, {{40031, 5}}},
      {"a column left out keeps 0", "40031\n5\n", 1, {{40031, 5}, {40035, 0}}},

      {"empty", "", 0, {}, {}, "空的"},
      {"header only", "40031,40034\r\n", 0, {}, {}, "只有标题行"},
      {"no header", "a,b\n1,2\n", 0, {}, {}, "不是标题行"},
      {"a column twice", "40031,40031 again\n1,2\n", 0, {}, {}, "出现了两次"},
      {"more steps than the controller holds",
       QByteArray("40031\n") + QByteArray("1\n").repeated(25), 0, {}, {}, "CSV 有 25 步"},
      {"words, N/A, NaN, an empty cell", "40031,40034,40035,40037\n1,2,3,4\nabc,N/A,NaN,\n", 0, {}, {},
       "4 个单元格", {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {"a thousands separator between commas", "40031,40032 40033\n\"1,500\",1\n", 0, {}, {},
       "千位分隔", {{2, 1}}},
      {"a decimal point in a decimal-comma file", "40031;40032 40033\n1500;12,34\n1500;12.34\n", 0, {}, {},
       "小数点", {{3, 2}}},
      {"two commas in a decimal-comma file", "40031;40032 40033\n1,500,5;1\n", 0, {}, {}, "不是数字",
       {{2, 1}}},
      {"a byte that is no character", "40031,40034\n15\xff" "00,1\n", 0, {}, {}, "不是数字", {{2, 1}}},
      {"a number and a rest", "40031,40034\n15x,1e-\n", 0, {}, {}, "2 个单元格", {{2, 1}, {2, 2}}},
      {"a value too large for any number", "40031\n1e999\n", 0, {}, {}, "不是数字", {{2, 1}}},
      {"a row short of a cell", "40031,40034\n1,2\n3\n", 0, {}, {}, "缺少", {{3, 2}}},
      {"a cell beyond the header", "40031\n1,2\n", 0, {}, {}, "标题行没有这一列", {{2, 2}}},
      {"a bad cell under a quoted heading over two lines", "\"40031\nspeed\",40034\n1,x\n", 0, {}, {},
       "不是数字", {{3, 2}}},
      {"an unterminated quote", "40031,40034\n\"1500,12\n7,1\n", 0, {}, {}, "引号没有结束"},
      {"text after a closing quote", "40031,40034\n\"1\"x,2\n", 0, {}, {}, "引号结束后"},
      {"separators that split the header alike", "40031,40034;40035\n1,2;3\n", 0, {}, {},
       "无法确定 CSV 的分隔符"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString error;
    std::vector<CsvRefusal> refusals;
    const auto steps = StepsFromCsv(c.csv, &error, &refusals);
    if (c.says) {
      EXPECT_FALSE(steps);
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
      // The sizes must agree before the cells are compared by index. It also demands that a
      // refusal of the whole file names no cell.
      ASSERT_EQ(refusals.size(), c.cells.size()) << error.toStdString();
      for (std::size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_EQ(refusals[i].line, c.cells[i].line) << i;
        EXPECT_EQ(refusals[i].column, c.cells[i].column) << i;
        // The message must name each refused cell as well, since the list of refusals is optional
        // for the caller.
        EXPECT_TRUE(error.contains(QStringLiteral("第%1行第%2列").arg(c.cells[i].line).arg(c.cells[i].column)))
            << error.toStdString();
      }
      continue;
    }
    ASSERT_TRUE(steps) << error.toStdString();
    ASSERT_EQ(int(steps->size()), c.steps);
    for (const auto& [number, value] : c.first) EXPECT_EQ(steps->front()[std::size_t(ColumnOf(number))], value) << number;
    for (const auto& [number, value] : c.last) EXPECT_EQ(steps->back()[std::size_t(ColumnOf(number))], value) << number;
  }
}

TEST(Program, TheComparisonNamesHeaderAndCells) {
  Program a = Sample(3), b = Sample(2);
  // Step 2 has 102 here in the sample, so this is the one cell that differs within the steps both
  // programs have.
  b.steps[1][std::size_t(ColumnOf(40031))] = 5;
  const auto d = CompareProgram(a, b);
  // The total, step 2's speed, and every field of step 3.
  ASSERT_EQ(d.size(), 2 + ProgramColumns().size());
  // Header differences come first, then the cells in step order; the indexes below rest on that.
  EXPECT_EQ(DescribeDifference(d[0]), QStringLiteral("40026 工程总步数"));
  EXPECT_EQ(DescribeDifference(d[1]), QStringLiteral("第2步 40031 电机1速度"));
  EXPECT_EQ(ShownValue(b, d[1]), "5");
  // The third difference lies in step 3, which b does not have. A dash tells that apart from a
  // field that holds 0.
  EXPECT_EQ(ShownValue(b, d[2]), "-");
  EXPECT_TRUE(CompareProgram(a, a).empty());
}

// A controller as the project window sees it: a header, 24 stored steps and
// the window of the current step.
class Controller {
 public:
  // Loads the header and the stored steps before paging, because paging fills the window from the
  // stored steps.
  explicit Controller(const Program& p) {
    const Values h = HeaderWords(p);
    for (auto it = h.begin(); it != h.end(); ++it) regs[it.key()] = it.value();
    for (int s = 1; s <= p.total(); ++s) steps[s] = StepWords(p.steps[std::size_t(s - 1)]);
    page(regs[40040]);
  }
  // Answers a request at once. A single write above 32767 is refused, so a job has to send such a
  // word in a write of several registers. Words of one write are applied in rising register order,
  // each with its full effect on paging. A register never set reads as 0.
  Outcome take(const Request& r) {
    Outcome o{Outcome::Status::Answered};
    // What the runner's builders refuse to frame.
    if (r.kind == Request::Kind::WriteOne && r.values.at(0) > 32767) return {Outcome::Status::Refused, {}, -1};
    if (r.kind == Request::Kind::Read) {
      for (int n = r.first; n < r.first + r.quantity; ++n) o.words.push_back(regs.value(n));
      return o;
    }
    for (std::size_t i = 0; i < r.values.size(); ++i) write(r.first + int(i), r.values[i]);
    return o;
  }
  // The steps come from storage and not from the window, so a field written to the wrong page
  // shows up here. Steps beyond 40026 may still be stored and must not count.
  Program program() const {
    Values h;
    for (int n : {40025, 40026, 40040, 40050}) h[n] = regs.value(n);
    return ProgramFromWords(h, steps);
  }
  // By step number from 1. Paging to a step that was not stored adds an empty one.
  QMap<int, Values> steps;
  Values regs;
  QString broken;  // the first time 40040 stood above 40026

 private:
  // Makes a step current and copies its fields into the window, replacing what stood there. The
  // number is held to 1 to 24, so 0 becomes 1 and 30 becomes 24.
  void page(int step) {
    regs[40040] = static_cast<quint16>(std::clamp(step, 1, 24));
    for (const Parameter& p : StepParameters()) regs[p.number] = steps[regs[40040]].value(p.number);
  }
  // A step register goes to whichever step 40040 names at that moment, as well as to the window,
  // so a job must page first and write the fields after. The order of 40026 and 40040 is checked
  // after each register, so even a passing violation inside one write is caught.
  void write(int n, quint16 v) {
    if (n == 40040)
      page(v);
    else if (FindParameter(n, true))
      steps[regs[40040]][n] = regs[n] = v;
    else
      regs[n] = v;
    if (regs[40040] > regs[40026] && broken.isEmpty())
      broken = QStringLiteral("40040 = %1 above 40026 = %2").arg(regs[40040]).arg(regs[40026]);
  }
};

// Runs the job against the controller; cancels after `cancelAfter` requests.
void Drive(Job& job, Controller& c, int cancelAfter = -1) {
  // Hands each request to the controller and its outcome back until the job has no more. After a
  // cancel the loop goes on, because the job may still have to put the current step back. The
  // default of -1 is never reached, so nothing is cancelled.
  for (int n = 0;; ++n) {
    // Before Next, so 0 cancels a job that has sent nothing yet.
    if (n == cancelAfter) job.Cancel();
    const auto r = job.Next();
    if (!r) return;
    job.Took(*r, c.take(*r));
  }
}

TEST(Program, TheWriteIsPlannedInASafeOrderAndVerified) {
  const auto withSpeed = [](Program p, int step, int v) {
    p.steps[std::size_t(step - 1)][std::size_t(ColumnOf(40031))] = v;
    return p;
  };
  // The last number caps how many registers may be written, so a job that rewrites unchanged
  // fields fails. Changing one speed allows 2: the field itself and 40040 after the paging.
  const struct {
    const char* what;
    Program before, after;
    int registersAtMost;
  } cases[] = {
      {"a field", Sample(5, 2), withSpeed(Sample(5, 2), 4, 999), 2},
      {"a pair's low word only, above 32767", Sample(2), [] {
         Program p = Sample(2);
         // 70002 becomes 70003: the low word goes from 4466 to 4467 and the high word stays 1, yet
         // both are sent so that the pair is written as a whole.
         p.steps[1][std::size_t(ColumnOf(40103))] += 1;
         return p;
       }(), 3},  // both words, and the current step after the paging
      {"more steps", Sample(3, 3), Sample(6, 1), 3 * 20 + 2},
      {"fewer steps, current beyond the new total", Sample(6, 6), Sample(2, 1), 2},
      {"the header only", Sample(2), [] {
         Program p = Sample(2);
         p.loops = 0;
         return p;
       }(), 1},
  };
  for (const auto& c : cases) {
    Controller controller(c.before);
    // The plan is made from the difference between the wanted program and what the controller
    // holds now.
    ProgramWriteJob job(c.after, controller.program());
    ASSERT_FALSE(job.nothingToDo()) << c.what;
    Drive(job, controller);
    EXPECT_TRUE(job.error().isEmpty()) << c.what << ": " << job.error().toStdString();
    EXPECT_TRUE(job.unverified().isEmpty()) << c.what;
    // The shrinking case depends on this: with 6 current and a new total of 2, the current step
    // has to come down before the total does.
    EXPECT_TRUE(controller.broken.isEmpty()) << c.what << ": " << controller.broken.toStdString();
    // The current step is part of the comparison, so after all the paging the job must end on the
    // step the new program names.
    EXPECT_EQ(controller.program(), c.after) << c.what;
    EXPECT_LE(job.written().size(), c.registersAtMost) << c.what;
  }
  Controller same(Sample(4, 2));
  EXPECT_TRUE(ProgramWriteJob(Sample(4, 2), same.program()).nothingToDo());
}

TEST(Program, ACancelLeavesOnlyWholeSteps) {
  const Program before = Sample(4, 2);
  Program after = Sample(8, 5);
  // Without this, steps 1 to 4 would equal the old ones and need no writing, and a half-written
  // old step could not occur.
  for (auto& step : after.steps) step[std::size_t(ColumnOf(40099))] = 9;  // every step differs
  int cancelled = 0;
  // Tries a cancel at each point of the job in turn. Once k is beyond the job's length the cancel
  // never comes, and the run is skipped below.
  for (int k = 0; k < 200; ++k) {
    Controller controller(before);
    ProgramWriteJob job(after, controller.program());
    Drive(job, controller, k);
    if (!job.cancelled()) continue;
    ++cancelled;
    EXPECT_TRUE(controller.broken.isEmpty()) << k << ": " << controller.broken.toStdString();
    // The controller's own current step is back.
    EXPECT_EQ(controller.regs[40040], 2) << k;
    const Program now = controller.program();
    // The total may already be raised when the cancel comes, so the steps up to it are examined
    // and not just the four old ones.
    for (int s = 1; s <= std::min(now.total(), after.total()); ++s) {
      const auto& have = now.steps[std::size_t(s - 1)];
      const bool old = s <= before.total() && have == before.steps[std::size_t(s - 1)];
      const bool fresh = have == after.steps[std::size_t(s - 1)];
      // A new step may be within the total but still empty, because the total is written before
      // the step can be paged to. A mixture of old and new fields is never allowed.
      EXPECT_TRUE(old || fresh || (s > before.total() && have == Program::EmptyStep()))
          << "cancel after " << k << " requests left step " << s << " half written";
      // Steps that hold the new words must be exactly those the job reports as written, since the
      // user is told from that list where the write stopped.
      EXPECT_EQ(fresh && !(s <= before.total() && old), job.stepsWritten().contains(s)) << k << " " << s;
    }
  }
  // Makes sure the loop really saw cancelled runs; if none had been cancelled, the checks above
  // would have passed without being made.
  EXPECT_GT(cancelled, 8);
}

TEST(Program, TheReadPagesEveryStepAndPutsTheCurrentOneBack) {
  Controller controller(Sample(24, 9));
  ProgramReadJob job;
  Drive(job, controller);
  EXPECT_TRUE(job.error().isEmpty()) << job.error().toStdString();
  // Includes current step 9, so the job has to note 40040 before its own paging changes it.
  EXPECT_EQ(job.program(), Sample(24, 9));
  EXPECT_EQ(controller.regs[40040], 9);

  // Cancelled while paging: the steps read so far are told, the step is back.
  Controller again(Sample(24, 9));
  ProgramReadJob cancelled;
  Drive(cancelled, again, 30);
  EXPECT_TRUE(cancelled.cancelled());
  // Together with the next line this proves that 30 requests ended in the midst of the paging, so
  // the restored step below is the work of the cancel and not of a finished read.
  EXPECT_GT(cancelled.stepsRead(), 3);
  EXPECT_LT(cancelled.stepsRead(), 24);
  EXPECT_EQ(again.regs[40040], 9);
}

}  // namespace
}  // namespace k9t::care
