// The manual debugging screens against the in-memory line: what they look
// like, the read-back, download and save chains on the wire, the conversions
// between box texts and register values, the refusal of values that do not
// fit, the coil buttons beside the chains, and the way back.
#include "screens/manual/manual_debug.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>
#include <span>

#include "app/forms.h"
#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "screens/widgets.h"
#include "tests/support/laid_out.h"
#include "tests/support/screen_rig.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::CoilRequest;
using testing::EchoOf;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::TypeInto;
using testing::WaitFor;
using testing::WriteRegistersRequest;

QString EchoText(const QByteArray& bytes) {
  QString s;
  for (char b : bytes) s += EchoDisplay::ByteText(static_cast<std::uint8_t>(b));
  return s;
}

const QString kNotConfirmed = QStringLiteral(
    "“%1”未确认：控制器没有及时应答，命令可能已经执行。请先查看机器状态，再决定是否重按。");
const QString kStillSending = QStringLiteral("“%1”尚未确认，仍在发送");
const QString kLineBusy = QStringLiteral("通信线路一直忙，“%1”没有发送。请稍后再按。");

// What tells the two screens apart on the wire.
struct Wire {
  int number;
  int speed;                 // the first parameter register
  std::uint8_t idle;         // after the read-back
  std::uint8_t downloaded;   // after the download
  std::uint8_t lastReadTag;  // ReplyTag once the read-back is done
};
const Wire kForm3{3, 40009, 2, 102, 2};
const Wire kForm7{7, 40087, 1, 101, 1};
const Wire kWires[] = {kForm3, kForm7};

class ManualScreen : public ::testing::Test, public ScreenRig {
 protected:
  ManualScreen() {
    RegisterForms(host);
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
  }
  // As the main screen opens it: show, then ActiveScreen.
  ManualDebug& Open(int n) {
    host.Show(n);
    link.ActiveScreen = static_cast<std::uint8_t>(n);
    Settle();
    return form();
  }
  ManualDebug& form() { return *static_cast<ManualDebug*>(host.current()); }
  QLineEdit* Box(const char* name) { return form().findChild<QLineEdit*>(name); }
  QPushButton* Button(const char* name) { return form().findChild<QPushButton*>(name); }
  QByteArray TickFrame() { return ScreenRig::TickFrame(form()); }
  // The whole read-back with the given parameter words and signals 0;
  // leaves the screen idle with nothing written and nothing echoed.
  void ReadBack(std::initializer_list<std::uint16_t> parameters = {0, 0, 0, 0}) {
    Tick(form());
    line().deliver(ReadReply(parameters));
    if (form().number() == 3) {
      Tick(form());
      line().deliver(ReadReply({0, 0}));
    }
    ASSERT_EQ(form().CommState, form().number() == 3 ? 2 : 1);
    line().clearWritten();
    form().Text10->clear();
    Advance(5);  // the line rests 3.5 characters after the last reply
  }
  void ExpectColoursUntouched() {
    EXPECT_EQ(BackColour(form().Command12), colour::LightBlue);
    EXPECT_EQ(BackColour(form().Command13), ButtonFace());
  }
};

struct Caption {
  const char* name;
  const char16_t* text;
  const char* buddy;
};

struct CoilCaption {
  const char* button;
  const char16_t* caption;
  int coil;
  bool shown;
};

struct Look {
  int number;
  const char* windowTitle;
  const char16_t* title;
  int interval;
  std::vector<Caption> captions;
  std::vector<CoilCaption> buttons;
  std::vector<const char*> absent;
};

std::vector<Look> Looks() {
  return {
      {3,
       "Form3",
       u"电机1手动调试界面",
       100,
       {{"Label2", u"速度40009", "Text1"},
        {"Label8", u"RPM", "Text1"},
        {"Label3", u"距离40010 40011", "Text2"},
        {"Label6", u"方向40012", "Combo1"},
        {"Label4", u"工程启动信号40018", "Text3"},
        {"Label5", u"工程停止   （急停）信号40019", "Text4"}},
       {{"Command2", u"单次运行00008", 8, true},
        {"Command3", u"正转  00005", 5, true},
        {"Command4", u"反转  00006", 6, true},
        {"Command5", u"停止  00027", 27, true},
        {"Command14", u"回机械零  00010", 10, true},
        {"Command6", u"输出1开00012", 12, true},
        {"Command7", u"输出1关00013", 13, true},
        {"Command8", u"输出2开00014", 14, false},
        {"Command9", u"输出2关00015", 15, false},
        {"Command10", u"输出3开00016", 16, false},
        {"Command11", u"输出3关00017", 17, false}},
       {}},
      {7,
       " Form7",
       u"电机2手动调试界面",
       120,
       {{"Label2", u"速度40087", "Text1"},
        {"Label3", u"距离40088 40089", "Text2"},
        {"Label6", u"方向40090", "Combo1"}},
       {{"Command2", u"单次运行00020", 20, true},
        {"Command3", u"正转  00021", 21, true},
        {"Command4", u"反转  00022", 22, true},
        {"Command5", u"停止  00023", 23, true},
        {"Command14", u"回机械零  00024", 24, true}},
       {"Label8", "Label4", "Label5", "Text3", "Text4", "Command6", "Command7", "Command8",
        "Command9", "Command10", "Command11"}},
  };
}

TEST_F(ManualScreen, EachScreenShowsItsDesignedControls) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.windowTitle);
    ManualDebug& f = Open(look.number);
    EXPECT_EQ(f.windowTitle(), look.windowTitle);
    EXPECT_EQ(f.Label1->text(), QString::fromUtf16(look.title));
    EXPECT_EQ(f.Timer1.interval(), look.interval);
    EXPECT_TRUE(f.Timer1.isActive());
    EXPECT_TRUE(f.MSComm1.PortOpen());
    EXPECT_EQ(f.CommState, 0);
    EXPECT_EQ(f.ReplyTag, 0);

    for (const Caption& c : look.captions) {
      SCOPED_TRACE(c.name);
      auto* label = f.findChild<QLabel*>(c.name);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QString::fromUtf16(c.text));
      EXPECT_EQ(label->buddy(), f.findChild<QWidget*>(c.buddy));
    }
    for (const char* box : {"Text1", "Text2", "Text3", "Text4"}) {
      if (QLineEdit* t = Box(box)) {
        EXPECT_EQ(t->text(), "0") << box;
      }
    }
    EXPECT_EQ(f.Combo1->currentText(), "正向");
    EXPECT_TRUE(f.Combo1->isEditable());
    ASSERT_EQ(f.Combo1->count(), 2);
    EXPECT_EQ(f.Combo1->itemText(0), "正向");
    EXPECT_EQ(f.Combo1->itemText(1), "反向");

    EXPECT_EQ(f.Command12->text(), "参数下载");
    EXPECT_EQ(f.Command13->text(), "参数保存 00001");
    ExpectColoursUntouched();
    EXPECT_EQ(f.Label22->text(), "修改参数后，请点击参数下载，再点击保存");
    EXPECT_EQ(f.Label22->palette().color(QPalette::Window), colour::LightBlue);
    EXPECT_TRUE(f.Label22->autoFillBackground());
    EXPECT_EQ(f.Label23->text(), "接收数据显示");
    EXPECT_EQ(f.Label23->palette().color(QPalette::Window), colour::Yellow);
    EXPECT_EQ(f.Text10->objectName(), "Text10");
    EXPECT_EQ(f.Text10->text(), "");
    EXPECT_EQ(f.Command1->text(), "返回");

    // Named by a caption that is never shown, and never filled.
    EXPECT_EQ(f.Label7->text(), "单次运行到位显示40013");
    EXPECT_TRUE(f.Label7->isHidden());
    EXPECT_EQ(f.Text5->text(), "0");
    EXPECT_TRUE(f.Text5->isHidden());

    for (const CoilCaption& c : look.buttons) {
      SCOPED_TRACE(c.button);
      QPushButton* b = Button(c.button);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->text(), QString::fromUtf16(c.caption));
      EXPECT_EQ(!b->isHidden(), c.shown);
    }
    for (const char* name : look.absent) {
      EXPECT_EQ(f.findChild<QWidget*>(name), nullptr) << name;
    }
  }
}

TEST_F(ManualScreen, TheDirectionBoxTakesTypingButKeepsItsTwoEntries) {
  ManualDebug& f = Open(3);
  QLineEdit* edit = f.Combo1->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "left");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(f.Combo1->currentText(), "left");
  EXPECT_EQ(f.Combo1->count(), 2);
  f.Combo1->showPopup();
  EXPECT_EQ(f.Combo1->view()->model()->rowCount(), 2);
  f.Combo1->hidePopup();
}

TEST_F(ManualScreen, NothingShownOverlapsAndEveryCaptionFits) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.windowTitle);
    ManualDebug& f = Open(look.number);
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    QList<QWidget*> shown;
    for (QWidget* w : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isHidden()) shown.append(w);
    testing::ExpectLaidOut(f, shown);
  }
}

TEST_F(ManualScreen, TheReadBackDecodesEachBlockOnceThenTheScreenIdles) {
  struct Step {
    QByteArray request;
    int threshold;
    QByteArray reply;
    int next;
  };
  struct Case {
    int number;
    std::vector<Step> steps;
    std::vector<std::pair<const char*, const char*>> shown;
    const char* direction;
  };
  const Case cases[] = {
      {3,
       {// 40010 = 4464 and 40011 = 1 hold 70000 hundredths.
        {ReadRequest(40009, 4), 13, ReadReply({60, 4464, 1, 1}), 1},
        // A register above 32767 shows as the number the controller holds.
        {ReadRequest(40018, 2), 9, ReadReply({3, 40000}), 2}},
       {{"Text1", "60"}, {"Text2", "700"}, {"Text3", "3"}, {"Text4", "40000"}},
       "反向"},
      {7,
       {{ReadRequest(40087, 4), 13, ReadReply({1200, 150, 0, 0}), 1}},
       {{"Text1", "1200"}, {"Text2", "1.5"}},
       "正向"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ManualDebug& f = Open(c.number);
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.next);
      // With the controller silent the request goes out again at the
      // link's pace.
      EXPECT_EQ(TickFrame(), s.request);
      for (int i = 0; i < 2; ++i) EXPECT_EQ(RepeatFrame(f), s.request);
      EXPECT_EQ(f.MSComm1.RThreshold(), s.threshold);
      line().deliver(s.reply);
      EXPECT_EQ(f.CommState, s.next);
    }
    for (auto [box, text] : c.shown) EXPECT_EQ(Box(box)->text(), text) << box;
    EXPECT_EQ(f.Combo1->currentText(), c.direction);
    EXPECT_TRUE(TickFrame().isEmpty());  // idle
    EXPECT_TRUE(TickFrame().isEmpty());
    // A reply while idle changes nothing and is only echoed.
    f.Text10->clear();
    const QByteArray late = ReadReply({9, 9, 9, 0});
    line().deliver(late);
    EXPECT_EQ(Box("Text1")->text(), c.shown.front().second);
    EXPECT_EQ(f.Text10->text(), EchoText(late));
  }
}

TEST_F(ManualScreen, TheParameterBlockReadsBackAsDistanceAndDirection) {
  struct Case {
    std::uint16_t low, high, direction;
    const char* before;  // the direction text before the reply
    const char* distance;
    const char* after;
  };
  const Case cases[] = {
      {4464, 1, 0, "反向", "700", "正向"},
      {150, 0, 1, "正向", "1.5", "反向"},
      {100, 0, 0, "正向", "1", "正向"},
      {5, 0, 0, "正向", "0.05", "正向"},
      {65535, 32767, 0, "正向", "21474836.47", "正向"},
      {0, 65535, 0, "正向", "42949017.6", "正向"},  // unsigned
      // Any other word leaves the text as it stands.
      {0, 0, 2, "反向", "0", "反向"},
      {0, 0, 65535, "向左", "0", "向左"},
      {0, 0, 0, "向左", "0", "正向"},
  };
  for (const Wire& w : kWires) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(w.number) + " " + c.distance + " " + std::to_string(c.direction));
      ManualDebug& f = Open(w.number);
      f.Combo1->setEditText(QString::fromUtf8(c.before));
      Tick(f);
      line().deliver(ReadReply({7, c.low, c.high, c.direction}));
      EXPECT_EQ(f.CommState, 1);
      EXPECT_EQ(Box("Text1")->text(), "7");
      EXPECT_EQ(Box("Text2")->text(), c.distance);
      EXPECT_EQ(f.Combo1->currentText(), QString::fromUtf8(c.after));
    }
  }
}

TEST_F(ManualScreen, TheDownloadSendsTheBoxesAsRegisterValues) {
  struct Case {
    const char* speed;
    const char* distance;
    const char* direction;
    std::uint16_t speedWord, low, high, directionWord;
  };
  const Case cases[] = {
      {"60", "700", "正向", 60, 4464, 1, 0},
      {"1.5", "3.125", "反向", 2, 312, 0, 1},  // 312.5 to even
      {"0.5", "0", "正向", 0, 0, 0, 0},
      {"2.5", "21474836.47", " 反向", 2, 65535, 32767, 1},  // an entry with blanks around it
      {"65535", "655.36", "反向", 65535, 0, 1, 1},
      {"１２", "1e2", "正向", 12, 10000, 0, 0},
      {"&H10", " 1 2 ", "反向", 16, 1200, 0, 1},
  };
  for (const Wire& w : kWires) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(w.number) + " '" + c.speed + "' '" + c.distance + "'");
      ManualDebug& f = Open(w.number);
      dialogs.told.clear();  // the last case's download, left unfinished, is told as it is left
      ReadBack();
      TypeInto(f, "Text1", QString::fromUtf8(c.speed));
      TypeInto(f, "Text2", QString::fromUtf8(c.distance));
      f.Combo1->setEditText(QString::fromUtf8(c.direction));
      ClickOn(f, "Command12");
      EXPECT_EQ(f.CommState, 100);
      EXPECT_TRUE(line().written().isEmpty());  // the button sends nothing itself
      EXPECT_EQ(TickFrame(),
                WriteRegistersRequest(w.speed, {c.speedWord, c.low, c.high, c.directionWord}));
      EXPECT_EQ(f.MSComm1.RThreshold(), 8);
      EXPECT_EQ(f.ReplyTag, 1);
      EXPECT_TRUE(dialogs.told.isEmpty());
    }
  }
}

TEST_F(ManualScreen, Motor1WritesTheSignalsAsTheyStandAfterTheParameters) {
  ManualDebug& f = Open(3);
  ReadBack();
  TypeInto(f, "Text1", "60");
  TypeInto(f, "Text3", "1");
  ClickOn(f, "Command12");
  EXPECT_EQ(BackColour(f.Command12), colour::Red);
  TypeInto(f, "Text1", "99");   // too late: the first block keeps the click's words
  TypeInto(f, "Text3", "2.5");  // in time for the second
  TypeInto(f, "Text4", "3.5");
  const QByteArray parameters = WriteRegistersRequest(40009, {60, 0, 0, 0});
  EXPECT_EQ(TickFrame(), parameters);
  EXPECT_EQ(TickFrame(), parameters);  // repeated until answered
  line().deliver(EchoOf(parameters));
  EXPECT_EQ(f.CommState, 101);
  EXPECT_EQ(BackColour(f.Command12), colour::Red);
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40018, {2, 4}));
  EXPECT_EQ(f.MSComm1.RThreshold(), 8);
  EXPECT_EQ(f.ReplyTag, 2);
  Answer();
  EXPECT_EQ(f.CommState, 102);
  EXPECT_EQ(BackColour(f.Command12), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());  // neither download nor save reads back
  EXPECT_EQ(Box("Text1")->text(), "99");
}

TEST_F(ManualScreen, Motor2DownloadIsOneWrite) {
  ManualDebug& f = Open(7);
  ReadBack();
  TypeInto(f, "Text2", "700");
  ClickOn(f, "Command12");
  const QByteArray parameters = WriteRegistersRequest(40087, {0, 4464, 1, 0});
  EXPECT_EQ(TickFrame(), parameters);
  Answer();
  EXPECT_EQ(f.CommState, 101);
  EXPECT_EQ(BackColour(f.Command12), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());
}

TEST_F(ManualScreen, AValueThatDoesNotFitStopsTheDownloadBeforeAnythingIsSent) {
  struct Case {
    int screen;
    const char* box;
    const char* text;
    const char16_t* message;
  };
  const Case cases[] = {
      {3, "Text1", "-1", u"“速度40009”必须在 0 到 65535 之间"},
      {3, "Text1", "65535.5", u"“速度40009”必须在 0 到 65535 之间"},  // 65536 to even
      {3, "Text2", "21474836.48", u"“距离40010 40011”必须在 0 到 21474836.47 之间"},
      {3, "Text2", "-0.01", u"“距离40010 40011”必须在 0 到 21474836.47 之间"},
      {3, "Text3", "65536", u"“工程启动信号40018”必须在 0 到 65535 之间"},
      {3, "Text4", "-5", u"“工程停止   （急停）信号40019”必须在 0 到 65535 之间"},
      {7, "Text1", "70000", u"“速度40087”必须在 0 到 65535 之间"},
      {7, "Text2", "1e400", u"“距离40088 40089”必须在 0 到 21474836.47 之间"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    ManualDebug& f = Open(c.screen);
    ReadBack();
    const std::uint8_t idle = f.CommState;
    dialogs.told.clear();
    TypeInto(f, c.box, c.text);
    ClickOn(f, "Command12");
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_EQ(dialogs.told.front(), QString("提示|") + QString::fromUtf16(c.message));
    EXPECT_EQ(BackColour(f.Command12), colour::LightBlue);
    EXPECT_EQ(f.CommState, idle);
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_EQ(Box(c.box)->text(), c.text);  // left for the operator to mend
  }
}

TEST_F(ManualScreen, ASignalMadeUnfitDuringTheDownloadStopsItAtThatBlock) {
  ManualDebug& f = Open(3);
  ReadBack();
  ClickOn(f, "Command12");
  TickFrame();
  TypeInto(f, "Text4", "70000");
  Answer();
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(f.CommState, ManualDebug::kDownloadStopped);
  EXPECT_EQ(dialogs.told,
            QStringList{QString("提示|") +
                        StoppedText(f.Command12->text(),
                                    "“工程停止   （急停）信号40019”必须在 0 到 65535 之间")});
  EXPECT_EQ(BackColour(f.Command12), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(dialogs.told.size(), 1);
  // Mended, the download starts again from its first block.
  TypeInto(f, "Text4", "7");
  ClickOn(f, "Command12");
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40009, {0, 0, 0, 0}));
}

TEST_F(ManualScreen, ADownloadDuringTheReadBackAbandonsIt) {
  ManualDebug& f = Open(3);
  TickFrame();  // the read of 40009 to 40012
  ClickOn(f, "Command12");
  line().deliver(ReadReply({60, 4464, 1, 1}));  // its late reply matches no row now
  EXPECT_EQ(Box("Text1")->text(), "0");
  EXPECT_EQ(f.Combo1->currentText(), "正向");
  EXPECT_EQ(f.CommState, 100);
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40009, {0, 0, 0, 0}));  // the initial "0"s
}

TEST_F(ManualScreen, SaveWritesCoil00001UntilItsEcho) {
  for (const Wire& w : kWires) {
    SCOPED_TRACE(w.number);
    ManualDebug& f = Open(w.number);
    ReadBack();
    ClickOn(f, "Command13");
    EXPECT_EQ(f.CommState, 5);
    EXPECT_EQ(BackColour(f.Command13), colour::Red);
    EXPECT_TRUE(line().written().isEmpty());
    EXPECT_EQ(TickFrame(), CoilRequest(1));
    EXPECT_EQ(TickFrame(), CoilRequest(1));
    EXPECT_EQ(f.MSComm1.RThreshold(), 8);
    EXPECT_EQ(f.ReplyTag, w.lastReadTag);  // the save leaves the tag as it was
    Answer();
    EXPECT_EQ(f.CommState, 6);
    EXPECT_EQ(BackColour(f.Command13), ButtonFace());
    EXPECT_TRUE(TickFrame().isEmpty());
  }
}

TEST_F(ManualScreen, ACoilButtonsEchoDoesNotCompleteAPendingSave) {
  for (const Wire& w : kWires) {
    for (const char* button : {"Command5", "Command2"}) {  // a stop, a single run
      SCOPED_TRACE(std::to_string(w.number) + " " + button);
      ManualDebug& f = Open(w.number);
      ReadBack();
      ClickOn(f, "Command13");
      EXPECT_EQ(TickFrame(), CoilRequest(1));  // lost on the way
      ClickOn(f, button);  // held while the save's echo may be on the line
      Tick(f);
      const QByteArray command = line().lastWritten();
      ASSERT_NE(command, CoilRequest(1));
      line().deliver(EchoOf(command));
      EXPECT_EQ(f.CommState, 5);
      EXPECT_EQ(BackColour(f.Command13), colour::Red);
      EXPECT_EQ(f.Text10->text(), EchoText(EchoOf(command)));
      // The save goes out again, and only its own echo ends it.
      Advance(1000);
      EXPECT_EQ(TickFrame(), CoilRequest(1));
      Answer();
      EXPECT_EQ(f.CommState, 6);
      EXPECT_EQ(BackColour(f.Command13), ButtonFace());
    }
  }
}

TEST_F(ManualScreen, CoilButtonsSendAtOnceBesideTheChains) {
  for (const Look& look : Looks()) {
    for (const CoilCaption& c : look.buttons) {
      SCOPED_TRACE(std::string(look.windowTitle) + " " + c.button);
      ManualDebug& f = Open(look.number);
      ReadBack();
      const std::uint8_t state = f.CommState;
      const std::uint8_t tag = f.ReplyTag;
      // The hidden output buttons work like the others when clicked.
      if (c.shown)
        ClickOn(f, c.button);
      else
        Button(c.button)->click();
      ASSERT_EQ(line().written().size(), 1);
      EXPECT_EQ(line().lastWritten(), CoilRequest(c.coil));
      EXPECT_EQ(f.MSComm1.RThreshold(), 8);
      EXPECT_EQ(f.CommState, state);
      EXPECT_EQ(f.ReplyTag, tag);
      ExpectColoursUntouched();
      EXPECT_FALSE(Button(c.button)->styleSheet().contains("background"));
      const quint64 accepted = f.MSComm1.Figures().accepted;
      Answer();
      // The echo is an answer: the status strip must not report silence.
      EXPECT_EQ(f.MSComm1.Figures().accepted, accepted + 1);
      EXPECT_EQ(f.Text10->text(), EchoText(CoilRequest(c.coil)));
      EXPECT_EQ(f.CommState, state);
      EXPECT_TRUE(TickFrame().isEmpty());  // answered: nothing more
      EXPECT_TRUE(dialogs.told.isEmpty());
    }
  }
}

// The connection box takes 0 to 255; a screen reached with the broadcast or
// a reserved address reads there, but writes nothing: no coil, no download,
// no save, each refused with one message.
TEST_F(ManualScreen, NothingIsWrittenToTheBroadcastOrAReservedAddress) {
  for (int id : {0, 248, 255}) {
    SCOPED_TRACE(id);
    link.SlaveId = static_cast<std::int16_t>(id);
    ManualDebug& f = Open(3);
    line().clearWritten();
    dialogs.told.clear();
    for (const char* button : {"Command2", "Command5", "Command6"}) ClickOn(f, button);
    EXPECT_EQ(dialogs.told.size(), 3);
    ClickOn(f, "Command12");  // 参数下载
    for (int i = 0; i < 5; ++i) Tick(f);
    ClickOn(f, "Command13");  // 参数保存 00001
    for (int i = 0; i < 5; ++i) Tick(f);
    for (const QByteArray& frame : line().written()) {
      EXPECT_EQ(static_cast<std::uint8_t>(frame.at(1)), 0x03) << frame.toHex().toStdString();
      EXPECT_EQ(static_cast<std::uint8_t>(frame.at(0)), id);
    }
    // Once per press of each, however often the tick asks.
    ASSERT_EQ(dialogs.told.size(), 5) << dialogs.told.join("\n").toStdString();
    for (const QString& told : dialogs.told)
      EXPECT_TRUE(told.contains(QStringLiteral("设备ID号 %1 不是一台控制器的地址").arg(id)))
          << told.toStdString();
  }
}

TEST_F(ManualScreen, ACoilButtonDuringTheReadBackWaitsForTheReplyAndLeavesTheReadBackToFinish) {
  ManualDebug& f = Open(3);
  const QByteArray read = TickFrame();
  // Forward, while the read's reply may be on the two-wire line, where the
  // controller would not hear the command.
  ClickOn(f, "Command3");
  EXPECT_EQ(line().lastWritten(), read);
  line().deliver(ReadReply({60, 100, 0, 0}));
  EXPECT_EQ(f.CommState, 1);
  EXPECT_EQ(Box("Text2")->text(), "1");
  EXPECT_EQ(TickFrame(), CoilRequest(5));  // first thing on the free line
  Answer();
  EXPECT_EQ(f.CommState, 1);
  EXPECT_EQ(TickFrame(), ReadRequest(40018, 2));
  EXPECT_EQ(f.MSComm1.RThreshold(), 9);
  EXPECT_EQ(line().written().size(), 3);
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(ManualScreen, AMoveHeldForABusyLineThatGoesIsDroppedAndToldAndAStopGoesOutWhenItIsBack) {
  ManualDebug& f = Open(3);
  ReadBack();
  f.MSComm1.setReopenInterval(5);
  Tick(f);  // nothing pending: the screen idles
  line().deliver(testing::Hex("0103"));  // the start of something on the line
  dialogs.told.clear();
  ClickOn(f, "Command2");  // 单次运行, held
  ClickOn(f, "Command5");  // 停止, held
  EXPECT_TRUE(line().written().isEmpty());
  line().pull("设备已不可用");
  ASSERT_TRUE(WaitFor([&] { return f.MSComm1.PortOpen(); }));
  // The stop replaced the move held before it.
  EXPECT_TRUE(dialogs.told.contains(QStringLiteral("提示|") + NotSentText(Button("Command2")->text(),
                                                           NotSentWhy::Replaced)))
      << dialogs.told.join("\n").toStdString();
  const QByteArray stop = CoilRequest(27);
  EXPECT_EQ(TickFrame(), stop);
  Answer();
  for (int i = 0; i < 15; ++i) Tick(f);
  for (const QByteArray& frame : line().written())
    EXPECT_TRUE(frame == stop || static_cast<std::uint8_t>(frame.at(1)) == 0x03)
        << frame.toHex().toStdString();
}

// A command pressed while something is on the line goes the moment the
// line is free, not on the screen's next tick, and once.
TEST_F(ManualScreen, AMoveHeldForABusyLineGoesTheMomentItIsFreeAndOnce) {
  ManualDebug& f = Open(3);
  ReadBack();
  Tick(f);  // nothing pending: the screen idles
  dialogs.told.clear();
  line().deliver(testing::Hex("00"));  // noise: the line is busy for a turnaround, 10 ms
  ClickOn(f, "Command2");              // 单次运行, held
  EXPECT_TRUE(line().written().isEmpty());
  Advance(9);
  QTest::qWait(30);
  EXPECT_TRUE(line().written().isEmpty());  // still busy on the line's clock
  Advance(2);
  ASSERT_TRUE(WaitFor([&] { return !line().written().isEmpty(); }, 1000));
  ASSERT_EQ(line().written().size(), 1);
  EXPECT_EQ(static_cast<std::uint8_t>(line().written()[0].at(1)), 0x05);
  QTest::qWait(30);
  EXPECT_EQ(line().written().size(), 1);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(ManualScreen, AMovePressedIntoALineThatStaysBusyIsReportedAndNeverSentLate) {
  // Noise keeps the line busy from the press on: the move is told not sent
  // once its time from the press is up, and it does not go out when the
  // line falls quiet later.
  ManualDebug& f = Open(3);
  ReadBack();
  dialogs.told.clear();
  line().deliver(testing::Hex("00"));
  ClickOn(f, "Command2");  // 单次运行
  EXPECT_TRUE(line().written().isEmpty());
  for (int ms = 0; ms < 1500; ms += 5) {
    Advance(5);
    line().deliver(testing::Hex("00"));
    if (ms % 100 == 0) f.Tick();
  }
  EXPECT_EQ(dialogs.told, QStringList{"提示|" + kLineBusy.arg(Button("Command2")->text())});
  for (int i = 0; i < 5; ++i) Tick(f);
  for (const QByteArray& frame : line().written())  // the read-back's repeats at most
    EXPECT_NE(static_cast<std::uint8_t>(frame.at(1)), 0x05) << frame.toHex().toStdString();
}

// A stop never waits more than a second for a line that noise keeps busy:
// then it goes all the same, and nothing is told against it.
TEST_F(ManualScreen, AStopPressedIntoALineThatStaysBusyGoesWithinASecond) {
  ManualDebug& f = Open(3);
  ReadBack();
  dialogs.told.clear();
  line().deliver(testing::Hex("00"));
  ClickOn(f, "Command5");  // 停止  00027
  EXPECT_TRUE(line().written().isEmpty());
  int sentAtMs = -1;
  for (int ms = 0; ms < 1500 && sentAtMs < 0; ms += 5) {
    Advance(5);
    line().deliver(testing::Hex("00"));
    if (ms % 100 == 0) f.Tick();
    if (line().written().contains(CoilRequest(27))) sentAtMs = ms;
  }
  EXPECT_GE(sentAtMs, 900);
  EXPECT_LE(sentAtMs, 1100);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(ManualScreen, MovingCommandsWithoutAnEchoAreReportedAndNotRepeated) {
  for (const Look& look : Looks()) {
    for (const char* button : {"Command2", "Command3", "Command4", "Command14"}) {
      SCOPED_TRACE(std::string(look.windowTitle) + " " + button);
      ManualDebug& f = Open(look.number);
      ReadBack();
      dialogs.told.clear();
      ClickOn(f, button);
      ASSERT_EQ(line().written().size(), 1);
      for (int i = 0; i < 12; ++i) EXPECT_TRUE(TickFrame().isEmpty());  // past the timeout
      EXPECT_EQ(dialogs.told, QStringList{"提示|" + kNotConfirmed.arg(Button(button)->text())});
      EXPECT_EQ(line().written().size(), 1);
      ExpectColoursUntouched();
    }
  }
}

// A stop goes on being written, at the link's pace, until its echo: told
// once that it is not confirmed yet and still being sent. An output drives
// the machine: once per press, and told not confirmed without its echo.
TEST_F(ManualScreen, AStopRepeatsUntilItsEchoAndAnOutputGoesOnce) {
  struct Case {
    const char* button;
    bool stop;
  };
  for (const Case c : {Case{"Command5", true}, Case{"Command6", false}, Case{"Command7", false},
                       Case{"Command8", false}, Case{"Command11", false}}) {
    SCOPED_TRACE(c.button);
    ManualDebug& f = Open(3);
    link.Pace.Reset();  // each case on a freshly learnt line
    ReadBack();
    dialogs.told.clear();
    Button(c.button)->click();
    const QByteArray command = line().lastWritten();
    ASSERT_EQ(line().written().size(), 1);
    // Three seconds of silence.
    std::vector<qint64> copiesMs;
    const qint64 start = clock.ns;
    for (int i = 0; i < 30; ++i)
      if (TickFrame() == command) copiesMs.push_back((clock.ns - start) / 1'000'000);
    const QString caption = Button(c.button)->text();
    if (c.stop) {
      // 0.1, 0.3, 0.7, 1.5, 2.5 s after the first, as the pace backs off.
      EXPECT_EQ(copiesMs, (std::vector<qint64>{100, 300, 700, 1500, 2500}));
      EXPECT_EQ(dialogs.told, QStringList{"提示|" + kStillSending.arg(caption)});
    } else {
      EXPECT_TRUE(copiesMs.empty());
      EXPECT_EQ(dialogs.told, QStringList{"提示|" + kNotConfirmed.arg(caption)});
    }
    Answer();
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_EQ(f.CommState, 2);
  }
}

TEST_F(ManualScreen, WhileTheLineIsAwayAStopWaitsAndAMoveIsRefused) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.windowTitle);
    ManualDebug& f = Open(look.number);
    ReadBack();
    f.MSComm1.setReopenInterval(5);
    line().refuseOpen("设备不存在");
    line().pull("设备已不可用");
    dialogs.told.clear();
    ClickOn(f, "Command5");  // stop, held for the line: the operator is told so
    QStringList refused{QStringLiteral("提示|") + StopHeldText(Button("Command5")->text())};
    std::vector<const char*> moves = {"Command2", "Command3", "Command4", "Command14"};
    if (look.number == 3) moves.push_back("Command6");  // an output
    for (const char* move : moves) {
      ClickOn(f, move);
      refused.append(QStringLiteral("提示|串口已断开，“%1”没有发送。请等通信恢复后再按。")
                         .arg(Button(move)->text()));
    }
    EXPECT_TRUE(line().written().isEmpty());
    EXPECT_EQ(dialogs.told, refused);
    Tick(f);
    EXPECT_TRUE(line().written().isEmpty());

    // Back by itself: the stop goes out, again until its echo, and nothing
    // else does.
    line().allowOpen();
    ASSERT_TRUE(WaitFor([&] { return f.MSComm1.PortOpen(); }));
    const QByteArray stop = CoilRequest(look.number == 3 ? 27 : 23);
    EXPECT_EQ(TickFrame(), stop);
    EXPECT_EQ(RepeatFrame(f), stop);
    Answer();
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_TRUE(TickFrame().isEmpty());
    for (const QByteArray& frame : line().written()) EXPECT_EQ(frame, stop);
  }
}

TEST_F(ManualScreen, ADownloadCutByALostLineStartsOverWhenTheLineIsBack) {
  ManualDebug& f = Open(3);
  ReadBack();
  TypeInto(f, "Text1", "60");
  ClickOn(f, "Command12");
  TickFrame();
  Answer();
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40018, {0, 0}));
  TypeInto(f, "Text1", "70");
  f.MSComm1.setReopenInterval(5);
  line().pull("设备已不可用");
  ASSERT_TRUE(WaitFor([&] { return f.MSComm1.PortOpen(); }));
  EXPECT_EQ(f.CommState, 100);
  EXPECT_EQ(BackColour(f.Command12), colour::Red);
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40009, {70, 0, 0, 0}));
  Answer();
  EXPECT_EQ(TickFrame(), WriteRegistersRequest(40018, {0, 0}));
  Answer();
  EXPECT_EQ(f.CommState, 102);
  EXPECT_EQ(BackColour(f.Command12), colour::LightBlue);
}

TEST_F(ManualScreen, AClickOnTheReceiveDisplayEmptiesIt) {
  ManualDebug& f = Open(7);
  Tick(f);
  const QByteArray reply = ReadReply({60, 100, 0, 0});
  line().deliver(reply);
  EXPECT_EQ(f.Text10->text(), EchoText(reply));
  QTest::mouseClick(f.Text10->viewport(), Qt::LeftButton);
  EXPECT_EQ(f.Text10->text(), "");
  EXPECT_EQ(f.CommState, 1);  // the click does nothing else
}

TEST_F(ManualScreen, TheMainScreenOpensBothAndBackLeadsToIt) {
  for (auto [button, number] : {std::pair{"Command2", 3}, std::pair{"Command11", 7}}) {
    SCOPED_TRACE(number);
    host.Show(1);
    Settle();
    auto* main = static_cast<Form1*>(host.current());
    ClickOn(*main, button);
    Settle();
    ASSERT_EQ(host.current()->number(), number);
    EXPECT_EQ(link.ActiveScreen, number);
    ManualDebug& f = form();
    Tick(f);  // a request outstanding
    TypeInto(f, "Text1", "77");
    f.Combo1->setEditText("反向");
    MemoryLine& own = line();
    QPointer<ManualDebug> left = &f;
    ClickOn(f, "Command1");
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(link.ActiveScreen, 1);
    Settle();
    EXPECT_TRUE(left.isNull());  // unloaded
    main = static_cast<Form1*>(host.current());
    ASSERT_EQ(main->number(), 1);
    EXPECT_TRUE(main->MSComm1.PortOpen());
    EXPECT_EQ(ScreenRig::TickFrame(*main), ReadRequest(40017, 1));  // the probe again

    // Shown again, the screen starts afresh.
    ClickOn(*main, button);
    Settle();
    ManualDebug& again = form();
    EXPECT_EQ(Box("Text1")->text(), "0");
    EXPECT_EQ(again.Combo1->currentText(), "正向");
    EXPECT_EQ(again.CommState, 0);
    EXPECT_EQ(TickFrame(), ReadRequest(number == 3 ? 40009 : 40087, 4));
  }
}

}  // namespace
}  // namespace k9t
