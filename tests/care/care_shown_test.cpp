// What the care tools show and ask: a comparison's values in the screens'
// units beside the raw words, a pair on one line; the scan's order of
// rates, its stop at the first controller and its time left; a backup's
// own name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "care/jobs.h"
#include "care/parameters.h"
#include "link/protocol/registers.h"
#include "screens/register_box.h"

namespace k9t::care {
namespace {

// The registers the screens show in hundredths, as the register map has
// them: step angles, leads and distances.
const std::set<int> kHundredths = {40001, 40005, 40006, 40010, 40011, 40032, 40033,
                                   40080, 40084, 40085, 40088, 40089, 40103, 40104};
// The 32-bit pairs among the parameters, by their low word.
const std::set<int> kPairs = {40005, 40010, 40032, 40035, 40074, 40084, 40088, 40103};

const HoldingRegister* MapEntry(int number) {
  for (const HoldingRegister& r : reg::All)
    if (r.number == number) return &r;
  return nullptr;
}

// Every parameter the tools compare stands in the register map, with the
// unit and the pairing the screens give it, so that the comparison shows
// it as the screens do.
TEST(CareShown, EveryParameterIsShownInItsRegistersUnit) {
  std::vector<std::pair<int, bool>> all;  // number, of a step
  for (const Parameter& p : ControllerParameters()) all.push_back({p.number, false});
  for (const Parameter& p : StepParameters()) all.push_back({p.number, true});
  for (const auto& [number, step] : all) {
    SCOPED_TRACE(number);
    const HoldingRegister* r = MapEntry(number);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(register_box::InHundredths(*r), kHundredths.count(number) == 1);
    if (r->kind == RegKind::PairHigh) {
      EXPECT_EQ(kPairs.count(number - 1), 1u);
      continue;
    }
    const bool pair = kPairs.count(number) == 1;
    EXPECT_EQ(register_box::IsPair(*r), pair);
    // The high word follows in the same table, so a comparison holds both.
    if (pair) {
      EXPECT_NE(FindParameter(number + 1, step), nullptr);
    }
    const QString raw = pair ? QStringLiteral("低 12345，高 0") : QStringLiteral("12345");
    const QString want = kHundredths.count(number) ? QStringLiteral("123.45（%1）").arg(raw)
                         : pair                    ? QStringLiteral("12345（%1）").arg(raw)
                                                   : raw;
    EXPECT_EQ(ShownValue(number, 12345, pair ? std::optional<quint16>(0) : std::nullopt, pair),
              want);
  }
}

TEST(CareShown, ValuesStandInTheScreensUnitsBesideTheirWords) {
  using W = std::optional<quint16>;
  const struct {
    int number;
    W low, high;
    bool pair;
    const char* shown;
  } cases[] = {
      {40001, 180, {}, false, "1.8（180）"},
      {40001, 100, {}, false, "1（100）"},
      {40001, 5, {}, false, "0.05（5）"},
      {40002, 16, {}, false, "16"},
      {40003, 500, {}, false, "500"},
      {40005, 3392, 3, true, "2000（低 3392，高 3）"},       // 200000 hundredths
      {40005, 65535, 65535, true, "42949672.95（低 65535，高 65535）"},  // unsigned
      {40074, 49664, 1, true, "115200（低 49664，高 1）"},  // the baud rate
      {40035, 1500, 0, true, "1500（低 1500，高 0）"},      // ms
      {40005, 3392, {}, true, "？（低 3392，高 —）"},       // the high word missing
      {40005, {}, {}, true, "—"},
      {40002, {}, {}, false, "—"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownValue(c.number, c.low, c.high, c.pair), QString::fromUtf8(c.shown));
  }
}

// A pair is one line, which differs when either word does; ticking it
// writes both words.
TEST(CareShown, APairIsOneLineThatDiffersWhenEitherWordDoes) {
  Snapshot file, controller;
  file.registers = {{40001, 180}, {40005, 3392}, {40006, 3}, {40017, 7}, {40074, 9600}, {40075, 0}};
  controller.registers = file.registers;
  controller.registers[40006] = 4;  // only the high word
  controller.registers[40074] = 49664;
  controller.registers[40075] = 1;
  file.steps[1] = {{40031, 120}, {40032, 100}, {40033, 0}};
  controller.steps[1] = {{40031, 120}, {40032, 250}};  // no high word read
  const auto rows = ShownRows(Compare(file, controller));
  struct Want {
    int step, number;
    bool pair, differs;
    const char *numbers, *left, *right;
  };
  const Want want[] = {
      {0, 40001, false, false, "40001", "1.8（180）", "1.8（180）"},
      {0, 40005, true, true, "40005/40006", "2000（低 3392，高 3）", "2655.36（低 3392，高 4）"},
      {0, 40017, false, false, "40017", "7", "7"},
      {0, 40074, true, true, "40074/40075", "9600（低 9600，高 0）", "115200（低 49664，高 1）"},
      {1, 40031, false, false, "40031", "120", "120"},
      {1, 40032, true, true, "40032/40033", "1（低 100，高 0）", "？（低 250，高 —）"},
  };
  ASSERT_EQ(rows.size(), std::size(want));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].numbers);
    EXPECT_EQ(rows[i].step, want[i].step);
    EXPECT_EQ(rows[i].number, want[i].number);
    EXPECT_EQ(rows[i].pair, want[i].pair);
    EXPECT_EQ(rows[i].differs, want[i].differs);
    EXPECT_EQ(rows[i].writable, want[i].differs);
    EXPECT_EQ(rows[i].numbers(), QString::fromUtf8(want[i].numbers));
    EXPECT_EQ(rows[i].left, QString::fromUtf8(want[i].left));
    EXPECT_EQ(rows[i].right, QString::fromUtf8(want[i].right));
  }
  EXPECT_EQ(rows[1].caption, QStringLiteral("电机1螺距"));
  EXPECT_EQ(rows[5].describe(), QStringLiteral("第1步 40032/40033 电机1距离"));
  EXPECT_EQ(rows[1].keys(), (std::vector<std::pair<int, int>>{{0, 40005}, {0, 40006}}));
  // What the controller has and the file lacks cannot be written.
  Snapshot lacking = file;
  lacking.registers.remove(40005);
  lacking.registers.remove(40006);
  const auto lackingRows = ShownRows(Compare(lacking, controller));
  EXPECT_TRUE(lackingRows[1].differs);
  EXPECT_FALSE(lackingRows[1].writable);
  EXPECT_EQ(lackingRows[1].left, QStringLiteral("—"));
}

TEST(CareScan, TheRatesGoMostLikelyFirst) {
  const struct {
    int first;
    std::vector<int> order;
  } cases[] = {
      {9600, {9600, 19200, 38400, 57600, 115200}},
      {19200, {19200, 9600, 38400, 57600, 115200}},
      {115200, {115200, 9600, 19200, 38400, 57600}},
      {4800, {4800, 9600, 19200, 38400, 57600, 115200}},  // not a usual one: first all the same
  };
  for (const auto& c : cases) EXPECT_EQ(ScanJob::BaudOrder(c.first), c.order) << c.first;
}

// Drives a scan as the runner does: each probe answered or not, as `answers` says.
void Probe(ScanJob& job, bool answered) {
  for (;;) {
    const auto r = job.Next();
    ASSERT_TRUE(r);
    if (r->kind != Request::Kind::Read) {
      job.Took(*r, {Outcome::Status::Answered});
      continue;
    }
    job.Took(*r, answered ? Outcome{Outcome::Status::Answered, {7}} : Outcome{});
    return;
  }
}

TEST(CareScan, TheTimeLeftIsTheWaitsToComeAndWhatEachProbeTookBeyondItsWait) {
  const qint64 w96 = ScanJob::WaitNs(100, 9600), w192 = ScanJob::WaitNs(100, 19200);
  ScanJob job(1, 10, {9600, 19200});
  EXPECT_EQ(job.LeftNs(0), 10 * w96 + 10 * w192);
  EXPECT_EQ(ScanProgress(job, 0),
            QStringLiteral("正在询问 ID 1（9600 波特）；已找到 0 个控制器；最多还需约 3 秒"));
  for (int i = 0; i < 5; ++i) Probe(job, false);
  EXPECT_EQ(job.askingId(), 5);
  EXPECT_EQ(job.askingBaud(), 9600);
  // Each probe so far took its wait: what is left is the waits to come.
  EXPECT_EQ(job.LeftNs(5 * w96), 5 * w96 + 10 * w192);
  // Each took 40 ms beyond: so will the 15 to come.
  EXPECT_EQ(job.LeftNs(5 * w96 + 5 * 40'000'000), 5 * w96 + 10 * w192 + 15 * 40'000'000);
  EXPECT_EQ(ScanProgress(job, 5 * w96),
            QStringLiteral("正在询问 ID 5（9600 波特）；已找到 0 个控制器；最多还需约 2 秒"));
  for (int i = 0; i < 7; ++i) Probe(job, false);
  EXPECT_EQ(job.askingId(), 2);
  EXPECT_EQ(job.askingBaud(), 19200);
  EXPECT_EQ(job.LeftNs(10 * w96 + 2 * w192), 8 * w192);
}

TEST(CareScan, TheSweepStopsAtTheFirstControllerUnlessItFindsAll) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    ScanJob job(1, 10, {9600}, 100, all);
    Probe(job, false);
    Probe(job, true);
    ASSERT_EQ(job.found().size(), 1u);
    EXPECT_EQ(job.found()[0].id, 2);
    EXPECT_EQ(job.Done(), 2);
    if (all) {
      EXPECT_EQ(job.Total(), 10);
      EXPECT_GT(job.LeftNs(0), 0);
      EXPECT_TRUE(job.Next());
    } else {
      EXPECT_EQ(job.Total(), 2);  // the progress whole
      EXPECT_EQ(job.LeftNs(0), 0);
      EXPECT_FALSE(job.Next());
    }
  }
}

TEST(CareScan, DurationsReadAsMinutesAndSeconds) {
  EXPECT_EQ(DurationText(0), QStringLiteral("0 秒"));
  EXPECT_EQ(DurationText(1), QStringLiteral("1 秒"));  // never "0" while anything is left
  EXPECT_EQ(DurationText(42'000'000'000), QStringLiteral("42 秒"));
  EXPECT_EQ(DurationText(65'000'000'000), QStringLiteral("1 分 05 秒"));
  EXPECT_EQ(DurationText(1'445'000'000'000), QStringLiteral("24 分 05 秒"));
}

TEST(CareBackupName, IsTheDeviceIdAndTheMinuteAndNeverAnExistingFile) {
  const QDateTime at(QDate(2026, 12, 30), QTime(18, 45, 59));
  EXPECT_EQ(DefaultBackupName(7, at), "K9T-ID7-20261230-1845.json");
  EXPECT_EQ(DefaultBackupName(247, at), "K9T-ID247-20261230-1845.json");
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return QDir::toNativeSeparators(dir.filePath(name)); };
  EXPECT_EQ(DefaultBackupPath(dir.path(), 7, at), path("K9T-ID7-20261230-1845.json"));
  for (const char* taken : {"K9T-ID7-20261230-1845.json", "K9T-ID7-20261230-1845-2.json"}) {
    QFile f(dir.filePath(taken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(DefaultBackupPath(dir.path(), 7, at), path("K9T-ID7-20261230-1845-3.json"));
}

}  // namespace
}  // namespace k9t::care
