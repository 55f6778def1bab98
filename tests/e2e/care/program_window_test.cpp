// The step-program editor's real window under Xvfb, opened from the main
// screen's menu "工具" against the virtual controller with a 24-step
// program, in Chinese and in English, captured once it has read, been edited
// (a cell that cannot be sent) and compared (build/artifacts/program_*.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include "app/forms.h"
#include "app/host.h"
#include "care/tools_menu.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/private_display.h"
#include "tests/support/screen_capture.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "translations/language.h"

namespace k9t::care {
namespace {

using k9t::testing::WaitFor;

// Stays false unless RunUnderPrivateDisplay, given its address in main, sets it; while it is false
// the test skips itself.
bool g_haveDisplay = false;

using k9t::testing::ExpectCaptured;

QString Screenshot(const QString& name) {
  return k9t::testing::CaptureScreen(QStringLiteral(K9T_ARTIFACT_DIR), name);
}

// The saved state the virtual controller starts from. The single arg(s) fills all four %1 marks,
// so step 3 becomes 40031=103, 40032=3702, 40035=30 and 40103=6000. The first lines give the total
// of 24 and the current step 2 that the test later looks for in the header boxes.
QByteArray TwentyFourSteps() {
  QByteArray state = "# k9t-sim saved parameters v1\n40026=24\n40040=2\n40050=3\n";
  for (int s = 1; s <= 24; ++s)
    state += QStringLiteral("step%1.40031=%2\nstep%1.40032=%3\nstep%1.40035=%4\nstep%1.40103=%5\n")
                 .arg(s)
                 .arg(100 + s)
                 .arg(s * 1234)
                 .arg(s * 10)
                 .arg(s * 2000)
                 .toUtf8();
  return state;
}

// Looks at the status text as well as running(), with a prefix for each language. Idle does not
// mean success, so callers pair it with a result such as the row count.
bool Idle(const CareWindow* w) {
  return !w->running() && !w->Status->text().startsWith(QStringLiteral("正在")) &&
         !w->Status->text().startsWith(QStringLiteral("Reading"));
}

TEST(ProgramWindow, ReadEditedComparedAndCapturedInBothLanguages) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (QStandardPaths::findExecutable("import").isEmpty())
    GTEST_SKIP() << "ImageMagick's import is not installed: no screenshot";
  QTemporaryDir dir;
  {
    // The inner scope closes the file, which flushes it to disk before the simulator is started on
    // it.
    QFile state(dir.filePath("state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(TwentyFourSteps());
  }
  k9t::testing::SimProcess sim({"--state", dir.filePath("state")});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  // Must be set before the window opens its line: port 4, typed into Text5 below, is led to the
  // simulator's device by this variable.
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  // One simulator serves both passes. The only write tried is refused, so the second pass reads
  // the same 24 steps again.
  for (const Language language : {Language::Chinese, Language::English}) {
    // Comes before the forms are built, so their texts are made in this language.
    InstallLanguage(*qApp, language);
    const QString suffix = language == Language::English ? "_en" : "";
    Module1 link;
    k9t::testing::ScriptedDialogs dialogs;
    Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
    RegisterForms(host);
    host.Show(screens::kMain);
    auto& main = *static_cast<Form1*>(host.current());
    main.move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.Text5->setText("4");

    // Found by object name, which is the same in both languages, unlike the text checked below.
    auto* action = main.findChild<QAction*>("ProgramAction");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), language == Language::English ? "Program editor…" : "工程编辑器…");
    action->trigger();
    auto* w = main.findChild<ProgramWindow*>();
    ASSERT_NE(w, nullptr);
    w->move(10, 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->ReadButton->click();
    ASSERT_TRUE(WaitFor([&] { return Idle(w) && w->Model->rowCount() == 24; }, 30000))
        << w->Status->text().toStdString();
    EXPECT_EQ(w->TotalBox->text(), "24");
    EXPECT_EQ(w->CurrentBox->text(), "2");
    // Step 3's distance 37.02 and speed 103, as the project screen shows them.
    const int distance = ColumnOf(40032), speed = ColumnOf(40031);
    // Rows count from 0, so row 2 is step 3: 3 * 1234 = 3702 hundredths.
    EXPECT_EQ(w->Model->index(2, distance).data().toString(), "37.02");
    EXPECT_EQ(w->Model->index(2, speed).data().toString(), "103");
    // A speed that cannot be sent, and one that can but differs.
    w->Model->setData(w->Model->index(0, speed), "40000", Qt::EditRole);
    // Step 5 held 105 and step 1 held 101, so together with the 40000 above exactly two cells
    // differ from the controller.
    w->Model->setData(w->Model->index(4, speed), "150", Qt::EditRole);
    w->CompareButton->click();
    ASSERT_TRUE(WaitFor([&] { return Idle(w) && w->Model->differences() == 2; }, 30000))
        << w->Status->text().toStdString();
    // This cell both differs and is out of range; the red of a value that cannot be sent must
    // still show after the compare.
    EXPECT_EQ(w->Model->index(0, speed).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    w->Table->setCurrentIndex(w->Model->index(4, speed));
    // Runs the event loop so that the new selection and colours are painted before the capture.
    QTest::qWait(300);
    ExpectCaptured(Screenshot("program_editor" + suffix + ".png"), *w);
    // Refused before anything is written.
    w->WriteButton->click();
    // Checked straight after the click, without waiting: the refusal has to come before a job is
    // started. The register number in the status reads the same in both languages.
    EXPECT_FALSE(w->running());
    EXPECT_TRUE(w->Status->text().contains("40031")) << w->Status->text().toStdString();
    QTest::qWait(200);
    ExpectCaptured(Screenshot("program_editor_refused" + suffix + ".png"), *w);
    w->close();
    // Carries out pending deleteLater calls now, while this pass's link, dialogs and host still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The language and the environment belong to the whole process, so both are put back at the end.
  InstallLanguage(*qApp, Language::Chinese);
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t::care

// Starts a private X server for the test, on a display it picks itself.
int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x800x24"),
                                              &k9t::care::g_haveDisplay);
}
