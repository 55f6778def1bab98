// The commissioning run as a script runs it: k9t-tool commission over a
// pseudo-terminal against the virtual controller. The clean run passes and
// leaves the controller as it found it; each line fault makes the steps
// say what happened, and the run ends; a stop signal stops the machine and
// the report tells what was done; bad input is refused before a byte goes
// out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <iostream>

#include "tests/support/sim_process.h"

namespace {

using k9t::testing::SimProcess;

// Motors at 600 r/min, so that the twelve angles take seconds, and a
// three-step project that runs until it is stopped.
const QStringList kMachine = {
    "40009=600",         "40087=600",        "40026=3",         "40050=0",
    "step1.40031=300",   "step1.40032=9000", "step1.40035=100", "step2.40102=300",
    "step2.40103=18000", "step2.40035=100",  "step3.40031=300", "step3.40032=9000",
    "step3.40030=1",     "step3.40035=100",
};

// The defaults stand for a run that never started. An rc of -1 also marks a crash or a kill, so it
// cannot be mistaken for the tool's own exit codes 0, 1 and 2.
struct ToolRun {
  int rc = -1;
  QString out, err;
  qint64 ms = 0;
};

// Each test gets its own temporary folder for the simulator's saved parameters, its register dump,
// the reference and the reports. Machine writes the parameters and gives the simulator's
// arguments, Run builds the tool's arguments, Tool runs it and Steps takes its output apart.
class Commission : public ::testing::Test {
 protected:
  // Rewrites the state file from scratch on each call, so a test that starts several simulators in
  // turn gives each the same parameters. It must be called before the simulator is constructed.
  QStringList Machine(const QStringList& extra = {}) {
    QFile f(dir.filePath("controller.state"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# k9t-sim saved parameters v1\n");
    for (const QString& l : kMachine + extra) f.write((l + "\n").toUtf8());
    return {"--state", f.fileName(), "--dump", dump()};
  }
  QString dump() const { return dir.filePath("registers"); }
  QString state() const { return dir.filePath("controller.state"); }

  // Runs the tool to its end (at most `limitMs`); `during` is called once
  // it runs, `afterMs` later.
  static ToolRun Tool(const QStringList& args, int limitMs = 120000,
                      const std::function<void(QProcess&)>& during = nullptr, int afterMs = 0) {
    QProcess p;
    // As a user whose locale is Chinese runs it: the words the cases read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables outrank LANG, so one inherited from the developer's shell would change the
    // language and break every comparison with Chinese text.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(name));
    env.insert("LANG", "zh_CN.UTF-8");
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(K9T_TOOL_PATH), args);
    // The default result carries rc -1, which fails the caller's check of the exit code.
    if (!p.waitForStarted(10000)) return {};
    if (during) {
      // Serves as a delay that ends early if the tool does; `during` is then left out, as there is
      // no running process to act on.
      p.waitForFinished(afterMs);
      if (p.state() == QProcess::Running) during(p);
    }
    // The limit counts from here, so with `during` the whole run may take afterMs + limitMs.
    const bool ended = p.waitForFinished(limitMs);
    if (!ended) {
      // Ends a hung run so that its output can still be collected and the QProcess is not
      // destroyed with a live child.
      p.kill();
      p.waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "the run did not end within " << limitMs << " ms";
    // exitCode() means nothing after a crash, so death by a signal becomes -1. The stop signal
    // test relies on this: its expected 1 shows that the tool handled the signal and exited by
    // itself.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()), clock.elapsed()};
  }
  // `more` goes last, so a test can add options without repeating the port, the ID and the report
  // path.
  QStringList Run(const SimProcess& sim, const QString& report, const QStringList& more = {}) {
    return QStringList{"commission", "--port", sim.device(), "--id", "1", "--report", report} +
           more;
  }
  // A backup of the controller as it is now, as the reference.
  QString Reference(const SimProcess& sim) {
    const QString path = dir.filePath("reference.json");
    const ToolRun r = Tool({"backup", "--port", sim.device(), "--id", "1", path});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    return path;
  }
  // A file that cannot be opened reads as empty, which makes the checks for expected text fail
  // without a separate check on the open.
  static QString Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The step lines the tool prints: status, title, reason.
  static QMap<QString, QPair<QString, QString>> Steps(const QString& out) {
    QMap<QString, QPair<QString, QString>> steps;
    for (const QString& line : out.split(u'\n')) {
      const QStringList cells = line.split(u'\t');
      // Lines with no tab are other output and are passed over. "通过", tab, "线路" gives steps["线路"]
      // = {"通过", ""}: value(2) supplies the empty reason where indexing would go out of range. A
      // title printed twice keeps its last line.
      if (cells.size() >= 2) steps.insert(cells[1], {cells[0], cells.value(2)});
    }
    return steps;
  }
  // The temporary folder goes with the fixture, so whatever is to be looked at after the test
  // belongs here.
  static QString Artifacts() {
    const QString d = QStringLiteral(K9T_ARTIFACT_DIR "/commission");
    QDir().mkpath(d);
    return d;
  }

  QTemporaryDir dir;
};

// These must match the titles the tool prints character for character, since they are the keys
// into Steps. Their order is also the column order of the fault table.
const QStringList kTitles = {"线路",
                             "控制器与参数",
                             "回零（电机1）",
                             "回零（电机2）",
                             "十二个角度（电机1）",
                             "十二个角度（电机2）",
                             "正转、反转和停止（电机1）",
                             "正转、反转和停止（电机2）",
                             "运行工程",
                             "工程步"};

TEST_F(Commission, TheWholeRunPassesAndLeavesTheControllerAsItFoundIt) {
  SimProcess sim(Machine());
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString reference = Reference(sim);
  // Taken after the backup and before the first run, so the comparison at the end covers both runs
  // and nothing else.
  const QByteArray savedBefore = Read(state()).toUtf8();
  const QMap<int, int> before = sim.registers(dump());
  // Both runs use the same simulator, so the second also shows that the first left the machine fit
  // for another run.
  for (const QString& kind : {QStringLiteral("html"), QStringLiteral("pdf")}) {
    SCOPED_TRACE(kind.toStdString());
    const QString report = dir.filePath("report." + kind);
    const ToolRun r = Tool(Run(sim, report, {"--reference", reference, "--yes"}));
    ASSERT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
    const auto steps = Steps(r.out);
    for (const QString& title : kTitles) {
      ASSERT_TRUE(steps.contains(title)) << title.toStdString() << "\n" << r.out.toStdString();
      EXPECT_EQ(steps[title].first, "通过")
          << title.toStdString() << steps[title].second.toStdString();
    }
    QFile::copy(report, Artifacts() + "/clean." + kind);
    if (kind == "html") {
      const QString html = Read(report);
      for (const char* part : {"调试验收报告", "全部通过", "k9t-tool 0.", "40017 设备ID 1",
                               "电机1启动频率", "工程号 1，总步数 3", "data:image/png;base64,",
                               "调试工程师", "验收人", "恢复为", "各步骤的传输时间合计"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
      // Self-contained: every picture is inside the file.
      EXPECT_FALSE(QRegularExpression(R"(src="(?!data:))").match(html).hasMatch());
    } else {
      // Only the signature is looked at here: the rest of a PDF is binary and does not survive
      // being decoded as UTF-8.
      EXPECT_TRUE(Read(report).startsWith("%PDF"));
      // A missing tool costs only the look at the pages. pdfinfo comes in the same package, so its
      // check is passed over too.
      if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        std::cout << "pdftoppm (poppler-utils) not found: the pages are not drawn\n";
        continue;
      }
      QProcess pages;
      // pdftoppm adds the page number to the prefix, and pads it with zeros once there are ten
      // pages or more. The two names checked below therefore hold for a report of two to nine
      // pages.
      pages.start("pdftoppm", {"-r", "60", "-png", report, Artifacts() + "/clean-page"});
      ASSERT_TRUE(pages.waitForFinished(60000));
      EXPECT_EQ(pages.exitCode(), 0);
      EXPECT_TRUE(QFile::exists(Artifacts() + "/clean-page-1.png"));
      EXPECT_TRUE(QFile::exists(Artifacts() + "/clean-page-2.png"));
      QProcess info;
      info.start("pdfinfo", {report});
      ASSERT_TRUE(info.waitForFinished(30000));
      // pdfinfo puts the name of a known paper size in brackets after the page's measurements.
      EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("(A4)"));
    }
  }
  // Nothing saved, and the registers the run wrote hold what they held.
  EXPECT_EQ(Read(state()).toUtf8(), savedBefore);
  // Gives the simulator time to bring its dump up to date before it is read.
  QThread::msleep(300);
  const QMap<int, int> after = sim.registers(dump());
  for (int n : {40010, 40011, 40012, 40088, 40089, 40090, 40076, 40094, 40040, 40050})
    EXPECT_EQ(after.value(n), before.value(n)) << n;
  // 40049 and 40105 are nonzero while motor 1 and motor 2 move, so zero means that each has come
  // to rest.
  EXPECT_EQ(after.value(40049), 0);
  EXPECT_EQ(after.value(40105), 0);
  EXPECT_EQ(after.value(40042), 0) << "the project still runs";
}

TEST_F(Commission, RelativeMotorsGoTheirDistanceAndComeBackAndADifferentReferenceFailsInUnits) {
  // 40076/40094 at 0: relative; the direction is turned round for the way
  // back and put back at the end.
  SimProcess sim(Machine({"40076=0", "40094=0", "40012=1"}));
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  QString reference = Reference(sim);
  // The reference says 300 Hz for motor 1's start frequency; the controller has 200.
  QFile f(reference);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QJsonObject file = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  QJsonArray registers = file["registers"].toArray();
  for (qsizetype i = 0; i < registers.size(); ++i) {
    QJsonObject r = registers[i].toObject();
    if (r["number"].toInt() != 40003) continue;
    // Guards the premise of the edit: if the simulator's default changed, the expected "参考 300，控制器
    // 200" would no longer fit, and the test should stop here.
    ASSERT_EQ(r["value"].toInt(), 200);
    // toObject() gave a copy, so the change has to be put back into the array, and the array back
    // into the file's object, before it is written.
    r["value"] = 300;
    registers[i] = r;
  }
  file["registers"] = registers;
  // Without truncation a shorter new text would leave the tail of the old one behind and spoil the
  // JSON.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QJsonDocument(file).toJson());
  f.close();
  const QMap<int, int> before = sim.registers(dump());
  const QString report = dir.filePath("relative.html");
  // Uses both ways of naming several steps to skip, a list with commas and the option repeated, so
  // both have to be understood.
  const ToolRun r =
      Tool(Run(sim, report,
               {"--reference", reference, "--yes", "--skip", "jog,project", "--skip", "program"}));
  // One failed step is enough for exit code 1, though the moves after it still run and pass.
  EXPECT_EQ(r.rc, 1) << r.out.toStdString() << r.err.toStdString();
  const auto steps = Steps(r.out);
  EXPECT_EQ(steps["控制器与参数"].first, "未通过");
  EXPECT_TRUE(steps["控制器与参数"].second.contains("1 项参数与参考备份不同"))
      << steps["控制器与参数"].second.toStdString();
  EXPECT_EQ(steps["十二个角度（电机1）"].first, "通过")
      << steps["十二个角度（电机1）"].second.toStdString();
  EXPECT_EQ(steps["十二个角度（电机2）"].first, "通过")
      << steps["十二个角度（电机2）"].second.toStdString();
  EXPECT_EQ(steps["运行工程"].first, "跳过");
  const QString html = Read(report);
  EXPECT_TRUE(html.contains("电机1启动频率：参考 300，控制器 200")) << "the difference in units";
  EXPECT_TRUE(html.contains("相对定位"));
  EXPECT_TRUE(html.contains("class=\"diff\""));
  QThread::msleep(300);
  const QMap<int, int> after = sim.registers(dump());
  // 40012 started at 1, so this also catches a direction left turned round after the way back.
  for (int n : {40010, 40011, 40012, 40088, 40089, 40090})
    EXPECT_EQ(after.value(n), before.value(n)) << n;
}

TEST_F(Commission, BadInputIsRefusedInWordsAndNothingIsSent) {
  // --verbose makes the simulator log the requests it receives; the check at the end looks for
  // those log lines and would prove nothing without it.
  SimProcess sim(Machine() + QStringList{"--verbose"});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString notBackup = dir.filePath("notes.json");
  QFile n(notBackup);
  ASSERT_TRUE(n.open(QIODevice::WriteOnly));
  // Well-formed JSON of another format, next to a file that is no JSON and one that does not
  // exist: three ways for a reference to be unusable.
  n.write("{\"format\": \"something else\"}");
  n.close();
  const QString text = dir.filePath("notes.txt");
  QFile t(text);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("hello");
  t.close();
  const QString folder = dir.filePath("a-folder.html");
  // A folder whose name ends in .html passes the check of the extension, so the refusal has to
  // come from looking at the target itself.
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString fifo = dir.filePath("fifo.html");
  // Opening a FIFO for writing blocks until somebody reads it, so a tool that simply opened its
  // report would hang here.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  // Shared by the cases whose report path is fine. It must never come into being, which shows that
  // a refused run leaves no report behind.
  const QString good = dir.filePath("good.html");
  struct Case {
    QStringList args;
    const char* says;
  };
  const QString port = sim.device();
  const QStringList base = {"commission", "--port", port, "--id", "1"};
  // Each case has one thing wrong and the rest in order, so the message can be traced to it. 0, -1
  // and 1000000000 are numbers outside 1 to 100, whereas "1e9" is turned down as written.
  const std::vector<Case> cases = {
      {base + QStringList{"--reference", notBackup, "--yes", "--report", good}, "参考备份不能用"},
      {base + QStringList{"--reference", text, "--yes", "--report", good}, "参考备份不能用"},
      {base + QStringList{"--reference", dir.filePath("missing.json"), "--yes", "--report", good},
       "参考备份不能用"},
      {base + QStringList{"--yes", "--report", folder}, "a-folder.html"},
      {base + QStringList{"--yes", "--report", fifo}, "fifo.html"},
      {base + QStringList{"--yes", "--report", dir.filePath("no/such/folder/r.html")}, "r.html"},
      {base + QStringList{"--cycles", "0", "--yes", "--report", good}, "--cycles 取 1 到 100"},
      {base + QStringList{"--cycles", "-1", "--yes", "--report", good}, "--cycles 取 1 到 100"},
      {base + QStringList{"--cycles", "1e9", "--yes", "--report", good}, "“1e9”不行"},
      {base + QStringList{"--cycles", "1000000000", "--yes", "--report", good},
       "--cycles 取 1 到 100"},
      {base + QStringList{"--cycles", "three", "--yes", "--report", good}, "--cycles"},
      {base + QStringList{"--report", good}, "--yes"},
      {base + QStringList{"--skip", "dance", "--yes", "--report", good}, "没有“dance”这个步骤"},
      {base + QStringList{"--yes", "--report", dir.filePath("r.txt")}, ".html 或 .pdf"},
      {base + QStringList{"--yes"}, "缺少 --report"},
      {QStringList{"commission", "--id", "1", "--yes", "--report", good}, "缺少 --port"},
      {QStringList{"commission", "--port", port, "--id", "0", "--yes", "--report", good}, "--id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    // A refusal needs no motion, so a short limit is enough, and it turns a hang on the FIFO into
    // a failure.
    const ToolRun r = Tool(c.args, 15000);
    // 2 means refused before the run, as against 1 for a run with a step that did not pass.
    EXPECT_EQ(r.rc, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(good));
  }
  // Not one request reached the controller.
  sim.stop();
  const QString log = QString::fromUtf8(sim.process().readAllStandardError());
  EXPECT_FALSE(log.contains("k9t-sim: rx")) << log.toStdString();
}

// The faults of a line, each on a whole run: every step tells what
// happened, and the run ends.
TEST_F(Commission, EachLineFaultIsToldStepByStepAndTheRunEnds) {
  struct Fault {
    const char* name;
    QStringList sim;
    bool lose = false;  // the controller goes away 2.5 s into the run
  };
  // The clean run is the control for the others. The fixed seeds keep the random delays and drops
  // repeatable; the coil faults refuse one command each, so their effect can be pinned to
  // particular steps.
  const std::vector<Fault> faults = {
      {"clean", {}},
      {"late 1.5 s (10 %)", {"--fault", "delay,ms=1500,rate=0.1", "--seed", "5"}},
      {"dropped (20 %)", {"--fault", "drop,rate=0.2", "--seed", "3"}},
      {"refused coil 00008", {"--fault", "exception,coil=8,code=4"}},
      {"refused stop 00027", {"--fault", "exception,coil=27,code=4"}},
      {"line lost", {}, true},
  };
  QString table = QStringLiteral("fault\t") + kTitles.join(u'\t') + "\texit\tseconds\n";
  QString reasons;
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    SimProcess sim(Machine() + fault.sim);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    // The pointer difference is the fault's index, giving fault-0.html to fault-5.html. It works
    // only because the loop variable is a reference into the vector; a copy would have an
    // unrelated address.
    const QString report =
        dir.filePath(QStringLiteral("fault-%1.html").arg(&fault - faults.data()));
    const auto lose = [&sim](QProcess&) { sim.kill(); };
    // The lost line is produced by killing the simulator 2.5 s in, while the tool runs on. The
    // other faults get a longer limit because waiting and asking again take time.
    const ToolRun r = fault.lose ? Tool(Run(sim, report, {"--yes"}), 120000, lose, 2500)
                                 : Tool(Run(sim, report, {"--yes"}), 180000);
    const auto steps = Steps(r.out);
    table += QString::fromUtf8(fault.name);
    for (const QString& title : kTitles) {
      // value() gives an empty cell for a step that was not printed, which keeps the columns in
      // line.
      table += u'\t' + steps.value(title).first;
      if (!steps.value(title).second.isEmpty())
        reasons += QStringLiteral("%1 / %2: %3\n")
                       .arg(QString::fromUtf8(fault.name), title, steps.value(title).second);
    }
    table += QStringLiteral("\t%1\t%2\n").arg(r.rc).arg(r.ms / 1000.0, 0, 'f', 1);
    // Every step has a result, and the report of what was done is written.
    EXPECT_EQ(steps.size(), kTitles.size()) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(Read(report).contains("调试验收报告"));
    const QString name = QString::fromUtf8(fault.name);
    if (name == "clean") {
      EXPECT_EQ(r.rc, 0) << r.out.toStdString();
    } else {
      EXPECT_EQ(r.rc, 1) << r.out.toStdString();
    }
    // A failed step says why in words; a move without its echo is never sent again.
    for (const QString& title : kTitles) {
      const auto s = steps.value(title);
      if (s.first == "未通过" || s.first == "未执行") {
        EXPECT_FALSE(s.second.isEmpty()) << title.toStdString();
      }
    }
    if (name == "refused coil 00008") {
      // A refused move costs motor 1 its angles only: motor 2 and the project still have to run
      // and pass.
      EXPECT_TRUE(steps["十二个角度（电机1）"].second.contains("拒绝"));
      EXPECT_EQ(steps["十二个角度（电机2）"].first, "通过");
      EXPECT_EQ(steps["运行工程"].first, "通过");
    }
    if (name == "refused stop 00027") {
      EXPECT_TRUE(steps["正转、反转和停止（电机1）"].second.contains("00027"))
          << steps["正转、反转和停止（电机1）"].second.toStdString();
      // The machine's own stop went after the refused one, and nothing more is set moving.
      EXPECT_TRUE(Read(report).contains("急停 00004 已确认"));
      QThread::msleep(300);
      EXPECT_EQ(sim.registers(dump()).value(40049), 0) << "motor 1 runs on";
      // With a stop refused, the later steps that would start a motor or the project are held
      // back, but the last step is still carried out.
      EXPECT_EQ(steps["正转、反转和停止（电机2）"].first, "未执行");
      EXPECT_EQ(steps["运行工程"].first, "未执行");
      EXPECT_EQ(steps["工程步"].first, "通过");
    }
    if (name == "line lost") {
      EXPECT_TRUE(r.out.contains("通信中断")) << r.out.toStdString();
      // Far below the 120 s limit: once the line is gone the tool has to give up on the whole run,
      // not wait it out step by step. The 2.5 s before the loss are included.
      EXPECT_LT(r.ms, 20000);
    }
  }
  std::cout << table.toStdString() << "\n" << reasons.toStdString();
  QFile out(Artifacts() + "/faults.tsv");
  // The table is kept for reading only, so a file that cannot be opened does not fail the test.
  if (out.open(QIODevice::WriteOnly)) out.write((table + "\n" + reasons).toUtf8());
}

TEST_F(Commission, AStopSignalStopsTheMachineAndTheReportTellsWhatWasDone) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    SimProcess sim(Machine());
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    // No backup runs first in this test, so the pause gives the simulator time to write its first
    // dump.
    QThread::msleep(200);
    const QMap<int, int> before = sim.registers(dump());
    const QString report = dir.filePath(QStringLiteral("cancelled-%1.html").arg(signal));
    // QProcess::terminate() could send SIGTERM only; kill() with the process ID covers SIGINT as
    // well.
    const auto stop = [signal](QProcess& p) { ::kill(static_cast<pid_t>(p.processId()), signal); };
    // Half-way: the angles of motor 1 are under way.
    const ToolRun r = Tool(Run(sim, report, {"--yes"}), 30000, stop, 2000);
    EXPECT_EQ(r.rc, 1) << r.out.toStdString() << r.err.toStdString();
    // All three stops have to be confirmed, whichever motor was moving when the signal came.
    for (const char* stopLine : {"停止 00004 已确认", "停止 00027 已确认", "停止 00023 已确认"})
      EXPECT_TRUE(r.out.contains(QString::fromUtf8(stopLine))) << stopLine << r.out.toStdString();
    const auto steps = Steps(r.out);
    // This step was over before the signal and keeps its result, while the last one had not begun
    // and must say that the run was broken off.
    EXPECT_EQ(steps["控制器与参数"].first, "通过");
    EXPECT_EQ(steps["工程步"].first, "未执行");
    EXPECT_TRUE(steps["工程步"].second.contains("中止"));
    const QString html = Read(report);
    EXPECT_TRUE(html.contains("运行被中止"));
    EXPECT_TRUE(html.contains("中止时的停止命令"));
    // The report must read as that of a run broken off, not as one still waiting for its end.
    EXPECT_FALSE(html.contains("运行尚未结束"));
    QThread::msleep(300);
    const QMap<int, int> after = sim.registers(dump());
    EXPECT_EQ(after.value(40049), 0) << "motor 1 still moves";
    EXPECT_EQ(after.value(40105), 0) << "motor 2 still moves";
    // The interrupted move had its own targets in these registers, so equality shows that the old
    // values were written back even after a stop.
    for (int n : {40010, 40011, 40088, 40089}) EXPECT_EQ(after.value(n), before.value(n)) << n;
    if (signal == SIGTERM) QFile::copy(report, Artifacts() + "/cancelled.html");
  }
}

}  // namespace
