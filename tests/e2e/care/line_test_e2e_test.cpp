// The line test through the real serial path against the virtual
// controller: k9t-tool linetest's table and words on a clean line, one that
// drops, one that answers late and one whose adapter echoes; only reads on
// the wire; the adapter told from a made-up sysfs tree; bad input refused
// with exit status 2 and words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/sim_process.h"

namespace k9t::care {
namespace {

using k9t::testing::SimProcess;
using k9t::testing::SimRoute;

struct ToolRun {
  int rc;
  QString out, err;
};

ToolRun LineTest(const QStringList& args, const QString& sysfs = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANG", "zh_CN.UTF-8");
  env.remove("LANGUAGE");
  env.remove("LC_ALL");
  env.remove("LC_MESSAGES");
  if (!sysfs.isEmpty()) env.insert("K9T_SYSFS", sysfs);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(K9T_TOOL_PATH), QStringList{"linetest", "--lang", "zh"} + args);
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

// The table's row of one rate: its cells.
QStringList Row(const QString& out, int baud) {
  for (const QString& line : out.split(u'\n'))
    if (line.startsWith(QString::number(baud) + u' '))
      return line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  return {};
}

// The requests the controller heard (k9t-sim --verbose): their function codes.
QList<int> FunctionsHeard(SimProcess& sim) {
  QList<int> out;
  sim.stop();
  const QString log = QString::fromUtf8(sim.process().readAllStandardError());
  static const QRegularExpression rx("rx [0-9A-F]{2} ([0-9A-F]{2})");
  for (auto m = rx.globalMatch(log); m.hasNext();) out << m.next().captured(1).toInt(nullptr, 16);
  return out;
}

// Each line as it is in the field, in words that name the cause.
TEST(LineTest, EachLineIsToldInWordsThatNameTheCause) {
  const struct {
    const char* name;
    QStringList sim;
    QStringList args;
    int rc;
    QStringList words;  // in the output
    // The row's columns: answered, late, lost; -1 not looked at.
    int answered, late, lost;
  } cases[] = {
      {"clean", {}, {"--count", "40"}, 0, {"结论：线路良好", "不是 USB 适配器（伪终端）"}, 40, 0, 0},
      {"drops a fifth",
       {"--fault", "drop,rate=0.2", "--seed", "5"},
       {"--count", "50"},
       1,
       {"结论：线路有问题", "次没有任何应答", "终端电阻"},
       -1, 0, -1},
      {"answers late",
       {"--fault", "delay,ms=1500,every=4"},
       {"--count", "12"},
       1,
       {"结论：线路有问题", "之后才到（最长 1.5"},
       9, 3, 0},
      {"echoing adapter",
       {"--fault", "echo"},
       {"--count", "30"},
       0,
       {"结论：线路可用，但请注意下面的情况", "回显", "自动切换收发"},
       30, 0, 0},
      {"breaks a fifth of the replies",
       {"--fault", "crc,rate=0.2", "--seed", "4"},
       {"--count", "30"},
       1,
       {"个应答的 CRC 错误", "干扰、接地不良"},
       -1, 0, -1},
      {"cuts a fifth of the replies short",
       {"--fault", "short,rate=0.2", "--seed", "4"},
       {"--count", "30"},
       1,
       {"个应答不完整（长度不足）"},
       -1, 0, -1},
      {"another rate",
       {"--baud", "19200"},
       {"--count", "10", "--baud", "9600,19200"},
       0,
       {"控制器不用这个波特率（在其他波特率下有应答）"},
       10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(QStringList{"--verbose"} + c.sim, SimRoute::Pty);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    const ToolRun r = LineTest(QStringList{"--port", sim.device(), "--id", "1"} + c.args);
    EXPECT_EQ(r.rc, c.rc) << r.out.toStdString() << r.err.toStdString();
    for (const QString& w : c.words) EXPECT_TRUE(r.out.contains(w)) << w.toStdString() << "\n" << r.out.toStdString();
    // A broken answer is no silence.
    if (c.sim.join(' ').contains(QLatin1String("crc,")) || c.sim.join(' ').contains(QLatin1String("short,"))) {
      EXPECT_FALSE(r.out.contains(QStringLiteral("没有任何应答"))) << r.out.toStdString();
    }
    const QStringList row = Row(r.out, c.sim.contains("19200") ? 19200 : 9600);
    ASSERT_GE(row.size(), 12) << r.out.toStdString();
    const int count = c.args.value(1).toInt();
    EXPECT_EQ(row[1].toInt(), count);
    if (c.answered >= 0) {
      EXPECT_EQ(row[2].toInt(), c.answered) << r.out.toStdString();
    }
    if (c.late >= 0) {
      EXPECT_EQ(row[3].toInt(), c.late) << r.out.toStdString();
    }
    if (c.lost >= 0) {
      EXPECT_EQ(row[4].toInt(), c.lost) << r.out.toStdString();
    }
    // Every answer and every loss is counted once.
    EXPECT_EQ(row[2].toInt() + row[3].toInt() + row[4].toInt(), count);
    // Only reads reached the controller.
    const QList<int> heard = FunctionsHeard(sim);
    EXPECT_FALSE(heard.isEmpty());
    for (int f : heard) EXPECT_EQ(f, 3);
  }
}

// A made-up sysfs tree in which the pseudo-terminal is an FTDI adapter on
// a USB bus with its latency timer at 16 ms: the advice names the file.
TEST(LineTest, AUsbAdapterIsToldFromSysfsWithItsLatencyTimer) {
  SimProcess sim({}, SimRoute::Pty);
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString name = QFileInfo(QFileInfo(sim.device()).canonicalFilePath()).fileName();
  QTemporaryDir root;
  const QString device = root.filePath("devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0");
  const QString drivers = root.filePath("bus/usb-serial/drivers/ftdi_sio");
  ASSERT_TRUE(QDir().mkpath(device) && QDir().mkpath(drivers) &&
              QDir().mkpath(root.filePath("class/tty/" + name)));
  ASSERT_TRUE(QFile::link(device, root.filePath("class/tty/" + name + "/device")));
  ASSERT_TRUE(QFile::link(drivers, device + "/driver"));
  {
    QFile timer(device + "/latency_timer");
    ASSERT_TRUE(timer.open(QIODevice::WriteOnly));
    timer.write("16\n");
  }
  const ToolRun r = LineTest({"--port", sim.device(), "--id", "1", "--count", "5"}, root.path());
  EXPECT_EQ(r.rc, 0) << r.out.toStdString();  // a warning: the line works
  EXPECT_TRUE(r.out.contains(QStringLiteral("USB 适配器（ftdi_sio，%1），延迟计时器 16 ms").arg(name)))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("建议改为 1 ms：sudo sh -c 'echo 1 > %1/latency_timer'")
                                 .arg(root.filePath("class/tty/" + name + "/device"))))
      << r.out.toStdString();

  // A timer that is a FIFO is not read (it would never end): no timer.
  QFile::remove(device + "/latency_timer");
  ASSERT_EQ(::mkfifo(QFile::encodeName(device + "/latency_timer").constData(), 0600), 0);
  const ToolRun fifo = LineTest({"--port", sim.device(), "--id", "1", "--count", "5"}, root.path());
  EXPECT_EQ(fifo.rc, 0) << fifo.out.toStdString();
  EXPECT_TRUE(fifo.out.contains(QStringLiteral("USB 适配器（ftdi_sio，%1），没有延迟计时器").arg(name)))
      << fifo.out.toStdString();
}

TEST(LineTest, BadInputIsRefusedInWords) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo"), folder = dir.filePath("folder");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(folder));
  SimProcess sim({}, SimRoute::Pty);
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  const QString port = sim.device();
  const struct {
    QStringList args;
    int rc;
    const char* words;  // on stderr
  } cases[] = {
      {{"--port", port, "--id", "1", "--baud", "9600,,19200"}, 2, "波特率列表中有空项"},
      {{"--port", port, "--id", "1", "--baud", "9600,12345"}, 2, "“12345”不是可用的波特率"},
      {{"--port", port, "--id", "1", "--baud", "9600,19200,9600"}, 2, "9600 给出了两次"},
      {{"--port", port, "--id", "1", "--baud", "fast"}, 2, "“fast”不是可用的波特率"},
      {{"--port", port, "--id", "1", "--count", "0"}, 2, "--count 取每种波特率的读取次数，1 到 10000"},
      {{"--port", port, "--id", "1", "--count", "-3"}, 2, "--count 取每种波特率的读取次数"},
      {{"--port", port, "--id", "1", "--count", "10001"}, 2, "--count 取每种波特率的读取次数"},
      {{"--port", port, "--id", "1", "--count", "ten"}, 2, "--count 取每种波特率的读取次数"},
      {{"--port", port}, 2, "--id"},
      {{"--port", port, "--id", "1", "--save"}, 2, "--save 不用于 linetest"},
      {{"--port", port, "--id", "1", "file.json"}, 2, "linetest 不接受文件"},
      {{"--port", fifo, "--id", "1"}, 1, "不是串口设备"},
      {{"--port", folder, "--id", "1"}, 1, "不是串口设备"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = LineTest(c.args);
    EXPECT_EQ(r.rc, c.rc) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.words))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
  }
}

}  // namespace
}  // namespace k9t::care
