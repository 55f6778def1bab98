// The auto-run monitor against the in-memory line: its controls, the poll
// cycle of five reads and the boxes each reply fills, the button commands
// queued for the next cycle and sent once, the run-count write, the state
// lamps, the plot's history across visits, the log of every cycle, and the
// way back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>

#include "link/comm_control.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/tooltips.h"
#include "tests/support/autorun_rig.h"
#include "tests/support/laid_out.h"
#include "tests/support/screen_rig.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::ExceptionReply;
using testing::Hex;
using testing::PairReply;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::WithCrc;
using testing::WriteRegistersRequest;

// The five reads of one cycle, in their order.
const QByteArray kRead1 = ReadRequest(40020, 5);
const QByteArray kRead2 = ReadRequest(40042, 8);
const QByteArray kRead3 = ReadRequest(40056, 2);
const QByteArray kRead4 = ReadRequest(40097, 2);
const QByteArray kRead5 = ReadRequest(40105, 1);

// What the controller reports in one cycle, register by register.
struct Machine {
  std::uint16_t countLow = 0, countHigh = 0, spare = 0, coord1Low = 0, coord1High = 0;
  std::uint16_t step = 0;
  std::array<std::uint16_t, 5> inputs{};
  std::uint16_t output1 = 0, motor1 = 0, output2 = 0, output3 = 0;
  std::uint16_t coord2Low = 0, coord2High = 0, motor2 = 0;

  QByteArray Block(int i) const {
    switch (i) {
      case 0:
        return ReadReply({countLow, countHigh, spare, coord1Low, coord1High});
      case 1:
        return ReadReply(
            {step, inputs[0], inputs[1], inputs[2], inputs[3], inputs[4], output1, motor1});
      case 2:
        return ReadReply({output2, output3});
      case 3:
        return PairReply(coord2Low, coord2High);
      default:
        return ReadReply({motor2});
    }
  }
};

class AutoRun : public ::testing::Test, public testing::AutoRunRig {
 protected:
  QByteArray TickFrame() { return ScreenRig::TickFrame(form()); }
  void Tick() { ScreenRig::Tick(form()); }
  // Ticks until the screen writes, at most `ticks` times: the frame written,
  // empty when none went out. An unanswered request goes again only once the
  // link's RTO has passed, and RTO exceeds a second only for a controller
  // that answers more slowly than that.
  QByteArray NextFrame(int ticks = 11) {
    for (int i = 0; i < ticks; ++i)
      if (QByteArray f = TickFrame(); !f.isEmpty()) return f;
    return {};
  }
  // Ticks 100 ms at a time until the screen writes `frame`, for at most
  // `limitMs`: the milliseconds from now, -1 when it never went.
  qint64 MsUntil(const QByteArray& frame, int limitMs = 6000) {
    const qint64 from = form().MSComm1.NowNs();
    for (int ms = 0; ms < limitMs; ms += 100) {
      Advance(100);
      if (TickFrame() == frame) return (form().MSComm1.NowNs() - from) / 1'000'000;
    }
    return -1;
  }
  // One read of the cycle: the tick sends it and the controller answers.
  void Step(const Machine& m) {
    const std::uint8_t state = form().CommState;
    Tick();
    line().deliver(m.Block(state));
  }
  void Cycle(const Machine& m = {}) {
    for (int i = 0; i < 5; ++i) Step(m);
    ASSERT_EQ(form().CommState, 0);
  }
  QString Text(const char* box) { return form().findChild<QLineEdit*>(box)->text(); }
  void ClickBox() { QTest::mouseClick(form().Text3, Qt::LeftButton); }
  // Typing into the run-count box, one key at a time, the text selected first.
  void TypeCount(const char* keys) {
    QTest::keyClick(form().Text3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form().Text3, keys);
  }
  QByteArray RunCountWrite(std::uint16_t low, std::uint16_t high) {
    return WriteRegistersRequest(40020, {low, high});
  }
};

struct Caption {
  const char* name;
  const char16_t* text;
};

TEST_F(AutoRun, EveryControlShowsItsDesignedCaptionAndText) {
  Form5& f = form();
  EXPECT_EQ(f.windowTitle(), "Form5");
  EXPECT_EQ(f.Label1->text(), "自动运行界面");
  const Caption labels[] = {
      {"Label2", u"当前坐标1 40023 40024"},     {"Label10", u"当前坐标2 40097 40098"},
      {"Label3", u"当前工程运行次数40021"},     {"Label9", u"次"},
      {"Label4", u"当前工程第40042"},           {"Label5", u"步"},
      {"Label6", u"电机状态40049/40105"},       {"Label7", u"输出状态40048 40056 40057"},
      {"Label8", u"1-5路输入状态40043--40047"},
  };
  for (const Caption& c : labels) {
    auto* l = f.findChild<QLabel*>(c.name);
    ASSERT_NE(l, nullptr) << c.name;
    EXPECT_EQ(l->text(), QString::fromUtf16(c.text)) << c.name;
  }
  const Caption buttons[] = {
      {"Command1", u"返回"},
      {"Command2", u"工程启动00009"},
      {"Command3", u"工程停止00004"},
      {"Command4", u"回数据零1 00007"},
      {"Command5", u"坐标清零1 00011"},
      {"Command6", u"回数据零2 00025"},
      {"Command7", u"坐标清零2 00026"},
  };
  for (const Caption& c : buttons) {
    auto* b = f.findChild<QPushButton*>(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->text(), QString::fromUtf16(c.text)) << c.name;
  }
  // The boxes the screen fills are read-only and borderless; only the run
  // count can be typed into.
  for (const char* name : {"Text1", "Text14", "Text2"}) {
    EXPECT_EQ(Text(name), "0") << name;
    EXPECT_TRUE(f.findChild<QLineEdit*>(name)->isReadOnly()) << name;
    EXPECT_FALSE(f.findChild<QLineEdit*>(name)->hasFrame()) << name;
  }
  for (const char* name : {"Text4", "Text13", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10",
                           "Text11", "Text12"}) {
    EXPECT_EQ(Text(name), "OFF") << name;
    EXPECT_FALSE(f.findChild<QLineEdit*>(name)->hasFrame()) << name;
  }
  EXPECT_EQ(Text("Text3"), "0");
  EXPECT_FALSE(f.Text3->isReadOnly());
  EXPECT_FALSE(f.WriteHint->isVisible());

  EXPECT_EQ(f.Plot->timeTitle(), "时间（秒）");
  EXPECT_EQ(f.Plot->coordinateTitle(), "坐标");
  EXPECT_EQ(f.Plot->seriesName(1), "当前坐标1");
  EXPECT_EQ(f.Plot->seriesName(2), "当前坐标2");
  EXPECT_TRUE(f.Plot->points(1).isEmpty());

  EXPECT_EQ(f.Timer1.interval(), 100);
  EXPECT_TRUE(f.Timer1.isActive());
  EXPECT_TRUE(f.MSComm1.PortOpen());
  EXPECT_EQ(f.CommState, 0);
  EXPECT_EQ(f.ReplyTag, 0);
  EXPECT_EQ(f.CommandCode, 0);
  EXPECT_TRUE(line().written().isEmpty());  // the poll starts on the first tick
}

TEST_F(AutoRun, ControlsStayInsideTheWindowWithoutOverlapAndCaptionsFit) {
  Form5& f = form();
  f.show();
  const QList<QWidget*> controls = f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  testing::ExpectLaidOut(f, controls);
}

TEST_F(AutoRun, ThePollReadsFiveBlocksInTurnEachRepeatedUntilAnswered) {
  struct Read {
    QByteArray request;
    int threshold;
    int tag;
  };
  const Read reads[] = {
      {kRead1, 15, 1}, {kRead2, 21, 2}, {kRead3, 9, 3}, {kRead4, 9, 4}, {kRead5, 7, 5},
  };
  const Machine m;
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::to_string(cycle) + "/" + std::to_string(i));
      EXPECT_EQ(form().CommState, i);
      EXPECT_EQ(TickFrame(), reads[i].request);
      // Unanswered, it goes again once the link's RTO has passed.
      EXPECT_EQ(NextFrame(), reads[i].request);
      EXPECT_EQ(form().MSComm1.RThreshold(), reads[i].threshold);
      EXPECT_EQ(form().ReplyTag, reads[i].tag);
      // The controller answers both copies; only the first moves the poll on.
      line().deliver(m.Block(i));
      line().deliver(m.Block(i));
      EXPECT_EQ(form().CommState, (i + 1) % 5);
    }
  }
}

TEST_F(AutoRun, ASilentControllerIsAskedForTheFirstBlockAtABackedOffPace) {
  // RTO starts at one tick and doubles with every repeat, up to a second:
  // copies at 0, 0.1, 0.3, 0.7, 1.5 and 2.5 s, then once a second.
  QList<qint64> copiesMs;
  qint64 firstNs = -1;
  for (int i = 0; i < 46; ++i) {
    const QByteArray sent = TickFrame();
    if (sent.isEmpty()) continue;
    EXPECT_EQ(sent, kRead1) << i;
    if (firstNs < 0) firstNs = clock.ns;
    copiesMs.append((clock.ns - firstNs) / 1'000'000);
  }
  EXPECT_EQ(copiesMs, (QList<qint64>{0, 100, 300, 700, 1500, 2500, 3500, 4500}));
  // The pace is the program's link's, kept across the screens.
  EXPECT_EQ(form().MSComm1.Pace().Rto(), LinkPace::kCeilingNs);
  EXPECT_EQ(link.Pace.Rto(), LinkPace::kCeilingNs);
  EXPECT_EQ(form().CommState, 0);
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(AutoRun, AnAnswerSetsThePaceFromItsRoundTrip) {
  EXPECT_EQ(TickFrame(), kRead1);
  // Answered 100 ms after the write: SRTT 100 ms and RTTVAR 50 ms give an
  // RTO of 300 ms.
  Advance(100);
  line().deliver(Machine{}.Block(0));
  EXPECT_EQ(form().CommState, 1);
  EXPECT_EQ(form().MSComm1.Pace().Srtt(), 100'000'000);
  EXPECT_EQ(form().MSComm1.Pace().Rto(), 300'000'000);
  // Answered, the line is free for the next read on the next tick; that one
  // unanswered goes again only after the 300 ms.
  EXPECT_EQ(TickFrame(), kRead2);
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(TickFrame(), kRead2);
}

TEST_F(AutoRun, EachReplyFillsItsBoxes) {
  Machine m;
  m.countLow = 34464;  // 100000
  m.countHigh = 1;
  m.spare = 77;
  m.coord1Low = 65535;  // -0.01
  m.coord1High = 65535;
  m.step = 7;
  m.inputs = {1, 0, 2, 256, 1};
  m.output1 = 1;
  m.motor1 = 65535;
  m.output2 = 0;
  m.output3 = 1;
  m.coord2Low = 34464;  // 1000
  m.coord2High = 1;
  m.motor2 = 1;
  Cycle(m);
  const std::pair<const char*, const char*> shown[] = {
      {"Text3", "100000"}, {"Text1", "-0.01"}, {"Text2", "7"},    {"Text8", "ON"},
      {"Text9", "OFF"},    {"Text10", "OFF"},  {"Text11", "OFF"}, {"Text12", "ON"},
      {"Text5", "ON"},     {"Text4", "OFF"},   {"Text6", "OFF"},  {"Text7", "ON"},
      {"Text14", "1000"},  {"Text13", "ON"},
  };
  for (auto [box, text] : shown) EXPECT_EQ(Text(box), text) << box;
  EXPECT_EQ(form().CommandCode, 0);  // the poll's own change of the count arms nothing
  // Each state box's lamp: green ON, grey OFF, beside the text.
  for (auto [box, text] : shown) {
    const QLineEdit* b = form().findChild<QLineEdit*>(box);
    if (b->text() != "ON" && b->text() != "OFF") continue;
    SCOPED_TRACE(box);
    EXPECT_EQ(Form5::LampColour(b), b->text() == "ON" ? Form5::kLampOn : Form5::kLampOff);
    const QWidget* lamp = b->findChild<QWidget*>(QString(box) + "Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_GE(b->textMargins().left(), lamp->geometry().right());
    EXPECT_TRUE(b->rect().contains(lamp->geometry()));
    EXPECT_LE(b->fontMetrics().horizontalAdvance("OFF") + b->textMargins().left(), b->width());
  }
}

TEST_F(AutoRun, ThePlotsHistoryIsKeptAcrossAVisitToTheMainScreen) {
  Machine m;
  for (int i = 0; i < 4; ++i) {
    m.coord1Low = std::uint16_t(100 * i);
    m.coord2Low = std::uint16_t(50 * i);
    Cycle(m);
  }
  const QList<QPointF> before = form().Plot->points(1);
  ASSERT_EQ(before.size(), 4);
  EXPECT_EQ(before[3].y(), 3);
  host.Show(Form1::kNumber);
  link.ActiveScreen = Form1::kNumber;
  Settle();
  Advance(5000);
  host.Show(Form5::kNumber);
  link.ActiveScreen = Form5::kNumber;
  Settle();
  // A new visit starts from the design texts, and the plot from the history.
  EXPECT_EQ(Text("Text1"), "0");
  EXPECT_EQ(form().Plot->points(1), before);
  m.coord1Low = 700;
  Cycle(m);
  const QList<QPointF> after = form().Plot->points(1);
  ASSERT_EQ(after.size(), 5);
  EXPECT_EQ(after[4].y(), 7);
  EXPECT_GT(after[4].x(), before[3].x() + 5);  // the time went on while away
}

TEST_F(AutoRun, EveryPollCycleIsARowOfTheLogAndTheLogGoesOnAcrossVisits) {
  QTemporaryDir dir;
  const QString path = dir.filePath("cycles.csv");
  form().Log->setFileChooser([&](QWidget*, const QString& name) {
    EXPECT_TRUE(name.endsWith(".csv")) << name.toStdString();
    return path;
  });
  QTest::mouseClick(form().Log->Record, Qt::LeftButton);
  ASSERT_TRUE(host.KeptAutoRun()->log.running());
  Machine m;
  m.countLow = 12;
  m.coord1Low = 65535;  // -0.01
  m.coord1High = 65535;
  m.step = 3;
  m.inputs = {1, 0, 0, 0, 1};
  m.motor2 = 1;
  Cycle(m);
  Step(m);  // a cycle begun is not a row yet
  host.Show(Form1::kNumber);
  Settle();
  host.Show(Form5::kNumber);
  link.ActiveScreen = Form5::kNumber;
  Settle();
  EXPECT_EQ(form().Log->Record->text(), "停止记录");  // still logging
  m.countLow = 13;
  Cycle(m);
  host.KeptAutoRun()->log.flush();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toStdString(),
            "时间,运行次数,当前步,当前坐标1,当前坐标2,输入1,输入2,输入3,输入4,输入5,"
            "输出1,输出2,输出3,电机1状态,电机2状态");
  for (int i = 1; i <= 2; ++i) {
    const QStringList cells = rows[i].split(',');
    ASSERT_EQ(cells.size(), 15) << rows[i].toStdString();
    EXPECT_TRUE(QDateTime::fromString(cells[0], "yyyy-MM-dd HH:mm:ss.zzz").isValid());
    EXPECT_EQ(cells.mid(1).join(',').toStdString(),
              QStringLiteral("%1,3,-0.01,0,ON,OFF,OFF,OFF,ON,OFF,OFF,OFF,OFF,ON")
                  .arg(11 + i)
                  .toStdString());
  }
  QTest::mouseClick(form().Log->Record, Qt::LeftButton);
  EXPECT_FALSE(host.KeptAutoRun()->log.running());
}

TEST_F(AutoRun, CoordinatesAreSignedHundredthsAndTheRunCountIsUnsigned) {
  struct Case {
    std::uint16_t low, high;
    const char* coordinate;
    const char* count;
  };
  const Case cases[] = {
      {65535, 65535, "-0.01", "4294967295"},
      {0, 32768, "-21474836.48", "2147483648"},
      {65535, 32767, "21474836.47", "2147483647"},
      {34464, 1, "1000", "100000"},
      {250, 0, "2.5", "250"},
      {0, 0, "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coordinate);
    Machine m;
    m.countLow = m.coord1Low = m.coord2Low = c.low;
    m.countHigh = m.coord1High = m.coord2High = c.high;
    Cycle(m);
    EXPECT_EQ(Text("Text1"), c.coordinate);
    EXPECT_EQ(Text("Text14"), c.coordinate);
    EXPECT_EQ(Text("Text3"), c.count);
  }
  // A step above 32767 shows as its unsigned value.
  Machine m;
  m.step = 40000;
  Cycle(m);
  EXPECT_EQ(Text("Text2"), "40000");
}

TEST_F(AutoRun, RepliesThatMatchNoRowChangeNothingAndTheReadRepeats) {
  QByteArray badCrc = Machine{.countLow = 5}.Block(0);
  badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 1);
  QByteArray otherSlave = ReadReply({5, 0, 0, 0, 0}, 2);
  const std::pair<const char*, QByteArray> cases[] = {
      {"bad CRC", badCrc},
      {"another slave", otherSlave},
      {"exception", ExceptionReply(3, 2)},
      // Sound, but shorter than the bytes the row decodes.
      {"short", ReadReply({5, 0, 0})},
      {"another block", ReadReply({5, 0})},
      {"a coil echo", EchoOf(CoilRequest(9))},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(NextFrame(), kRead1);
    line().deliver(bytes);
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(Text("Text3"), "0");
    // Asked again, at the link's pace; nothing else goes out meanwhile.
    EXPECT_EQ(NextFrame(), kRead1);
  }
}

struct Button {
  const char* name;
  int code;
  int coil;
  bool repeated;  // the stop: written again at its due times until its echo
};
const Button kButtons[] = {
    {"Command2", 10, 9, false},  {"Command3", 11, 4, true},   {"Command4", 12, 7, false},
    {"Command5", 13, 11, false}, {"Command6", 14, 25, false}, {"Command7", 15, 26, false},
};

TEST_F(AutoRun, AButtonSendsItsCoilAtTheStartOfTheNextCycleOnceOrUntilItsEcho) {
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.name);
    const Machine m;
    Step(m);
    Step(m);  // mid-cycle: the third read is next
    testing::ClickOn(form(), b.name);
    EXPECT_EQ(form().CommandCode, b.code);
    EXPECT_TRUE(line().written().isEmpty() || line().lastWritten() == kRead2);
    if (!b.repeated) {
      // The cycle runs to its end; the fifth read's reply lets the coil go.
      EXPECT_EQ(TickFrame(), kRead3);
      line().deliver(m.Block(2));
      EXPECT_EQ(TickFrame(), kRead4);
      line().deliver(m.Block(3));
      EXPECT_EQ(TickFrame(), kRead5);
      EXPECT_EQ(NextFrame(), kRead5);  // unanswered: asked again, no coil yet
      line().deliver(m.Block(4));
      line().deliver(m.Block(4));
    }
    // The stop waits for no cycle: it goes at the first free line.
    EXPECT_EQ(TickFrame(), CoilRequest(b.coil));
    EXPECT_EQ(form().MSComm1.RThreshold(), 8);
    EXPECT_EQ(form().CommState, Form5::kCommandInFlight);
    if (b.repeated) {
      // The stop goes again at the link's pace, and nothing else goes out.
      EXPECT_EQ(NextFrame(), CoilRequest(b.coil));
    } else {
      // In flight nothing goes out, the coil included: once per press, for
      // as long as its verdict is not due.
      for (int i = 0; i < 9; ++i) EXPECT_TRUE(TickFrame().isEmpty()) << i;
    }
    Answer();
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().CommandCode, 0);
    EXPECT_EQ(form().ReplyTag, 0);
    EXPECT_EQ(TickFrame(), kRead1);  // the poll starts again from its first read
    line().deliver(m.Block(0));
    line().clearWritten();
    // Back at a cycle's start for the next button.
    for (int i = 1; i < 5; ++i) Step(m);
    line().clearWritten();
  }
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(AutoRun, ALaterClickBeforeTheCoilWentOutReplacesTheFirst) {
  // Another button: the later press waits for the cycle's start in its place.
  Step(Machine{});
  testing::ClickOn(form(), "Command2");
  testing::ClickOn(form(), "Command4");
  EXPECT_EQ(dialogs.told, QStringList{QStringLiteral("提示|") +
                                      NotSentText(form().Command2->text(), NotSentWhy::Replaced)});
  EXPECT_EQ(form().CommandCode, 12);
  for (int i = 1; i < 5; ++i) Step(Machine{});
  EXPECT_EQ(TickFrame(), CoilRequest(7));
  Answer();
  EXPECT_EQ(TickFrame(), kRead1);
  line().deliver(Machine{}.Block(0));
  // A stop replaces a press still waiting, and goes at the first free line.
  dialogs.told.clear();
  line().clearWritten();
  testing::ClickOn(form(), "Command2");
  testing::ClickOn(form(), "Command3");
  EXPECT_EQ(dialogs.told, QStringList{QStringLiteral("提示|") +
                                      NotSentText(form().Command2->text(), NotSentWhy::Replaced)});
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  Answer();
  EXPECT_EQ(TickFrame(), kRead1);
  EXPECT_EQ(line().written().count(CoilRequest(9)), 0);
}

// A stop is never replaced: a later command is refused while it has no
// outcome, a click into the run-count box leaves it in its place.
TEST_F(AutoRun, AQueuedStopIsNeverReplacedByALaterAction) {
  const std::pair<const char*, std::function<void()>> later[] = {
      {"工程启动", [this] { testing::ClickOn(form(), "Command2"); }},
      {"运行次数框", [this] { ClickBox(); }},
  };
  for (const auto& [what, act] : later) {
    SCOPED_TRACE(what);
    dialogs.told.clear();
    Cycle();
    Step(Machine{});
    line().clearWritten();
    testing::ClickOn(form(), "Command3");  // "工程停止00004"
    act();
    if (QByteArrayView(what) == "工程启动") {
      EXPECT_EQ(dialogs.told, QStringList{QStringLiteral("提示|") +
                                          StopFirstText(form().Command3->text(),
                                                        form().Command2->text())});
    } else {
      EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
    }
    EXPECT_EQ(TickFrame(), CoilRequest(4));
    Answer();
    for (int i = 0; i < 5; ++i) Step(Machine{});  // a whole cycle, and no stop again
    EXPECT_EQ(line().written().count(CoilRequest(4)), 1);
    EXPECT_EQ(line().written().count(CoilRequest(9)), 0);
    line().clearWritten();
  }
}

// "返回" before a stop pressed here went out: the operator is told the stop
// was not sent, and where to give it again.
TEST_F(AutoRun, AStopThatHasNotGoneOutWhenTheOperatorLeavesIsToldAsNotSent) {
  Step(Machine{});
  testing::ClickOn(form(), "Command3");  // "工程停止00004", waiting for the cycle's end
  testing::ClickOn(form(), "Command1");  // "返回"
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("离开本界面时“工程停止00004”还没有发出"))
      << dialogs.told[0].toStdString();
  for (const auto& l : lines) {
    if (!l) continue;
    EXPECT_FALSE(l->written().contains(CoilRequest(4)));
  }
}

// A controller that has answered a command 2 s late makes the link wait
// longer for the verdict of the next one. A stop pressed behind a command
// in flight waits no longer than a response timeout for it: it goes at the
// first free line after that, and the command in flight keeps being
// watched for its echo.
TEST_F(AutoRun, AStopGoesAheadOfACommandInFlightOnASlowController) {
  testing::ClickOn(form(), "Command6");
  ASSERT_EQ(NextFrame(), CoilRequest(25));
  for (int ms = 0; ms < 2100; ms += 100) {
    Advance(100);
    Tick();
  }
  line().deliver(EchoOf(CoilRequest(25)));  // 2.1 s late
  Cycle();
  testing::ClickOn(form(), "Command7");
  ASSERT_EQ(NextFrame(), CoilRequest(26));  // never echoed
  testing::ClickOn(form(), "Command3");     // "工程停止00004"
  const qint64 stopAtMs = MsUntil(CoilRequest(4));
  ASSERT_GE(stopAtMs, 0) << "the stop never went";
  const qint64 waitMs = form().MSComm1.ResponseTimeoutNs(CoilRequest(4)) / 1'000'000;
  EXPECT_LE(stopAtMs, waitMs + 200);
  line().deliver(EchoOf(CoilRequest(4)));
  EXPECT_EQ(form().CommState, 0);
}

// A stop pressed again while the first press goes unanswered goes out again
// within the second a stop waits for a busy line: the first one's repeats,
// spaced ever wider by the link's backoff, do not hold it longer.
TEST_F(AutoRun, AStopPressedAgainGoesOutWithinASecond) {
  testing::ClickOn(form(), "Command3");  // "工程停止00004", at the cycle's start
  ASSERT_EQ(TickFrame(), CoilRequest(4));
  for (int ms = 0; ms < 3000; ms += 100) {  // its repeats, never answered
    Advance(100);
    Tick();
  }
  testing::ClickOn(form(), "Command3");
  const qint64 againMs = MsUntil(CoilRequest(4));
  ASSERT_GE(againMs, 0) << "the stop pressed again never went";
  EXPECT_LE(againMs, 1000 + 2 * Form5::kIntervalMs);
}

TEST_F(AutoRun, AStopWrittenWithoutItsEchoWhenTheOperatorLeavesIsToldAsUnconfirmed) {
  testing::ClickOn(form(), "Command3");  // "工程停止00004", at the cycle's start
  ASSERT_EQ(TickFrame(), CoilRequest(4));
  testing::ClickOn(form(), "Command1");  // "返回" before its echo
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(
      dialogs.told[0].contains("离开本界面时“工程停止00004”已经发出，但还没有收到控制器的确认"))
      << dialogs.told[0].toStdString();
}

TEST_F(AutoRun, AClickWhileACommandIsInFlightIsNotLost) {
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(TickFrame(), CoilRequest(9));
  // The same button again while the first is in flight is a press of its
  // own: it goes at the next cycle's start, once the first has its outcome.
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(form().CommandCode, 10);
  Answer();
  EXPECT_EQ(form().CommandCode, 10);
  EXPECT_EQ(TickFrame(), CoilRequest(9));
  Answer();
  EXPECT_EQ(form().CommandCode, 0);
  EXPECT_EQ(TickFrame(), kRead1);
  line().deliver(Machine{}.Block(0));
  for (int i = 1; i < 5; ++i) Step(Machine{});

  // Another button goes out once the first is done, at the next cycle's start.
  EXPECT_EQ(TickFrame(), kRead1);
  line().deliver(Machine{}.Block(0));
  for (int i = 1; i < 5; ++i) Step(Machine{});
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(TickFrame(), CoilRequest(9));
  testing::ClickOn(form(), "Command3");  // a stop right after a start
  EXPECT_EQ(form().CommandCode, 11);
  // The stop goes ahead of the start in flight, at the first free line; the
  // start is still watched for its echo.
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  line().deliver(EchoOf(CoilRequest(9)));
  line().deliver(EchoOf(CoilRequest(4)));
  EXPECT_EQ(form().CommandCode, 0);
  EXPECT_EQ(TickFrame(), kRead1);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(AutoRun, ACommandWithoutItsEchoIsToldAsNotConfirmedAndThePollResumes) {
  testing::ClickOn(form(), "Command5");
  EXPECT_EQ(TickFrame(), CoilRequest(11));
  // Only the command's own echo ends it.
  line().deliver(EchoOf(CoilRequest(9)));
  EXPECT_EQ(form().CommState, Form5::kCommandInFlight);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(TickFrame().isEmpty()) << i;
  EXPECT_TRUE(dialogs.told.isEmpty());
  Advance(200);  // beyond the response timeout
  EXPECT_EQ(TickFrame(), kRead1);
  EXPECT_EQ(dialogs.told,
            QStringList{"提示|“坐标清零1 00011”未确认：控制器没有及时应答，命令可能已经执行。"
                        "请先查看机器状态，再决定是否重按。"});
  EXPECT_EQ(form().CommandCode, 0);
  // Its late echo is no reply to the read now awaited.
  line().deliver(EchoOf(CoilRequest(11)));
  EXPECT_EQ(form().CommState, 0);
  line().deliver(Machine{.countLow = 3}.Block(0));
  EXPECT_EQ(form().CommState, 1);
  EXPECT_EQ(Text("Text3"), "3");
}

TEST_F(AutoRun, AnExceptionAnsweringACommandEndsItAsItsCodeSays) {
  struct Case {
    const char* button;
    int coil;
    int code;
    const char* told;  // nullptr: nothing
    bool again;        // written again before its echo ends it
  };
  const Case cases[] = {
      {"Command2", 9, 5, nullptr, false},  // taken, still being carried out
      {"Command2", 9, 6, "提示|控制器忙，“工程启动00009”没有执行。请稍后再按。", false},
      {"Command2", 9, 2, "提示|控制器拒绝“工程启动00009”：非法数据地址（02）", false},
      {"Command3", 4, 6, nullptr, true},  // busy: the stop simply goes again
      {"Command3", 4, 2, "提示|控制器拒绝“工程停止00004”：非法数据地址（02）", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.code));
    dialogs.told.clear();
    line().clearWritten();
    testing::ClickOn(form(), c.button);
    EXPECT_EQ(TickFrame(), CoilRequest(c.coil));
    line().deliver(ExceptionReply(5, c.code));
    EXPECT_EQ(dialogs.told, c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList{});
    if (c.again) {
      EXPECT_EQ(form().CommState, Form5::kCommandInFlight);
      EXPECT_EQ(NextFrame(), CoilRequest(c.coil));
      Answer();
    }
    // The poll resumes, and the command is not written again without a press.
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().CommandCode, 0);
    EXPECT_EQ(NextFrame(), kRead1);
    line().deliver(Machine{}.Block(0));
    for (int i = 1; i < 5; ++i) Step(Machine{});
    EXPECT_EQ(line().written().count(CoilRequest(c.coil)), c.again ? 2 : 1);
  }
}

TEST_F(AutoRun, AKeyThatChangesTheRunCountArmsTheBoxAsAClickDoes) {
  // Set by the program, or merely reached by Tab, the box is not armed.
  testing::SetByProgram(form(), "Text3", "9");
  form().Text3->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form().Text3, Qt::Key_End);
  EXPECT_EQ(form().CommandCode, Form5::kNoCommand);
  EXPECT_EQ(TickFrame(), kRead1);
  // A key typed into it is written, as after a click.
  QTest::keyClicks(form().Text3, "5");
  EXPECT_EQ(form().CommandCode, Form5::kWritingRunCount);
  EXPECT_EQ(NextFrame(), RunCountWrite(95, 0));
}

TEST_F(AutoRun, TheRunCountIsWrittenDigitByDigitWhileThePollWaits) {
  Step(Machine{});
  Step(Machine{});  // the poll stands at its third read
  ClickBox();
  EXPECT_EQ(form().CommandCode, Form5::kRunCountArmed);
  EXPECT_EQ(TickFrame(), kRead3);  // armed, the poll goes on
  line().deliver(Machine{}.Block(2));
  const std::pair<char, QByteArray> keys[] = {
      {'1', RunCountWrite(1, 0)},    {'0', RunCountWrite(10, 0)},    {'0', RunCountWrite(100, 0)},
      {'0', RunCountWrite(1000, 0)}, {'0', RunCountWrite(10000, 0)}, {'0', RunCountWrite(34464, 1)},
  };
  QTest::keyClick(form().Text3, Qt::Key_A, Qt::ControlModifier);
  for (const auto& [key, frame] : keys) {
    QTest::keyClick(form().Text3, key);
    EXPECT_EQ(form().CommandCode, Form5::kWritingRunCount);
    EXPECT_TRUE(form().WriteHint->isVisibleTo(&form()));
    EXPECT_EQ(TickFrame(), frame);
    EXPECT_EQ(form().MSComm1.RThreshold(), 8);
    Answer();  // not examined
  }
  EXPECT_EQ(Text("Text3"), "100000");
  EXPECT_EQ(TickFrame(), RunCountWrite(34464, 1));  // on every tick
  EXPECT_EQ(form().CommState, 3);

  // A click on a button ends the write; the poll resumes where it stopped
  // and the coil waits for the next cycle.
  testing::ClickOn(form(), "Command4");
  EXPECT_FALSE(form().WriteHint->isVisibleTo(&form()));
  EXPECT_EQ(TickFrame(), kRead4);
  line().deliver(Machine{}.Block(3));
  EXPECT_EQ(TickFrame(), kRead5);
  line().deliver(Machine{}.Block(4));
  EXPECT_EQ(TickFrame(), CoilRequest(7));
}

TEST_F(AutoRun, AStopEndsTheRunCountWriteAndGoesAtOnce) {
  ClickBox();
  TypeCount("5");
  EXPECT_EQ(TickFrame(), RunCountWrite(5, 0));
  Answer();
  testing::ClickOn(form(), "Command3");
  EXPECT_FALSE(form().WriteHint->isVisibleTo(&form()));
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  Answer();
  EXPECT_EQ(TickFrame(), kRead1);
}

TEST_F(AutoRun, AClickOnTheBoxEndsTheWriteAndArmsItAgain) {
  ClickBox();
  TypeCount("5");
  EXPECT_EQ(TickFrame(), RunCountWrite(5, 0));
  ClickBox();
  EXPECT_EQ(form().CommandCode, Form5::kRunCountArmed);
  EXPECT_EQ(TickFrame(), kRead1);
  TypeCount("6");
  // The read is unanswered: the write goes once the link's RTO has passed.
  EXPECT_EQ(NextFrame(), RunCountWrite(6, 0));
}

// A click alone arms the box; only the operator's own edit writes it. The
// poll goes on showing the controller's count meanwhile, and a count that
// changed on the controller is never written back.
TEST_F(AutoRun, AnArmedBoxShowsThePollAndNeverWritesItBack) {
  Cycle(Machine{.countLow = 41});
  ClickBox();
  Cycle(Machine{.countLow = 41});
  EXPECT_EQ(form().CommandCode, Form5::kRunCountArmed);
  for (int i = 0; i < 3; ++i) Cycle(Machine{.countLow = std::uint16_t(42 + i)});
  EXPECT_EQ(Text("Text3"), "44");
  EXPECT_EQ(form().CommandCode, Form5::kRunCountArmed);
  EXPECT_FALSE(form().WriteHint->isVisibleTo(&form()));
  for (const QByteArray& frame : line().written()) EXPECT_NE(frame.at(1), 0x10) << frame.toHex().toStdString();
}

TEST_F(AutoRun, TheCountBeingTypedIsNotOverwrittenByALateRead) {
  EXPECT_EQ(TickFrame(), kRead1);
  ClickBox();
  TypeCount("7");
  // The answer to the read written before the typing still counts: the
  // coordinate is shown, and the box stays the operator's.
  line().deliver(Machine{.countLow = 99, .coord1Low = 150}.Block(0));
  EXPECT_EQ(Text("Text3"), "7");
  EXPECT_EQ(Text("Text1"), "1.5");
  EXPECT_EQ(TickFrame(), RunCountWrite(7, 0));
}

TEST_F(AutoRun, TypedCountsBecomeThePairRoundedHalfToEven) {
  struct Case {
    const char* text;
    std::uint16_t low, high;
  };
  const Case cases[] = {
      {"2147483647", 65535, 32767},
      {"65536", 0, 1},
      {"2.5", 2, 0},
      {"3.5", 4, 0},
      {"&H10", 16, 0},
      {"-0.4", 0, 0},
      {"１２", 12, 0},
  };
  ClickBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TypeInto(form(), "Text3", QString::fromUtf8(c.text) + "x");
    testing::TypeInto(form(), "Text3", QString::fromUtf8(c.text));
    EXPECT_EQ(TickFrame(), RunCountWrite(c.low, c.high));
    EXPECT_FALSE(form().RunCountRefused());
    Answer();  // a prompt controller: the next write goes on the next tick
  }
  // Not wholly a number, or empty: not written, and the box says why.
  for (const char* text : {"12abc", "", "1OOO"}) {
    SCOPED_TRACE(text);
    testing::TypeInto(form(), "Text3", QString::fromUtf8(text));
    EXPECT_TRUE(NextFrame().isEmpty());
    EXPECT_TRUE(form().RunCountRefused());
    EXPECT_TRUE(form().Text3->toolTip().contains(text[0] ? "不是一个数" : "没有填写数值"))
        << form().Text3->toolTip().toStdString();
  }
}

TEST_F(AutoRun, ACountOutsideThePairIsNotWrittenAndTheBoxSaysWhy) {
  ClickBox();
  for (const char* text : {"2147483648", "-1", "1e10", "-0.6"}) {
    SCOPED_TRACE(text);
    TypeCount(text);
    EXPECT_TRUE(form().RunCountRefused());
    EXPECT_EQ(form().Text3->toolTip(), Form5::RunCountRange());
    EXPECT_TRUE(form().Text3->styleSheet().contains("255, 0, 0"));
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_EQ(form().CommState, 0);  // the poll still waits
  }
  TypeCount("8");
  EXPECT_FALSE(form().RunCountRefused());
  EXPECT_EQ(form().Text3->toolTip(), tooltips::Of(form().Text3));  // its own again
  EXPECT_NE(form().Text3->toolTip(), Form5::RunCountRange());
  EXPECT_TRUE(form().Text3->styleSheet().isEmpty());
  EXPECT_EQ(TickFrame(), RunCountWrite(8, 0));

  // Left standing when the write ends, the mark goes with it.
  TypeCount("-5");
  EXPECT_TRUE(form().RunCountRefused());
  testing::ClickOn(form(), "Command2");
  EXPECT_FALSE(form().RunCountRefused());
  EXPECT_EQ(TickFrame(), CoilRequest(9));
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(AutoRun, AClickOnTheBoxWhileACommandIsInFlightIsKeptAfterItsEcho) {
  struct Case {
    const char* what;
    bool echo;
  };
  for (const Case& c : {Case{"echo", true}, Case{"no echo", false}}) {
    SCOPED_TRACE(c.what);
    testing::ClickOn(form(), "Command4");
    EXPECT_EQ(TickFrame(), CoilRequest(7));
    ClickBox();
    TypeCount("12");
    EXPECT_EQ(form().CommandCode, Form5::kWritingRunCount);
    EXPECT_TRUE(TickFrame().isEmpty());  // nothing while the coil is in flight
    if (c.echo) {
      Answer();
    } else {
      Advance(1200);
      EXPECT_TRUE(TickFrame().isEmpty() || line().lastWritten() == RunCountWrite(12, 0));
    }
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().CommandCode, Form5::kWritingRunCount);
    EXPECT_EQ(NextFrame(), RunCountWrite(12, 0));
    EXPECT_EQ(dialogs.told.size(), c.echo ? 0 : 1);
    // Ended by the box; the poll picks up at its first read, once the
    // unanswered write's RTO has passed. The controller took the count, so
    // the box stays as it is and the write does not start again.
    ClickBox();
    EXPECT_EQ(NextFrame(), kRead1);
    line().deliver(Machine{.countLow = 12}.Block(0));
    EXPECT_EQ(form().CommandCode, Form5::kRunCountArmed);
    for (int i = 1; i < 5; ++i) Step(Machine{});
    ASSERT_EQ(form().CommState, 0);
    dialogs.told.clear();
  }
}

TEST_F(AutoRun, EachCoordinateIsAPointOfThePlotTimedAtItsReplysArrival) {
  Cycle(Machine{.coord1Low = 250, .coord2Low = 65535, .coord2High = 65535});
  Advance(1000);
  Cycle(Machine{.coord1Low = 500, .coord2Low = 100});
  const QList<QPointF> p1 = form().Plot->points(1);
  const QList<QPointF> p2 = form().Plot->points(2);
  ASSERT_EQ(p1.size(), 2);
  ASSERT_EQ(p2.size(), 2);
  EXPECT_DOUBLE_EQ(p1[0].y(), 2.5);
  EXPECT_DOUBLE_EQ(p2[0].y(), -0.01);
  EXPECT_DOUBLE_EQ(p1[1].y(), 5);
  EXPECT_DOUBLE_EQ(p2[1].y(), 1);
  EXPECT_NEAR(p1[1].x() - p1[0].x(), 1.5, 1e-9);  // one more second, five ticks
  // Coordinate 2 comes three reads after coordinate 1, and is drawn then.
  EXPECT_NEAR(p2[0].x() - p1[0].x(), 0.3, 1e-9);
  // A cycle cut short has what it read.
  Step(Machine{.coord1Low = 700});
  Step(Machine{});
  EXPECT_EQ(form().Plot->points(1).size(), 3);
  EXPECT_EQ(form().Plot->points(2).size(), 2);
  // One line each: nothing was lost.
  EXPECT_EQ(form().Plot->stretches(1).size(), 1);
  EXPECT_TRUE(form().Plot->dropouts().isEmpty());
}

TEST_F(AutoRun, WhileTheLineIsAwayOnlyTheStopIsTakenAndItGoesOutWhenTheLineIsBack) {
  form().MSComm1.setReopenInterval(1);
  const auto comeBack = [this] {
    EXPECT_TRUE(testing::WaitFor([this] { return line().isOpen(); }, 2000));
  };
  const QString startNotSent = "提示|串口已断开，“工程启动00009”没有发送。请等通信恢复后再按。";
  // Pressed during the dropout: a start is refused at once; the stop waits
  // for the line.
  line().pull("设备已不可用");
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|"));
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(dialogs.told.last(), startNotSent);
  EXPECT_EQ(form().CommandCode, 0);
  testing::ClickOn(form(), "Command3");
  EXPECT_EQ(form().CommandCode, 11);
  EXPECT_TRUE(TickFrame().isEmpty());
  comeBack();
  EXPECT_EQ(TickFrame(), CoilRequest(4));
  EXPECT_EQ(line().written().count(CoilRequest(9)), 0);

  // Lost with the stop in flight: it is kept, told still unconfirmed at its
  // verdict time and goes on beside the poll, which resumes; once the line
  // is back the stop and the poll take turns until its echo.
  dialogs.told.clear();
  line().pull("设备已不可用");
  Advance(1200);
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(form().CommState, 0);
  EXPECT_EQ(form().CommandCode, 0);
  ASSERT_EQ(dialogs.told.size(), 2);
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|"));
  EXPECT_EQ(dialogs.told[1], "提示|“工程停止00004”尚未确认，仍在发送");
  comeBack();
  QByteArray frame;
  for (int i = 0; i < 15 && frame != CoilRequest(4); ++i) frame = TickFrame();
  ASSERT_EQ(frame, CoilRequest(4));
  Answer();
  const auto stops = line().written().count(CoilRequest(4));
  for (int i = 0; i < 12; ++i) TickFrame();
  EXPECT_EQ(line().written().count(CoilRequest(4)), stops);  // confirmed: not written again
  EXPECT_EQ(line().written().last(), kRead1);
  EXPECT_EQ(dialogs.told.size(), 2);  // the echo came: nothing more to tell

  // A start still waiting for the cycle's start when the line goes is
  // dropped and told; the poll goes on without it once the line is back.
  line().deliver(Machine{}.Block(0));
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(form().CommandCode, 10);
  dialogs.told.clear();
  line().pull("设备已不可用");
  EXPECT_EQ(form().CommandCode, 0);
  ASSERT_EQ(dialogs.told.size(), 2);
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|"));
  EXPECT_EQ(dialogs.told[1], startNotSent);
  comeBack();
  for (int i = 1; i < 5; ++i) Step(Machine{});
  EXPECT_EQ(TickFrame(), kRead1);
  EXPECT_EQ(line().written().count(CoilRequest(9)), 0);
}

// A stop not confirmed in time goes on beside the poll; pressed again
// meanwhile it is the same stop: its next copy goes at once, and the echo of
// any copy ends it, for both presses.
TEST_F(AutoRun, AStopPressedAgainWhileTheFirstGoesOnBesideThePollIsTheSameStop) {
  Cycle();
  testing::ClickOn(form(), "Command3");  // "工程停止00004"
  const QByteArray stop = CoilRequest(4);
  EXPECT_EQ(TickFrame(), stop);
  // No echo: told still sending once the verdict is due; the poll resumes.
  for (int i = 0; i < 15 && form().CommState != 0; ++i) TickFrame();
  ASSERT_EQ(form().CommState, 0);
  ASSERT_EQ(dialogs.told, QStringList{"提示|“工程停止00004”尚未确认，仍在发送"});
  const auto before = line().written().count(stop);
  testing::ClickOn(form(), "Command3");  // pressed again
  EXPECT_EQ(dialogs.told.size(), 1);     // nothing new to tell
  QByteArray frame;
  for (int i = 0; i < 15 && frame != stop; ++i) {
    frame = TickFrame();
    if (frame.size() > 1 && frame.at(1) == 0x03) line().deliver(Machine{}.Block(form().CommState));
  }
  EXPECT_EQ(frame, stop);
  EXPECT_EQ(line().written().count(stop), before + 1);
  line().deliver(EchoOf(stop));  // the first copy's echo, at last: the stop is done
  for (int i = 0; i < 15; ++i) {
    frame = TickFrame();
    if (frame.size() > 1 && frame.at(1) == 0x03) line().deliver(Machine{}.Block(form().CommState));
  }
  EXPECT_EQ(line().written().count(stop), before + 1);
  EXPECT_EQ(form().CommandCode, 0);
  EXPECT_EQ(dialogs.told.size(), 1);
}

TEST_F(AutoRun, ReturnHandsTheLineBackToTheMainScreen) {
  QPointer<MemoryLine> mine = &line();
  Tick();
  testing::ClickOn(form(), "Command1");
  EXPECT_TRUE(!mine || !mine->isOpen());
  Settle();
  ASSERT_NE(qobject_cast<Form1*>(host.current()), nullptr);
  EXPECT_EQ(link.ActiveScreen, 1);

  // The main screen's "自动运行界面" opens a fresh monitor.
  testing::ClickOn(*host.current(), "Command5");
  Settle();
  auto* again = qobject_cast<Form5*>(host.current());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(link.ActiveScreen, 5);
  EXPECT_EQ(again->CommState, 0);
  EXPECT_EQ(again->CommandCode, 0);
  EXPECT_EQ(again->Text3->text(), "0");
}

}  // namespace
}  // namespace k9t
