// A capture on the auto-run monitor in a real window, clicked through the X
// server (xdotool, under Xvfb with a window manager), against the virtual
// controller at the wire's pace (--wire-timing, 9600 baud) running a
// three-step project: armed on a step change, the capture holds the 2 s
// before and after the change, read back to back; two clicks on the plot put
// the markers, and their reading is the capture's; the capture exported as
// CSV and opened again as the reference lies over the live run at the
// trigger. Screenshots of the monitor with the capture and its markers and
// with the reference over the live run are kept in build/artifacts/capture/
// (capture-en/ with K9T_TEST_LANG=en).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/autorun/capture_panel.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "tests/support/private_display.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_capture.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_input.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;
bool g_haveWindowManager = false;

bool English() { return qEnvironmentVariable("K9T_TEST_LANG") == QLatin1String("en"); }

using testing::XClick;
using testing::XClickAt;
using testing::XDo;

QString Screenshot(const QString& name) {
  const QString dir = QStringLiteral(K9T_ARTIFACT_DIR) +
                      (English() ? QStringLiteral("/capture-en") : QStringLiteral("/capture"));
  QTest::qWait(600);  // drawn (the plot draws at most every 400 ms)
  return testing::CaptureScreen(dir, name);
}

class CaptureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
    if (!g_haveWindowManager)
      GTEST_SKIP() << "openbox is not installed: no window manager to place and focus the windows";
    for (const char* tool : {"xdotool", "import"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
    }
    if (English()) {
      ASSERT_TRUE(InstallLanguage(*qApp, Language::English));
    }
    ASSERT_TRUE(testing::WriteThreeStepProject(dir_.filePath("state")));
    sim_ = std::make_unique<testing::SimProcess>(
        QStringList{"--wire-timing", "--state", dir_.filePath("state")});
    ASSERT_TRUE(sim_->running()) << sim_->error().toStdString();
    qputenv("K9T_PORT_4", sim_->device().toUtf8());
    host_ = std::make_unique<Host>(link_, dialogs_, [lines = Lines(QString())] { return lines.New(); });
    RegisterForms(*host_);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    host_.reset();
    sim_.reset();
    qunsetenv("K9T_PORT_4");
    if (English()) InstallLanguage(*qApp, Language::Chinese);
  }

  QTemporaryDir dir_;
  std::unique_ptr<testing::SimProcess> sim_;
  Module1 link_;
  testing::ScriptedDialogs dialogs_;
  std::unique_ptr<Host> host_;
};

TEST_F(CaptureWindow, AStepChangeIsCapturedMarkedExportedAndLaidOverTheLiveRun) {
  host_->Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host_->current());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  ASSERT_TRUE(XClick(main.Command4));  // "设定"
  ASSERT_TRUE(WaitFor([&] { return main.CommState == 100; }));
  ASSERT_TRUE(XClick(main.Command5));  // the auto-run monitor
  ASSERT_TRUE(WaitFor([&] { return qobject_cast<Form5*>(host_->current()) != nullptr; }));
  Form5& f = *static_cast<Form5*>(host_->current());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ASSERT_TRUE(XClick(f.Command2));  // "工程启动00009"
  ASSERT_TRUE(WaitFor([&] { return f.Text2->text() == "1"; }, 10000));

  // Armed on a step change, 2 s before and 2 s after (the defaults).
  ASSERT_TRUE(XClick(f.Panel->Arm));
  ASSERT_TRUE(WaitFor([&] { return f.Capturing(); }));
  ASSERT_TRUE(WaitFor([&] { return !f.Record().captures().empty(); }, 20000));
  const std::shared_ptr<const CaptureRecord> capture = f.Record().captures().back();
  const CaptureRecord& c = *capture;
  EXPECT_EQ(c.end, CaptureRecord::End::Complete);
  EXPECT_FALSE(f.Capturing());  // single: the design's cycle again
  // The change came between the read before and the one that showed it,
  // about a second apart while the coordinates are read fast.
  EXPECT_LT(c.sinceSeconds, 0);
  EXPECT_GT(c.sinceSeconds, -1.6);
  ASSERT_FALSE(c.rows.empty());
  EXPECT_LE(c.rows.front().t, -1.9);
  EXPECT_GE(c.rows.back().t, 1.9);
  EXPECT_LE(c.rows.back().t, 2.0);
  int pairs = 0;
  for (const PlotHistory::Sample& s : c.rows) pairs += !std::isnan(s.c2);
  // Some 17 samples a second at 9600 baud; the design's cycle gives two.
  EXPECT_GT(pairs, 4 * 12) << pairs;
  // Both motors move across the change.
  double lo = 1e9, hi = -1e9;
  for (const PlotHistory::Sample& s : c.rows)
    if (!std::isnan(s.c1)) lo = std::min(lo, s.c1), hi = std::max(hi, s.c1);
  EXPECT_GT(hi - lo, 5);
  ASSERT_EQ(f.Plot->shownCapture(), capture);

  // Two clicks on the plot: A, then B.
  ASSERT_TRUE(XClickAt(f.Plot->mapToGlobal(f.Plot->pointAt(-1.0))));
  ASSERT_TRUE(XClickAt(f.Plot->mapToGlobal(f.Plot->pointAt(1.0))));
  ASSERT_TRUE(WaitFor([&] { return f.Plot->reading().has_value(); }));
  const MarkerReading r = *f.Plot->reading();
  EXPECT_NEAR(r.a, -1.0, 0.05);
  EXPECT_NEAR(r.b, 1.0, 0.05);
  const MarkerReading expected = Measure(c.rows, r.a, r.b);
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m);
    ASSERT_TRUE(r.series[m].atA && r.series[m].atB && r.series[m].mean);
    EXPECT_EQ(*r.series[m].atA, *expected.series[m].atA);
    EXPECT_EQ(*r.series[m].atB, *expected.series[m].atB);
    EXPECT_EQ(*r.series[m].min, *expected.series[m].min);
    EXPECT_EQ(*r.series[m].max, *expected.series[m].max);
    EXPECT_GT(r.series[m].samples, 20);
  }
  EXPECT_EQ(f.Panel->MarkerReadout->text(), CapturePanel::ReadingText(r));
  EXPECT_FALSE(Screenshot("capture-markers.png").isEmpty());

  // Exported, and opened again as the reference.
  const QString csv = dir_.filePath("capture.csv");
  f.setFileChoosers([&] { return csv; });
  ASSERT_TRUE(XClick(f.Panel->ExportCapture));
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(csv); }));
  ASSERT_TRUE(XClick(f.Panel->OpenReference));
  ASSERT_TRUE(WaitFor([&] { return f.Plot->reference() != nullptr; }));
  EXPECT_EQ(f.Plot->reference()->rows.size(), c.rows.size());
  EXPECT_EQ(f.Plot->reference()->what, c.what);

  // The live view, from the view box by the keyboard: the reference lies
  // over the run where the capture was triggered.
  ASSERT_TRUE(XClick(f.Panel->ViewChoice));
  QTest::qWait(300);
  ASSERT_TRUE(XDo({"key", "Home", "sleep", "0.1", "key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return f.Plot->showsLive(); }));
  // Five seconds around the trigger, every sample drawn.
  const auto [from, to] = f.Plot->timeRange();
  f.Plot->zoom(5.0 / (to - from), c.triggerSeconds);
  f.Plot->pan(c.triggerSeconds - 2.5 - f.Plot->timeRange().first);
  EXPECT_NEAR(f.Plot->timeRange().first, c.triggerSeconds - 2.5, 0.01);
  const QList<QPointF> reference = f.Plot->referencePoints(1);
  const QList<QPointF> live = f.Plot->points(1);
  ASSERT_GT(reference.size(), 20);
  int over = 0;
  for (const QPointF& p : reference) {
    EXPECT_GE(p.x(), c.triggerSeconds - 2.6);
    EXPECT_LE(p.x(), c.triggerSeconds + 2.6);
    for (const QPointF& q : live)
      if (std::abs(q.x() - p.x()) < 0.001 && std::abs(q.y() - p.y()) < 0.006) {
        ++over;
        break;
      }
  }
  // Every point of the reference within the live view lies on the live run.
  int inView = 0;
  for (const QPointF& p : reference)
    inView += p.x() >= f.Plot->timeRange().first && p.x() <= f.Plot->timeRange().second;
  EXPECT_GE(over, inView - 2) << over << " of " << inView;
  EXPECT_FALSE(Screenshot("capture-reference.png").isEmpty());

  ASSERT_TRUE(XClick(f.Command3));  // "工程停止00004"
  EXPECT_TRUE(WaitFor([&] { return f.Text2->text() == "0"; }, 10000));
  EXPECT_TRUE(dialogs_.told.isEmpty()) << dialogs_.told.join("\n").toStdString();
}

}  // namespace
}  // namespace k9t

int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x720x24"),
                                              &k9t::g_haveDisplay, &k9t::g_haveWindowManager);
}
