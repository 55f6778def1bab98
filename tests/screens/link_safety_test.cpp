// What the screens do with a line that answers late, loses replies, splits
// them or goes away: every reply is decoded only into the request it
// answers, a command that moves the machine goes out once per press, and a
// command given while the line is away reaches the controller once it is back.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "screens/motor_params/motor_params.h"
#include "screens/widgets.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::CoilRequest;
using testing::EchoOf;
using testing::PairReply;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::TypeInto;
using testing::WriteRegisterRequest;
using testing::WriteRegistersRequest;

class Safety : public ::testing::Test, public ScreenRig {
 protected:
  Safety() {
    host.RegisterForm<Form1>();
    host.RegisterForm<Form2>();
    host.Show(screens::kMain);
  }
  Form1& main() { return *static_cast<Form1*>(host.current()); }
  QByteArray TickMain() { return TickFrame(main()); }
  // "设定", then the connection sequence answered at once.
  void Connect() {
    ClickOn(main(), "Command4");
    TickMain();
    line().deliver(ReadReply({1}));
    TickMain();
    line().deliver(PairReply(0, 0));
    TickMain();
    line().deliver(PairReply(0, 0));
    ASSERT_EQ(main().CommState, 100);
    line().clearWritten();
  }
  // The adapter goes away and comes back by itself.
  void PullLine() {
    main().MSComm1.setReopenInterval(1);
    line().refuseOpen("设备不存在");
    line().pull("设备已不可用");
  }
  void LineBack(Screen& form) {
    line().allowOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.MSComm1.PortOpen(); }, 2000));
  }
  int Count(const QByteArray& frame) const {
    return static_cast<int>(
        std::count(lines.last()->written().begin(), lines.last()->written().end(), frame));
  }
};

TEST_F(Safety, ALateReplyIsNeverTakenForTheAnswerToTheNextRequest) {
  // The controller answers in 150 ms, the tick repeats every 100 ms.
  ClickOn(main(), "Command4");
  EXPECT_EQ(TickMain(), ReadRequest(40017, 1));
  EXPECT_EQ(TickMain(), ReadRequest(40017, 1));
  line().deliver(ReadReply({1}));  // the answer to the first copy
  EXPECT_EQ(main().CommState, 1);
  EXPECT_EQ(TickMain(), ReadRequest(40010, 2));
  line().deliver(ReadReply({1}));  // the second copy's answer: not 40010
  EXPECT_EQ(main().CommState, 1);
  EXPECT_EQ(RepeatFrame(main()), ReadRequest(40010, 2));
  line().deliver(PairReply(9000, 0));
  EXPECT_TRUE(main().Frame1->option(3)->isChecked());
  EXPECT_EQ(TickMain(), ReadRequest(40088, 2));
  // Motor 1's target answers a repeat of its read: the motor-2 dial stays.
  line().deliver(PairReply(9000, 0));
  EXPECT_TRUE(main().Frame2->option(0)->isChecked());
  EXPECT_EQ(main().CommState, 2);
  EXPECT_EQ(RepeatFrame(main()), ReadRequest(40088, 2));
  line().deliver(PairReply(18000, 0));
  EXPECT_TRUE(main().Frame2->option(6)->isChecked());
  EXPECT_EQ(main().CommState, 100);
}

TEST_F(Safety, MergedAndSplitRepliesAreEachFoundWhole) {
  ClickOn(main(), "Command4");
  TickMain();
  TickMain();
  // Both copies of the probe answered in one batch, the first split so that
  // its late half comes in front of the second.
  const QByteArray probe = ReadReply({1});
  line().deliver(probe.left(4));
  EXPECT_EQ(main().CommState, 0);
  line().deliver(probe.mid(4) + probe);
  EXPECT_EQ(main().CommState, 1);
  EXPECT_TRUE(main().Label4->isVisible());
  EXPECT_EQ(TickMain(), ReadRequest(40010, 2));
  line().deliverBytewise(PairReply(3000, 0));
  EXPECT_EQ(main().CommState, 2);
  EXPECT_TRUE(main().Frame1->option(1)->isChecked());
}

TEST_F(Safety, StartSendsEachSingleRunOnceHoweverLateTheEcho) {
  Connect();
  ClickOn(main(), "Command14");  // "回零" first
  for (int i = 0; i < 2; ++i) {
    TickMain();
    Answer();
  }
  ClickOn(main(), "Command12");
  EXPECT_EQ(TickMain(), CoilRequest(8));
  EXPECT_TRUE(TickMain().isEmpty());  // the echo is late: nothing again
  EXPECT_EQ(BackColour(main().Command12), colour::Red);
  line().deliver(CoilRequest(8));
  EXPECT_EQ(TickMain(), CoilRequest(20));
  EXPECT_EQ(BackColour(main().Command12), ButtonFace());
  EXPECT_TRUE(TickMain().isEmpty());
  line().deliver(CoilRequest(20));
  EXPECT_EQ(main().CommState, 100);
  EXPECT_EQ(Count(CoilRequest(8)), 1);
  EXPECT_EQ(Count(CoilRequest(20)), 1);
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(Safety, ASingleRunWithoutItsEchoIsNotConfirmedAndTheRestIsNotSent) {
  Connect();
  link.HomePressed = 1;
  ClickOn(main(), "Command12");
  EXPECT_EQ(TickMain(), CoilRequest(8));
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(TickMain().isEmpty());
  EXPECT_TRUE(dialogs.told.isEmpty());
  Advance(100);  // past the response timeout
  TickMain();
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("“启动”未确认")) << dialogs.told[0].toStdString();
  EXPECT_EQ(main().CommState, 100);
  EXPECT_EQ(BackColour(main().Command12), ButtonFace());
  // The echo, should it come now, completes nothing; the motor-2 run is
  // never requested.
  line().deliver(CoilRequest(8));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickMain().isEmpty());
  EXPECT_EQ(Count(CoilRequest(20)), 0);
  // Pressed again, it goes out again.
  ClickOn(main(), "Command12");
  EXPECT_EQ(TickMain(), CoilRequest(8));
}

TEST_F(Safety, ClearWithoutItsEchoIsNotConfirmedAndTheScreenGoesOn) {
  Connect();
  dialogs.answer = true;
  Advance(10);  // the operator clicks after the last reply has ended
  ClickOn(main(), "Command8");
  EXPECT_EQ(line().lastWritten(), CoilRequest(3));
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(TickMain().isEmpty());
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("“参数清零00003”未确认"));
  EXPECT_EQ(BackColour(main().Command8), ButtonFace());
  EXPECT_EQ(main().CommState, 100);
  EXPECT_EQ(Count(CoilRequest(3)), 1);
}

// While the line is away only the emergency stop is taken: it is held and
// goes out once the line is back. Anything else would move the machine at a
// moment the operator did not choose: it is refused at the press, told, and
// never written when the line returns.
TEST_F(Safety, WhileTheLineIsAwayOnlyTheStopIsHeldAndEverythingElseIsRefused) {
  struct Case {
    const char* what;
    const char* button;  // nullptr: the motor-1 dial "90"
    QByteArray request;
    const char* caption;  // nullptr: held, not refused
  };
  const Case cases[] = {
      {"emergency stop", "Command13", CoilRequest(4), nullptr},
      {"home", "Command14", CoilRequest(10), "回零"},
      {"start", "Command12", CoilRequest(8), "启动"},
      {"dial", nullptr, WriteRegistersRequest(40010, {9000, 0}), "设置电机1角度"},
      {"new device ID", "Command7", WriteRegisterRequest(40017, 1), "设定新ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.Show(screens::kMain);
    Settle();
    link.HomePressed = 1;
    Connect();
    PullLine();
    EXPECT_EQ(BackColour(main().Command4), ButtonFace());
    dialogs.told.clear();
    if (c.button)
      ClickOn(main(), c.button);
    else
      QTest::mouseClick(main().Frame1->option(3), Qt::LeftButton);
    const std::uint8_t pending = main().CommState;
    // While the line is away the ticks send nothing and finish nothing.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickMain().isEmpty());
    EXPECT_EQ(main().CommState, pending);
    if (c.caption) {
      ASSERT_EQ(dialogs.told.size(), 1);
      EXPECT_EQ(dialogs.told[0], QStringLiteral("提示|串口已断开，“%1”没有发送。请等通信恢复后再按。")
                                     .arg(QString::fromUtf8(c.caption)));
      if (c.button) {
        EXPECT_EQ(BackColour(main().findChild<QPushButton*>(c.button)), ButtonFace());
      } else {
        EXPECT_TRUE(main().Frame1->option(0)->isChecked());  // the dial went back
      }
    } else {
      // Held for the line, and said so at the press.
      EXPECT_EQ(dialogs.told, QStringList{QStringLiteral("提示|") +
                                          StopHeldText(main().Command13->text())});
      EXPECT_EQ(BackColour(main().findChild<QPushButton*>(c.button)), colour::Red);
    }
    LineBack(main());
    EXPECT_EQ(BackColour(main().Command4), colour::Red);
    if (!c.caption) {
      EXPECT_EQ(TickMain(), c.request);
      Answer();
    }
    // The connection sequence once idle; the refused command never goes.
    EXPECT_EQ(TickMain(), ReadRequest(40017, 1));
    line().deliver(ReadReply({1}));
    EXPECT_TRUE(main().Label4->isVisible());
    EXPECT_EQ(Count(c.request), c.caption ? 0 : 1);
  }
}

// While the main screen has lent its line to listen to another master,
// every command is refused in words, the stop among them (the tool does not
// own the line: the other master does), and nothing is written, then or
// once the line is back.
TEST_F(Safety, WhileListeningEveryCommandIsRefusedInWordsAndNothingIsSent) {
  const struct {
    const char* button;  // nullptr: the motor-1 dial "90"
    QByteArray request;
    const char* caption;
  } cases[] = {
      {"Command13", CoilRequest(4), "急停"},
      {"Command14", CoilRequest(10), "回零"},
      {"Command12", CoilRequest(8), "启动"},
      {nullptr, WriteRegistersRequest(40010, {9000, 0}), "设置电机1角度"},
      {"Command7", WriteRegisterRequest(40017, 1), "设定新ID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    host.Show(screens::kMain);
    Settle();
    link.HomePressed = 1;
    Connect();
    ASSERT_TRUE(main().LendLine());
    main().SetListenOnly(true);
    dialogs.told.clear();
    if (c.button)
      ClickOn(main(), c.button);
    else
      QTest::mouseClick(main().Frame1->option(3), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickMain().isEmpty());
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_EQ(dialogs.told[0],
              QStringLiteral("提示|只监听：不发送。“%1”没有发送；要操作控制器，请先关闭“只监听”窗口。")
                  .arg(QString::fromUtf8(c.caption)));
    main().SetListenOnly(false);
    main().TakeLineBack();
    EXPECT_EQ(TickMain(), ReadRequest(40017, 1));  // connecting again
    line().deliver(ReadReply({1}));
    for (int i = 0; i < 3; ++i) TickMain();
    EXPECT_EQ(Count(c.request), 0);
  }
}

// "急停" into a line that noise keeps busy: written within a second of the
// press all the same.
TEST_F(Safety, AnEmergencyStopWaitsAtMostASecondForABusyLine) {
  Connect();
  line().deliver(testing::Hex("00"));
  ClickOn(main(), "Command13");
  int sentAtMs = -1;
  for (int ms = 0; ms < 1500 && sentAtMs < 0; ms += 5) {
    Advance(5);
    line().deliver(testing::Hex("00"));
    if (ms % 100 == 0) main().Tick();
    if (Count(CoilRequest(4)) > 0) sentAtMs = ms;
  }
  EXPECT_GE(sentAtMs, 900);
  EXPECT_LE(sentAtMs, 1100);
}

// "急停" held for a busy line, then "设定" pressed again before the line
// is free: the new connection does not take the stop's place; the stop
// goes out on the new connection, once, ahead of its reads.
TEST_F(Safety, AStopHeldForABusyLineIsNotLostWhenTheOperatorConnectsAgain) {
  Connect();
  line().deliver(testing::Hex("00"));  // a reply's first byte: the line is taken
  ClickOn(main(), "Command13");
  ClickOn(main(), "Command4");
  int stops = 0;
  const MemoryLine* answered = nullptr;
  qsizetype answeredCount = 0;
  for (int ms = 0; ms < 1500; ms += 5) {
    Advance(5);
    if (ms % 100 == 0) main().Tick();
    if (&line() == answered && line().written().size() == answeredCount) continue;
    answered = &line();
    answeredCount = line().written().size();
    if (answeredCount == 0) continue;
    const QByteArray last = line().lastWritten();
    if (last == CoilRequest(4)) line().deliver(CoilRequest(4));  // its echo
    if (last == ReadRequest(40017, 1)) line().deliver(ReadReply({1}));
    if (last.size() == 8 && last[1] == 0x03 && last[5] == 2) line().deliver(PairReply(0, 0));
  }
  for (const auto& l : lines)
    if (l) stops += static_cast<int>(std::count(l->written().begin(), l->written().end(), CoilRequest(4)));
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(main().CommState, 100);
}

// A stop is for the controller it was given for: when "设定" connects to
// another device ID (or to 0, the broadcast address) before it went out, or
// before its echo came, it never goes to the new address and the operator
// is told.
TEST_F(Safety, AStopGivenForOneDeviceIdNeverGoesToAnother) {
  struct Case {
    const char* id;
    bool written;  // the stop went out to ID 1 before "设定"
  };
  for (const Case& k : {Case{"5", false}, Case{"0", false}, Case{"5", true}, Case{"0", true}}) {
    SCOPED_TRACE(std::string("new ID ") + k.id + (k.written ? ", stop written" : ", stop held"));
    host.Show(screens::kMain);
    dialogs.told.clear();
    Connect();
    if (k.written) {
      ClickOn(main(), "Command13");  // "急停", never echoed
      ASSERT_EQ(TickMain(), CoilRequest(4));
    } else {
      line().deliver(testing::Hex("00"));  // a reply's first byte: the line is taken
      ClickOn(main(), "Command13");
    }
    TypeInto(main(), "Text2", QString::fromLatin1(k.id));
    ClickOn(main(), "Command4");  // "设定"
    for (int ms = 0; ms < 3000; ms += 20) {
      Advance(20);
      const QByteArray sent = TickMain();
      if (sent.size() == 8 && sent[1] == 0x03 && sent[5] == 1)
        line().deliver(ReadReply({static_cast<std::uint16_t>(QByteArray(k.id).toInt())}, sent[0]));
    }
    int elsewhere = 0;  // coil writes to any address but 1
    for (const auto& l : lines)
      if (l)
        for (const QByteArray& f : l->written())
          if (f.size() > 1 && f[1] == 0x05 && f[0] != 1) ++elsewhere;
    EXPECT_EQ(elsewhere, 0);
    const QString told = dialogs.told.join('\n');
    EXPECT_TRUE(told.contains(k.written ? QStringLiteral("“急停”未确认")
                                        : QStringLiteral("设备ID号在“急停”发出之前已改变")))
        << told.toStdString();
    link.SlaveId = 1;
  }
}

// Leaving ends what the screen held: a stop written but not echoed, a
// single run waiting for its verdict. The same screen loaded again (as a
// harness that reuses it does) sends neither again and tells nothing late.
TEST_F(Safety, AScreenThatHasLeftHoldsNoCommand) {
  Connect();
  link.HomePressed = 1;
  ClickOn(main(), "Command12");  // "启动"
  EXPECT_EQ(TickMain(), CoilRequest(8));
  line().deliver(EchoOf(CoilRequest(8)));
  ClickOn(main(), "Command13");  // "急停", never echoed
  EXPECT_EQ(TickMain(), CoilRequest(4));
  ClickOn(main(), "Command12");
  main().leave();
  dialogs.told.clear();
  main().load();
  int moves = 0;
  for (int ms = 0; ms < 5000; ms += 100) {
    Advance(100);
    const QByteArray sent = TickMain();
    if (sent == CoilRequest(4) || sent == CoilRequest(8)) ++moves;
    if (sent == ReadRequest(40017, 1)) line().deliver(ReadReply({1}));
    if (sent.size() == 8 && sent[1] == 0x03 && sent[5] == 2) line().deliver(PairReply(0, 0));
  }
  EXPECT_EQ(moves, 0);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join('\n').toStdString();
}

TEST_F(Safety, ASingleRunWrittenBeforeTheLineWentAwayIsNotSentAgain) {
  Connect();
  link.HomePressed = 1;
  ClickOn(main(), "Command12");
  EXPECT_EQ(TickMain(), CoilRequest(8));
  PullLine();
  // It may have run before the line went: told so at once, not written again.
  ASSERT_EQ(dialogs.told.size(), 2);  // the loss, then the unconfirmed run
  EXPECT_TRUE(dialogs.told[1].contains("“启动”未确认")) << dialogs.told[1].toStdString();
  EXPECT_EQ(main().CommState, 100);
  LineBack(main());
  // The connection sequence runs again, and nothing else.
  for (int i = 0; i < 12; ++i) {
    if (!TickMain().isEmpty() && line().lastWritten() == ReadRequest(40017, 1))
      line().deliver(ReadReply({1}));
  }
  EXPECT_EQ(Count(CoilRequest(8)), 1);
  EXPECT_EQ(Count(CoilRequest(20)), 0);
  EXPECT_EQ(dialogs.told.size(), 2);
}

class ParameterSafety : public Safety {
 protected:
  MotorParams& OpenForm2() {
    Connect();
    ClickOn(main(), "Command1");
    Settle();
    return *static_cast<MotorParams*>(host.current());
  }
  // The read-back of Form2 with every register 0.
  void ReadBackZeros(MotorParams& f) {
    for (int quantity : {6, 2, 1, 2, 6}) {
      Tick(f);
      line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), 0)));
    }
    ASSERT_EQ(f.CommState, 201);
    line().clearWritten();
  }
};

TEST_F(ParameterSafety, ALateReplyDoesNotFillTheNextBlocksBoxes) {
  MotorParams& f = OpenForm2();
  // The first block (40001..40006) answered late, after its repeat.
  EXPECT_EQ(TickFrame(f), ReadRequest(40001, 6));
  EXPECT_EQ(TickFrame(f), ReadRequest(40001, 6));
  line().deliver(ReadReply({180, 8, 200, 1000, 500, 0}));
  EXPECT_EQ(TickFrame(f), ReadRequest(40015, 2));
  // The repeat's answer has six registers: it fits no read of two.
  line().deliver(ReadReply({180, 8, 200, 1000, 500, 0}));
  EXPECT_EQ(f.Text7->text(), "0");
  EXPECT_EQ(f.Text8->text(), "0");
  line().deliver(ReadReply({0, 0}));
  EXPECT_EQ(f.Text7->text(), "0");
  EXPECT_EQ(f.Text1->text(), "1.8");
  EXPECT_EQ(f.Text2->text(), "8");
}

TEST_F(ParameterSafety, ADownloadCutByALineLossStartsOverWithTheBoxesAsTheyStand) {
  MotorParams& f = OpenForm2();
  ReadBackZeros(f);
  TypeInto(f, "Text2", "32");
  ClickOn(f, "Command2");
  EXPECT_EQ(TickFrame(f), WriteRegistersRequest(40001, {0, 32, 0, 0, 0, 0}));
  Answer();
  EXPECT_FALSE(TickFrame(f).isEmpty());
  EXPECT_EQ(f.CommState, 101);
  f.MSComm1.setReopenInterval(1);
  line().pull("设备已不可用");
  TypeInto(f, "Text2", "16");  // edited meanwhile
  LineBack(f);
  // Everything again, from the first block, with the boxes as they are now.
  EXPECT_EQ(TickFrame(f), WriteRegistersRequest(40001, {0, 16, 0, 0, 0, 0}));
  EXPECT_EQ(BackColour(f.Command2), colour::Red);
  for (int i = 0; i < 8 && f.CommState != 201; ++i) {
    Answer();
    if (f.CommState >= 100 && f.CommState < 200) TickFrame(f);
  }
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_EQ(Count(WriteRegistersRequest(40001, {0, 16, 0, 0, 0, 0})), 1);
}

TEST_F(ParameterSafety, ADownloadThatCannotRestartStopsAndTellsWhy) {
  MotorParams& f = OpenForm2();
  ReadBackZeros(f);
  ClickOn(f, "Command2");
  TickFrame(f);
  f.MSComm1.setReopenInterval(1);
  line().pull("设备已不可用");
  TypeInto(f, "Text2", "70000");
  LineBack(f);
  EXPECT_EQ(f.CommState, MotorParams::kDownloadStopped);
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_TRUE(dialogs.told.last().contains("驱动器细分40002")) << dialogs.told.last().toStdString();
  EXPECT_TRUE(dialogs.told.last().contains("参数下载")) << dialogs.told.last().toStdString();
  EXPECT_TRUE(TickFrame(f).isEmpty());
}

}  // namespace
}  // namespace k9t
