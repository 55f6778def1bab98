// Presses given in an order the happy path never tries: a second press before
// the first went out, a press while a stop has no echo yet, a press while the
// line is away or before anything was connected, a screen left with commands
// under way, a write the port refuses. Each case is judged by what an
// operator and the controller see: the frames on the line, the words told
// and the colour of the button.
#include <gtest/gtest.h>

#include <QTest>

#include "app/forms.h"
#include "link/comm_control.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/project/form4.h"
#include "screens/widgets.h"
#include "tests/support/screen_rig.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::CoilRequest;
using testing::EchoOf;
using testing::PairReply;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;

class PressOrder : public ::testing::Test, public ScreenRig {
 protected:
  PressOrder() { RegisterForms(host); }

  Screen& form() { return *host.current(); }
  template <class F>
  F& as() {
    return *static_cast<F*>(host.current());
  }
  QByteArray TickFrame() { return ScreenRig::TickFrame(form()); }

  // The main screen, "设定" pressed and the connection sequence answered.
  Form1& ConnectMain() {
    host.Show(screens::kMain);
    Settle();
    ClickOn(form(), "Command4");
    TickFrame();
    line().deliver(ReadReply({1}));
    TickFrame();
    line().deliver(PairReply(0, 0));
    TickFrame();
    line().deliver(PairReply(0, 0));
    EXPECT_EQ(form().CommState, 100);
    line().clearWritten();
    dialogs.told.clear();
    return as<Form1>();
  }
  // Another screen, as the main screen opens it after "设定".
  Screen& Open(int n) {
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
    host.Show(n);
    link.ActiveScreen = static_cast<std::uint8_t>(n);
    Settle();
    return form();
  }
  // The screen's read-back, every block answered with `value` in each
  // register, until the screen idles.
  void ReadBack(std::uint16_t value) {
    for (int i = 0; i < 8; ++i) {
      const QByteArray frame = TickFrame();
      if (frame.isEmpty()) break;
      const int quantity = static_cast<std::uint8_t>(frame.at(5));
      line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), value)));
    }
    line().clearWritten();
    dialogs.told.clear();
  }
  int Count(const QByteArray& frame) {
    return static_cast<int>(line().written().count(frame));
  }
  QString Told() const { return dialogs.told.join(u'\n'); }
  static QString Tip(const QString& text) { return QStringLiteral("提示|") + text; }
};

// "急停", then "回零" before the next tick: the stop goes out first, the
// homing is not sent and the operator is told why.
TEST_F(PressOrder, AStopIsNeverReplacedByALaterPress) {
  Form1& f = ConnectMain();
  ClickOn(f, "Command13");  // "急停"
  ClickOn(f, "Command14");  // "回零", before the tick
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  Answer();
  for (int i = 0; i < 10; ++i) TickFrame();
  EXPECT_EQ(Count(CoilRequest(10)), 0);
  EXPECT_EQ(Count(CoilRequest(24)), 0);
  EXPECT_EQ(Count(CoilRequest(4)), 1);
  EXPECT_EQ(dialogs.told, QStringList{Tip("“急停”尚未确认，“回零”没有发送")});
  EXPECT_EQ(BackColour(f.Command14), ButtonFace());
  EXPECT_EQ(BackColour(f.Command13), ButtonFace());
}

// "急停" written, its echo not in yet, then "回零": the homing is not sent,
// so no copy of the stop can follow it and stop the homing asked for.
TEST_F(PressOrder, NothingIsSentWhileAStopHasNoEchoAndNoStopFollowsALaterCommand) {
  Form1& f = ConnectMain();
  ClickOn(f, "Command13");
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  ClickOn(f, "Command14");
  EXPECT_EQ(dialogs.told, QStringList{Tip("“急停”尚未确认，“回零”没有发送")});
  // The stop goes on until its echo; then the homing may be pressed again.
  QByteArray frame;
  for (int i = 0; i < 12 && frame != CoilRequest(4); ++i) frame = TickFrame();
  EXPECT_EQ(frame, CoilRequest(4));
  Answer();
  ClickOn(f, "Command14");
  EXPECT_EQ(TickFrame(), CoilRequest(10));
  for (int i = 0; i < 12; ++i) TickFrame();
  const QList<QByteArray>& w = line().written();
  const qsizetype homing = w.indexOf(CoilRequest(10));
  ASSERT_GE(homing, 0);
  for (qsizetype i = homing; i < w.size(); ++i) EXPECT_NE(w[i], CoilRequest(4)) << i;
  EXPECT_EQ(Count(CoilRequest(24)), 0);  // its echo never came: the chain waits
}

// Form4: "工程清零00003", then a click into a field before the tick: the
// clear never goes, the operator is told, the button shows nothing pending.
TEST_F(PressOrder, APressHeldThatAClickReplacesIsToldAndItsButtonComesBack) {
  auto& f = static_cast<Form4&>(Open(screens::kProject));
  ReadBack(1);
  ClickOn(f, "Command6");  // "工程清零00003"
  EXPECT_EQ(BackColour(f.Command6), colour::Red);
  QTest::mouseClick(f.box(QStringLiteral("Text6")), Qt::LeftButton);
  for (int i = 0; i < 10; ++i) TickFrame();
  EXPECT_EQ(Count(CoilRequest(3)), 0);
  EXPECT_EQ(dialogs.told,
            QStringList{Tip("“工程清零00003”在发出之前被后来的操作取代，没有发送。需要时请再按一次。")});
  EXPECT_EQ(BackColour(f.Command6), ButtonFace());
}

// Form5: "工程停止00004" pressed again while the first is in flight: once
// its echo is in, the poll goes at the link's pace, not on every tick.
TEST_F(PressOrder, AStopPressedAgainInFlightLeavesNoPressBehindThatFloodsTheLine) {
  auto& f = static_cast<Form5&>(Open(screens::kAutoRun));
  ClickOn(f, "Command3");
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  ClickOn(f, "Command3");
  for (int i = 0; i < 3; ++i) TickFrame();
  line().deliver(EchoOf(CoilRequest(4)));
  line().clearWritten();
  // The controller goes silent: its poll read repeats at the link's pace.
  for (int ms = 0; ms < 1500; ms += 100) TickFrame();
  EXPECT_LE(Count(ReadRequest(40020, 5)), 4);
  for (const QByteArray& frame : line().written()) EXPECT_EQ(frame, ReadRequest(40020, 5));
}

// A stop pressed while the line is away is held for its return, and the
// operator is told so at the press.
TEST_F(PressOrder, AStopHeldForTheLineIsToldAtThePress) {
  Form1& f = ConnectMain();
  f.MSComm1.setReopenInterval(1);
  line().refuseOpen("设备不存在");
  line().pull("设备已不可用");
  dialogs.told.clear();
  ClickOn(f, "Command13");
  EXPECT_EQ(dialogs.told, QStringList{Tip("串口已断开：线路恢复后立即发送“急停”。")});
  line().allowOpen();
  ASSERT_TRUE(testing::WaitFor([&] { return f.MSComm1.PortOpen(); }, 2000));
  EXPECT_EQ(TickFrame(), CoilRequest(4));
}

// Before the first "设定" nothing is connected: a command says so and asks
// for "设定", without naming a device ID the boxes do not show.
TEST_F(PressOrder, BeforeTheFirstSetACommandSaysNothingIsConnected) {
  host.Show(screens::kMain);
  Settle();
  ClickOn(form(), "Command14");  // "回零"
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_FALSE(dialogs.told[0].contains("设备ID号 0")) << Told().toStdString();
  EXPECT_TRUE(dialogs.told[0].contains("“设定”")) << Told().toStdString();
  EXPECT_TRUE(dialogs.told[0].contains("没有发送")) << Told().toStdString();
}

// Form3: a jog written without its echo when the operator leaves is told,
// as a stop is.
TEST_F(PressOrder, LeavingTellsEveryCommandWithoutItsEcho) {
  auto& f = static_cast<ManualDebug&>(Open(screens::kMotor1Jog));
  ReadBack(0);
  ClickOn(f, "Command3");  // "正转  00005"
  ASSERT_EQ(line().lastWritten(), CoilRequest(5));
  ClickOn(f, "Command1");  // "返回" before its echo
  EXPECT_EQ(dialogs.told,
            QStringList{Tip("离开本界面时“正转  00005”已经发出，但还没有收到控制器的确认。请在主界面查看机器状态，需要时按“急停”。")});
}

// Form3: the same jog pressed twice, each written: each press is told its
// own outcome; the second does not wipe out the first.
TEST_F(PressOrder, APressAgainDoesNotEraseTheOutcomeOfTheFirst) {
  auto& f = static_cast<ManualDebug&>(Open(screens::kMotor1Jog));
  ReadBack(0);
  ClickOn(f, "Command3");
  for (int i = 0; i < 3; ++i) TickFrame();
  ClickOn(f, "Command3");
  for (int i = 0; i < 40; ++i) TickFrame();
  EXPECT_EQ(Count(CoilRequest(5)), 2);
  const QString notConfirmed = Tip(
      "“正转  00005”未确认：控制器没有及时应答，命令可能已经执行。请先查看机器状态，再决定是否重按。");
  EXPECT_EQ(dialogs.told, (QStringList{notConfirmed, notConfirmed}));
}

// A write the port refuses did not go out: told "没有发送", not "未确认".
TEST_F(PressOrder, AWriteThePortRefusedIsToldNotSent) {
  auto& f = static_cast<ManualDebug&>(Open(screens::kMotor1Jog));
  ReadBack(0);
  line().refuseWrites(true);
  ClickOn(f, "Command2");  // "单次运行00008"
  for (int i = 0; i < 30; ++i) TickFrame();
  EXPECT_FALSE(Told().contains("未确认")) << Told().toStdString();
  EXPECT_TRUE(Told().contains("没有发送")) << Told().toStdString();
  EXPECT_TRUE(Told().contains("单次运行00008")) << Told().toStdString();
}

}  // namespace
}  // namespace k9t
