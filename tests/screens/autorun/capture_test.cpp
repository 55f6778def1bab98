// Capture on the auto-run monitor: the recorder's triggers and bounds, the
// CSV read back (and refused in words when it is not one of ours), the
// markers' reading, and the monitor's fast cycle on the in-memory line:
// the coordinates back to back, a design cycle about once a second, the
// commands first, and the design's cycle again when the capture ends.
#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "screens/autorun/capture.h"
#include "screens/autorun/capture_file.h"
#include "screens/autorun/capture_panel.h"
#include "tests/support/autorun_rig.h"

namespace k9t {
namespace {

using Sample = PlotHistory::Sample;
using testing::PairReply;
using testing::ReadReply;
using testing::ReadRequest;
constexpr double kNone = PlotHistory::kNone;

// A history with both coordinates every 0.1 s from 0 to `until`, the
// coordinate 1 equal to ten times the time.
void Fill(PlotHistory& h, CaptureRecorder* recorder, double from, double until) {
  for (double t = from; t <= until + 1e-9; t += 0.1) {
    const Sample row{t, t * 10, -t};
    h.Add(row);
    if (recorder) recorder->Row(row);
  }
}

struct Kept {
  std::vector<std::unique_ptr<CaptureRecord>> captures;
  CaptureRecorder::Finished sink() {
    return [this](std::unique_ptr<CaptureRecord> c) { captures.push_back(std::move(c)); };
  }
};

TEST(CaptureRecorder, AStepChangeHoldsThePreAndPostTriggerTimeRelativeToTheTrigger) {
  PlotHistory h;
  CaptureRecorder r(h);
  Kept kept;
  r.onFinished(kept.sink());
  Fill(h, &r, 0, 10);
  r.Observe(9.5, Watched::Step, 0, 1);  // known before arming
  r.Arm({}, 10);                        // a step change, 2 s before and after
  EXPECT_EQ(r.state(), CaptureRecorder::State::Armed);
  r.Observe(10.5, Watched::Step, 0, 1);  // no change
  r.Observe(10.8, Watched::Input, 1, 1);  // not watched
  EXPECT_EQ(r.state(), CaptureRecorder::State::Armed);
  Fill(h, &r, 10.1, 11.9);
  r.Observe(12, Watched::Step, 0, 2);
  ASSERT_EQ(r.state(), CaptureRecorder::State::Collecting);
  Fill(h, &r, 12, 14.5);
  ASSERT_EQ(kept.captures.size(), 1u);
  const CaptureRecord& c = *kept.captures[0];
  EXPECT_EQ(c.what, "当前步 1 → 2");
  EXPECT_DOUBLE_EQ(c.triggerSeconds, 12);
  EXPECT_NEAR(c.sinceSeconds, -1.5, 1e-9);  // the read before showed step 1
  EXPECT_EQ(c.end, CaptureRecord::End::Complete);
  ASSERT_FALSE(c.rows.empty());
  // Rows every 0.1 s: the first within 0.1 s of 2 s before, the last of 2 s after.
  EXPECT_NEAR(c.rows.front().t, -2, 0.101);
  EXPECT_GE(c.rows.front().t, -2);
  EXPECT_NEAR(c.rows.back().t, 2, 0.101);
  EXPECT_LE(c.rows.back().t, 2);
  EXPECT_NEAR(c.rows.front().c1, 10 * (12 + c.rows.front().t), 1e-6);  // the history's rows
  // Single: it stops.
  EXPECT_EQ(r.state(), CaptureRecorder::State::Idle);
}

TEST(CaptureRecorder, EachTriggerFiresOnItsOwnConditionOnly) {
  struct Case {
    const char* what;
    TriggerSettings settings;
    Watched watched;
    int index;
    qint64 before, after;
    bool fires;
  };
  auto with = [](TriggerSource source, int channel = 0, TriggerEdge edge = TriggerEdge::Either,
                 int stepTo = -1) {
    TriggerSettings s;
    s.source = source;
    s.channel = channel;
    s.edge = edge;
    s.stepTo = stepTo;
    return s;
  };
  const Case cases[] = {
      {"any step", with(TriggerSource::Step), Watched::Step, 0, 1, 3, true},
      {"to step 3", with(TriggerSource::Step, 0, TriggerEdge::Either, 3), Watched::Step, 0, 1, 3,
       true},
      {"to step 2, went to 3", with(TriggerSource::Step, 0, TriggerEdge::Either, 2), Watched::Step,
       0, 1, 3, false},
      {"input 2 rising", with(TriggerSource::InputOutput, 1, TriggerEdge::Rising), Watched::Input,
       2, 0, 1, true},
      {"input 2 rising, fell", with(TriggerSource::InputOutput, 1, TriggerEdge::Rising),
       Watched::Input, 2, 1, 0, false},
      {"input 2, another input", with(TriggerSource::InputOutput, 1), Watched::Input, 3, 0, 1,
       false},
      {"output 3 falling", with(TriggerSource::InputOutput, 7, TriggerEdge::Falling),
       Watched::Output, 3, 1, 0, true},
      // 2 and 256 are OFF, as the boxes show them: no edge.
      {"input 1, OFF to OFF", with(TriggerSource::InputOutput, 0), Watched::Input, 1, 2, 256, false},
      {"either motor", with(TriggerSource::Motor), Watched::Motor, 2, 0, 1, true},
      {"motor 1, motor 2 moved", with(TriggerSource::Motor, 1), Watched::Motor, 2, 0, 1, false},
      {"run count", with(TriggerSource::RunCount), Watched::RunCount, 0, 41, 42, true},
      {"by hand only", with(TriggerSource::Manual), Watched::Step, 0, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlotHistory h;
    CaptureRecorder r(h);
    r.Observe(0.5, c.watched, c.index, c.before);
    r.Arm(c.settings, 1);
    r.Observe(1.5, c.watched, c.index, c.after);
    EXPECT_EQ(r.state() == CaptureRecorder::State::Collecting, c.fires);
  }
  // The outcome of a command, the line, and the hand fire only their own.
  PlotHistory h;
  CaptureRecorder r(h);
  r.Arm(with(TriggerSource::Command), 0);
  r.Loss(1, "线路中断");
  EXPECT_EQ(r.state(), CaptureRecorder::State::Armed);
  r.Outcome(2, "“工程启动00009”已确认");
  ASSERT_EQ(r.state(), CaptureRecorder::State::Collecting);
  EXPECT_EQ(r.collecting()->what, "“工程启动00009”已确认");
  r.Arm(with(TriggerSource::LineLoss), 3);
  r.Loss(4, "线路中断");
  EXPECT_EQ(r.state(), CaptureRecorder::State::Collecting);
  r.Arm(with(TriggerSource::Manual), 5);
  r.Force(6);
  EXPECT_EQ(r.state(), CaptureRecorder::State::Collecting);
  EXPECT_EQ(r.collecting()->what, "手动触发");
}

TEST(CaptureRecorder, RepeatArmsAgainStopKeepsWhatItHasAndACaptureIsBounded) {
  PlotHistory h;
  CaptureRecorder r(h);
  Kept kept;
  r.onFinished(kept.sink());
  TriggerSettings s;
  s.source = TriggerSource::Manual;
  s.repeat = true;
  s.preSeconds = 0.5;
  s.postSeconds = 0.5;
  r.Arm(s, 0);
  for (int i = 0; i < 3; ++i) {
    r.Force(1 + i * 2);
    Fill(h, &r, 1 + i * 2, 2 + i * 2);
  }
  EXPECT_EQ(kept.captures.size(), 3u);
  EXPECT_EQ(r.state(), CaptureRecorder::State::Armed);
  // Stopped while recording: kept as it stands, and not armed again.
  r.Force(8);
  Fill(h, &r, 8, 8.2);
  r.Stop(8.3);
  ASSERT_EQ(kept.captures.size(), 4u);
  EXPECT_EQ(kept.captures.back()->end, CaptureRecord::End::Stopped);
  EXPECT_EQ(r.state(), CaptureRecorder::State::Idle);
  // The post-trigger time passes without a row (the line went): it ends.
  s.repeat = false;
  r.Arm(s, 9);
  r.Force(9);
  r.Poll(9.4);
  EXPECT_EQ(r.state(), CaptureRecorder::State::Collecting);
  r.Poll(9.6);
  EXPECT_EQ(r.state(), CaptureRecorder::State::Idle);
  // At the bound of rows it ends, full.
  s.postSeconds = TriggerSettings::kMostPostSeconds;
  r.Arm(s, 10);
  r.Force(10);
  for (std::size_t i = 0; i <= CaptureRecord::kMostRows && r.running(); ++i)
    r.Row({10 + double(i) * 1e-4, 1, kNone});
  ASSERT_FALSE(r.running());
  EXPECT_EQ(kept.captures.back()->end, CaptureRecord::End::Full);
  EXPECT_EQ(kept.captures.back()->rows.size(), CaptureRecord::kMostRows);
}

TEST(AutoRunRecord, KeepsTheLastCapturesWithinTheirNumberAndTheirRows) {
  AutoRunRecord record;
  record.setCapturesKept(3);
  for (int i = 0; i < 5; ++i) {
    auto c = std::make_unique<CaptureRecord>();
    c->rows.resize(10);
    record.Keep(std::move(c));
  }
  ASSERT_EQ(record.captures().size(), 3u);
  EXPECT_EQ(record.captures().front()->number, 3);
  EXPECT_EQ(record.captures().back()->number, 5);
  EXPECT_EQ(record.Find(2), nullptr);
  // Two big ones pass the rows kept together: only the newest stays.
  for (int i = 0; i < 2; ++i) {
    auto c = std::make_unique<CaptureRecord>();
    c->rows.resize(AutoRunRecord::kMostRowsKept / 2 + 1);
    record.Keep(std::move(c));
  }
  ASSERT_EQ(record.captures().size(), 1u);
  EXPECT_EQ(record.captures().back()->number, 7);
}

TEST(CaptureFile, ACaptureComesBackAsItWasWritten) {
  CaptureRecord c;
  c.what = "当前步 1 → 2, \"quoted\"";
  c.sinceSeconds = -0.95;
  c.triggeredAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123));
  c.rows = {{-2, 1.5, kNone}, {-1.99, kNone, -0.01}, {-1, kNone, kNone}, {0.5, 21474836.47, kNone},
            {2, kNone, -21474836.48}};
  QString error;
  const auto back = capture_file::Parse(capture_file::OfCapture(c), &error);
  ASSERT_NE(back, nullptr) << error.toStdString();
  EXPECT_TRUE(back->hasTrigger);
  EXPECT_EQ(back->what, c.what);
  EXPECT_DOUBLE_EQ(back->sinceSeconds, -0.95);
  EXPECT_EQ(back->triggeredAt, c.triggeredAt);
  ASSERT_EQ(back->rows.size(), c.rows.size());
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(back->rows[i].t, c.rows[i].t);
    for (int m = 1; m <= 2; ++m) {
      if (std::isnan(c.rows[i].value(m)))
        EXPECT_TRUE(std::isnan(back->rows[i].value(m)));
      else
        EXPECT_DOUBLE_EQ(back->rows[i].value(m), c.rows[i].value(m));
    }
  }
  EXPECT_DOUBLE_EQ(back->preSeconds, 2);
  EXPECT_DOUBLE_EQ(back->postSeconds, 2);

  // The live history's export, an earlier version's plain export and the
  // poll cycles' log are read too.
  PlotHistory h;
  Fill(h, nullptr, 0, 1);
  auto live = capture_file::Parse(capture_file::OfHistory(h.samples()), &error);
  ASSERT_NE(live, nullptr) << error.toStdString();
  EXPECT_FALSE(live->hasTrigger);
  EXPECT_EQ(live->rows.size(), h.samples().size());
  auto plain = capture_file::Parse("\xEF\xBB\xBF时间（秒）,当前坐标1,当前坐标2\r\n0.500,1.50,-2.00\r\n", &error);
  ASSERT_NE(plain, nullptr) << error.toStdString();
  EXPECT_EQ(plain->rows.size(), 1u);
  const QByteArray log =
      Form5::CycleHeader() +
      "2024-05-06 07:08:09.000,1,1,12.5,-3,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,ON,ON\r\n"
      "2024-05-06 07:08:09.500,1,1,13,-3.5,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,ON,ON\r\n"
      "2024-05-06 07:08:19.500,1,2,20,-4,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,ON,ON\r\n";
  auto cycles = capture_file::Parse(log, &error);
  ASSERT_NE(cycles, nullptr) << error.toStdString();
  // The screen was left between the second and the third: a break there.
  ASSERT_EQ(cycles->rows.size(), 4u);
  EXPECT_DOUBLE_EQ(cycles->rows[1].t, 0.5);
  EXPECT_TRUE(cycles->rows[2].isBreak());
  EXPECT_DOUBLE_EQ(cycles->rows[3].t, 10.5);
  EXPECT_DOUBLE_EQ(cycles->rows[3].c2, -4);
}

TEST(CaptureFile, AFileThatIsNotOneIsRefusedInWordsNamingTheRow) {
  const QByteArray heads = "#k9t-plot,1\r\n时间（秒）,当前坐标1,当前坐标2\r\n";
  const std::pair<QByteArray, const char*> cases[] = {
      {"", "文件是空的"},
      {"name,age\r\nBob,3\r\n", "不是本程序导出的"},
      {"#k9t-plot,2\r\n时间,1,2\r\n", "更新版本"},
      {"#k9t-plot,x\r\n", "文件标记"},
      {"#k9t-plot,1\r\n", "缺少表头"},
      {"#k9t-plot,1\r\n时间,当前坐标1\r\n0,1\r\n", "表头应有 3 列"},
      {heads + "0.1,1,2\r\n0.2,1\r\n", "第 4 行应有 3 列，这里有 2 列"},
      {heads + "0.1,1,2,3\r\n", "第 3 行应有 3 列，这里有 4 列"},
      {heads + "abc,1,2\r\n", "第 3 行的时间“abc”不是一个数"},
      {heads + "0.1,1,2\r\n0.2,x1,2\r\n", "第 4 行的当前坐标1“x1”不是一个数"},
      {heads + "0.1,1,nan\r\n", "第 3 行的当前坐标2“nan”不是一个数"},
      {heads + "0.1,1,1e999\r\n", "不是一个数"},
      {heads + "0.5,1,2\r\n0.4,1,2\r\n", "第 4 行的时间早于上一行"},
      {heads + "0.5,,\r\n", "没有任何坐标"},
      {Form5::CycleHeader() + "yesterday,1,1,1,1,A,A,A,A,A,A,A,A,A,A\r\n", "不是“年-月-日"},
  };
  for (const auto& [bytes, words] : cases) {
    SCOPED_TRACE(words);
    QString error;
    EXPECT_EQ(capture_file::Parse(bytes, &error), nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(words))) << error.toStdString();
  }
}

TEST(CaptureFile, AMillionRowsAreRefusedAtOnceAndAFifoIsNeverWaitedOn) {
  QByteArray million = "#k9t-plot,1\r\n时间（秒）,当前坐标1,当前坐标2\r\n";
  million.reserve(20 << 20);
  for (int i = 0; i < 1'000'000; ++i) million += "1.000,2.00,\r\n";
  QElapsedTimer took;
  took.start();
  QString error;
  EXPECT_EQ(capture_file::Parse(million, &error), nullptr);
  EXPECT_TRUE(error.contains("500000")) << error.toStdString();
  // What a capture may hold is read whole.
  QByteArray most = "#k9t-plot,1\r\n时间（秒）,当前坐标1,当前坐标2\r\n";
  for (qint64 i = 0; i < capture_file::kMostRows; ++i) most += "1.000,2.00,\r\n";
  const auto full = capture_file::Parse(most, &error);
  ASSERT_NE(full, nullptr) << error.toStdString();
  EXPECT_EQ(full->rows.size(), CaptureRecord::kMostRows);

  QTemporaryDir dir;
#ifndef Q_OS_WIN  // a FIFO is a POSIX thing
  const QString fifo = dir.filePath("capture.csv");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  took.restart();
  EXPECT_EQ(capture_file::Open(fifo, &error), nullptr);
  EXPECT_LT(took.elapsed(), 5000);  // no writer: it must not wait for one
  EXPECT_TRUE(error.contains("capture.csv")) << error.toStdString();
#endif
  // A folder, a missing file, a file too large for the bound.
  EXPECT_EQ(capture_file::Open(dir.path(), &error), nullptr);
  EXPECT_EQ(capture_file::Open(dir.filePath("missing.csv"), &error), nullptr);
  QFile big(dir.filePath("big.csv"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(capture_file::kMostBytes + 1));
  big.close();
  EXPECT_EQ(capture_file::Open(big.fileName(), &error), nullptr);
  EXPECT_TRUE(error.contains("太大")) << error.toStdString();
}

TEST(Markers, TheReadingTakesTheNearestSampleWithinItsStretchAndTheSpansExtremes) {
  const std::vector<Sample> rows = {
      {0.0, 10, kNone}, {0.1, kNone, 1}, {0.2, 20, kNone}, {0.3, kNone, 2},
      {0.4, kNone, kNone},  // a dropout
      {1.0, 40, kNone}, {1.1, kNone, 4},
  };
  const MarkerReading r = Measure(rows, 0.19, 1.12);
  EXPECT_EQ(r.series[0].atA, 20);
  EXPECT_EQ(r.series[0].atB, 40);
  EXPECT_EQ(r.series[1].atA, 1);  // 0.1 is nearer than 0.3
  EXPECT_EQ(r.series[1].atB, 4);
  EXPECT_EQ(r.series[0].min, 20);
  EXPECT_EQ(r.series[0].max, 40);
  EXPECT_EQ(r.series[0].mean, 30);
  EXPECT_EQ(r.series[0].samples, 2);
  EXPECT_EQ(r.series[1].samples, 2);  // 2 at 0.3, 4 at 1.1
  // In the gap there is no value: nothing across a dropout.
  const MarkerReading gap = Measure(rows, 0.7, 0.7);
  EXPECT_FALSE(gap.series[0].atA.has_value());
  EXPECT_FALSE(gap.series[1].atA.has_value());
  EXPECT_EQ(gap.series[0].samples, 0);
  EXPECT_TRUE(CapturePanel::ReadingText(r).contains("Δt 0.930 秒"))
      << CapturePanel::ReadingText(r).toStdString();
  // Just before a stretch begins, or past where it ended, is in the gap too.
  EXPECT_FALSE(Measure(rows, 1.04, 1.04).series[1].atA.has_value());
  EXPECT_FALSE(Measure(rows, 0.35, 0.35).series[1].atA.has_value());
}

// The monitor's fast cycle against the in-memory line.
class FastCapture : public ::testing::Test, public testing::AutoRunRig {
 protected:
  // The screen sends when the line is free: a little time, then its tick.
  QByteArray Next(int ms = 5) {
    const auto before = line().written().size();
    for (int i = 0; i < 40 && line().written().size() == before; ++i) {
      Advance(ms);
      form().Tick();
    }
    return line().written().size() > before ? line().lastWritten() : QByteArray();
  }
  // Answers the read just written.
  void Answer(std::uint16_t value = 0) {
    const QByteArray& last = line().lastWritten();
    const int quantity = static_cast<std::uint8_t>(last[5]);
    std::vector<std::uint16_t> words(static_cast<std::size_t>(quantity), value);
    line().deliver(ReadReply(words));
  }
  void DesignCycle() {
    for (int i = 0; i < 5; ++i) {
      ASSERT_FALSE(Next().isEmpty());
      Answer();
    }
  }
};

const QByteArray kCoordinate1 = ReadRequest(40022, 3);
const QByteArray kCoordinate2 = ReadRequest(40097, 2);

TEST_F(FastCapture, WhileACaptureRunsTheCoordinatesAreReadBackToBackWithADesignCycleEverySecond) {
  DesignCycle();
  QTest::mouseClick(form().Panel->Arm, Qt::LeftButton);
  ASSERT_TRUE(form().Capturing());
  EXPECT_TRUE(form().FastHint->isVisibleTo(&form()));
  EXPECT_FALSE(form().Panel->Arm->isEnabled());
  // The design cycle in hand ends, then the two coordinates in turn.
  QList<QByteArray> frames;
  for (int i = 0; i < 60; ++i) {
    frames << Next();
    Answer(static_cast<std::uint16_t>(i));
  }
  int designReads = 0, pairs = 0;
  for (int i = 0; i + 1 < frames.size(); ++i) {
    if (frames[i] == ReadRequest(40042, 8)) ++designReads;
    if (frames[i] == kCoordinate1) {
      EXPECT_EQ(frames[i + 1], kCoordinate2) << i;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 20);
  // 60 exchanges of some 5 ms: about one design cycle in the first second.
  EXPECT_GE(designReads, 1);
  EXPECT_LE(designReads, 2);
  // Each coordinate is a row of its own, the plot's lines unbroken.
  EXPECT_GT(form().Plot->points(1).size(), 20);
  EXPECT_TRUE(form().Plot->dropouts().isEmpty());

  // A reply that does not come: the read goes again and the lines break.
  const QByteArray unanswered = Next();
  ASSERT_TRUE(unanswered == kCoordinate1 || unanswered == kCoordinate2);
  EXPECT_EQ(Next(100), unanswered);
  Answer(7);
  for (int i = 0; i < 4; ++i) {
    Next();
    Answer(8);
  }
  EXPECT_EQ(form().Plot->dropouts().size(), 1) << [&] {
    QString t;
    for (double d : form().Plot->dropouts()) t += QString::number(d) + " ";
    for (const QByteArray& f : line().written()) t += f.toHex() + " ";
    return t.toStdString();
  }();
  EXPECT_GE(form().Plot->stretches(1).size(), 2);

  // Stopped: the design's cycle resumes with its first read.
  QTest::mouseClick(form().Panel->StopCapture, Qt::LeftButton);
  EXPECT_FALSE(form().Capturing());
  EXPECT_FALSE(form().FastHint->isVisibleTo(&form()));
  if (form().CommState != 0) DesignCycle();
  EXPECT_EQ(Next(), ReadRequest(40020, 5));
}

TEST_F(FastCapture, CommandsGoFirstAStopAtTheFirstFreeLineAButtonBeforeTheNextSample) {
  DesignCycle();
  QTest::mouseClick(form().Panel->Arm, Qt::LeftButton);
  while (form().CommState != Form5::kFastCoordinate1) {
    Next();
    Answer();
  }
  // Mid-sample: the stop goes as soon as the line is free.
  ASSERT_EQ(Next(), kCoordinate1);
  testing::ClickOn(form(), "Command3");  // "工程停止00004"
  Answer();
  EXPECT_EQ(Next(), testing::CoilRequest(4)) << [&] {
    QString t;
    for (const QByteArray& f : line().written()) t += f.toHex() + " ";
    return t.toStdString();
  }();
  line().deliver(testing::EchoOf(testing::CoilRequest(4)));
  // The poll goes on, and so does the capture.
  EXPECT_TRUE(form().Capturing());
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(Next().isEmpty());
    Answer();
  }
  // A start clicked while coordinate 1 is read waits for the next sample.
  while (form().CommState != Form5::kFastCoordinate1) {
    Next();
    Answer();
  }
  ASSERT_EQ(Next(), kCoordinate1);
  testing::ClickOn(form(), "Command2");  // "工程启动00009"
  Answer();
  EXPECT_EQ(Next(), kCoordinate2);
  Answer();
  EXPECT_EQ(Next(), testing::CoilRequest(9));
  line().deliver(testing::EchoOf(testing::CoilRequest(9)));
  EXPECT_EQ(line().written().count(testing::CoilRequest(9)), 1);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(FastCapture, ATriggerOnTheStepFreezesTheCaptureWhichIsShownAndKept) {
  form().Panel->PreSeconds->setValue(0.5);
  form().Panel->PostSeconds->setValue(0.5);
  QTest::mouseClick(form().Panel->Arm, Qt::LeftButton);
  bool changed = false;
  for (int i = 0; i < 400 && form().Record().captures().empty(); ++i) {
    const QByteArray f = Next();
    // The step reads 1 in the first design cycle, 2 from the second on.
    if (f == ReadRequest(40042, 8)) {
      std::vector<std::uint16_t> words(8, 0);
      words[0] = changed ? 2 : 1;
      changed = true;
      line().deliver(ReadReply(words));
    } else {
      Answer(static_cast<std::uint16_t>(i));
    }
  }
  ASSERT_EQ(form().Record().captures().size(), 1u);
  const CaptureRecord& c = *form().Record().captures().back();
  EXPECT_EQ(c.what, "当前步 1 → 2");
  EXPECT_FALSE(form().Capturing());  // single
  EXPECT_EQ(form().Plot->shownCapture().get(), &c);
  EXPECT_EQ(form().Panel->ViewChoice->count(), 2);
  EXPECT_TRUE(form().Panel->CaptureState->text().contains("已冻结")) <<
      form().Panel->CaptureState->text().toStdString();
  ASSERT_FALSE(c.rows.empty());
  EXPECT_LE(c.rows.front().t, -0.4);
  EXPECT_GE(c.rows.back().t, 0.4);
  // Back to the live view by the view box.
  form().Panel->ViewChoice->setCurrentIndex(0);
  emit form().Panel->ViewChoice->activated(0);
  EXPECT_TRUE(form().Plot->showsLive());
}

TEST_F(FastCapture, AFileThatIsNotOneIsToldBesideTheWindowAndTheViewStays) {
  QTemporaryDir dir;
  QFile bad(dir.filePath("notes.csv"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("a,b,c\r\n1,2,3\r\n");
  bad.close();
  form().setOpenChooser([&](QWidget*) { return bad.fileName(); });
  QTest::mouseClick(form().Panel->OpenFile, Qt::LeftButton);
  ASSERT_FALSE(dialogs.told.isEmpty());
  EXPECT_TRUE(dialogs.told.last().contains("notes.csv")) << dialogs.told.last().toStdString();
  EXPECT_TRUE(dialogs.told.last().contains("不是本程序导出的"));
  EXPECT_TRUE(form().Plot->showsLive());
  // A step box that is no step arms nothing, and says so.
  QTest::keyClicks(form().Panel->TriggerStep, "x");
  QTest::mouseClick(form().Panel->Arm, Qt::LeftButton);
  EXPECT_FALSE(form().Capturing());
  EXPECT_TRUE(form().Panel->CaptureState->text().contains("不是步号"));
}

}  // namespace
}  // namespace k9t
