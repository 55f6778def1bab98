// The step-program editor through the real serial path against the virtual
// controller: a 24-step program read on the command line, edited in the
// editor without a controller (steps deleted, inserted, moved, a
// spreadsheet block pasted), saved, written back with verification and
// saved on the controller, which then holds the file, also after a power
// cycle; programs that cannot be sent are refused before anything is
// written; the window reads, writes and cancels between steps; a lost line
// says which steps were read.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <csignal>

#include "app/forms.h"
#include "app/host.h"
#include "care/tools_menu.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::care {
namespace {

using k9t::testing::SimProcess;
using k9t::testing::WaitFor;

struct ToolRun {
  int rc;
  QString out, err;
};

ToolRun Tool(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(K9T_TOOL_PATH), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// A controller with a 24-step project, standing on step 2.
QByteArray TwentyFourSteps() {
  QByteArray state = "# k9t-sim saved parameters v1\n40026=24\n40040=2\n40050=3\n";
  for (int s = 1; s <= 24; ++s)
    state += QStringLiteral(
                 "step%1.40027=%6\nstep%1.40031=%2\nstep%1.40032=%3\nstep%1.40035=%4\n"
                 "step%1.40103=%5\nstep%1.40104=1\nstep%1.40101=1\n")
                 .arg(s)
                 .arg(100 + s)
                 .arg(s * 1234)
                 .arg(s * 10)
                 .arg(s * 2000)
                 .arg(s % 5)
                 .toUtf8();
  return state;
}

// The steps the controller saved: its state file's `stepK.N=v` lines.
QMap<int, Values> SavedSteps(const QString& stateFile) {
  QFile f(stateFile);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QMap<int, Values> steps;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.startsWith("step")) continue;
    const int dot = line.indexOf('.'), eq = line.indexOf('=');
    steps[line.mid(4, dot - 4).toInt()][line.mid(dot + 1, eq - dot - 1).toInt()] =
        static_cast<quint16>(line.mid(eq + 1).toInt());
  }
  return steps;
}

class ProgramE2e : public ::testing::Test {
 protected:
  ProgramE2e() {
    QFile f(state());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TwentyFourSteps());
  }
  ~ProgramE2e() override { qunsetenv("K9T_PORT_4"); }
  QString state() const { return dir.filePath("controller.state"); }
  QString dump() const { return dir.filePath("registers"); }
  QStringList simArgs() const { return {"--state", state(), "--dump", dump()}; }

  // The controller holds the program: every step read back equal, the header
  // and the current step's window in its dump, every step in what it saved.
  void ExpectHolds(SimProcess& sim, const Program& p, const QString& file) {
    const ToolRun compare = Tool({"program", "compare", "--port", sim.device(), "--id", "1", file});
    EXPECT_EQ(compare.rc, 0) << compare.out.toStdString() << compare.err.toStdString();
    ASSERT_TRUE(WaitFor([&] { return sim.registers(dump()).value(40026) == p.total(); }));
    const QMap<int, int> dumped = sim.registers(dump());
    const Values header = HeaderWords(p);
    for (auto it = header.begin(); it != header.end(); ++it)
      EXPECT_EQ(dumped.value(it.key()), it.value()) << it.key();
    const Values window = StepWords(p.steps[std::size_t(p.currentStep - 1)]);
    for (auto it = window.begin(); it != window.end(); ++it)
      if (it.key() < 40037 || it.key() > 40039) {  // this controller keeps one step loop
        EXPECT_EQ(dumped.value(it.key()), it.value()) << it.key();
      }
    const QMap<int, Values> saved = SavedSteps(state());
    for (int s = 1; s <= p.total(); ++s) {
      const Values kept = saved.value(s), want = StepWords(p.steps[std::size_t(s - 1)]);
      // The state file leaves out what is 0.
      for (auto it = want.begin(); it != want.end(); ++it)
        if (it.key() < 40037 || it.key() > 40039) {
          EXPECT_EQ(kept.value(it.key()), it.value()) << "step " << s << " register " << it.key();
        }
    }
  }

  QTemporaryDir dir;
};

// The main screen with the editor opened from its menu "工具".
struct Editor {
  ~Editor() {
    if (w) w->close();
  }
  bool idle() const {
    return !w->running() && !w->Status->text().startsWith(QStringLiteral("正在"));
  }
  k9t::testing::ScriptedDialogs dialogs;
  Module1 link;
  Host host{link, dialogs, [] { return std::make_unique<SerialPortLine>(); }};
  Form1& main = Shown();
  ProgramWindow* w = Opened();

 private:
  Form1& Shown() {
    RegisterForms(host);
    host.Show(screens::kMain);
    return *static_cast<Form1*>(host.current());
  }
  ProgramWindow* Opened() {
    main.Text5->setText("4");
    main.findChild<QAction*>("ProgramAction")->trigger();
    return main.findChild<ProgramWindow*>();
  }
};

TEST_F(ProgramE2e, ReadEditedOfflineWrittenBackVerifiedAndKeptOverAPowerCycle) {
  SimProcess sim(simArgs());
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString read = dir.filePath("read.json"), edited = dir.filePath("edited.json");
  const ToolRun r = Tool({"program", "read", "--port", sim.device(), "--id", "1", read});
  ASSERT_EQ(r.rc, 0) << r.err.toStdString();
  QString error;
  const auto original = LoadProgram(read, &error);
  ASSERT_TRUE(original) << error.toStdString();
  ASSERT_EQ(original->total(), 24);
  EXPECT_EQ(original->currentStep, 2);
  EXPECT_EQ(original->steps[2][std::size_t(ColumnOf(40032))], 3 * 1234);
  EXPECT_EQ(sim.registers(dump()).value(40040), 2);  // put back

  // Offline: the editor has no line while it edits.
  qputenv("K9T_PORT_4", "/dev/null/no-controller");
  Program expected = *original;
  {
    Editor e;
    ASSERT_NE(e.w, nullptr);
    ProgramWindow& w = *e.w;
    w.FileBox->setText(read);
    w.OpenButton->click();
    ASSERT_EQ(w.Model->program(), *original) << w.Status->text().toStdString();
    // Delete steps 3 and 4.
    w.Table->selectionModel()->select(
        QItemSelection(w.Model->index(2, 0), w.Model->index(3, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w.DeleteButton->click();
    expected.steps.erase(expected.steps.begin() + 2, expected.steps.begin() + 4);
    // Insert an empty step before step 5, and move step 1 down twice.
    w.Table->selectionModel()->clearSelection();
    w.Table->setCurrentIndex(w.Model->index(4, 0));
    w.InsertButton->click();
    expected.steps.insert(expected.steps.begin() + 4, Program::EmptyStep());
    w.Table->selectionModel()->clearSelection();
    w.Table->setCurrentIndex(w.Model->index(0, 0));
    w.DownButton->click();
    w.DownButton->click();
    std::rotate(expected.steps.begin(), expected.steps.begin() + 1, expected.steps.begin() + 3);
    ASSERT_EQ(w.Model->program().steps, expected.steps);
    // A block from a spreadsheet at step 23, column 40031: two rows, one new.
    w.Table->selectionModel()->clearSelection();
    w.Table->setCurrentIndex(w.Model->index(22, ColumnOf(40031)));
    ASSERT_TRUE(w.pasteText("1500\t12.34\t2\r\n77\t0.05\t8\r\n")) << w.Status->text().toStdString();
    expected.steps.push_back(Program::EmptyStep());
    for (int r2 = 0; r2 < 2; ++r2) {
      auto& step = expected.steps[std::size_t(22 + r2)];
      step[std::size_t(ColumnOf(40031))] = r2 == 0 ? 1500 : 77;
      step[std::size_t(ColumnOf(40032))] = r2 == 0 ? 1234 : 5;
      step[std::size_t(ColumnOf(40034))] = r2 == 0 ? 2 : 8;
    }
    w.CurrentBox->setText("23");
    emit w.CurrentBox->editingFinished();
    expected.currentStep = 23;
    EXPECT_EQ(w.Model->program(), expected);
    EXPECT_EQ(w.TotalBox->text(), "24");
    // Undo and redo the paste.
    w.UndoButton->click();
    w.UndoButton->click();
    EXPECT_EQ(w.Model->program().total(), 23);
    w.RedoButton->click();
    w.RedoButton->click();
    EXPECT_EQ(w.Model->program(), expected);
    w.FileBox->setText(edited);
    w.SaveButton->click();
    EXPECT_TRUE(w.Status->text().startsWith(QStringLiteral("已保存")))
        << w.Status->text().toStdString();
  }
  ASSERT_EQ(LoadProgram(edited, &error), expected) << error.toStdString();

  const ToolRun differs = Tool({"program", "compare", "--port", sim.device(), "--id", "1", edited});
  EXPECT_EQ(differs.rc, 1);
  EXPECT_TRUE(differs.out.contains(QStringLiteral("第23步 40031 电机1速度：文件 1500，控制器 123")))
      << differs.out.toStdString();
  const ToolRun write =
      Tool({"program", "write", "--port", sim.device(), "--id", "1", edited, "--save"});
  ASSERT_EQ(write.rc, 0) << write.out.toStdString() << write.err.toStdString();
  EXPECT_TRUE(write.err.contains(QStringLiteral("控制器已保存参数")));
  ExpectHolds(sim, expected, edited);

  ::kill(static_cast<pid_t>(sim.process().processId()), SIGHUP);  // power off and on
  QTest::qWait(300);
  ExpectHolds(sim, expected, edited);
  // Written again, nothing differs.
  const ToolRun again = Tool({"program", "write", "--port", sim.device(), "--id", "1", edited});
  EXPECT_EQ(again.rc, 0);
  EXPECT_TRUE(again.out.isEmpty()) << again.out.toStdString();
}

TEST_F(ProgramE2e, AProgramThatCannotBeSentIsRefusedBeforeAnythingIsWritten) {
  SimProcess sim(simArgs());
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString read = dir.filePath("read.json");
  ASSERT_EQ(Tool({"program", "read", "--port", sim.device(), "--id", "1", read}).rc, 0);
  QFile f(read);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString good = QString::fromUtf8(f.readAll());
  QString error;
  Program full = LoadProgram(read, &error).value();
  full.steps.push_back(Program::EmptyStep());
  const struct {
    const char* what;
    QByteArray text;
    const char* says;
  } cases[] = {
      {"a value out of range", QString(good).replace("\"value\": 105", "\"value\": 40000").toUtf8(),
       "第5步“电机1速度”（40031）为 40000：必须在 0 到 32767 之间"},
      {"25 steps", ProgramToJson(full, 1), "工程有 25 步：总步数最大24"},
      {"a current step beyond the total",
       QString(good)
           .replace(QRegularExpression(R"("number": 40040,\s*"value": 2)"),
                    "\"number\": 40040, \"value\": 25")
           .toUtf8(),
       "当前步（40040）为 25：必须在 1 到总步数 24 之间"},
      {"a broken file", good.left(good.size() / 2).toUtf8(), "不是有效的 JSON"},
  };
  const QMap<int, int> before = sim.registers(dump());
  for (const auto& c : cases) {
    const QString file = dir.filePath("bad.json");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.text);
    out.close();
    const ToolRun w =
        Tool({"program", "write", "--port", sim.device(), "--id", "1", file, "--save"});
    EXPECT_EQ(w.rc, 1) << c.what;
    EXPECT_TRUE(w.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << w.err.toStdString();
    EXPECT_TRUE(w.out.isEmpty()) << c.what;
    EXPECT_EQ(Tool({"program", "compare", "--port", sim.device(), "--id", "1", file}).rc, 2)
        << c.what;
  }
  QTest::qWait(150);
  EXPECT_EQ(sim.registers(dump()), before);
  EXPECT_EQ(Tool({"program", "compare", "--port", sim.device(), "--id", "1", read}).rc, 0);
  // Usage errors.
  EXPECT_EQ(Tool({"program", "send", "--port", sim.device(), "--id", "1", read}).rc, 2);
  EXPECT_EQ(Tool({"program", "read", "--port", sim.device(), read}).rc, 2);
  EXPECT_EQ(Tool({"program", "read", "--port", sim.device(), "--id", "1", read, "--save"}).rc, 2);
}

TEST_F(ProgramE2e, TheWindowWritesWhatDiffersCancelsBetweenStepsAndSaysWhatALostLineRead) {
  SimProcess sim(simArgs());
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());
  Editor e;
  ASSERT_NE(e.w, nullptr);
  ProgramWindow& w = *e.w;
  w.IdBox->setText("1");
  w.ReadButton->click();
  ASSERT_TRUE(WaitFor([&] { return e.idle() && w.Model->rowCount() == 24; }, 30000))
      << w.Status->text().toStdString();
  const Program original = w.Model->program();

  // Every step changed; the cancel comes while step 3 is being written.
  Program changed = original;
  for (auto& step : changed.steps) step[std::size_t(ColumnOf(40099))] = 7;
  changed.steps.pop_back();
  w.Model->change(changed, "test");
  int cancelAt = -1;
  QObject::connect(w.Progress, &QProgressBar::valueChanged, &w, [&](int v) {
    // The write job: a page (2), then the step's frames and read-backs.
    if (cancelAt < 0 && w.Status->text() == QStringLiteral("正在写入…") && v == 13) {
      cancelAt = v;
      w.CancelButton->click();
    }
  });
  e.dialogs.answer = false;
  w.WriteButton->click();
  ASSERT_TRUE(WaitFor(
      [&] { return e.idle() && !w.Status->text().contains(QStringLiteral("取消…")); }, 30000));
  ASSERT_GT(cancelAt, 0);
  EXPECT_TRUE(w.Status->text().startsWith(QStringLiteral("已取消（在两步之间）")))
      << w.Status->text().toStdString();
  EXPECT_EQ(sim.registers(dump()).value(40040), 2);  // the controller's own step back
  // The controller holds whole steps: the new steps 1 to n, the old ones after.
  ProgramReadJob check;
  {
    Runner runner(std::make_unique<SerialPortLine>());
    QString error;
    ASSERT_TRUE(runner.Start({sim.device(), 1, 9600}, &check, &error));
    ASSERT_TRUE(WaitFor([&] { return !runner.Running(); }, 30000));
  }
  const Program now = check.program();
  ASSERT_EQ(now.total(), 24);  // the total shrinks only at the end
  int fresh = 0;
  for (int s = 1; s <= 23; ++s) {
    const auto& have = now.steps[std::size_t(s - 1)];
    if (have == changed.steps[std::size_t(s - 1)])
      ++fresh;
    else
      EXPECT_EQ(have, original.steps[std::size_t(s - 1)]) << "step " << s << " half written";
  }
  EXPECT_GE(fresh, 1);
  EXPECT_LT(fresh, 23);

  // Written to the end, then saved.
  e.dialogs.answer = true;
  w.WriteButton->click();
  ASSERT_TRUE(WaitFor(
      [&] { return e.idle() && w.Status->text().contains(QStringLiteral("控制器已保存参数")); },
      30000))
      << w.Status->text().toStdString();
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("写完的步")))
      << w.Status->text().toStdString();
  w.CompareButton->click();
  ASSERT_TRUE(WaitFor(
      [&] { return e.idle() && w.Status->text().contains(QStringLiteral("完全相同")); }, 30000))
      << w.Status->text().toStdString();

  // The adapter pulled while reading.
  QObject::connect(w.Progress, &QProgressBar::valueChanged, &w, [&](int v) {
    if (v == 40 && sim.running()) sim.kill();
  });
  w.ReadButton->click();
  ASSERT_TRUE(WaitFor(
      [&] { return e.idle() && w.Status->text().contains(QStringLiteral("读取中断")); }, 30000))
      << w.Status->text().toStdString();
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("已读取第1到第")))
      << w.Status->text().toStdString();
  EXPECT_EQ(w.Model->program().total(), 23);  // the table as it was
}

TEST_F(ProgramE2e, TheEditorKeepsFilesPastesAndChecksWithoutAController) {
  qputenv("K9T_PORT_4", "/dev/null/no-controller");
  Editor e;
  ASSERT_NE(e.w, nullptr);
  ProgramWindow& w = *e.w;
  const int speed = ColumnOf(40031), distance = ColumnOf(40032);
  EXPECT_EQ(w.Model->rowCount(), 1);
  EXPECT_TRUE(
      w.Model->headerData(speed, Qt::Horizontal, Qt::ToolTipRole).toString().contains("32767"));
  EXPECT_TRUE(w.Model->headerData(distance, Qt::Horizontal, Qt::ToolTipRole)
                  .toString()
                  .contains("40032 40033"));
  // Motor 2's fields are headed on green, as on the project screen; motor 1's are not.
  EXPECT_EQ(
      w.Model->headerData(ColumnOf(40102), Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
      QColor(0, 255, 0));
  EXPECT_FALSE(w.Model->headerData(speed, Qt::Horizontal, Qt::BackgroundRole).isValid());

  // A block of three rows pasted at the first step's speed.
  w.Table->setCurrentIndex(w.Model->index(0, speed));
  ASSERT_TRUE(w.pasteText("10\t1.5\n20\t2.25\n30\t-1\n"));
  ASSERT_EQ(w.Model->rowCount(), 3);
  EXPECT_EQ(w.TotalBox->text(), "3");
  EXPECT_EQ(w.Model->index(1, distance).data().toString(), "2.25");
  EXPECT_EQ(w.Model->index(2, distance).data(Qt::BackgroundRole).value<QColor>(),
            QColor(255, 0, 0));
  EXPECT_TRUE(w.Model->index(2, distance)
                  .data(Qt::ToolTipRole)
                  .toString()
                  .contains(QStringLiteral("0 到 21474836.47")));
  // Copied out as a spreadsheet takes it.
  w.Table->selectionModel()->select(
      QItemSelection(w.Model->index(0, speed), w.Model->index(1, distance)),
      QItemSelectionModel::ClearAndSelect);
  w.CopyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "10\t1.5\n20\t2.25\n");
  // Too many rows or columns: nothing pasted.
  w.Table->setCurrentIndex(w.Model->index(2, ColumnOf(40103)));
  EXPECT_FALSE(w.pasteText("1\t2\n"));
  w.Table->setCurrentIndex(w.Model->index(2, 0));
  EXPECT_FALSE(w.pasteText(QStringLiteral("1\n").repeated(23)));
  EXPECT_EQ(w.Model->rowCount(), 3);

  // A program with a problem is saved nowhere.
  const QString file = dir.filePath("p.json"), csv = dir.filePath("p.csv");
  w.FileBox->setText(file);
  w.SaveButton->click();
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("第3步"))) << w.Status->text().toStdString();
  EXPECT_FALSE(QFile::exists(file));
  w.Model->setData(w.Model->index(2, distance), "3", Qt::EditRole);
  w.ProjectBox->setText("2");
  emit w.ProjectBox->editingFinished();
  EXPECT_TRUE(w.ProjectBox->styleSheet().contains("255, 0, 0"));
  w.SaveButton->click();
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("工程号必须为1")))
      << w.Status->text().toStdString();
  EXPECT_FALSE(QFile::exists(file));
  w.UndoButton->click();
  EXPECT_EQ(w.ProjectBox->text(), "1");
  w.SaveButton->click();
  ASSERT_TRUE(QFile::exists(file)) << w.Status->text().toStdString();

  // CSV out and back in.
  const Program saved = w.Model->program();
  w.CsvBox->setText(csv);
  w.ExportButton->click();
  w.Table->selectRow(0);
  w.DeleteButton->click();
  EXPECT_EQ(w.Model->rowCount(), 2);
  w.ImportButton->click();
  EXPECT_EQ(w.Model->program(), saved) << w.Status->text().toStdString();
  // A file with a cell that is no number replaces nothing and names the cell.
  {
    QFile bad(dir.filePath("bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("40031;40032 40033\r1500;12,34\rN/A;1\r");
  }
  w.CsvBox->setText(dir.filePath("bad.csv"));
  w.ImportButton->click();
  EXPECT_EQ(w.Model->program(), saved);
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("没有导入")));
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("第3行第1列"))) << w.Status->text().toStdString();
  w.CsvBox->setText(csv);

  // At most 24 steps.
  for (int i = 0; i < 25; ++i) w.InsertButton->click();
  EXPECT_EQ(w.Model->rowCount(), 24);
  EXPECT_TRUE(w.Status->text().contains(QStringLiteral("总步数最大24")));

  // A parameter backup's project opens.
  Snapshot backup;
  backup.registers = {{40025, 1}, {40026, 1}, {40050, 4}};
  backup.steps[1] = {{40031, 321}};
  QString error;
  ASSERT_TRUE(SaveFile(dir.filePath("backup.json"), backup, &error));
  w.FileBox->setText(dir.filePath("backup.json"));
  w.OpenButton->click();
  EXPECT_EQ(w.Model->rowCount(), 1);
  EXPECT_EQ(w.Model->index(0, speed).data().toString(), "321");
  EXPECT_EQ(w.LoopsBox->text(), "4");

  // Changes not kept anywhere: the window asks before it closes.
  w.Model->setData(w.Model->index(0, speed), "5", Qt::EditRole);
  e.dialogs.answer = false;
  w.close();
  EXPECT_TRUE(w.isVisible());
  ASSERT_FALSE(e.dialogs.asked.isEmpty());
  EXPECT_TRUE(e.dialogs.asked.last().contains(QStringLiteral("还没有保存")));
  e.dialogs.answer = true;
}

}  // namespace
}  // namespace k9t::care
