// k9t-tool listen on a wire another master drives: mbpoll (a master nobody
// here wrote) polls the virtual controller through the tests' bus relay,
// which copies both directions to the listener's pseudo-terminal, plainly
// or with noise between the frames and the frames split. The listener's
// requests are the controller's requests heard and its replies the
// controller's replies, in order; the one request to a missing controller
// is told unanswered; nothing is invented and the listener writes nothing.
// The same over tcp:// (a transparent serial server); mbtcp:// and the
// built-in controller are refused in words, as a log that is a FIFO.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "tests/support/scratch_mount.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t::care {
namespace {

using k9t::testing::SimProcess;
using k9t::testing::SimRoute;
using k9t::testing::WaitFor;

QProcessEnvironment Chinese() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANG", "zh_CN.UTF-8");
  for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.remove(v);
  return env;
}

// The hex of each line of `text` that starts with `mark` after its prefix.
QStringList HexAfter(const QString& text, const QString& pattern) {
  QStringList out;
  const QRegularExpression rx(pattern);
  for (const QString& line : text.split(u'\n'))
    if (const auto m = rx.match(line); m.hasMatch()) out << m.captured(1).trimmed();
  return out;
}

// mbpoll, once, as a lab's own master would poll.
void Mbpoll(const QString& port, const QStringList& what, const QStringList& values = {}) {
  QProcess p;
  p.start("mbpoll", QStringList{"-m", "rtu", "-b", "9600", "-P", "none", "-1", "-o", "0.5"} + what +
                        QStringList{port} + values);
  ASSERT_TRUE(p.waitForFinished(20000));
}

// What mbpoll asks of the controller: reads of ten and of two registers,
// a register written (06), two written (16), a coil written (05), and a
// read of a controller that is not there (ID 9).
void Poll(const QString& port) {
  for (int i = 0; i < 4; ++i) Mbpoll(port, {"-a", "1", "-t", "4", "-r", "1", "-c", "10"});
  Mbpoll(port, {"-a", "1", "-t", "4", "-r", "20"}, {"7"});
  Mbpoll(port, {"-a", "1", "-t", "4", "-r", "30"}, {"1", "2"});
  Mbpoll(port, {"-a", "9", "-t", "4", "-r", "1", "-c", "2"});
  Mbpoll(port, {"-a", "1", "-t", "0", "-r", "27"}, {"0"});
  Mbpoll(port, {"-a", "1", "-t", "4", "-r", "40", "-c", "2"});
}

class Listen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("mbpoll").isEmpty())
      GTEST_SKIP() << "mbpoll is not installed (scripts/install-deps.sh installs it)";
  }

  // The relay in front of `sim` with `args`; false if it did not come up.
  bool StartRelay(const SimProcess& sim, const QStringList& args) {
    relay_.start(QStringLiteral(K9T_RELAY_PATH), QStringList{"--sim", sim.pty()} + args);
    if (!relay_.waitForStarted(5000)) return false;
    QByteArray out;
    WaitFor([&] {
      out += relay_.readAllStandardOutput();
      return out.count('\n') >= 2;
    }, 5000);
    for (const QByteArray& line : out.split('\n')) {
      if (line.startsWith("master ")) master_ = QString::fromUtf8(line.mid(7));
      if (line.startsWith("listener ")) listenerPty_ = QString::fromUtf8(line.mid(9));
    }
    return !master_.isEmpty() && !listenerPty_.isEmpty();
  }
  // k9t-tool listen on `port`, up once it says so.
  bool StartListener(const QStringList& args) {
    listener_.setProcessEnvironment(Chinese());
    listener_.start(QStringLiteral(K9T_TOOL_PATH), QStringList{"listen", "--lang", "zh"} + args);
    if (!listener_.waitForStarted(5000)) return false;
    return WaitFor([&] {
      heard_ += QString::fromUtf8(listener_.readAllStandardOutput());
      return heard_.contains(QStringLiteral("开始监听")) || listener_.state() != QProcess::Running;
    }, 10000) && listener_.state() == QProcess::Running;
  }
  // Ctrl+C's signal: the figures, and the exit status.
  int StopListener() {
    QThread::msleep(300);  // the last reply on its way
    listener_.terminate();
    EXPECT_TRUE(listener_.waitForFinished(10000));
    heard_ += QString::fromUtf8(listener_.readAllStandardOutput());
    return listener_.exitStatus() == QProcess::NormalExit ? listener_.exitCode() : -1;
  }
  void TearDown() override {
    for (QProcess* p : {&listener_, &relay_})
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        p->waitForFinished(5000);
      }
  }

  QProcess relay_, listener_;
  QString master_, listenerPty_;
  QString heard_;
};

// The controller's own account (k9t-sim --verbose) against the listener's.
void ExpectHeardAsTheControllerDid(SimProcess& sim, const QString& heard) {
  sim.stop();
  const QString told = QString::fromUtf8(sim.process().readAllStandardError());
  const QStringList asked = HexAfter(told, "k9t-sim: rx ([0-9A-F ]+)$");
  const QStringList answered = HexAfter(told, "k9t-sim: tx ([0-9A-F ]+)$");
  ASSERT_EQ(asked.size(), 9) << told.toStdString();
  EXPECT_EQ(answered.size(), 8) << told.toStdString();
  const QStringList requests = HexAfter(heard, "^\\S+  → ([0-9A-F ]+?)  ");
  const QStringList replies = HexAfter(heard, "^\\S+  ← ([0-9A-F ]+?)  ");
  EXPECT_EQ(requests, asked) << heard.toStdString();
  EXPECT_EQ(replies, answered) << heard.toStdString();
  EXPECT_EQ(heard.count(QStringLiteral("✕ 没有应答")), 1) << heard.toStdString();
  EXPECT_TRUE(heard.contains(QStringLiteral("帧 17，请求 9，应答 8，CRC 错误 0，缺少应答 1")))
      << heard.toStdString();
  // Named by the register map, as the traffic monitor names them.
  EXPECT_TRUE(heard.contains(QStringLiteral("地址 40020 运行次数，值 7"))) << heard.toStdString();
  EXPECT_TRUE(heard.contains(QStringLiteral("写多个寄存器(16)"))) << heard.toStdString();
  EXPECT_TRUE(heard.contains(QStringLiteral("写线圈(05)"))) << heard.toStdString();
}

TEST_F(Listen, TheListenerPairsWhatAnotherMasterAskedAndTheControllerAnswered) {
  const struct {
    const char* name;
    QStringList relay;
    bool noise;
  } cases[] = {
      {"a quiet wire", {}, false},
      {"noise between frames, frames split", {"--noise-every", "2", "--split", "--seed", "7"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim({"--verbose"}, SimRoute::Pty);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    ASSERT_TRUE(StartRelay(sim, c.relay));
    QTemporaryDir dir;
    const QString log = dir.filePath("heard.log");
    heard_.clear();
    ASSERT_TRUE(StartListener({"--port", listenerPty_, "--log", log})) << heard_.toStdString();
    Poll(master_);
    EXPECT_EQ(StopListener(), 0) << QString::fromUtf8(listener_.readAllStandardError()).toStdString();
    ExpectHeardAsTheControllerDid(sim, heard_);
    EXPECT_EQ(heard_.contains(QStringLiteral("  ? ")), c.noise) << heard_.toStdString();
    // The log holds what was shown.
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), heard_.trimmed());
    // Nothing came from the listener onto the wire.
    relay_.terminate();
    relay_.waitForFinished(5000);
    EXPECT_FALSE(relay_.readAllStandardError().contains("the listener wrote"));
  }
}

// A transparent serial server (socat) carries the wire's bytes over TCP.
TEST_F(Listen, OverATransparentSerialServerToo) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  SimProcess sim({"--verbose"}, SimRoute::Pty);
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  ASSERT_TRUE(StartRelay(sim, {}));
  const quint16 port = k9t::testing::FreeLoopbackPort();
  QProcess server;
  server.start("socat", {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                         QStringLiteral("FILE:%1,rawer").arg(listenerPty_)});
  ASSERT_TRUE(server.waitForStarted(5000));
  QThread::msleep(300);
  ASSERT_TRUE(StartListener({"--port", QStringLiteral("tcp://127.0.0.1:%1").arg(port)}))
      << heard_.toStdString();
  QThread::msleep(300);
  Poll(master_);
  EXPECT_EQ(StopListener(), 0);
  ExpectHeardAsTheControllerDid(sim, heard_);
  server.terminate();
  server.waitForFinished(5000);
}

// A log on a disk that fills up: logging stops with whole lines only,
// listening goes on, and the exit status says so.
TEST_F(Listen, ALogOnAFullDiskStopsLoggingNotListening) {
  QTemporaryDir dir;
  k9t::testing::ScratchMount disk(dir.filePath("full"), "size=4k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs to fill (needs the right to mount)";
  SimProcess sim({}, SimRoute::Pty);
  ASSERT_TRUE(sim.running());
  ASSERT_TRUE(StartRelay(sim, {}));
  const QString log = dir.filePath("full/heard.log");
  ASSERT_TRUE(StartListener({"--port", listenerPty_, "--log", log})) << heard_.toStdString();
  for (int i = 0; i < 6; ++i) Mbpoll(master_, {"-a", "1", "-t", "4", "-r", "1", "-c", "100"});
  EXPECT_EQ(StopListener(), 1);
  EXPECT_TRUE(QString::fromUtf8(listener_.readAllStandardError())
                  .contains(QStringLiteral("写入失败，已停止记录（监听继续）")));
  EXPECT_EQ(heard_.count(QStringLiteral("  ← ")), 6) << heard_.toStdString();
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray kept = f.readAll();
  EXPECT_FALSE(kept.isEmpty());
  EXPECT_TRUE(kept.endsWith('\n'));
  EXPECT_TRUE(heard_.toUtf8().startsWith(kept));
}

// The line gone (the adapter pulled): listening ends with its figures and
// the reason, exit status 1.
TEST_F(Listen, ALineLostEndsListeningWithItsFiguresAndTheReason) {
  auto sim = std::make_unique<SimProcess>(QStringList{}, SimRoute::Pty);
  ASSERT_TRUE(sim->running());
  ASSERT_TRUE(StartListener({"--port", sim->pty()})) << heard_.toStdString();
  sim.reset();
  ASSERT_TRUE(listener_.waitForFinished(10000));
  EXPECT_EQ(listener_.exitCode(), 1);
  heard_ += QString::fromUtf8(listener_.readAllStandardOutput());
  EXPECT_TRUE(heard_.contains(QStringLiteral("线路断开，停止监听：帧 0，"))) << heard_.toStdString();
  EXPECT_TRUE(QString::fromUtf8(listener_.readAllStandardError()).contains(QStringLiteral("已断开")));
}

TEST_F(Listen, LinesThatCannotBeListenedToAndBadInputAreRefusedInWords) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  SimProcess sim({}, SimRoute::Pty);
  ASSERT_TRUE(sim.running());
  const struct {
    QStringList args;
    int rc;
    const char* words;
  } cases[] = {
      {{"--port", "mbtcp://127.0.0.1:1502"}, 1, "是 Modbus TCP：这种连接只看得到本工具自己的请求和应答"},
      {{"--port", "sim"}, 1, "内置的虚拟控制器不在任何线路上"},
      {{"--port", sim.pty(), "--log", fifo}, 1, "不是普通文件"},
      {{"--port", sim.pty(), "--log", dir.path()}, 1, "不是普通文件"},
      {{"--port", fifo}, 1, "不是串口设备"},
      {{"--port", sim.pty(), "--id", "1"}, 2, "--id 不用于 listen：监听时不发送任何请求"},
      {{"--port", sim.pty(), "--baud", "1234"}, 2, "--baud 必须是以下之一"},
      {{}, 2, "缺少 --port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    p.setProcessEnvironment(Chinese());
    p.start(QStringLiteral(K9T_TOOL_PATH), QStringList{"listen", "--lang", "zh"} + c.args);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), c.rc);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.words))) << err.toStdString();
  }
}

}  // namespace
}  // namespace k9t::care
