// The traffic monitor: its lines for what the tap saw, red for what was
// rejected or discarded, the filter, the line limit, pause, clear, save as,
// and one window that follows the line from screen to screen.
#include "traffic_monitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "probe_form.h"
#include "screen_rig.h"
#include "status_strip.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::PairReply;
using testing::ProbeForm;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::SetUpProbeForms;
using testing::ShowProbe;

std::string S(const QString& s) {
  return s.toStdString();
}

class Monitor : public ::testing::Test, public ScreenRig {
 protected:
  Monitor() { SetUpProbeForms(host, link); }
  ProbeForm& Show(int n) { return ShowProbe(host, link, n); }
  TrafficMonitor& Open() {
    host.ShowMonitor();
    return *host.monitor();
  }
  const std::deque<TrafficEntry>& entries() { return host.Tap()->entries(); }
};

TEST_F(Monitor, EachEntryIsALineWithItsTimeDirectionBytesAndMeaning) {
  TrafficMonitor& m = Open();
  ProbeForm& form = Show(2);
  Tick(form);
  QByteArray bad = ReadReply({1});
  bad[bad.size() - 1] = static_cast<char>(bad.back() ^ 0x55);
  line().deliver(bad);
  line().deliver(ReadReply({1}));

  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 5);
  const QString time =
      QDateTime::fromMSecsSinceEpoch(entries().front().wallMs).toString("HH:mm:ss.zzz");
  EXPECT_EQ(S(lines[0]), S(time + "  Form2  → 发送  01 03 00 10 00 01 85 CF  |  "
                                  "从站 1，读寄存器(03)，地址 40017 设备ID号，数量 1，CRC 正确"));
  EXPECT_TRUE(lines[1].endsWith("← 接收  01 03 02 00 01 79 D1  |  7 字节")) << S(lines[1]);
  EXPECT_TRUE(
      lines[2].endsWith("← CRC 错误  01 03 02 00 01 79 D1  |  从站 1，读寄存器(03)应答，"
                        "1 个寄存器，值 1，CRC 错误（收到 79D1，应为 7984）"))
      << S(lines[2]);
  EXPECT_TRUE(
      lines[4].endsWith("← 应答已接受  01 03 02 00 01 79 84  |  从站 1，读寄存器(03)应答，"
                        "1 个寄存器，值 1，CRC 正确"))
      << S(lines[4]);
  const bool red[] = {false, false, true, false, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.lineIsRed(i), red[i]) << i;

  // Errors only, and back.
  m.Filter->setCurrentIndex(1);
  ASSERT_EQ(m.lines().size(), 1);
  EXPECT_EQ(m.lines()[0], lines[2]);
  EXPECT_TRUE(m.lineIsRed(0));
  line().deliver(Hex("FF"));  // a stray byte: discarded
  Tick(form);                 // a sound request: not an error
  ASSERT_EQ(m.lines().size(), 2);
  EXPECT_TRUE(m.lines()[1].endsWith("1 字节不属于任何应答，已丢弃")) << S(m.lines()[1]);
  m.Filter->setCurrentIndex(0);
  EXPECT_EQ(m.lines().size(), 8);
}

TEST_F(Monitor, OneWindowFollowsTheLineFromScreenToScreenAndShowsWhatCameBefore) {
  ProbeForm& first = Show(2);
  Tick(first);
  line().deliver(ReadReply({1}));
  // Opened late: what the tap kept is there.
  TrafficMonitor& m = Open();
  EXPECT_EQ(m.lines().size(), 3);
  ProbeForm& second = Show(3);
  Settle();
  Tick(second);
  line().deliver(ReadReply({1}));
  Tick(second);
  line().deliver(PairReply(3000, 0));
  host.ShowMonitor();
  EXPECT_EQ(host.monitor(), &m);
  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 9);
  EXPECT_TRUE(lines[2].contains("  Form2  ")) << S(lines[2]);
  EXPECT_TRUE(lines[3].contains("  Form3  ")) << S(lines[3]);
  EXPECT_TRUE(lines[8].endsWith("值 3000, 0，CRC 正确")) << S(lines[8]);
}

TEST(MonitorLines, TheLimitDropsTheOldestAndPauseAndClearKeepOrder) {
  Traffic tap;
  TrafficMonitor m(tap);
  m.show();
  auto note = [&tap](int n) {
    for (int i = 0; i < n; ++i) tap.Note(2, TrafficKind::Written, ReadRequest(40001 + i, 1), i);
  };
  m.Limit->setValue(100);
  note(150);
  QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 100);
  EXPECT_TRUE(lines.front().contains("地址 40051")) << S(lines.front());
  EXPECT_TRUE(lines.back().contains("地址 40150")) << S(lines.back());

  // A lower limit trims at once; an error among them survives the filter.
  tap.Note(2, TrafficKind::BadCrc, Hex("0103"), 0);
  m.Limit->setValue(TrafficMonitor::kLeastLineLimit);
  EXPECT_EQ(m.lines().size(), TrafficMonitor::kLeastLineLimit);
  m.Filter->setCurrentIndex(1);
  EXPECT_EQ(m.lines().size(), 1);
  m.Filter->setCurrentIndex(0);

  // Paused: nothing moves; going on brings in what came meanwhile, in order.
  QTest::mouseClick(m.Pause, Qt::LeftButton);
  EXPECT_TRUE(m.paused());
  const QStringList frozen = m.lines();
  note(3);
  EXPECT_EQ(m.lines(), frozen);
  QTest::mouseClick(m.Pause, Qt::LeftButton);
  EXPECT_FALSE(m.paused());
  lines = m.lines();
  ASSERT_EQ(lines.size(), 100);
  EXPECT_TRUE(lines[97].contains("地址 40001")) << S(lines[97]);
  EXPECT_TRUE(lines[99].contains("地址 40003")) << S(lines[99]);

  // Cleared lines do not come back; new ones do.
  QTest::mouseClick(m.Clear, Qt::LeftButton);
  EXPECT_TRUE(m.lines().isEmpty());
  m.hide();
  m.show();
  EXPECT_TRUE(m.lines().isEmpty());
  note(1);
  EXPECT_EQ(m.lines().size(), 1);
  // The program's own figures are not the monitor's to clear.
  EXPECT_EQ(tap.figures().written, 154u);
}

TEST(MonitorLines, SaveAsWritesTheShownLinesToTheChosenFile) {
  Traffic tap;
  TrafficMonitor m(tap);
  m.show();
  tap.Note(1, TrafficKind::Written, ReadRequest(40017, 1), 0);
  tap.Note(1, TrafficKind::TooShort, Hex("010302"), 0);
  QTemporaryDir dir;
  const QString file = dir.filePath("traffic.txt");
  QString suggested;
  m.setFileChooser([&](QWidget*, const QString& name) {
    suggested = name;
    return file;
  });
  QTest::mouseClick(m.Save, Qt::LeftButton);
  EXPECT_TRUE(suggested.endsWith(".txt")) << S(suggested);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(S(QString::fromUtf8(saved.readAll())), S(m.lines().join('\n') + '\n'));
  saved.close();

  // Cancelled: nothing written, nothing said.
  m.setFileChooser([](QWidget*, const QString&) { return QString(); });
  m.saveAs();
  // A file that cannot be written is told in words.
  m.setFileChooser([&](QWidget*, const QString&) { return dir.filePath("no/such/dir/x.txt"); });
  m.saveAs();
  QMessageBox* box = m.findChild<QMessageBox*>("MessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("无法写入文件")) << S(box->text());
  EXPECT_TRUE(box->text().contains("不存在")) << S(box->text());
  EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators("no/such/dir/x.txt"))) << S(box->text());
  box->close();
}

}  // namespace
}  // namespace k9t
