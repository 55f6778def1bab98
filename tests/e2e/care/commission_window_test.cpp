// The acceptance run in its real window under Xvfb, against the virtual
// controller on a pseudo-terminal, driven through the X server: "工具" →
// "调试验收…" from the main screen's menu, "开始", the go ahead "机器将要运动"
// answered once, each step's result as it comes, the report at the end; a
// second run stopped half-way by Esc, a third by "停止" and a fourth by the
// main screen's "急停" (the window leaves the main screen within reach, its
// other commands held), each stopping the machine and writing the report of
// what was done; No moves nothing.
// Screenshots in build/artifacts/commission/ (commission-en/ with
// K9T_TEST_LANG=en).
#include "care/commission_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/private_display.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_input.h"
#include "translations/language.h"

namespace k9t::care {
namespace {

using k9t::testing::WaitFor;
using k9t::testing::XClick;
using k9t::testing::XClickAt;
using k9t::testing::XKey;

bool g_haveDisplay = false;
bool g_haveWindowManager = false;

bool English() {
  return qEnvironmentVariable("K9T_TEST_LANG") == QLatin1String("en");
}
QString T(const char* context, const char* text) {
  return QCoreApplication::translate(context, text);
}

QString Screenshot(const QString& name) {
  const QString dir =
      QStringLiteral(K9T_ARTIFACT_DIR) + (English() ? "/commission-en" : "/commission");
  QDir().mkpath(dir);
  const QString file = QDir(dir).filePath(name);
  QTest::qWait(250);
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", file});
  import.waitForFinished(20000);
  return import.exitCode() == 0 ? file : QString();
}

QMessageBox* Question() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->objectName() == "QuestionBox")
      return box;
  return nullptr;
}

QString Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class CommissionInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
    if (!g_haveWindowManager) GTEST_SKIP() << "openbox is not installed: no window manager";
    if (English()) {
      ASSERT_TRUE(InstallLanguage(*qApp, Language::English));
    }
    QFile state(dir.filePath("state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(
        "# k9t-sim saved parameters v1\n40009=600\n40087=600\n40026=3\n40050=0\n"
        "step1.40031=300\nstep1.40032=9000\nstep1.40035=100\nstep2.40102=300\n"
        "step2.40103=18000\nstep2.40035=100\nstep3.40031=300\nstep3.40032=9000\n"
        "step3.40030=1\nstep3.40035=100\n");
    state.close();
    sim = std::make_unique<testing::SimProcess>(
        QStringList{"--state", dir.filePath("state"), "--dump", dump()});
    ASSERT_TRUE(sim->running()) << sim->error().toStdString();
    qputenv("K9T_PORT_4", sim->device().toUtf8());
  }
  void TearDown() override {
    host.reset();
    if (English()) InstallLanguage(*qApp, Language::Chinese);
  }
  QString dump() const { return dir.filePath("registers"); }

  // The main screen connected by a click on "设定", then "工具" → "调试验收…".
  CommissionWindow* Open() {
    host =
        std::make_unique<Host>(link, dialogs, [lines = Lines(QString())] { return lines.New(); });
    RegisterForms(*host);
    host->Show(1);
    auto& main = *static_cast<Form1*>(host->current());
    main.move(0, 0);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(XClick(main.Command4));
    EXPECT_TRUE(WaitFor([&] { return main.CommState == 100; }));
    auto* tools = main.findChild<QMenu*>("MenuTools");
    auto* bar = main.findChild<QMenuBar*>("MenuBar1");
    if (!tools || !bar) return nullptr;
    EXPECT_TRUE(XClickAt(bar->mapToGlobal(bar->actionGeometry(tools->menuAction()).center())));
    if (!WaitFor([&] { return tools->isVisible(); }, 5000)) return nullptr;
    QAction* action = main.findChild<QAction*>("CommissionAction");
    if (!action) return nullptr;
    EXPECT_TRUE(XClickAt(tools->mapToGlobal(tools->actionGeometry(action).center())));
    CommissionWindow* w = nullptr;
    WaitFor([&] { return (w = main.findChild<CommissionWindow*>()) != nullptr; }, 5000);
    if (w) {
      w->move(60, 40);
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    return w;
  }
  // "开始", and the go ahead answered `yes` by a click on its button.
  void Start(CommissionWindow& w, bool yes) {
    ASSERT_TRUE(XClick(w.StartButton));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = Question()) != nullptr; }, 5000));
    const QString said = box->text();
    EXPECT_TRUE(English() ? said.contains("machine", Qt::CaseInsensitive)
                          : said.startsWith("机器将要运动"))
        << said.toStdString();
    Screenshot(yes ? "question.png" : "question-no.png");
    ASSERT_TRUE(XClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No)));
    ASSERT_TRUE(WaitFor([&] { return Question() == nullptr; }, 5000));
  }
  QString Cell(const CommissionWindow& w, int row, int column) {
    return w.Results->item(row, column) ? w.Results->item(row, column)->text() : QString();
  }
  // The run stopped by `stop` once motor 1's angles are under way.
  void StopHalfWay(CommissionWindow& w, const QString& name, const std::function<void()>& stop) {
    const QString report = dir.filePath(name + ".html");
    w.ReportBox->setText(report);
    Start(w, true);
    ASSERT_TRUE(WaitFor(
        [&] { return Cell(w, 4, 1) == T("k9t::care::CommissionWindow", "进行中…"); }, 20000));
    QTest::qWait(300);
    stop();
    ASSERT_TRUE(WaitFor([&] { return !w.running(); }, 20000));
    EXPECT_TRUE(w.Status->text().startsWith(T("k9t::care::CommissionWindow", "运行已停止")))
        << w.Status->text().toStdString();
    EXPECT_EQ(Cell(w, 4, 1), T("k9t::care::Commission", "未通过"));
    EXPECT_EQ(Cell(w, 4, 2), T("k9t::care::Commission", "操作员中止了运行"));
    EXPECT_EQ(Cell(w, 9, 1), T("k9t::care::Commission", "未执行"));
    const QString html = Read(report);
    EXPECT_TRUE(html.contains(T("k9t::care::CommissionReport", "运行被中止")));
    EXPECT_TRUE(html.contains(T("k9t::care::Commission", "停止 %1 已确认").arg("00027")));
    QTest::qWait(300);
    const QMap<int, int> regs = sim->registers(dump());
    EXPECT_EQ(regs.value(40049), 0) << "motor 1 still moves";
    EXPECT_EQ(regs.value(40105), 0) << "motor 2 still moves";
    Screenshot(name + ".png");
  }

  QTemporaryDir dir;
  std::unique_ptr<testing::SimProcess> sim;
  Module1 link;
  QtDialogs dialogs;
  std::unique_ptr<Host> host;
};

TEST_F(CommissionInWindow, RunsFromTheMenuStopsByEscAndByItsButtonAndWritesTheReport) {
  CommissionWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->IdBox->text(), "1");
  Screenshot("window.png");

  // No: nothing moves, nothing is written.
  const QString report = dir.filePath("report.html");
  w->ReportBox->setText(report);
  Start(*w, false);
  EXPECT_FALSE(w->running());
  EXPECT_FALSE(QFile::exists(report));

  // The whole run.
  Start(*w, true);
  ASSERT_TRUE(WaitFor([&] { return !w->running() && QFile::exists(report); }, 90000));
  EXPECT_TRUE(w->Status->text().startsWith(T("k9t::care::CommissionWindow", "全部通过")))
      << w->Status->text().toStdString();
  ASSERT_EQ(w->Results->rowCount(), 10);
  for (int row = 0; row < 10; ++row)
    EXPECT_EQ(Cell(*w, row, 1), T("k9t::care::Commission", "通过"))
        << Cell(*w, row, 0).toStdString() << " " << Cell(*w, row, 2).toStdString();
  EXPECT_TRUE(Read(report).contains(T("k9t::care::CommissionReport", "全部通过")));
  Screenshot("passed.png");

  // Esc stops the machine half-way; so does "停止".
  StopHalfWay(*w, "stopped-by-esc", [&] {
    w->activateWindow();
    ASSERT_TRUE(XClick(w->Results));  // the window has the keyboard
    ASSERT_TRUE(XKey("Escape"));
  });
  EXPECT_TRUE(w->isVisible()) << "Esc stops the run; the window stays for its results";
  StopHalfWay(*w, "stopped-by-button", [&] { ASSERT_TRUE(XClick(w->CancelButton)); });

  // The main screen stays within reach while the window is open: its other
  // commands are held, and its "急停" stops the run's machine.
  auto& main = *static_cast<Form1*>(host->current());
  EXPECT_TRUE(main.Command13->isEnabled());
  for (QPushButton* held : {main.Command6, main.Command1, main.Command4})
    EXPECT_FALSE(held->isEnabled()) << held->objectName().toStdString();
  StopHalfWay(*w, "stopped-by-main-emergency-stop", [&] {
    main.raise();
    main.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return main.isActiveWindow(); }, 5000));
    ASSERT_TRUE(XClick(main.Command13));
  });
  // The window closed: the main screen's commands are back.
  w->close();
  ASSERT_TRUE(WaitFor([&] { return main.findChild<CommissionWindow*>() == nullptr; }, 5000));
  EXPECT_TRUE(main.Command6->isEnabled());
  EXPECT_TRUE(main.Command4->isEnabled());
}

}  // namespace
}  // namespace k9t::care

int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x1024x24"),
                                              &k9t::care::g_haveDisplay,
                                              &k9t::care::g_haveWindowManager);
}
