// The log to a file: it only adds to the file, goes to the disk at least
// once a second, stops at its bound and when a write fails (a full disk),
// keeping what it had, and refuses a device, a FIFO or a folder at once.
// And the traffic monitor's log of every frame through its own button.
#include "screens/file_log.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "screens/status/traffic_monitor.h"
#include "tests/support/frames.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace k9t {
namespace {

std::string S(const QString& s) {
  return s.toStdString();
}

QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The system's steps, with a disk that fills after `room` bytes.
class FillingDisk : public files::WriteSteps {
 public:
  explicit FillingDisk(qint64 room) : room_(room) {}
  int write(int fd, const char* data, qint64 size, qint64* written) override {
    if (room_ <= 0) return ENOSPC;
    const int error = WriteSteps::write(fd, data, std::min(size, room_), written);
    if (error == 0) room_ -= *written;
    return error;
  }

 private:
  qint64 room_;
};

TEST(FileLog, AddsToTheFileAndWritesItWithinASecond) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.csv");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept\n");
  }
  FileLog log;
  QString error;
  ASSERT_TRUE(log.start(path, 1 << 20, "head\n", &error)) << S(error);
  log.add("one\n");
  // No flush asked for: the timer writes it.
  QElapsedTimer waited;
  waited.start();
  while (Content(path) != "kept\none\n" && waited.elapsed() < 2000) QTest::qWait(20);
  EXPECT_EQ(Content(path).toStdString(), "kept\none\n");  // no head: the file was not empty
  EXPECT_LT(waited.elapsed(), 1000);
  log.add("two\n");
  log.stop();
  EXPECT_FALSE(log.running());
  EXPECT_TRUE(log.lastEnd().isEmpty());
  EXPECT_EQ(Content(path).toStdString(), "kept\none\ntwo\n");

  // A new file starts with the head.
  const QString fresh = dir.filePath("fresh.csv");
  ASSERT_TRUE(log.start(fresh, 1 << 20, "head\n", &error)) << S(error);
  log.add("one\n");
  log.stop();
  EXPECT_EQ(Content(fresh).toStdString(), "head\none\n");
}

TEST(FileLog, StopsAtItsBoundWithWholeLinesAndSaysSo) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  FileLog log;
  QSignalSpy ended(&log, &FileLog::ended);
  QString error;
  ASSERT_TRUE(log.start(path, 100, QByteArray(), &error)) << S(error);
  const QByteArray line = QByteArray(29, 'x') + '\n';  // 30 bytes
  for (int i = 0; i < 5; ++i) log.add(line);
  log.flush();
  EXPECT_FALSE(log.running());
  ASSERT_EQ(ended.size(), 1);
  const QString why = ended[0][0].toString();
  EXPECT_TRUE(why.contains("已达到上限")) << S(why);
  EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path))) << S(why);
  EXPECT_EQ(Content(path), line + line + line);  // 90 bytes: a fourth would pass 100
  log.add(line);                                 // stopped: nothing more goes in
  log.flush();
  EXPECT_EQ(Content(path).size(), 90);

  // Started again on the full file: it is not cut, and there is no room.
  QFile::resize(path, 100);
  EXPECT_FALSE(log.start(path, 100, QByteArray(), &error));
  EXPECT_TRUE(error.contains("达到上限")) << S(error);
  EXPECT_EQ(Content(path).size(), 100);
}

TEST(FileLog, ADiskThatFillsStopsTheLogWithWhatItHad) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  FillingDisk disk(10);
  FileLog log(nullptr, &disk);
  QSignalSpy ended(&log, &FileLog::ended);
  QString error;
  ASSERT_TRUE(log.start(path, 1 << 20, QByteArray(), &error)) << S(error);
  log.add("12345\n");
  log.flush();
  EXPECT_TRUE(log.running());
  log.add("abcdef\n");  // 4 of its bytes fit
  log.flush();
  EXPECT_FALSE(log.running());
  ASSERT_EQ(ended.size(), 1);
  const QString why = ended[0][0].toString();
  EXPECT_TRUE(why.contains("磁盘已满")) << S(why);
  EXPECT_TRUE(why.contains("记录已停止")) << S(why);
  EXPECT_EQ(Content(path).toStdString(), "12345\nabcd");
}

TEST(FileLog, ADeviceAFifoOrAFolderIsRefusedAtOnce) {
  QTemporaryDir dir;
  struct Case {
    const char* what;
    QString path;
    const char* words;
  };
  std::vector<Case> cases = {{"a folder", dir.path(), "文件夹"},
                             {"a missing folder", dir.filePath("no/such/log.txt"), "不存在"}};
#ifdef Q_OS_UNIX
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  cases.push_back({"a FIFO", fifo, "FIFO"});
  cases.push_back({"a device that is always full", "/dev/full", "设备"});
  cases.push_back({"a device that takes everything", "/dev/null", "设备"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileLog log;
    QString error;
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(log.start(c.path, 1 << 20, "head\n", &error));
    EXPECT_LT(took.elapsed(), 1000);  // a FIFO without a reader does not hold it up
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.words))) << S(error);
    EXPECT_FALSE(log.running());
  }
}

TEST(TrafficLog, TheMonitorLogsEveryFrameFromItsStartWhateverItShows) {
  Traffic tap;
  TrafficMonitor m(tap);
  m.show();
  QTemporaryDir dir;
  const QString path = dir.filePath("traffic.txt");
  m.setFileChooser([&](QWidget*, const QString&) { return path; });
  tap.Note(2, TrafficKind::Written, testing::ReadRequest(40001, 1), 0);  // before the log
  QTest::mouseClick(m.Log->Record, Qt::LeftButton);
  ASSERT_TRUE(m.log().running());
  EXPECT_EQ(S(m.Log->Record->text()), "停止记录");
  m.Filter->setCurrentIndex(1);  // what the list shows does not matter
  QTest::mouseClick(m.Pause, Qt::LeftButton);
  const QByteArray reply = testing::ReadReply({1});
  tap.Note(2, TrafficKind::Written, testing::ReadRequest(40017, 1), 0);
  tap.Note(2, TrafficKind::Received, reply.left(3), 1'000'000);
  tap.Note(2, TrafficKind::Received, reply.mid(3), 3'000'000);
  tap.NoteAccepted(2, reply, 3'000'000, 3'000'000);
  m.log().flush();
  QStringList lines = QString::fromUtf8(Content(path)).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << S(lines.join('\n'));
  EXPECT_TRUE(lines[0].contains("→ 发送  01 03 00 10 00 01 85 CF  |  ")) << S(lines[0]);
  EXPECT_TRUE(lines[1].contains("← 应答已接受  01 03 02 00 01 79 84  |  ")) << S(lines[1]);
  EXPECT_TRUE(lines[1].endsWith("（2 段，最大间隔 2.0 ms）")) << S(lines[1]);
  // Stopped by the operator: nothing more, nothing said.
  QTest::mouseClick(m.Log->Record, Qt::LeftButton);
  EXPECT_FALSE(m.log().running());
  tap.Note(2, TrafficKind::Written, testing::ReadRequest(40017, 1), 0);
  m.log().flush();
  EXPECT_EQ(QString::fromUtf8(Content(path)).split('\n', Qt::SkipEmptyParts).size(), 2);
  EXPECT_EQ(m.findChild<QMessageBox*>("MessageBox"), nullptr);

  // Logging to a device is refused in words.
  m.setFileChooser([](QWidget*, const QString&) { return QStringLiteral("/dev/full"); });
  QTest::mouseClick(m.Log->Record, Qt::LeftButton);
  EXPECT_FALSE(m.log().running());
  auto* box = m.findChild<QMessageBox*>("MessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("设备")) << S(box->text());
  box->close();
  delete box;

  // At the bound the operator is told, and the file keeps what it had.
  const QString small = dir.filePath("small.txt");
  m.setFileChooser([&](QWidget*, const QString&) { return small; });
  m.Log->LimitMiB->setValue(1);
  QTest::mouseClick(m.Log->Record, Qt::LeftButton);
  ASSERT_TRUE(m.log().running());
  for (int i = 0; i < 12000; ++i)
    tap.Note(2, TrafficKind::Written, testing::ReadRequest(40001 + i % 100, 1), 0);
  m.log().flush();
  EXPECT_FALSE(m.log().running());
  box = m.findChild<QMessageBox*>("MessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("已达到上限")) << S(box->text());
  const QByteArray kept = Content(small);
  EXPECT_LE(kept.size(), 1 << 20);
  EXPECT_GT(kept.size(), (1 << 20) - 200);
  EXPECT_TRUE(kept.endsWith('\n'));
  EXPECT_EQ(S(m.Log->State->text()), "记录已停止");
}

}  // namespace
}  // namespace k9t
