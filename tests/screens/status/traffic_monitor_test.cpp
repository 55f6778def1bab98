// The traffic monitor: its lines for what the tap saw, red for what was
// rejected or discarded, the filter, the line limit, pause, clear, save as,
// and one window that follows the line from screen to screen.
#include "screens/status/traffic_monitor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "link/comm_control.h"
#include "screens/status/status_strip.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"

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

TEST_F(Monitor, EachFrameIsALineWithItsTimeDirectionBytesAndMeaning) {
  TrafficMonitor& m = Open();
  ProbeForm& form = Show(2);
  Tick(form);
  QByteArray bad = ReadReply({1});
  bad[bad.size() - 1] = static_cast<char>(bad.back() ^ 0x55);
  line().deliver(bad);
  line().deliver(ReadReply({1}));

  // The pieces the line delivered are in the frames' lines, not lines of
  // their own.
  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 3);
  const QString time =
      QDateTime::fromMSecsSinceEpoch(entries().front().wallMs).toString("HH:mm:ss.zzz");
  EXPECT_EQ(S(lines[0]), S(time + "  Form2  → 发送  01 03 00 10 00 01 85 CF  |  "
                                  "从站 1，读寄存器(03)，地址 40017 设备ID，数量 1，CRC 正确"));
  EXPECT_TRUE(
      lines[1].endsWith("← CRC 错误  01 03 02 00 01 79 D1  |  从站 1，读寄存器(03)应答，"
                        "1 个寄存器，值 1，CRC 错误（收到 79D1，应为 7984）"))
      << S(lines[1]);
  EXPECT_TRUE(
      lines[2].endsWith("← 应答已接受  01 03 02 00 01 79 84  |  从站 1，读寄存器(03)应答，"
                        "1 个寄存器，值 1，CRC 正确"))
      << S(lines[2]);
  const bool red[] = {false, true, false};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.lineIsRed(i), red[i]) << i;

  // Errors only, and back.
  m.Filter->setCurrentIndex(1);
  ASSERT_EQ(m.lines().size(), 1);
  EXPECT_EQ(m.lines()[0], lines[1]);
  EXPECT_TRUE(m.lineIsRed(0));
  line().deliver(Hex("FF"));  // a stray byte: discarded
  Tick(form);                 // a sound request: not an error
  ASSERT_EQ(m.lines().size(), 2);
  EXPECT_TRUE(m.lines()[1].endsWith("1 字节不属于任何应答，已丢弃")) << S(m.lines()[1]);
  m.Filter->setCurrentIndex(0);
  EXPECT_EQ(m.lines().size(), 5);
}

TEST_F(Monitor, AReplyInSevenPiecesIsOneLineWithTheirCountAndLargestGap) {
  TrafficMonitor& m = Open();
  ProbeForm& form = Show(2);
  Tick(form);
  const QByteArray reply = ReadReply({1});  // 7 bytes, one a piece
  const int gaps[] = {1, 0, 2, 1, 0, 1};    // ms between the pieces
  for (int i = 0; i < 7; ++i) {
    if (i > 0) Advance(gaps[i - 1]);
    line().deliver(reply.mid(i, 1));
  }
  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 2) << S(lines.join('\n'));
  EXPECT_TRUE(lines[1].contains("← 应答已接受  01 03 02 00 01 79 84  |  ")) << S(lines[1]);
  EXPECT_TRUE(lines[1].endsWith("CRC 正确  （7 段，最大间隔 2.0 ms）")) << S(lines[1]);

  // Two replies in one piece, the second one's end in the next: each frame
  // counts the pieces it came in.
  Tick(form);
  ASSERT_FALSE(RepeatFrame(form).isEmpty());                  // asked again: two answers are due
  const QByteArray both = PairReply(3, 0) + PairReply(4, 0);  // 9 bytes each
  line().deliver(both.left(12));
  Advance(1);
  line().deliver(both.mid(12));
  const QStringList more = m.lines();
  ASSERT_EQ(more.size(), 6) << S(more.join('\n'));
  EXPECT_TRUE(more[4].contains("← 应答已接受  01 03 04 00 03 00 00 ")) << S(more[4]);
  EXPECT_FALSE(more[4].contains("段")) << S(more[4]);
  EXPECT_TRUE(more[5].endsWith("（2 段，最大间隔 1.0 ms）")) << S(more.join('\n'));
}

TEST_F(Monitor, BytesThatMadeNoFrameStandAloneOnlyOnceNoFrameCanTakeThem) {
  TrafficMonitor& m = Open();
  ProbeForm& first = Show(2);
  Tick(first);
  line().deliver(ReadReply({1}).left(3));  // the rest never comes
  // Waiting for its rest: no line yet.
  EXPECT_EQ(m.lines().size(), 1);
  // The screen is left: those bytes made no frame.
  ProbeForm& second = Show(3);
  Settle();
  Tick(second);
  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 3) << S(lines.join('\n'));
  EXPECT_TRUE(lines[1].contains("Form2  ← 接收  01 03 02  |  3 字节，未成帧")) << S(lines[1]);
  EXPECT_TRUE(lines[2].contains("Form3  → 发送")) << S(lines[2]);
}

TEST_F(Monitor, TheFollowToggleShowsWhetherTheNewestLineIsInView) {
  TrafficMonitor& m = Open();
  m.resize(900, 300);
  ProbeForm& form = Show(2);
  for (int i = 0; i < 200; ++i) Tick(form);
  m.takeIn();
  QScrollBar* bar = m.List->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_TRUE(m.Follow->isChecked());
  EXPECT_EQ(bar->value(), bar->maximum());

  // Scrolled up by the operator: it stops following and stays put.
  bar->setValue(10);
  EXPECT_FALSE(m.Follow->isChecked());
  for (int i = 0; i < 20; ++i) Tick(form);
  m.takeIn();
  EXPECT_EQ(bar->value(), 10);
  EXPECT_FALSE(m.following());

  // To the end: following again, and new lines keep it at the end.
  bar->setValue(bar->maximum());
  EXPECT_TRUE(m.Follow->isChecked());
  for (int i = 0; i < 20; ++i) Tick(form);
  m.takeIn();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());

  // The toggle itself: off holds the view, on goes to the end.
  m.Follow->click();
  EXPECT_FALSE(m.following());
  bar->setValue(0);
  m.Follow->click();
  EXPECT_TRUE(m.following());
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(Monitor, FiltersByScreenFunctionAndDirectionAndCtrlFFinds) {
  TrafficMonitor& m = Open();
  ProbeForm& two = Show(2);
  Tick(two);
  line().deliver(ReadReply({1}));
  ProbeForm& three = Show(3);
  Settle();
  Tick(three);
  line().deliver(ReadReply({1}));
  host.Tap()->Note(3, TrafficKind::Written, testing::CoilRequest(10), 0);
  host.Tap()->Note(3, TrafficKind::Written, testing::Frame("0104000000"), 0);
  ASSERT_EQ(m.lines().size(), 6);

  struct Case {
    const char* what;
    int screen, function, direction;
    int lines;
  };
  const Case cases[] = {
      {"Form3", 3, 0, 0, 4},
      {"Form2", 2, 0, 0, 2},
      {"writes of coils", 0, 2, 0, 1},
      {"functions not spoken", 0, 5, 0, 1},
      {"sent only", 0, 0, 1, 4},
      {"received only", 0, 0, 2, 2},
      {"Form3, reads, received", 3, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.ScreenFilter->setCurrentIndex(c.screen);
    m.FunctionFilter->setCurrentIndex(c.function);
    m.DirectionFilter->setCurrentIndex(c.direction);
    EXPECT_EQ(m.lines().size(), c.lines) << S(m.lines().join('\n'));
  }
  m.ScreenFilter->setCurrentIndex(0);
  m.FunctionFilter->setCurrentIndex(0);
  m.DirectionFilter->setCurrentIndex(0);

  // Ctrl+F opens the find bar; Enter goes from match to match.
  m.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
  m.List->setFocus();
  QTest::keyClick(m.List, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(m.FindBar->isVisible());
  m.FindText->setText("回机械零");  // typed; QTest types Latin-1 only
  QTest::keyClick(m.FindText, Qt::Key_Return);
  EXPECT_EQ(m.List->currentIndex().row(), 4);
  EXPECT_FALSE(m.following());
  EXPECT_TRUE(m.find("应答已接受"));
  EXPECT_EQ(m.List->currentIndex().row(), 1);
  EXPECT_TRUE(m.find("应答已接受"));
  EXPECT_EQ(m.List->currentIndex().row(), 3);
  EXPECT_TRUE(m.find("应答已接受", true));
  EXPECT_EQ(m.List->currentIndex().row(), 1);
  EXPECT_FALSE(m.find("没有这一行"));
  EXPECT_EQ(S(m.FindState->text()), "未找到“没有这一行”");
}

TEST_F(Monitor, OneWindowFollowsTheLineFromScreenToScreenAndShowsWhatCameBefore) {
  ProbeForm& first = Show(2);
  Tick(first);
  line().deliver(ReadReply({1}));
  // Opened late: what the tap kept is there.
  TrafficMonitor& m = Open();
  EXPECT_EQ(m.lines().size(), 2);
  ProbeForm& second = Show(3);
  Settle();
  Tick(second);
  line().deliver(ReadReply({1}));
  Tick(second);
  line().deliver(PairReply(3000, 0));
  host.ShowMonitor();
  EXPECT_EQ(host.monitor(), &m);
  const QStringList lines = m.lines();
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[1].contains("  Form2  ")) << S(lines[1]);
  EXPECT_TRUE(lines[2].contains("  Form3  ")) << S(lines[2]);
  EXPECT_TRUE(lines[5].endsWith("值 3000, 0，CRC 正确")) << S(lines[5]);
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

// A flood of bytes that make no frame: every line stays a line's length,
// says how many bytes it stands for, and the list keeps no more lines than
// its limit.
TEST(MonitorLines, AFloodOfBytesMakesLinesOfBoundedLength) {
  Traffic tap;
  TrafficMonitor m(tap);
  m.show();
  const QByteArray piece(64 * 1024, '\xEE');
  for (int i = 0; i < 300; ++i) {
    tap.Note(2, TrafficKind::Received, piece, i);
    tap.Note(2, TrafficKind::Dropped, piece, i);
    if (i % 50 == 0) m.takeIn();
  }
  const QStringList lines = m.lines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_LE(lines.size(), m.lineLimit());
  bool counted = false;
  for (const QString& line : lines) {
    EXPECT_LT(line.size(), 3 * kLineBytes + 200) << S(line.left(200));
    counted = counted || line.contains(QStringLiteral("65536 字节不属于任何应答"));
  }
  EXPECT_TRUE(counted) << S(lines.back().right(200));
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
