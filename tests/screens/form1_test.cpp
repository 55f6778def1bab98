// The main screen against the in-memory line: connection, the request state
// machine, the dials, the commands and the navigation, seen on the wire.
#include "screens/main/form1.h"

#include <gtest/gtest.h>

#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "link/comm_control.h"
#include "screens/widgets.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::Frame;
using testing::Hex;
using testing::ProbeForm;
using testing::ScreenRig;

// Replies of the controller as slave 1.
const QByteArray kIdIs1 = Frame("0103020001");
QByteArray PairReply(std::uint16_t low, std::uint16_t high) {
  QByteArray b = Hex("01030400000000");
  b[3] = static_cast<char>(low >> 8);
  b[4] = static_cast<char>(low & 0xFF);
  b[5] = static_cast<char>(high >> 8);
  b[6] = static_cast<char>(high & 0xFF);
  return Frame(b.toHex().constData());
}
// The controller's answer to a write: the first six bytes of the request.
QByteArray EchoOf(const QByteArray& request) {
  return Frame(request.left(6).toHex().constData());
}

class MainScreen : public ::testing::Test, public ScreenRig {
 protected:
  MainScreen() {
    host.RegisterForm(1, [](Module1& m, ScreenHost& h) { return std::make_unique<Form1>(m, h); });
    host.RegisterForm(
        2, [](Module1& m, ScreenHost& h) { return std::make_unique<ProbeForm>(2, m, h); });
    host.Show(1);
  }
  Form1& form() { return *static_cast<Form1*>(host.current()); }
  void Click(const char* name) {
    auto* b = form().findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // "设定" with the design values, then the whole connection sequence.
  void Connect(std::uint16_t target1 = 0, std::uint16_t target1High = 0) {
    Click("Command4");
    Tick(form());
    line().deliver(kIdIs1);
    Tick(form());
    line().deliver(PairReply(target1, target1High));
    Tick(form());
    line().deliver(PairReply(0, 0));
    ASSERT_EQ(form().CommState, 100);
    line().clearWritten();
  }
  // One tick; the frame it wrote (empty when none).
  QByteArray TickFrame() {
    const int before = static_cast<int>(line().written().size());
    Tick(form());
    return line().written().size() > before ? line().lastWritten() : QByteArray();
  }
  void Answer() { line().deliver(EchoOf(line().lastWritten())); }
};

TEST_F(MainScreen, AtStartNothingIsSentAndThePortStaysClosed) {
  EXPECT_EQ(form().windowTitle(), "Form1");
  EXPECT_FALSE(form().MSComm1.PortOpen());
  EXPECT_FALSE(form().Timer1.isActive());
  EXPECT_EQ(form().Text5->text(), "4");
  EXPECT_EQ(form().Text2->text(), "1");
  EXPECT_EQ(form().Text1->text(), "9600");
  EXPECT_EQ(form().Text5->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_FALSE(form().Command7->isEnabled());
  EXPECT_FALSE(form().Label4->isVisible());
  EXPECT_EQ(form().Combo1->currentText(), "00");
  EXPECT_TRUE(form().Frame1->option(0)->isChecked());
  Tick(form());
  EXPECT_TRUE(line().written().isEmpty());
  EXPECT_EQ(link.ActiveScreen, 0);
}

TEST_F(MainScreen, SetUpProbesAnnouncesAndReadsBothTargets) {
  Click("Command4");
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().device(), "/dev/test-line");
  EXPECT_EQ(line().settings().baud, 9600);
  EXPECT_EQ(link.PortSettings, "9600,N,8,1");
  EXPECT_EQ(link.BaudText, "9600");
  EXPECT_EQ(link.PortNumber, 4);
  EXPECT_EQ(link.SlaveId, 1);
  EXPECT_EQ(link.ActiveScreen, 1);
  EXPECT_EQ(BackColour(form().Command4), colour::Red);
  EXPECT_EQ(form().Timer1.interval(), 100);
  EXPECT_TRUE(form().Timer1.isActive());

  // The probe repeats until it is answered.
  EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));
  EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));
  EXPECT_EQ(form().MSComm1.RThreshold(), 7);
  EXPECT_EQ(form().ConnectNotice, 1);
  line().deliver(kIdIs1);
  EXPECT_TRUE(form().Label4->isVisible());
  EXPECT_EQ(form().Label4->text(), "连接成功！");
  EXPECT_TRUE(form().Command7->isEnabled());
  EXPECT_EQ(form().ConnectNotice, 2);

  EXPECT_EQ(TickFrame(), Frame("010300090002"));
  EXPECT_EQ(form().MSComm1.RThreshold(), 9);
  line().deliver(PairReply(33000, 0));
  EXPECT_EQ(form().Combo1->currentText(), "330");
  EXPECT_TRUE(form().Frame1->option(11)->isChecked());

  EXPECT_EQ(TickFrame(), Frame("010300570002"));
  line().deliver(PairReply(4500, 0));  // no position: the dial stays
  EXPECT_EQ(form().Combo2->currentText(), "00");
  EXPECT_TRUE(form().Frame2->option(0)->isChecked());
  EXPECT_EQ(form().CommState, 100);
  EXPECT_TRUE(TickFrame().isEmpty());  // idle
  // The read-back selections sent nothing of their own.
  EXPECT_EQ(line().written().size(), 4);
}

TEST_F(MainScreen, ReadBackSelectsOnlyExactPositions) {
  struct Case {
    std::uint16_t low, high;
    int selected;  // -1: unchanged (stays at 0)
  };
  const Case cases[] = {{0, 0, 0},      {3000, 0, 1},  {9000, 0, 3},  {33000, 0, 11},
                        {36000, 0, -1}, {4500, 0, -1}, {3000, 1, -1}, {2999, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    host.Show(1);
    Settle();
    Connect(c.low, c.high);
    const int want = c.selected < 0 ? 0 : c.selected;
    EXPECT_EQ(form().Frame1->selected(), want);
    EXPECT_TRUE(form().Frame1->option(want)->isChecked());
    EXPECT_EQ(form().Combo1->currentIndex(), want);
  }
}

TEST_F(MainScreen, EveryBatchFromSlave255IsDroppedEvenWhenItIsTheIdAddressed) {
  form().Text2->setText("255");
  Click("Command4");
  EXPECT_EQ(link.SlaveId, 255);
  EXPECT_EQ(TickFrame(), testing::ReadRequest(40017, 1, 255));
  line().deliver(testing::ReadReply({7}, 255));
  EXPECT_EQ(form().CommState, 0);
  EXPECT_FALSE(form().Label4->isVisible());
  EXPECT_EQ(TickFrame(), testing::ReadRequest(40017, 1, 255));  // asked again
}

TEST_F(MainScreen, TheProbeAdoptsTheReportedDeviceId) {
  const std::pair<std::uint16_t, int> cases[] = {{255, 1}, {0, 1}, {254, 254}, {7, 7}, {300, 1}};
  for (auto [reported, adopted] : cases) {
    SCOPED_TRACE(reported);
    form().Text2->setText("1");
    Click("Command4");
    Tick(form());
    const QByteArray reply =
        Frame(("010302" + QString("%1").arg(reported, 4, 16, QChar('0'))).toLatin1().constData());
    line().deliver(reply);
    EXPECT_EQ(link.SlaveId, adopted);
    EXPECT_EQ(form().Text2->text(), QString::number(adopted));
    EXPECT_EQ(TickFrame().at(0), static_cast<char>(adopted));  // the next request goes there
  }
}

TEST_F(MainScreen, BatchesThatMatchNoRuleAreIgnored) {
  Click("Command4");
  Tick(form());
  for (const QByteArray& junk :
       {Frame("FF03020001"), Frame("0203020001"), Frame("018302"), Frame("0106001000 01")}) {
    line().deliver(junk);
    EXPECT_EQ(form().CommState, 0);
    EXPECT_FALSE(form().Label4->isVisible());
  }
  QByteArray badCrc = kIdIs1;
  badCrc[6] = static_cast<char>(badCrc[6] ^ 1);
  line().deliver(badCrc);
  EXPECT_EQ(form().CommState, 0);
  EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));  // asked again
}

TEST_F(MainScreen, DialChoicesWriteTheTargetOnTheNextTick) {
  Connect();
  QTest::mouseClick(form().Frame1->option(3), Qt::LeftButton);
  EXPECT_EQ(form().Combo1->currentText(), "90");
  EXPECT_EQ(form().CommState, 60);
  EXPECT_EQ(TickFrame(), Hex("0110000900020423280000B849"));
  EXPECT_EQ(form().MSComm1.RThreshold(), 8);
  Answer();
  EXPECT_EQ(form().CommState, 100);

  QTest::mouseClick(form().Frame2->option(3), Qt::LeftButton);
  EXPECT_EQ(TickFrame(), Hex("01100057000204232800003CF9"));
  Answer();
  EXPECT_EQ(form().CommState, 100);

  // Two choices before a tick: only the later one is written.
  QTest::mouseClick(form().Frame1->option(1), Qt::LeftButton);
  QTest::mouseClick(form().Frame1->option(2), Qt::LeftButton);
  EXPECT_EQ(TickFrame(), Frame("011000090002041770"
                               "0000"));
}

TEST_F(MainScreen, AComboChoiceSelectsTheDialAndWritesTheTarget) {
  Connect();
  form().Combo2->setCurrentIndex(4);
  emit form().Combo2->activated(4);
  EXPECT_TRUE(form().Frame2->option(4)->isChecked());
  EXPECT_EQ(form().CommState, 70);
  EXPECT_EQ(TickFrame(), Frame("011000570002042EE00000"));  // 12000, 0
}

TEST_F(MainScreen, HomeThenStartRunsBothMotorsAndColoursComeBackOnTheirStep) {
  Connect();
  Click("Command12");  // "启动" before any "回零": nothing
  EXPECT_EQ(form().CommState, 100);
  EXPECT_EQ(BackColour(form().Command12), ButtonFace());
  EXPECT_TRUE(TickFrame().isEmpty());

  Click("Command14");
  EXPECT_EQ(link.HomePressed, 1);
  EXPECT_EQ(BackColour(form().Command14), colour::Red);
  EXPECT_EQ(TickFrame(), Hex("01050009FF005C38"));
  EXPECT_EQ(BackColour(form().Command14), colour::Red);
  Answer();
  EXPECT_EQ(TickFrame(), Frame("01050017FF00"));          // coil 00024
  EXPECT_EQ(BackColour(form().Command14), ButtonFace());  // when the 00024 request goes out
  Answer();
  EXPECT_EQ(form().CommState, 32);

  Click("Command12");
  EXPECT_EQ(BackColour(form().Command12), colour::Red);
  EXPECT_EQ(TickFrame(), Frame("01050007FF00"));  // coil 00008
  Answer();
  EXPECT_EQ(TickFrame(), Frame("01050013FF00"));  // coil 00020
  EXPECT_EQ(BackColour(form().Command12), ButtonFace());
  Answer();
  EXPECT_EQ(form().CommState, 100);
}

TEST_F(MainScreen, EmergencyStopOverridesTheStartSequence) {
  Connect();
  link.HomePressed = 1;
  Click("Command12");
  EXPECT_EQ(TickFrame(), Frame("01050007FF00"));
  Click("Command13");  // before the reply
  EXPECT_EQ(BackColour(form().Command13), colour::Red);
  line().deliver(Frame("01050007FF00"));  // the echo of the abandoned single run
  EXPECT_EQ(form().CommState, 50);
  EXPECT_EQ(TickFrame(), Frame("01050003FF00"));  // coil 00004
  EXPECT_EQ(BackColour(form().Command13), ButtonFace());
  Answer();
  EXPECT_EQ(form().CommState, 100);
  EXPECT_TRUE(TickFrame().isEmpty());
  for (const QByteArray& f : line().written()) EXPECT_NE(f, Frame("01050013FF00"));
  // Its chain never finished, and the operator was told so: the button
  // shows nothing pending.
  EXPECT_EQ(BackColour(form().Command12), ButtonFace());
  EXPECT_EQ(dialogs.told, QStringList{QStringLiteral("提示|") +
                                      CutText(form().Command12->text(), form().Command13->text())});
}

TEST_F(MainScreen, ParameterButtonsAskFirstAndSendOnceAtTheClick) {
  struct Case {
    const char* button;
    QString prompt;
    QByteArray coil;
    std::uint8_t state;
  };
  const Case cases[] = {{"Command8", Form1::ClearPrompt(), Frame("01050002FF00"), 10},
                        {"Command9", Form1::InitialisePrompt(), Frame("01050024FF00"), 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Connect();
    auto* button = form().findChild<QPushButton*>(c.button);
    dialogs.answer = false;
    dialogs.asked.clear();
    Click(c.button);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0], "提示|" + c.prompt);
    EXPECT_TRUE(c.prompt.startsWith(QString(20, u' ') + u'确'));
    EXPECT_TRUE(c.prompt.endsWith(u"吗 ?"));
    EXPECT_TRUE(line().written().isEmpty());
    EXPECT_EQ(form().CommState, 100);
    EXPECT_EQ(BackColour(button), ButtonFace());

    dialogs.answer = true;
    Advance(10);  // the click comes after the last reply has ended
    Click(c.button);
    ASSERT_EQ(line().written().size(), 1);
    EXPECT_EQ(line().lastWritten(), c.coil);
    EXPECT_EQ(form().MSComm1.RThreshold(), 8);
    EXPECT_EQ(form().CommState, c.state);
    EXPECT_EQ(BackColour(button), colour::Red);
    EXPECT_TRUE(TickFrame().isEmpty());  // sent once only
    Answer();
    EXPECT_EQ(BackColour(button), ButtonFace());
    EXPECT_EQ(form().CommState, 0);  // the connection sequence again
    EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));
    line().deliver(kIdIs1);
    EXPECT_EQ(form().CommState, 1);
  }
}

TEST_F(MainScreen, ANewDeviceIdIsWrittenAndSavedUnderTheOldOne) {
  Connect();
  form().Text2->setText("5");
  Click("Command7");
  EXPECT_EQ(BackColour(form().Command7), colour::Red);
  EXPECT_EQ(TickFrame(), Frame("010600100005"));  // to slave 1
  EXPECT_EQ(TickFrame(), Frame("010600100005"));
  Answer();
  EXPECT_EQ(BackColour(form().Command7), ButtonFace());
  EXPECT_EQ(TickFrame(), Hex("01050000FF008C3A"));  // save, still slave 1
  EXPECT_EQ(form().Timer1.interval(), 300);
  EXPECT_EQ(link.SlaveId, 1);
  Answer();
  EXPECT_EQ(link.SlaveId, 5);
  EXPECT_EQ(form().CommState, 7);
  EXPECT_TRUE(TickFrame().isEmpty());
  Click("Command14");
  EXPECT_EQ(TickFrame().at(0), 5);  // later commands go to the new ID
  // "设定" does not touch the interval.
  Click("Command4");
  EXPECT_EQ(form().Timer1.interval(), 300);
}

TEST_F(MainScreen, ValuesThatCannotAddressTheControllerAreRefused) {
  struct Case {
    const char* box;
    const char* text;
    const char* button;
    const char16_t* message;
  };
  const Case cases[] = {
      {"Text2", "256", "Command4", u"设备ID号必须在 0 到 255 之间"},
      {"Text2", "-1", "Command4", u"设备ID号必须在 0 到 255 之间"},
      {"Text5", "300", "Command4", u"串口号必须在 0 到 255 之间"},
      {"Text2", "999", "Command7", u"设备ID号必须在 1 到 247 之间"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.Show(1);
    Settle();
    if (std::string(c.button) == "Command7") Connect();
    dialogs.told.clear();
    form().findChild<QLineEdit*>(c.box)->setText(c.text);
    const std::uint8_t state = form().CommState;
    const QColor before = BackColour(form().Command4);
    Click(c.button);
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_EQ(dialogs.told[0], "提示|" + QString::fromUtf16(c.message));
    EXPECT_EQ(form().CommState, state);
    EXPECT_EQ(BackColour(form().Command4), before);
    EXPECT_TRUE(TickFrame().isEmpty());
  }
}

// The controller's new address must be one of its own: 1 to 247 (0 is the
// broadcast address, 248 and above are reserved). A text that reads as no
// number is 0.
TEST_F(MainScreen, ANewIdOutsideOneTo247IsRefusedAndNothingIsSent) {
  struct Case {
    const char16_t* text;
    int written;  // 0: refused
  };
  const Case cases[] = {
      {u"0", 0},   {u"248", 0},    {u"255", 0},      {u"nan", 0},   {u"&H", 0}, {u"😀", 0},
      {u"0.5", 0}, {u"-1", 0},     {u"1e9", 0},      {u"５", 5},    {u"1", 1},  {u"247", 247},
      {u"1.5", 2}, {u"&HF7", 247}, {u"２４７", 247}, {u"247.5", 0},  // 247.5 rounds to 248
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    host.Show(1);
    Settle();
    Connect();
    dialogs.told.clear();
    form().Text2->setText(text);
    Click("Command7");
    if (c.written == 0) {
      ASSERT_EQ(dialogs.told.size(), 1);
      EXPECT_EQ(dialogs.told[0], u"提示|设备ID号必须在 1 到 247 之间");
      EXPECT_EQ(form().CommState, 100);
      EXPECT_EQ(BackColour(form().Command7), ButtonFace());
      EXPECT_TRUE(TickFrame().isEmpty());
      EXPECT_TRUE(line().written().isEmpty());
    } else {
      EXPECT_TRUE(dialogs.told.isEmpty());
      EXPECT_EQ(BackColour(form().Command7), colour::Red);
      QByteArray request = Hex("010600100000");
      request[5] = static_cast<char>(c.written);
      EXPECT_EQ(TickFrame(), Frame(request.toHex().constData()));
    }
  }
}

// The write of the new ID repeats until it is answered, each time with the
// box as it stands; an edit outside 1 to 247 is not written.
TEST_F(MainScreen, AnEditedNewIdOutsideTheRangeIsNotWrittenOnTheRepeat) {
  Connect();
  form().Text2->setText("5");
  Click("Command7");
  EXPECT_EQ(TickFrame(), Frame("010600100005"));
  const std::pair<const char*, const char*> edits[] = {
      {"0", nullptr}, {"248", nullptr}, {"255", nullptr}, {"nan", nullptr}, {"6", "010600100006"}};
  for (auto [text, frame] : edits) {
    SCOPED_TRACE(text);
    form().Text2->setText(text);
    EXPECT_EQ(TickFrame(), frame ? Frame(frame) : QByteArray());
    EXPECT_EQ(form().CommState, 5);
  }
  EXPECT_TRUE(dialogs.told.isEmpty());  // the tick tells nobody
}

// After the save reply the screen addresses the ID in the box, read again:
// only one in 1 to 247.
TEST_F(MainScreen, TheSaveReplyAdoptsOnlyANewIdInTheRange) {
  const std::pair<const char*, int> cases[] = {
      {"9", 9}, {"247", 247}, {"248", 1}, {"0", 1}, {"nan", 1}};
  for (auto [text, adopted] : cases) {
    SCOPED_TRACE(text);
    host.Show(1);
    Settle();
    Connect();
    ASSERT_EQ(link.SlaveId, 1);
    form().Text2->setText("5");
    Click("Command7");
    Tick(form());
    Answer();
    ASSERT_EQ(TickFrame(), Hex("01050000FF008C3A"));  // save
    form().Text2->setText(text);
    Answer();
    EXPECT_EQ(form().CommState, 7);
    EXPECT_EQ(link.SlaveId, adopted);
  }
}

// "设定" keeps the whole frame's range for the ID it connects with.
TEST_F(MainScreen, SetUpConnectsWithAnyIdFromZeroTo255) {
  for (const char* text : {"0", "248", "255"}) {
    SCOPED_TRACE(text);
    form().Text2->setText(text);
    Click("Command4");
    EXPECT_TRUE(dialogs.told.isEmpty());
    EXPECT_EQ(link.SlaveId, QString(text).toInt());
    EXPECT_EQ(TickFrame().at(0), static_cast<char>(QString(text).toInt()));
  }
}

// Reads go to whatever address the connection box holds, but a command is
// never written to the broadcast address (every controller on the line
// would obey it, none would answer) or a reserved one: it is refused at the
// press with a message, and nothing changes on the screen.
TEST_F(MainScreen, NoCommandGoesToTheBroadcastOrAReservedAddress) {
  struct Press {
    const char* what;
    std::function<void()> press;
  };
  const Press presses[] = {
      {"回零", [this] { Click("Command14"); }},
      {"启动 after 回零", [this] { link.HomePressed = 1; Click("Command12"); }},
      {"急停", [this] { Click("Command13"); }},
      {"参数清零00003", [this] { Click("Command8"); }},
      {"a dial",
       [this] { QTest::mouseClick(form().Frame1->option(3), Qt::LeftButton); }},
      {"a dial's box", [this] {
         form().Combo2->setCurrentIndex(2);
         emit form().Combo2->activated(2);
       }},
  };
  for (const char* id : {"0", "248", "255"}) {
    for (const Press& p : presses) {
      SCOPED_TRACE(std::string(id) + " " + p.what);
      form().Text2->setText(id);
      Click("Command4");
      const QByteArray probe = TickFrame();
      ASSERT_EQ(probe.size(), 8);
      EXPECT_EQ(static_cast<std::uint8_t>(probe.at(0)), QString(id).toInt());
      dialogs.told.clear();
      form().Text2->setText("7");  // a new ID typed after connecting
      const std::uint8_t before = form().CommState;
      p.press();
      ASSERT_EQ(dialogs.told.size(), 1);
      const QString refusal = QStringLiteral("设备ID号 %1 不是一台控制器的地址").arg(id);
      EXPECT_TRUE(dialogs.told[0].contains(refusal)) << dialogs.told[0].toStdString();
      EXPECT_EQ(form().CommState, before);
      EXPECT_EQ(form().Frame1->selected(), form().Combo1->currentIndex());
      EXPECT_EQ(form().Frame2->selected(), form().Combo2->currentIndex());
      for (QPushButton* b : {form().Command7, form().Command8, form().Command12, form().Command13,
                             form().Command14})
        EXPECT_EQ(BackColour(b), ButtonFace()) << b->objectName().toStdString();
      // Only the probe's reads, to the address the box held.
      for (int i = 0; i < 3; ++i) {
        const QByteArray f = RepeatFrame(form());
        ASSERT_EQ(f.size(), 8);
        EXPECT_EQ(static_cast<std::uint8_t>(f.at(1)), 0x03) << f.toHex().toStdString();
      }
    }
  }
}

// A baud text that is not one of the baud rates the tool takes is refused
// by the screen, with the list, before anything is stored, opened or sent;
// the box keeps the text as typed.
TEST_F(MainScreen, ABaudTextThatIsNoBaudRateOfTheListIsRefused) {
  const QString refused[] = {"fast",
                             "1",
                             "12",
                             "9601",
                             "1199",
                             "460800",
                             "0",
                             "",
                             "  ",
                             "9600.5",
                             "-9600",
                             "96 00",
                             "1e4",
                             "2147483648",
                             QString::fromUtf16(u"1\0 2", 4),
                             QString::fromUtf16(u"9600\0", 5)};
  for (const QString& text : refused) {
    SCOPED_TRACE(text.toStdString());
    dialogs.told.clear();
    form().Text1->setText(text);
    Click("Command4");
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_EQ(dialogs.told[0],
              u"提示|通信波特率必须是以下之一："
              u"1200、2400、4800、9600、14400、19200、38400、57600、115200、230400");
    EXPECT_EQ(form().Text1->text(), text);
    EXPECT_EQ(line().opens(), 0);
    EXPECT_FALSE(form().MSComm1.PortOpen());
    EXPECT_FALSE(form().Timer1.isActive());
    EXPECT_EQ(BackColour(form().Command4), ButtonFace());
    EXPECT_TRUE(link.PortSettings.isEmpty());
    EXPECT_EQ(link.ActiveScreen, 0);
    Tick(form());
    EXPECT_TRUE(line().written().isEmpty());
  }
  // Blanks around the number and full-width digits are fine.
  const std::pair<QString, qint32> accepted[] = {{" 19200 ", 19200},
                                                 {QString::fromUtf16(u"９６００"), 9600},
                                                 {"1200", 1200},
                                                 {"14400", 14400},
                                                 {"230400", 230400}};
  for (const auto& [text, baud] : accepted) {
    SCOPED_TRACE(text.toStdString());
    form().Text1->setText(text);
    Click("Command4");
    EXPECT_TRUE(form().MSComm1.PortOpen());
    EXPECT_EQ(line().settings().baud, baud);
  }
  EXPECT_EQ(dialogs.told.size(), 1);
}

TEST_F(MainScreen, SetUpAgainReopensWithTheNewSettings) {
  Connect();
  form().Text1->setText("19200");
  Click("Command4");
  EXPECT_EQ(line().opens(), 2);
  EXPECT_EQ(line().settings().baud, 19200);
  EXPECT_FALSE(form().Label4->isVisible());  // until the probe is answered again
  EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));
  line().deliver(kIdIs1);
  EXPECT_TRUE(form().Label4->isVisible());
}

TEST_F(MainScreen, APortThatCannotBeOpenedIsReportedAndNothingIsConnected) {
  line().refuseOpen("设备不存在");
  Click("Command4");
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("/dev/test-line"));
  EXPECT_EQ(BackColour(form().Command4), ButtonFace());
  EXPECT_FALSE(form().Timer1.isActive());
  Tick(form());
  EXPECT_TRUE(line().written().isEmpty());
}

TEST_F(MainScreen, ALostLineTakesTheNoticeAwayAndAReturnConnectsAgain) {
  Connect();
  line().pull("设备已不可用");
  EXPECT_FALSE(form().Label4->isVisible());
  EXPECT_EQ(BackColour(form().Command4), ButtonFace());
}

TEST_F(MainScreen, AReturnFromAnotherScreenRunsTheSequenceAgain) {
  form().Text5->setText("4");
  form().Text1->setText("19200");
  Connect();
  link.SlaveId = 1;
  Click("Command14");  // home pressed once in this run
  ASSERT_TRUE(form().Command1->isEnabled());
  ASSERT_FALSE(form().Command3->isEnabled());  // no such screen in this test
  Click("Command1");
  EXPECT_EQ(link.ActiveScreen, 2);
  Settle();
  auto* other = static_cast<ProbeForm*>(host.current());
  EXPECT_EQ(other->number(), 2);
  Tick(*other);
  Tick(*other);
  // Back: the main screen's load finds ActiveScreen 2.
  host.Show(1);
  Settle();
  EXPECT_EQ(link.ActiveScreen, 1);
  EXPECT_EQ(form().Text1->text(), "19200");
  EXPECT_EQ(form().Text5->text(), "4");
  EXPECT_EQ(form().Text2->text(), "1");
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().settings().baud, 19200);
  EXPECT_EQ(BackColour(form().Command4), colour::Red);
  EXPECT_EQ(form().Timer1.interval(), 100);
  EXPECT_FALSE(form().Label4->isVisible());
  EXPECT_EQ(TickFrame(), Hex("01030010000185CF"));
  line().deliver(kIdIs1);
  EXPECT_EQ(form().Label4->text(), "连接成功！");
  EXPECT_TRUE(form().Label4->isVisible());
  // "回零" from before still counts.
  line().deliver(PairReply(0, 0));
  Tick(form());
  line().deliver(PairReply(0, 0));
  Click("Command12");
  EXPECT_EQ(TickFrame(), Frame("01050007FF00"));
}

// The navigation works before "设定"; coming back then, there are no stored
// settings to reconnect with: the boxes keep their design texts and no port
// opens, without a message of the main screen's own.
TEST_F(MainScreen, AReturnBeforeAnySetUpKeepsTheBoxesAndOpensNothing) {
  Click("Command1");
  EXPECT_EQ(link.ActiveScreen, 2);
  Settle();
  ASSERT_EQ(host.current()->number(), 2);
  const qsizetype toldBefore = dialogs.told.size();  // what screen 2 said of its own port

  host.Show(1);
  Settle();
  EXPECT_EQ(link.ActiveScreen, 1);
  EXPECT_EQ(form().Text5->text(), "4");
  EXPECT_EQ(form().Text2->text(), "1");
  EXPECT_EQ(form().Text1->text(), "9600");
  EXPECT_EQ(line().opens(), 0);
  EXPECT_FALSE(form().MSComm1.PortOpen());
  EXPECT_FALSE(form().Timer1.isActive());
  EXPECT_EQ(BackColour(form().Command4), ButtonFace());
  EXPECT_EQ(dialogs.told.size(), toldBefore);
  Tick(form());
  EXPECT_TRUE(line().written().isEmpty());

  // "设定" then connects as at the start.
  Connect();
  EXPECT_EQ(line().settings().baud, 9600);
  EXPECT_EQ(dialogs.told.size(), toldBefore);
}

TEST_F(MainScreen, ExitEndsTheProgram) {
  QTimer::singleShot(0, [this] { Click("Command6"); });
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
}  // namespace k9t
