// The project screen against the in-memory line: what it looks like, the
// read-back in four blocks, step paging, the project commands with their
// tick periods, and the fields written as the operator types, with the step
// checks and the range marker.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <initializer_list>

#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "screens/project/form4.h"
#include "screens/status/status_strip.h"
#include "screens/tooltips.h"
#include "screens/widgets.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::EchoOf;
using testing::ExceptionReply;
using testing::Frame;
using testing::ReadReply;
using testing::ReadRequest;
using testing::ScreenRig;
using testing::WriteRegisterRequest;
using testing::WriteRegistersRequest;

// The four requests cover 40025 to 40034, 40035 to 40040, 40050 to 40051 and 40099 to 40104. That
// is 10 + 6 + 2 + 6 = 24 registers for 21 boxes, because three of the boxes (Text13, Text16 and
// Text21) each take a pair.
const QByteArray kBlock1 = ReadRequest(40025, 10);
const QByteArray kBlock2 = ReadRequest(40035, 6);
const QByteArray kBlock3 = ReadRequest(40050, 2);
const QByteArray kBlock4 = ReadRequest(40099, 6);

// The worked window: step 2 of 3, a distance pair holding 150, a delay pair
// holding 65536 + 1, a motor-2 distance of 100000 hundredths.
const QByteArray kWorked1 = ReadReply({1, 3, 2, 200, 1000, 1, 120, 150, 0, 3});
// The low word of a pair comes first: 40035 = 1 and 40036 = 1 make 1 + 1 * 65536 = 65537. The last
// value is register 40040, the current step, so the step shown on the screen changes with block 2
// and not with block 1.
const QByteArray kWorked2 = ReadReply({1, 1, 1, 2, 5, 2});
const QByteArray kWorked3 = ReadReply({0, 4});
// The last two values are 40103 and 40104: 34464 + 1 * 65536 = 100000 hundredths, which the box
// shows as 1000.
const QByteArray kWorked4 = ReadReply({300, 900, 1, 60, 34464, 1});

// Fixture that opens the project screen at the start of its read-back. A test drives it by
// ticking, which moves the rig's clock on by the form's timer period, and by delivering replies to
// the line, so the timings checked here do not depend on how fast the test runs.
class ProjectScreen : public ::testing::Test, public ScreenRig {
 protected:
  // Form1 is registered as well because the return button switches to it. The link's port, baud
  // text and slave number are filled in before the form is shown, as they would be when the
  // operator comes from a connected main screen.
  ProjectScreen() {
    host.RegisterForm<Form1>();
    host.RegisterForm<Form4>();
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
    // As the main screen opens it: show, then ActiveScreen.
    host.Show(Form4::kNumber);
    link.ActiveScreen = Form4::kNumber;
  }
  // Asks the host at each call, so it follows a change of screen where a stored reference would
  // not. The cast is unchecked: call it only while Form4 is the current screen.
  Form4& form() { return *static_cast<Form4*>(host.current()); }
  // A function that returns a value cannot use the ASSERT_ macros, so a wrong name is reported
  // here with its text and null is still returned. A test that takes names from a table and goes
  // on to use the box should stop on null itself, as the layout test does.
  QLineEdit* Box(const char* name) {
    QLineEdit* b = form().box(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  // This hides the rig's function of the same name, so the base class has to be named: a plain
  // TickFrame(form()) would find only this one, which takes no argument, and would not compile.
  QByteArray TickFrame() { return ScreenRig::TickFrame(form()); }
  // Ticks until the screen writes, at most `ticks` times: the frame written,
  // empty when none went out. An unanswered request goes again only once the
  // link's RTO has passed, and RTO exceeds a second only for a controller
  // that answers more slowly than that.
  QByteArray NextFrame(int ticks = 11) {
    // At the normal 100 ms a tick, the default of 11 ticks spans 1.1 s, just past the second named
    // above. The loop stops at the first frame, so the clock is moved no further than that frame
    // needs.
    for (int i = 0; i < ticks; ++i)
      if (QByteArray f = TickFrame(); !f.isEmpty()) return f;
    // The empty result differs from any request, so a comparison with an expected frame also fails
    // when nothing was sent.
    return {};
  }
  // A mouse click into a box, as the operator arms it.
  void ClickBox(const char* name) { QTest::mouseClick(Box(name), Qt::LeftButton); }
  // Arms a box and types over its text.
  void Edit(const char* name, const QString& text) {
    // The click comes first because it ends what the screen was doing, be it a read-back or a
    // repeating write, and leaves the box armed but idle. The change of text then starts the
    // write: Text6 goes to state 65 on the click and to 17 on the typing.
    ClickBox(name);
    testing::TypeInto(form(), name, text);
  }
  // Each block of the read-back goes out, its reply comes.
  void ReadBack(const QByteArray& r1, const QByteArray& r2, const QByteArray& r3,
                const QByteArray& r4) {
    // Start this with block 1 due or already asked for. The frame of the tick is not looked at, so
    // a test may have taken the block 1 request itself beforehand; the first reply then answers
    // that standing request.
    for (const QByteArray& reply : {r1, r2, r3, r4}) {
      Tick(form());
      line().deliver(reply);
    }
    // A failed ASSERT_ leaves this helper and not the test that called it, so the test's later
    // expectations still run and may fail as a consequence. Look at the first failure.
    ASSERT_EQ(form().CommState, Form4::kReadBackDone);
  }
  // Leaves the form idle at step 2 of 3, with the boxes holding the controller's values. Many
  // tests start from here, and the step checks depend on those two numbers.
  void ReadBackWorked() { ReadBack(kWorked1, kWorked2, kWorked3, kWorked4); }
  void ExpectTexts(std::initializer_list<std::pair<const char*, const char*>> texts) {
    for (auto [box, text] : texts) EXPECT_EQ(Box(box)->text(), text) << box;
  }
  QColor Colour(QPushButton* b) { return BackColour(b); }
  // The rig records a message as its heading, a bar and its text. Messages about the lost line
  // carry another heading, so they do not match this one.
  QString Told(const QString& text) { return "提示|" + text; }
};

// --- Looks ------------------------------------------------------------------

struct Placed {
  // One edit box with the caption that belongs to it. The initial text is what stands in the box
  // before any reply, and also what has to remain there when no controller answers.
  const char* box;
  int left, top;  // twips
  const char* initial;
  const char* label;
  const char16_t* caption;
  bool green;
};

// The five-digit numbers in the captions are the registers behind the boxes, and two numbers mean
// a pair with the low word first. They must agree with the requests in the field-writing test:
// Text6 is captioned 40031 and writes 40031.
const Placed kPlaced[] = {
    {"Text1", 1200, 1080, "1", "Label2", u"设定工程号40025", false},
    {"Text2", 3600, 1080, "1", "Label3", u"设定工程总步数40026", false},
    {"Text3", 1200, 1800, "1", "Label4", u"设定第40040", false},
    {"Text4", 1200, 2520, "0", "Label6", u"若输入40051", false},
    {"Text5", 1200, 3240, "0", "Label8", u"若输入40027", false},
    {"Text6", 4560, 3240, "0", "Label10", u"速度40031", false},
    {"Text7", 1200, 3960, "0", "Label12", u"启动频率40028", false},
    {"Text13", 4560, 3960, "0", "Label14", u"距离40032 40033", false},
    {"Text8", 1200, 4680, "0", "Label15", u"加减频率40029", false},
    {"Text15", 4560, 4680, "0", "Label17", u"输出开/关40034", false},
    {"Text14", 1200, 5400, "0", "Label19", u"运行方向40030", false},
    {"Text16", 5160, 5400, "0", "Label21", u"本步运行完延时40035 40036", false},
    {"Text9", 720, 6120, "0", "Label23", u"从第40037", false},
    {"Text10", 2400, 6120, "0", "Label24", u"步到第40038", false},
    {"Text11", 4080, 6120, "0", "Label25", u"步循环40039", false},
    {"Text12", 1560, 6840, "1", "Label27", u"工程循环40050", false},
    {"Text17", 6960, 2280, "0", "Label30", u"启动频率2 40099", true},
    {"Text20", 9000, 2280, "0", "Label31", u"速度2 40102", true},
    {"Text18", 6960, 3120, "0", "Label33", u"加减频率2 40100", true},
    {"Text21", 9000, 3120, "0", "Label34", u"距离2 40103 40104", true},
    {"Text19", 6960, 4080, "0", "Label35", u"运行方向2 40101", true},
};

// Checks the layout against tables rather than a picture, so a failure names the control
// concerned. Positions are tested exactly for boxes and buttons, but for labels only by where they
// stand relative to their box, since their size follows the text and font.
TEST_F(ProjectScreen, ShowsItsDesignedBoxesCaptionsAndButtons) {
  Form4& f = form();
  EXPECT_EQ(f.objectName(), "Form4");
  // 10665 x 7605 twips, and the status strip under them.
  EXPECT_EQ(f.size(), QSize(711, 507 + StatusStrip::kHeight));
  // Equal limits mean the window cannot be resized, which the fixed positions below rely on.
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_EQ(f.Label1->text(), "工程参数界面");
  EXPECT_TRUE(f.Label1->font().bold());
  EXPECT_DOUBLE_EQ(f.Label1->font().pointSizeF(), 14.25);
  // The search goes through nested widgets too, and 21 is the number of rows in kPlaced. A box
  // added to the form without a row in the table fails here.
  EXPECT_EQ(f.findChildren<QLineEdit*>().size(), 21);

  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(p.box);
    QLineEdit* box = Box(p.box);
    ASSERT_NE(box, nullptr);
    // Fifteen twips make one pixel at 96 dots per inch, so Text1 at 1200, 1080 stands at pixel 80,
    // 72. The boxes share one size, 57 by 33 pixels.
    EXPECT_EQ(box->geometry(), QRect(p.left / 15, p.top / 15, 57, 33));
    EXPECT_EQ(box->text(), p.initial);
    auto* label = f.findChild<QLabel*>(p.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf16(p.caption));
    EXPECT_EQ(label->buddy(), box);
    // The caption stands to the left of its box, level with it.
    EXPECT_LE(label->geometry().right(), box->geometry().left());
    // The rectangle is a band across the whole form at the height of the box. The caption has to
    // touch that band somewhere; it need not be centred on the box or be equally tall.
    EXPECT_TRUE(
        label->geometry().intersects(QRect(0, box->geometry().top(), f.width(), box->height())));
    if (p.green) {
      EXPECT_EQ(label->palette().color(QPalette::Window), colour::Green);
      EXPECT_TRUE(label->autoFillBackground());
    }
  }

  // Units, the rest of the sentences and the notes stand to the right.
  struct Beside {
    // A label that follows a box, checked by its left edge against the box's right edge. The
    // background is compared only for rows marked light blue, so the other rows say nothing about
    // their colour.
    const char* label;
    const char16_t* text;
    const char* box;
    bool lightBlue;
  };
  const Beside beside[] = {
      {"Label5", u"步的参数", "Text3", false},
      {"Label7", u"有效则停止本步，进入下一步", "Text4", false},
      {"Label9", u"有效则启动本步", "Text5", false},
      {"Label11", u"RPM", "Text6", false},
      {"Label13", u"HZ", "Text7", false},
      {"Label16", u"HZ", "Text8", false},
      {"Label18", u"0表示无设置 1表示OC1开  2表示OC1关  依次类推，最大值8", "Text15", true},
      {"Label20", u"(0正向，1反向)", "Text14", false},
      {"Label22", u"毫秒", "Text16", false},
      {"Label26", u"次", "Text11", false},
      {"Label28", u"次", "Text12", false},
      {"Label29", u"若工程循环次数为0，则工程无限循环", "Text12", true},
      {"Label32", u"RPM", "Text20", false},
      {"Label36", u"(0正向，1反向)", "Text19", false},
  };
  for (const Beside& b : beside) {
    SCOPED_TRACE(b.label);
    auto* label = f.findChild<QLabel*>(b.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf16(b.text));
    EXPECT_GE(label->geometry().left(), Box(b.box)->geometry().right());
    if (b.lightBlue) {
      EXPECT_EQ(label->palette().color(QPalette::Window), colour::LightBlue);
    }
  }
  auto* saveNote = f.findChild<QLabel*>("Label41");
  ASSERT_NE(saveNote, nullptr);
  EXPECT_EQ(saveNote->text(), "设置完工程参数后，请点击参数保存");
  EXPECT_EQ(saveNote->palette().color(QPalette::Window), colour::LightBlue);
  EXPECT_LT(saveNote->geometry().bottom(), f.Command5->geometry().top());

  struct Notice {
    const char* label;
    const char16_t* text;
    QColor colour;
    bool bold;
  };
  const Notice notices[] = {
      {"Label37", u"注意：工程号必须为1，总步数最大24", colour::Red, true},
      {"Label38", u"工程号若显示为0，参数保存会不成功", colour::Red, true},
      {"Label39", u"工程设置步骤：1、工程号默认为1， 然后设定工程总步数，", colour::Blue, false},
      {"Label40", u"2、再分别设定第1步，第2步，第N步的参数。", colour::Blue, false},
  };
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.label);
    auto* label = f.findChild<QLabel*>(n.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf16(n.text));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), n.colour);
    EXPECT_EQ(label->font().bold(), n.bold);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 10.5);
  }

  struct Button {
    QPushButton* button;
    const char* name;
    const char16_t* caption;
    QRect twips;
  };
  const Button buttons[] = {
      {f.Command1, "Command1", u"返回", {9480, 120, 855, 495}},
      {f.Command2, "Command2", u"上一步00018", {3480, 1800, 975, 495}},
      {f.Command3, "Command3", u"下一步00019", {4680, 1800, 975, 495}},
      {f.Command5, "Command5", u"参数保存00001", {6480, 6000, 1095, 615}},
      {f.Command4, "Command4", u"工程读取00002", {8040, 6000, 1095, 615}},
      {f.Command6, "Command6", u"工程清零00003", {9480, 6000, 1095, 615}},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.button->objectName(), b.name);
    EXPECT_EQ(b.button->text(), QString::fromUtf16(b.caption));
    const QRect& t = b.twips;
    // The twips in the table divide by 15 without a remainder, so no rounding enters the
    // comparison: Command1 at 9480, 120 with 855 by 495 becomes 632, 8 with 57 by 33. Keep to
    // multiples of 15 when a row changes.
    EXPECT_EQ(b.button->geometry(), QRect(t.x() / 15, t.y() / 15, t.width() / 15, t.height() / 15));
    EXPECT_EQ(Colour(b.button), ButtonFace());
  }
  EXPECT_TRUE(f.Command1->font().bold());
  EXPECT_EQ(f.Command1->font().pointSize(), 9);

  // No two controls overlap.
  const QList<QWidget*> all = f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Only direct children are compared, because a nested widget lies inside its parent and has its
  // geometry in the parent's coordinates. Edges that merely touch do not count as an intersection.
  for (int i = 0; i < all.size(); ++i) {
    for (int j = i + 1; j < all.size(); ++j) {
      // isVisibleTo asks whether the control would show if the form did, so the check works on a
      // form that is not on the screen and passes over controls that are hidden on purpose.
      if (!all[i]->isVisibleTo(&f) || !all[j]->isVisibleTo(&f)) continue;
      EXPECT_FALSE(all[i]->geometry().intersects(all[j]->geometry()))
          << all[i]->objectName().toStdString() << " and " << all[j]->objectName().toStdString();
    }
  }
}

// --- Read-back ----------------------------------------------------------------

TEST_F(ProjectScreen, ReadsTheWindowBackInFourTicksAndThenFallsSilent) {
  // One block of the read-back. The threshold is the full length of the expected reply in bytes:
  // two for each register plus five for address, function, byte count and CRC. Ten registers give
  // 25, six give 17 and two give 9.
  struct Step {
    QByteArray request;
    int threshold;
    QByteArray reply;
  };
  const Step steps[] = {{kBlock1, 25, kWorked1},
                        {kBlock2, 17, kWorked2},
                        {kBlock3, 9, kWorked3},
                        {kBlock4, 17, kWorked4}};
  int state = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(state);
    EXPECT_EQ(form().CommState, state);
    // Unanswered, a block goes out again once the link's RTO has passed.
    EXPECT_EQ(TickFrame(), s.request);
    EXPECT_EQ(NextFrame(), s.request);
    EXPECT_EQ(form().MSComm1.RThreshold(), s.threshold);
    // The tag counts from 1 where the state counts from 0: while block 1 is outstanding the state
    // is 0 and the tag 1. Sending sets the tag, but only an accepted reply moves the state on,
    // which is why the repeat above left it alone.
    EXPECT_EQ(form().ReplyTag, state + 1);
    line().deliver(s.reply);
    EXPECT_EQ(form().CommState, ++state);
  }
  // Distances are held in hundredths, so 150 in 40032 shows as 1.5 and the pair worth 100000 shows
  // as 1000. The delay pair is in whole milliseconds and shows its 65537 unscaled.
  ExpectTexts({{"Text1", "1"},    {"Text2", "3"},      {"Text5", "2"},   {"Text7", "200"},
               {"Text8", "1000"}, {"Text14", "1"},     {"Text6", "120"}, {"Text13", "1.5"},
               {"Text15", "3"},   {"Text16", "65537"}, {"Text9", "1"},   {"Text10", "2"},
               {"Text11", "5"},   {"Text3", "2"},      {"Text12", "0"},  {"Text4", "4"},
               {"Text17", "300"}, {"Text18", "900"},   {"Text19", "1"},  {"Text20", "60"},
               {"Text21", "1000"}});
  EXPECT_EQ(form().Timer1.interval(), Form4::kIntervalMs);
  // Idle: the decoded texts wrote nothing, and nothing is read again.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(form().CommState, Form4::kReadBackDone);
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(ProjectScreen, WithoutAControllerBlock1RepeatsAtABackedOffPaceAndTheBoxesKeepTheirTexts) {
  // Copies at 0, 0.1, 0.3, 0.7 and 1.5 s: RTO doubles with every repeat.
  QList<qint64> copiesMs;
  qint64 firstNs = -1;
  // Sixteen ticks of 100 ms reach from 0 to 1500 ms, just far enough for the fifth copy. The gaps
  // between copies are 100, 200, 400 and 800 ms; the ticks in between return an empty frame and
  // are skipped.
  for (int i = 0; i < 16; ++i) {
    const QByteArray sent = TickFrame();
    if (sent.isEmpty()) continue;
    EXPECT_EQ(sent, kBlock1) << i;
    // Times are counted from the first copy, so the expected list does not depend on where the
    // clock stood when the form was shown.
    if (firstNs < 0) firstNs = clock.ns;
    copiesMs.append((clock.ns - firstNs) / 1'000'000);
  }
  EXPECT_EQ(copiesMs, (QList<qint64>{0, 100, 300, 700, 1500}));
  EXPECT_EQ(form().CommState, 0);
  for (const Placed& p : kPlaced) EXPECT_EQ(Box(p.box)->text(), p.initial) << p.box;
}

TEST_F(ProjectScreen, RepliesThatDoNotAnswerBlock1AreDropped) {
  QByteArray badCrc = kWorked1;
  // The CRC is the last two bytes of the frame. An XOR with a value other than zero is certain to
  // change the byte, so the frame differs from a valid one in its checksum alone.
  badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 0x5A);
  const std::pair<const char*, QByteArray> replies[] = {
      {"another slave", ReadReply({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 2)},
      {"an exception", ExceptionReply(3, 2)},
      {"a bad CRC", badCrc},
      {"too short for the block", ReadReply({9, 9})},
      {"a write echo", EchoOf(CoilRequest(19))},
  };
  for (auto [what, reply] : replies) {
    SCOPED_TRACE(what);
    EXPECT_EQ(NextFrame(), kBlock1);  // asked again at the link's pace
    line().deliver(reply);
    EXPECT_EQ(form().CommState, 0);
    // Two boxes are looked at because the replies carry different values. A decoded row of nines
    // would turn Text1 from 1 to 9, but the worked reply with the bad CRC also holds 1 there and
    // would show itself only in Text6, as 120 instead of 0.
    EXPECT_EQ(Box("Text1")->text(), "1");
    EXPECT_EQ(Box("Text6")->text(), "0");
  }
  EXPECT_EQ(NextFrame(), kBlock1);
  // After five dropped replies the request is still standing, so the first proper answer is taken
  // and the read-back moves on.
  line().deliver(kWorked1);
  EXPECT_EQ(form().CommState, 1);
}

TEST_F(ProjectScreen, AClickIntoABoxStopsTheReadBackAndLeavesUnreadBlocksAlone) {
  // Only block 1 is answered before the click. Its boxes then hold the controller's values while
  // those of the later blocks keep their design texts, which is the mixture checked at the end:
  // Text6 at 120, but Text16 still at 0.
  Tick(form());
  line().deliver(kWorked1);
  ASSERT_EQ(form().CommState, 1);
  ClickBox("Text9");
  EXPECT_EQ(form().CommState, 72);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickFrame().isEmpty());
  line().deliver(kWorked2);  // a late answer to block 2 is not decoded
  ExpectTexts({{"Text6", "120"}, {"Text16", "0"}, {"Text9", "0"}, {"Text3", "1"}});
}

TEST_F(ProjectScreen, ARegisterTooLargeToWriteBackIsShownWithItsMarker) {
  // A register can hold up to 65535, but a single-register box may write no more than 32767, so a
  // read-back can bring a value such as 40000 that the box itself would refuse. It is shown
  // unchanged and marked, and the 0 in Text5 stays unmarked.
  ReadBack(ReadReply({1, 1, 0, 0, 0, 0, 40000, 0, 0, 0}), ReadReply({0, 0, 0, 0, 0, 1}),
           ReadReply({1, 0}), ReadReply({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Box("Text6")->text(), "40000");
  EXPECT_TRUE(Form4::OutOfRange(Box("Text6")));
  EXPECT_FALSE(Form4::OutOfRange(Box("Text5")));
}

// --- Step paging --------------------------------------------------------------

struct Paging {
  // A paging button, the coil it writes and the state in which its echo is awaited. That state
  // differs for the two directions, so a pending step also tells which way it goes.
  const char* button;
  int coil;
  std::uint8_t state;
};
const Paging kPaging[] = {{"Command2", 18, Form4::kPreviousStep},
                          {"Command3", 19, Form4::kNextStep}};

TEST_F(ProjectScreen, AStepButtonWritesItsCoilOnceAndTheEchoStartsTheReadBack) {
  ReadBackWorked();
  for (const Paging& p : kPaging) {
    SCOPED_TRACE(p.button);
    auto* button = form().findChild<QPushButton*>(p.button);
    testing::ClickOn(form(), p.button);
    EXPECT_EQ(form().CommState, p.state);
    EXPECT_EQ(TickFrame(), CoilRequest(p.coil));
    EXPECT_EQ(form().MSComm1.RThreshold(), 8);
    // Once per press: the controller would page twice.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(TickFrame().isEmpty());
    // A pending step leaves its button in the normal colour, unlike the project commands, which
    // turn theirs red until the echo comes.
    EXPECT_EQ(Colour(button), ButtonFace());
    line().deliver(EchoOf(CoilRequest(p.coil)));
    EXPECT_EQ(form().CommState, 0);
    // The reply describes another step than the worked window does, with speed 77 and current step
    // 3. Unchanged boxes would therefore be noticed, and the second button again starts from a
    // finished read-back.
    ReadBack(ReadReply({1, 3, 0, 0, 0, 0, 77, 0, 0, 0}), ReadReply({0, 0, 0, 0, 0, 3}), kWorked3,
             kWorked4);
    ExpectTexts({{"Text3", "3"}, {"Text6", "77"}});
    EXPECT_TRUE(dialogs.told.isEmpty());
  }
}

TEST_F(ProjectScreen, EachPressOfAStepButtonPagesOnce) {
  ReadBackWorked();
  testing::ClickOn(form(), "Command3");
  EXPECT_EQ(TickFrame(), CoilRequest(19));
  testing::ClickOn(form(), "Command3");
  EXPECT_EQ(TickFrame(), CoilRequest(19));
  EXPECT_TRUE(TickFrame().isEmpty());
  // The first echo answers the first press, not the one pending now.
  line().deliver(EchoOf(CoilRequest(19)));
  EXPECT_EQ(form().CommState, Form4::kNextStep);
  // Echoes of one coil are identical byte for byte, so they can be told apart only by counting:
  // two presses wrote two frames, and the second echo is the one that starts the read-back.
  line().deliver(EchoOf(CoilRequest(19)));
  EXPECT_EQ(form().CommState, 0);
}

TEST_F(ProjectScreen, AStepCoilWithoutItsEchoIsToldNotConfirmedAndTheWindowIsReadAgain) {
  ReadBackWorked();
  testing::ClickOn(form(), "Command2");
  EXPECT_EQ(TickFrame(), CoilRequest(18));
  QByteArray sent;
  // The loop ends at the tick that brings the message and keeps that tick's frame, so the check
  // below can tell that block 1 went out at the same moment. The limit of 12 keeps a missing
  // message from hanging the test.
  for (int i = 0; i < 12 && dialogs.told.isEmpty(); ++i) sent = TickFrame();
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("上一步00018")) << dialogs.told[0].toStdString();
  EXPECT_TRUE(dialogs.told[0].contains("未确认"));
  // Where the controller stands is read back; the coil is not sent again.
  EXPECT_EQ(sent, kBlock1);
  EXPECT_EQ(form().CommState, 0);
  // Unanswered, block 1 goes again at the link's pace; the coil never does.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NextFrame(), kBlock1);
  // The count runs over everything written since the line was opened, so it also covers the ticks
  // whose frames were not compared one by one.
  EXPECT_EQ(line().written().count(CoilRequest(18)), 1);
}

TEST_F(ProjectScreen, TheEchoOfAnAbandonedProjectReadDoesNotEndAPendingStep) {
  ReadBackWorked();
  testing::ClickOn(form(), "Command4");
  EXPECT_EQ(TickFrame(), CoilRequest(2));
  testing::ClickOn(form(), "Command3");
  EXPECT_EQ(TickFrame(), CoilRequest(19));
  // The project read's echo confirms it: its button is no longer shown as
  // pending, but the step stays where it is and the read-back pace with it.
  line().deliver(EchoOf(CoilRequest(2)));
  EXPECT_EQ(form().CommState, Form4::kNextStep);
  EXPECT_EQ(Colour(form().Command4), ButtonFace());
  // Confirmed in the ordinary way, a project read would slow the read-back to 500 ms a block. Here
  // the command has been superseded by the step, so its echo must not bring that pace with it.
  EXPECT_EQ(form().Timer1.interval(), Form4::kIntervalMs);
  line().deliver(EchoOf(CoilRequest(19)));
  EXPECT_EQ(form().CommState, 0);
  EXPECT_EQ(TickFrame(), kBlock1);
  EXPECT_EQ(line().written().count(CoilRequest(2)), 1);
  EXPECT_TRUE(dialogs.told.isEmpty());
}

// --- Project commands ---------------------------------------------------------

TEST_F(ProjectScreen, SaveIsFollowedByTwoQuietTicksOf1000MsAndAReadBackAtTheNormalPace) {
  ReadBackWorked();
  testing::ClickOn(form(), "Command5");
  EXPECT_EQ(form().CommState, Form4::kSave);
  EXPECT_EQ(Colour(form().Command5), colour::Red);
  // The two-line caption is drawn on the red the button has now.
  const QImage shown = form().Command5->grab().toImage();
  // The colour is taken from the painted picture, four pixels in from the left edge at half
  // height, because the button's palette alone would not show what the caption's own drawing puts
  // behind the text.
  EXPECT_EQ(shown.pixelColor(4, shown.height() / 2), colour::Red);
  EXPECT_EQ(TickFrame(), CoilRequest(1));
  EXPECT_EQ(form().MSComm1.RThreshold(), 8);
  EXPECT_EQ(form().CommState, Form4::kSaveSent);
  // The period grows as soon as the save is written and not when its echo comes, so the wait for
  // the echo already runs in ticks of 1000 ms.
  EXPECT_EQ(form().Timer1.interval(), 1000);
  EXPECT_TRUE(TickFrame().isEmpty());  // sent once; the echo is awaited
  EXPECT_EQ(Colour(form().Command5), colour::Red);
  Answer();
  EXPECT_EQ(form().CommState, Form4::kSavePause);
  EXPECT_EQ(Colour(form().Command5), ButtonFace());

  // The quiet time is measured from the echo. The first tick after it only moves the state from
  // kSavePause to kSavePauseEnd, and the second sends block 1, which gives 2 * 1000 ms. The period
  // falls back to 100 ms with that same tick.
  const qint64 echoNs = clock.ns;
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(form().CommState, Form4::kSavePauseEnd);
  EXPECT_EQ(TickFrame(), kBlock1);
  EXPECT_EQ(clock.ns - echoNs, 2000 * 1'000'000LL);
  EXPECT_EQ(form().Timer1.interval(), 100);
  EXPECT_EQ(form().ReplyTag, 1);
  line().deliver(kWorked1);
  EXPECT_EQ(TickFrame(), kBlock2);
}

TEST_F(ProjectScreen, ProjectReadAndClearReadBackOneBlockPerPeriodThenReturnTo100Ms) {
  struct Command {
    const char* button;
    int coil;
    std::uint8_t sent;
    // Timer period in milliseconds for the read-back that follows the echo. One block goes out per
    // tick, so with 500 the four requests are spread over four half seconds.
    int period;
  };
  const Command commands[] = {{"Command4", 2, Form4::kProjectReadSent, 500},
                              {"Command6", 3, Form4::kClearSent, 600}};
  ReadBackWorked();
  for (const Command& c : commands) {
    SCOPED_TRACE(c.button);
    auto* button = form().findChild<QPushButton*>(c.button);
    testing::ClickOn(form(), c.button);
    EXPECT_EQ(Colour(button), colour::Red);
    EXPECT_EQ(TickFrame(), CoilRequest(c.coil));
    EXPECT_EQ(form().CommState, c.sent);
    EXPECT_TRUE(TickFrame().isEmpty());
    Answer();
    EXPECT_EQ(Colour(button), ButtonFace());
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().ReplyTag, 0);
    EXPECT_EQ(form().Timer1.interval(), c.period);
    const std::pair<QByteArray, QByteArray> blocks[] = {
        {kBlock1, kWorked1}, {kBlock2, kWorked2}, {kBlock3, kWorked3}, {kBlock4, kWorked4}};
    for (auto [request, reply] : blocks) {
      // Checked before each block because the slow period has to last through all four. It ends
      // with the reply to block 4; going back to 100 ms any earlier would send the remaining
      // blocks at the normal pace.
      EXPECT_EQ(form().Timer1.interval(), c.period);
      EXPECT_EQ(TickFrame(), request);
      line().deliver(reply);
    }
    EXPECT_EQ(form().CommState, Form4::kReadBackDone);
    EXPECT_EQ(form().Timer1.interval(), 100);
  }
}

TEST_F(ProjectScreen, AProjectCommandWithoutItsEchoIsToldNotConfirmedAndTheWindowIsReadAgain) {
  struct Command {
    const char* button;
    int coil;
    const char* caption;
  };
  const Command commands[] = {
      {"Command4", 2, "工程读取"}, {"Command5", 1, "参数保存"}, {"Command6", 3, "工程清零"}};
  ReadBackWorked();
  for (const Command& c : commands) {
    SCOPED_TRACE(c.button);
    dialogs.told.clear();
    auto* button = form().findChild<QPushButton*>(c.button);
    testing::ClickOn(form(), c.button);
    EXPECT_EQ(TickFrame(), CoilRequest(c.coil));
    QByteArray sent;
    for (int i = 0; i < 12 && dialogs.told.isEmpty(); ++i) sent = TickFrame();
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_TRUE(dialogs.told[0].contains(c.caption)) << dialogs.told[0].toStdString();
    EXPECT_TRUE(dialogs.told[0].contains("未确认"));
    // Not shown as pending any more, not sent again: what the controller
    // holds is read back at the normal pace.
    EXPECT_EQ(Colour(button), ButtonFace());
    // The tick that gives the message may or may not carry the first read-back request. Both are
    // accepted, but no other frame is, above all not the coil again. When it was empty, the
    // request is fetched from a following tick below.
    EXPECT_TRUE(sent.isEmpty() || sent == kBlock1) << sent.toHex().toStdString();
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().Timer1.interval(), Form4::kIntervalMs);
    if (sent.isEmpty()) sent = NextFrame();
    EXPECT_EQ(sent, kBlock1);
    EXPECT_EQ(line().written().count(CoilRequest(c.coil)), 1);
    // Finishes the read-back that was just begun, so the next command in the table starts from the
    // idle form.
    ReadBack(kWorked1, kWorked2, kWorked3, kWorked4);
  }
}

TEST_F(ProjectScreen, AProjectCommandWrittenBeforeTheLineWentIsToldNotConfirmedAndNotSentAgain) {
  ReadBackWorked();
  testing::ClickOn(form(), "Command5");
  EXPECT_EQ(TickFrame(), CoilRequest(1));
  form().MSComm1.setReopenInterval(10);
  // The spy is set up before the line is pulled, so the signal cannot be missed. The reopen
  // interval of 10 ms above keeps the later wait short, since that one runs the real event loop
  // and not the rig's clock.
  QSignalSpy restored(&form().MSComm1, &CommControl::Restored);
  line().pull("设备已不可用");
  // It may have run before the line went: told at the loss, and the window
  // is read again once the line is back.
  ASSERT_EQ(dialogs.told.size(), 2);
  // The order matters: first comes the loss of the line, then the command whose fate it leaves
  // open. Reversed, the operator would be asked to look at the machine before knowing why.
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|"));
  EXPECT_EQ(dialogs.told[1], Told("“参数保存00001”未确认：控制器没有及时应答，命令可能已经执行。"
                                  "请先查看机器状态，再决定是否重按。"));
  EXPECT_EQ(form().CommState, 0);
  EXPECT_EQ(Colour(form().Command5), ButtonFace());
  EXPECT_EQ(form().Timer1.interval(), Form4::kIntervalMs);
  // Pressed while the line is away, a project command is refused at once.
  testing::ClickOn(form(), "Command4");
  EXPECT_EQ(dialogs.told.last(), Told("串口已断开，“工程读取00002”没有发送。请等通信恢复后再按。"));
  EXPECT_EQ(Colour(form().Command4), ButtonFace());
  EXPECT_EQ(form().CommState, 0);
  ASSERT_TRUE(restored.wait(2000));
  EXPECT_EQ(TickFrame(), kBlock1);
  ReadBack(kWorked1, kWorked2, kWorked3, kWorked4);
  EXPECT_EQ(line().written().count(CoilRequest(1)), 1);  // the copy before the loss
  EXPECT_EQ(line().written().count(CoilRequest(2)), 0);
  // Two messages at the loss and one for the refused press. Getting the line back and reading the
  // window again adds none.
  EXPECT_EQ(dialogs.told.size(), 3);
}

// --- Field editing ------------------------------------------------------------

struct Written {
  const char* box;
  // The values of CommState after the click and after the first change of text. They are distinct
  // for each box, so the state by itself tells which field is armed or being written.
  std::uint8_t armed, write;
  const char* text;
  QByteArray request;
};

TEST_F(ProjectScreen, EveryFieldIsArmedByAClickAndWrittenFromItsFirstChange) {
  // Pairs are split into low and high word: 65538 is 2 + 1 * 65536, and 1000.01 is 100001
  // hundredths or 34465 + 1 * 65536. 12.345 is 1234.5 hundredths and goes to the even 1234. The
  // order of the first rows counts as well: the total becomes 5 before the current step becomes 3.
  const Written fields[] = {
      {"Text1", 8, 9, "7", WriteRegisterRequest(40025, 7)},
      {"Text2", 61, 11, "5", WriteRegisterRequest(40026, 5)},
      {"Text3", 62, 10, "3", WriteRegisterRequest(40040, 3)},
      {"Text4", 63, 12, "3", WriteRegisterRequest(40051, 3)},
      {"Text5", 64, 13, "4", WriteRegisterRequest(40027, 4)},
      {"Text6", 65, 17, "150", WriteRegisterRequest(40031, 150)},
      {"Text7", 66, 14, "220", WriteRegisterRequest(40028, 220)},
      {"Text13", 67, 18, "12.345", WriteRegistersRequest(40032, {1234, 0})},
      {"Text8", 68, 15, "900", WriteRegisterRequest(40029, 900)},
      {"Text15", 69, 19, "8", WriteRegisterRequest(40034, 8)},
      {"Text14", 70, 16, "0", WriteRegisterRequest(40030, 0)},
      {"Text16", 71, 20, "65538", WriteRegistersRequest(40035, {2, 1})},
      {"Text9", 72, 21, "3", WriteRegisterRequest(40037, 3)},
      {"Text10", 73, 22, "4", WriteRegisterRequest(40038, 4)},
      {"Text11", 74, 23, "9", WriteRegisterRequest(40039, 9)},
      {"Text12", 75, 24, "2", WriteRegisterRequest(40050, 2)},
      {"Text17", 80, 25, "310", WriteRegisterRequest(40099, 310)},
      {"Text18", 81, 26, "920", WriteRegisterRequest(40100, 920)},
      {"Text19", 82, 27, "0", WriteRegisterRequest(40101, 0)},
      {"Text20", 83, 28, "61", WriteRegisterRequest(40102, 61)},
      {"Text21", 84, 29, "1000.01", WriteRegistersRequest(40103, {34465, 1})},
  };
  ReadBackWorked();  // step 2 of 3: every check below passes
  for (const Written& w : fields) {
    SCOPED_TRACE(w.box);
    // The echoes for Text1 and Text3 set the form back to block 1. The click into the next box
    // comes before another tick, so it stops that read-back before a request goes out.
    ClickBox(w.box);
    EXPECT_EQ(form().CommState, w.armed);
    EXPECT_TRUE(TickFrame().isEmpty());  // armed: idle
    testing::TypeInto(form(), w.box, w.text);
    EXPECT_EQ(form().CommState, w.write);
    EXPECT_EQ(TickFrame(), w.request);
    EXPECT_EQ(form().MSComm1.RThreshold(), 8);
    Answer();  // a prompt controller: the next box's write goes on the next tick
  }
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(ProjectScreen, TypedNumbersAreRoundedHalfToEvenAndAnythingElseIsNotWritten) {
  // A half goes to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Spaces are ignored even
  // between digits, &H introduces a hexadecimal number, an exponent is allowed and full-width
  // digits count as digits.
  const std::pair<const char*, std::uint16_t> single[] = {
      {"2.5", 2}, {"3.5", 4}, {" 1 2", 12}, {"&H10", 16}, {"1e3", 1000}, {"１２", 12}};
  ReadBackWorked();
  // This only puts the box into its writing state. No tick follows before the first text of the
  // table replaces the 9, so the 9 is not sent.
  Edit("Text7", "9");
  for (auto [text, value] : single) {
    SCOPED_TRACE(text);
    testing::TypeInto(form(), "Text7", QString::fromUtf8(text));
    EXPECT_EQ(TickFrame(), WriteRegisterRequest(40028, value));
    Answer();  // a prompt controller: the next write goes on the next tick
  }
  // A text that is not wholly a number is not written, nor an empty box:
  // the box is framed with why, and says what the controller holds.
  for (const char* text : {"12abc", "abc", "", "1OOO", "12e-"}) {
    SCOPED_TRACE(text);
    testing::TypeInto(form(), "Text7", QString::fromUtf8(text));
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_TRUE(Form4::OutOfRange(Box("Text7")));
    // The 12 is the last value that was written and echoed, from the full-width digits above. The
    // refused texts do not change it, although the first of them begins with 12.
    EXPECT_TRUE(Box("Text7")->toolTip().contains("控制器保持 12")) << Box("Text7")->toolTip().toStdString();
  }
  testing::TypeInto(form(), "Text7", "7");
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40028, 7));
  Answer();
  struct Pair {
    const char* box;
    int first;
    const char* text;
    std::uint16_t low, high;
  };
  // The limits and halves of a pair: 21474836.47 is 2147483647 hundredths, or 65535 + 32767 *
  // 65536, the largest value a pair may hold. 0.005 is half a hundredth and goes to 0, and
  // 100000.5 milliseconds go to the even 100000.
  const Pair pairs[] = {
      {"Text13", 40032, "12.345", 1234, 0},
      {"Text13", 40032, "1000", 34464, 1},
      {"Text13", 40032, "0.005", 0, 0},
      {"Text21", 40103, "21474836.47", 65535, 32767},
      {"Text16", 40035, "2147483647", 65535, 32767},
      {"Text16", 40035, "100000.5", 34464, 1},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.text);
    Edit(p.box, "1");
    testing::TypeInto(form(), p.box, p.text);
    EXPECT_EQ(TickFrame(), WriteRegistersRequest(p.first, {p.low, p.high}));
    Answer();
  }
}

TEST_F(ProjectScreen, AWriteGoesOutWhileTheLineIsFreeWithTheTextAsItStands) {
  ReadBackWorked();
  ClickBox("Text6");
  Box("Text6")->selectAll();
  // The box's text is selected first, so the first key replaces the 120 and the others append. The
  // frames follow the text through 1, 15, 150 and 1500: a tick takes what stands in the box at
  // that moment and does not wait for the typing to end.
  for (auto [key, value] : {std::pair{'1', 1}, {'5', 15}, {'0', 150}, {'0', 1500}}) {
    QTest::keyClick(Box("Text6"), key);
    EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, static_cast<std::uint16_t>(value)));
    // The echoes of the step parameters end nothing, and count as answers.
    const quint64 accepted = form().MSComm1.Figures().accepted;
    Answer();
    EXPECT_EQ(form().MSComm1.Figures().accepted, accepted + 1);
    // Answered at once, the write goes again on the next tick.
    EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, static_cast<std::uint16_t>(value)));
    Answer();
  }
  // Cleared, the box writes nothing: an empty box is no number.
  Box("Text6")->selectAll();
  QTest::keyClick(Box("Text6"), Qt::Key_Backspace);
  EXPECT_TRUE(TickFrame().isEmpty());
  // Eleven further ticks cover more than a second, so a write that was merely waiting for its turn
  // would show up here.
  EXPECT_TRUE(NextFrame().isEmpty());
  // Another click ends it; a second click into the same box re-arms it.
  ClickBox("Text6");
  // The click leaves the box armed and silent even though it was in the middle of a write. The
  // next key then starts a new write with the text as it is, here a 7 in the emptied box.
  EXPECT_EQ(form().CommState, 65);
  EXPECT_TRUE(TickFrame().isEmpty());
  QTest::keyClick(Box("Text6"), '7');
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, 7));
}

// The write of the speed box goes on after its echo, but for these two fields the echo ends the
// write and sets the form back to block 1. What the operator typed is then replaced by the
// controller's own values.
TEST_F(ProjectScreen, TheProjectNumberAndCurrentStepEndOnTheirOwnEchoAndReadBack) {
  const std::pair<const char*, QByteArray> fields[] = {{"Text1", WriteRegisterRequest(40025, 1)},
                                                       {"Text3", WriteRegisterRequest(40040, 3)}};
  ReadBackWorked();
  for (auto [box, request] : fields) {
    SCOPED_TRACE(box);
    Edit(box, "9");
    const QByteArray first = TickFrame();
    testing::TypeInto(form(), box, box == QLatin1String("Text1") ? "1" : "3");
    EXPECT_EQ(TickFrame(), request);
    // The echo of the value typed before is not the echo of this one, which
    // goes again at the link's pace.
    line().deliver(EchoOf(first));
    EXPECT_NE(form().CommState, 0);
    EXPECT_EQ(NextFrame(), request);
    Answer();
    EXPECT_EQ(form().CommState, 0);
    EXPECT_EQ(form().ReplyTag, 0);
    EXPECT_EQ(TickFrame(), kBlock1);
    ReadBackWorked();  // the controller's values replace the typed ones
    // The worked window says step 2, so the typed 3 is gone and the next field starts from the
    // same values as the first.
    EXPECT_EQ(Box("Text3")->text(), "2");
  }
}

TEST_F(ProjectScreen, FocusAloneDoesNotArmABoxButAKeyThatChangesItsTextDoes) {
  ReadBackWorked();
  Box("Text6")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Box("Text6"), Qt::Key_End);  // moves the cursor, changes nothing
  EXPECT_EQ(form().CommState, Form4::kReadBackDone);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickFrame().isEmpty());
  // Typed into a box reached by Tab, the value is written as if the box had
  // been clicked first.
  QTest::keyClicks(Box("Text6"), "99");
  // The End key left the cursor behind the 120 with nothing selected, so the two keys append and
  // make 12099. With the text selected they would have replaced it and given 99.
  EXPECT_EQ(Box("Text6")->text(), "12099");
  EXPECT_EQ(form().CommState, 17);
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, 12099));
  Answer();
  // The next read-back shows what the controller holds.
  testing::ClickOn(form(), "Command4");
  EXPECT_EQ(TickFrame(), CoilRequest(2));
  Answer();
  ReadBackWorked();
  EXPECT_EQ(Box("Text6")->text(), "120");
}

// --- The step checks ------------------------------------------------------------

struct Check {
  // The text of the other box is set by the program before the checked box is typed into. A rule
  // that compares two boxes can thus be tried from either side without writing the first one.
  const char* other;  // the box compared with, and its text
  const char* otherText;
  const char* box;
  const char* typed;
  QString message;
};

TEST_F(ProjectScreen, TheStepChecksRefuseWithTheirMessageAndLeaveTheBoxArmed) {
  // The third row shows why the texts are compared unrounded: 2.4 and 2.5 both round to 2 and
  // would pass as equal, yet 2.4 is below 2.5 and is refused. A total of 0 gets its own message,
  // and an empty current step counts as below one.
  const Check checks[] = {
      {"Text3", "3", "Text2", "2", Form4::StepsBelowCurrent()},
      {"Text3", "0", "Text2", "0", Form4::StepsZero()},
      {"Text3", "2.5", "Text2", "2.4", Form4::StepsBelowCurrent()},  // unrounded
      {"Text2", "3", "Text3", "5", Form4::CurrentAboveSteps()},
      {"Text2", "3", "Text3", "", Form4::CurrentBelowOne()},
      {"Text2", "3", "Text3", "0.5", Form4::CurrentBelowOne()},
      {"Text2", "2.5", "Text3", "2.6", Form4::CurrentAboveSteps()},
  };
  // The table takes its messages from the form, so on its own it would accept any wording. These
  // four lines fix the text that the operator reads.
  EXPECT_EQ(Form4::StepsBelowCurrent(), "总步数不能小于当前步,请重新设置");
  EXPECT_EQ(Form4::StepsZero(), "总步数不能为0,请重新设置");
  EXPECT_EQ(Form4::CurrentAboveSteps(), "当前步不能大于总步数，请重新设置");
  EXPECT_EQ(Form4::CurrentBelowOne(), "当前步不能小于1，请重新设置");
  ReadBackWorked();
  for (const Check& c : checks) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    dialogs.told.clear();
    testing::SetByProgram(form(), c.other, c.otherText);  // not armed: only the screen changes
    const std::uint8_t armed = c.box == QLatin1String("Text2") ? 61 : 62;
    ClickBox(c.box);
    testing::TypeInto(form(), c.box, c.typed);
    EXPECT_EQ(dialogs.told, QStringList{Told(c.message)});
    // A refusal puts the form back to armed, so the next change of text is checked again. Staying
    // in the write state would send the refused text at the following tick.
    EXPECT_EQ(form().CommState, armed);
    EXPECT_EQ(Box(c.box)->text(), c.typed);  // nothing restored
    EXPECT_TRUE(TickFrame().isEmpty());
  }
}

TEST_F(ProjectScreen, TotalStepsThatPassTheCheckAreWrittenWithoutFurtherChecks) {
  ReadBackWorked();
  // No tick comes between this and the next box, so the 3 stands only on the screen and is not
  // written. It is still what the total is compared with: 2 is refused, and 12 passes.
  testing::TypeInto(form(), "Text3", "3");
  Edit("Text2", "2");
  EXPECT_EQ(dialogs.told, QStringList{Told(Form4::StepsBelowCurrent())});
  EXPECT_TRUE(TickFrame().isEmpty());
  testing::TypeInto(form(), "Text2", "12");
  EXPECT_EQ(form().CommState, 11);
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40026, 12));
  Answer();
  // The check belongs to the step from armed to writing. Once the write is under way a new text
  // goes straight out, so the 0 that an armed box would refuse is written here, and no second
  // message appears.
  for (auto [text, value] : {std::pair{"0", 0}, {"30", 30}}) {
    testing::TypeInto(form(), "Text2", text);
    EXPECT_EQ(TickFrame(), WriteRegisterRequest(40026, static_cast<std::uint16_t>(value)));
    Answer();
  }
  EXPECT_EQ(dialogs.told.size(), 1);
}

TEST_F(ProjectScreen, AValidCurrentStepIsWrittenAndTheWindowOfThatStepIsReadBack) {
  ReadBackWorked();
  Edit("Text3", "3");
  EXPECT_EQ(form().CommState, 10);
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40040, 3));
  Answer();
  // The replies now describe step 3 and differ from the worked window in boxes that step 2 had
  // filled: the speed goes from 120 to 33. That shows that the boxes were decoded anew and did not
  // keep their texts.
  ReadBack(ReadReply({1, 3, 5, 0, 0, 0, 33, 0, 0, 0}), ReadReply({0, 0, 0, 0, 0, 3}), kWorked3,
           kWorked4);
  ExpectTexts({{"Text3", "3"}, {"Text5", "5"}, {"Text6", "33"}});
  EXPECT_TRUE(dialogs.told.isEmpty());
}

// --- Values that cannot be sent -------------------------------------------------

TEST_F(ProjectScreen, AValueThatCannotBeSentIsMarkedAtItsBoxAndNothingIsWrittenForIt) {
  // A text that cannot be sent, the range its tooltip must name, and a fitting text with the
  // request that shows the writing has resumed.
  struct Unfit {
    const char* box;
    const char* text;
    const char* range;
    const char* valid;
    QByteArray resumed;
  };
  // The limit applies to the rounded value: 32767.5 goes to the even 32768 and is one too large.
  // For a distance it applies to the hundredths, where 21474836.48 makes 2147483648, again one too
  // many. 1e99999 is beyond what a double can hold and is treated as out of range too.
  const Unfit unfit[] = {
      {"Text6", "40000", "0 到 32767", "300", WriteRegisterRequest(40031, 300)},
      {"Text6", "-1", "0 到 32767", "0", WriteRegisterRequest(40031, 0)},
      {"Text6", "32767.5", "0 到 32767", "32767", WriteRegisterRequest(40031, 32767)},
      {"Text13", "21474836.48", "0 到 21474836.47", "1.5", WriteRegistersRequest(40032, {150, 0})},
      {"Text21", "-0.01", "0 到 21474836.47", "2", WriteRegistersRequest(40103, {200, 0})},
      {"Text16", "2147483648", "0 到 2147483647", "5", WriteRegistersRequest(40035, {5, 0})},
      {"Text1", "1e99999", "0 到 32767", "1", WriteRegisterRequest(40025, 1)},
  };
  ReadBackWorked();
  for (const Unfit& u : unfit) {
    SCOPED_TRACE(std::string(u.box) + " " + u.text);
    QLineEdit* box = Box(u.box);
    Edit(u.box, u.text);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_TRUE(Form4::OutOfRange(box));
    EXPECT_TRUE(box->styleSheet().contains("255, 0, 0")) << box->styleSheet().toStdString();
    EXPECT_TRUE(box->toolTip().contains(u.range)) << box->toolTip().toStdString();
    testing::TypeInto(form(), u.box, u.valid);
    EXPECT_FALSE(Form4::OutOfRange(box));
    // The field's own tooltip is back.
    EXPECT_EQ(box->toolTip(), tooltips::Of(box));
    // Without this, the comparison above would also pass if neither the box nor the tooltip table
    // had any text.
    EXPECT_FALSE(box->toolTip().isEmpty());
    EXPECT_TRUE(box->styleSheet().isEmpty());
    EXPECT_EQ(TickFrame(), u.resumed);
    Answer();  // a prompt controller: the next box's write goes on the next tick
  }
  // Shown at the box, never as a message on every tick.
  EXPECT_TRUE(dialogs.told.isEmpty());
  EXPECT_EQ(Box("Text6")->toolTip(), tooltips::Of(Box("Text6")));
}

TEST_F(ProjectScreen, AWriteTheControllerRefusesIsMarkedAtItsBoxUntilItsTextChanges) {
  ReadBackWorked();
  Edit("Text6", "150");
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, 150));
  // The exception answers function 6, the single-register write, with code 3. It is matched to the
  // outstanding write, which is how the message can name the speed field.
  line().deliver(ExceptionReply(6, 3));
  const QString refusal = "控制器拒绝“速度40031”：非法数据值（03）";
  EXPECT_EQ(dialogs.told, QStringList{Told(refusal)});
  QLineEdit* box = Box("Text6");
  EXPECT_TRUE(box->styleSheet().contains("255, 0, 0")) << box->styleSheet().toStdString();
  EXPECT_EQ(box->toolTip(), refusal);
  EXPECT_EQ(form().CommState, 65);  // armed again, not writing
  // Twelve ticks last longer than the repeat time of an unanswered request, so the silence shows
  // that the refused write was dropped and is not just waiting to be repeated.
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(TickFrame().isEmpty()) << i;
  // A new text is a new value: the mark goes and the value is written.
  testing::TypeInto(form(), "Text6", "151");
  EXPECT_EQ(box->toolTip(), tooltips::Of(box));
  EXPECT_NE(box->toolTip(), refusal);
  EXPECT_TRUE(box->styleSheet().isEmpty());
  EXPECT_EQ(TickFrame(), WriteRegisterRequest(40031, 151));
  Answer();
  // The refusal was told once. Neither the silent ticks nor the accepted new value added a
  // message.
  EXPECT_EQ(dialogs.told.size(), 1);
}

TEST_F(ProjectScreen, TheMarkerNamesTheField) {
  ReadBackWorked();
  Edit("Text16", "-5");
  // The range, and what the controller holds meanwhile (as read back).
  const QString tip = Box("Text16")->toolTip();
  // Only the beginning is compared, because the value that the controller holds follows the last
  // words. The name in quotes is the field's caption with its register numbers, the same text as
  // in kPlaced.
  EXPECT_TRUE(tip.startsWith(
      "“本步运行完延时40035 40036”必须在 0 到 2147483647 之间，超出范围的值不会写入控制器\n"
      "控制器保持 "))
      << tip.toStdString();
}

// --- Leaving --------------------------------------------------------------------

TEST_F(ProjectScreen, ReturnLeavesForTheMainScreenWhichConnectsAgain) {
  Tick(form());
  // Leaving may destroy the form and its line with it. A QPointer becomes null when its object is
  // deleted, so the check below accepts a line that is gone as well as one that is merely closed,
  // where a plain pointer would dangle.
  QPointer<MemoryLine> mine = lines.last();
  testing::ClickOn(form(), "Command1");
  // Checked before Settle, so the port has to be released by the click itself and not at some
  // later point of the change of screens.
  EXPECT_TRUE(!mine || !mine->isOpen());
  Settle();
  ASSERT_NE(host.current(), nullptr);
  EXPECT_EQ(host.current()->number(), Form1::kNumber);
  EXPECT_EQ(link.ActiveScreen, Form1::kNumber);
  // Coming back starts afresh with the design texts and a new read-back.
  host.Show(Form4::kNumber);
  link.ActiveScreen = Form4::kNumber;
  Settle();
  // State 0 and the design text show that nothing of the earlier visit is carried over, and the
  // next tick asks for block 1 again.
  EXPECT_EQ(form().CommState, 0);
  EXPECT_EQ(Box("Text6")->text(), "0");
  EXPECT_EQ(TickFrame(), kBlock1);
}

}  // namespace
}  // namespace k9t
