// The care tools' real windows under Xvfb, opened from the main screen's
// menu "工具" against the virtual controller, each captured once it has
// done its work (build/artifacts/care_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include "app/forms.h"
#include "app/host.h"
#include "care/comparison_table.h"
#include "care/jobs.h"
#include "care/tools_menu.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/private_display.h"
#include "tests/support/screen_capture.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::care {
namespace {

using k9t::testing::WaitFor;

// main hands the address of this flag to RunUnderPrivateDisplay; while it is false the test skips
// instead of failing.
bool g_haveDisplay = false;

using k9t::testing::ExpectCaptured;

QString Screenshot(const QString& name) {
  return k9t::testing::CaptureScreen(QStringLiteral(K9T_ARTIFACT_DIR), name);
}

// Triggers the menu action and looks the new window up by its type among the main screen's
// children, so each tool needs a window class of its own. Null means either that no such window
// appeared or that it was never exposed; callers assert on it before using the pointer.
template <class Window>
Window* Open(Form1& main, QAction* action) {
  action->trigger();
  auto* w = main.findChild<Window*>();
  if (!w) return nullptr;
  w->move(120, 70);
  if (!QTest::qWaitForWindowExposed(w)) return nullptr;
  return w;
}

// A job counts as finished only when it has stopped running and the status has moved on from its
// "正在…" wording, so the checks that follow read the closing message.
bool Idle(const CareWindow* w) {
  return !w->running() && !w->Status->text().startsWith(QStringLiteral("正在"));
}

TEST(CareWindows, EachToolDoesItsWorkAndIsCaptured) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (QStandardPaths::findExecutable("import").isEmpty())
    GTEST_SKIP() << "ImageMagick's import is not installed: no screenshot";
  QTemporaryDir dir;
  {
    // The inner block closes the file, and so flushes it, before the simulator is started on it.
    QFile state(dir.filePath("state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    // The controller gets ID 7, which the main screen's ID 1 does not reach, so the scan has
    // something to find. 40002=16 and step 2's 40031=200 are values the edited backup changes
    // later.
    state.write(
        "# k9t-sim saved parameters v1\n40017=7\n40002=16\n40026=2\n"
        "step1.40031=120\nstep2.40031=200\nstep2.40035=1500\n");
  }
  k9t::testing::SimProcess sim({"--state", dir.filePath("state")});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  // The host is declared after the link and the dialogs it is given, so it is destroyed before
  // them.
  Module1 link;
  k9t::testing::ScriptedDialogs dialogs;  // "保存参数？": yes
  Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  RegisterForms(host);
  host.Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host.current());
  main.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  // Find it: the main screen's design ID 1 reaches nobody.
  auto* scan = Open<ScanWindow>(main, main.FindAction);
  ASSERT_NE(scan, nullptr);
  // The range runs to 12, past the controller at 7, so a progress of 7 at the end shows that the
  // scan stopped on its find and did not run out of IDs.
  scan->LastIdBox->setText("12");
  scan->StartButton->click();
  // Under way: the ID and rate asked, the controllers found, the time left.
  ASSERT_TRUE(WaitFor([&] { return scan->Progress->value() >= 3; }, 30000));
  // Progress was at least 3 when the wait ended, which leaves four IDs before the controller
  // answers at 7: time enough to check and capture a scan still under way.
  EXPECT_TRUE(scan->Status->text().startsWith(QStringLiteral("正在询问 ID")))
      << scan->Status->text().toStdString();
  ExpectCaptured(Screenshot("care_scan_progress.png"), *scan);
  ASSERT_TRUE(WaitFor([&] { return Idle(scan); }, 30000));
  ASSERT_EQ(scan->Found->rowCount(), 1);
  EXPECT_EQ(scan->Progress->value(), 7);  // stopped at the controller
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_scan.png"), *scan);
  // Takes the found controller over to the main screen, which must then connect. The backup window
  // opening with ID 7 confirms that the address came along.
  scan->UseButton->click();
  ASSERT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_main_menu.png"), main);

  const QString file = dir.filePath("backup.json"), edited = dir.filePath("edited.json");
  auto* backup = Open<BackupWindow>(main, main.BackupAction);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->IdBox->text(), "7");
  backup->FileBox->setText(file);
  backup->StartButton->click();
  ASSERT_TRUE(WaitFor([&] { return Idle(backup); }));
  EXPECT_TRUE(backup->Status->text().startsWith(QStringLiteral("备份完成")))
      << backup->Status->text().toStdString();
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_backup.png"), *backup);
  backup->close();

  // A file that differs from the controller in a parameter and a step.
  QString error;
  // Editing a loaded backup keeps every other value equal to the controller's, so just the changes
  // below can show up as differences.
  auto s = LoadFile(file, &error);
  ASSERT_TRUE(s) << error.toStdString();
  s->registers[40001] = 90;  // in hundredths: 0.9
  s->registers[40002] = 32;
  // Low word 3392 and high word 3 make 3 × 65536 + 3392 = 200000, which the screens show divided
  // by 100 as 2000.
  s->registers[40010] = 3392;  // the pair 200000: 2000
  s->registers[40011] = 3;
  // Step 2 was saved with 200 here.
  s->steps[2][40031] = 250;
  ASSERT_TRUE(SaveFile(edited, *s, &error));

  auto* compare = Open<CompareWindow>(main, main.CompareAction);
  ASSERT_NE(compare, nullptr);
  compare->FileBox->setText(edited);
  compare->StartButton->click();
  // Idle can hold before the job has begun, so the wait also asks for a difference in the table.
  ASSERT_TRUE(WaitFor([&] { return Idle(compare) && compare->Table->differences() > 0; }));
  // 40001, 40002, the pair 40010/40011 and step 2's 40031: five words changed, but the pair counts
  // as one difference.
  EXPECT_EQ(compare->Table->differences(), 4);
  // The values as the screens show them, the pair on one line.
  const auto rowOf = [](ComparisonTable* t, const QString& numbers) {
    // Column 1 holds the register numbers, a pair written as low/high. The -1 for a number not
    // listed is asserted against before a row is used, since item() would give null there.
    for (int r = 0; r < t->table()->rowCount(); ++r)
      if (t->table()->item(r, 1)->text() == numbers) return r;
    return -1;
  };
  const int step = rowOf(compare->Table, "40001"), pair = rowOf(compare->Table, "40010/40011");
  ASSERT_GE(step, 0);
  ASSERT_GE(pair, 0);
  // Column 3 is the file's side, column 2 the parameter's name; the controller's side is column 4,
  // read after the restore below.
  EXPECT_EQ(compare->Table->table()->item(step, 3)->text(), QStringLiteral("0.9（90）"));
  EXPECT_EQ(compare->Table->table()->item(pair, 3)->text(), QStringLiteral("2000（低 3392，高 3）"));
  EXPECT_EQ(compare->Table->table()->item(pair, 2)->text(), QStringLiteral("电机1运行距离"));
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_compare.png"), *compare);
  compare->close();

  auto* restore = Open<RestoreWindow>(main, main.RestoreAction);
  ASSERT_NE(restore, nullptr);
  restore->FileBox->setText(edited);
  restore->ReadButton->click();
  ASSERT_TRUE(WaitFor([&] { return Idle(restore) && restore->WriteButton->isEnabled(); }));
  // 40001, 40002, 40010, 40011 and step 2's 40031 are ticked one by one, while the message after
  // writing counts 4 items because it takes the pair as one.
  EXPECT_EQ(restore->Table->ticked().size(), 5);  // both words of the pair
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_restore.png"), *restore);
  restore->WriteButton->click();
  // The word for "saved" appears only after the write, so this wait covers the writing and the
  // saving; the scripted dialogs answer the question about saving.
  ASSERT_TRUE(WaitFor([&] {
    return Idle(restore) && restore->Status->text().contains(QStringLiteral("已保存"));
  })) << restore->Status->text().toStdString();
  EXPECT_TRUE(restore->Status->text().contains(QStringLiteral("已写入 4 项")))
      << restore->Status->text().toStdString();
  EXPECT_TRUE(restore->Status->text().contains(QStringLiteral("40010/40011 电机1运行距离")));
  // The controller read again: its new values, nothing left to differ.
  EXPECT_TRUE(restore->Status->text().contains(QStringLiteral("重新读取控制器：0 项不同")))
      << restore->Status->text().toStdString();
  EXPECT_EQ(restore->Table->differences(), 0);
  EXPECT_TRUE(restore->Table->summary()->text().startsWith(QStringLiteral("全部相同（共 ")))
      << restore->Table->summary()->text().toStdString();
  // The row is looked up again because this is the restore window's own table, not the one
  // compared above.
  const int restored = rowOf(restore->Table, "40010/40011");
  ASSERT_GE(restored, 0);
  EXPECT_EQ(restore->Table->table()->item(restored, 4)->text(),
            QStringLiteral("2000（低 3392，高 3）"));
  QTest::qWait(200);
  ExpectCaptured(Screenshot("care_restore_done.png"), *restore);
  restore->close();
  // The main screen has its line back and is connected again.
  EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }));
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t::care

// Starts a private X server for the test, on a display it picks itself.
int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x800x24"),
                                              &k9t::care::g_haveDisplay);
}
