// The motor basic parameter screens against the in-memory line: what they
// look like, the read-back, download and save chains on the wire, the
// conversions between box texts and register values, the refusal of values
// that do not fit, the receive display and the way back.
#include "screens/motor_params/motor_params.h"

#include <gtest/gtest.h>

#include <QTest>
#include <initializer_list>
#include <span>

#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "screens/widgets.h"
#include "tests/support/laid_out.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::Frame;
using testing::Hex;
using testing::ScreenRig;

// Splits each value into two bytes, high byte first, as registers travel on the wire: 180 becomes
// 00 B4 and 34464 becomes 86 A0. Values are expected within 0 to 65535; higher bits would be cut
// off by the casts.
QByteArray Words(std::initializer_list<int> words) {
  QByteArray b;
  for (int w : words) b.append(static_cast<char>(w >> 8)).append(static_cast<char>(w & 0xFF));
  return b;
}
// Goes through hex text because Frame takes its bytes in that form. The bytes passed in must not
// carry a checksum yet.
QByteArray WithCrc(const QByteArray& bytes) {
  return Frame(bytes.toHex().constData());
}
// The six bytes that the requests here begin with: slave 1, the function code and two 16-bit
// words. The first word is the zero-based address, one below the number in the captions, so 40015
// is 14. The second is a quantity for functions 3 and 16 and the value itself for 5 and 6.
QByteArray Header(int function, int a, int b) {
  QByteArray h;
  h.append('\x01').append(static_cast<char>(function));
  return h + Words({a, b});
}
// Requests to slave 1, and the controller's replies.
QByteArray ReadRequest(int wire, int quantity) {
  return WithCrc(Header(3, wire, quantity));
}
// The explicit length 2 keeps just the slave and function bytes. The byte count after them is
// twice the number of words and has to fit in one byte; six words give 12 and a frame of 17 bytes
// with the CRC.
QByteArray ReadReply(std::initializer_list<int> words) {
  const QByteArray data = Words(words);
  return WithCrc(QByteArray("\x01\x03", 2) + static_cast<char>(data.size()) + data);
}
// Function 16 carries the number of registers in its header and then the byte count before the
// data, so two words at address 14 give 01 10 00 0E 00 02 04 and four data bytes.
QByteArray WriteRequest(int wire, std::initializer_list<int> words) {
  const QByteArray data = Words(words);
  return WithCrc(Header(16, wire, static_cast<int>(words.size())) + static_cast<char>(data.size()) +
                 data);
}
QByteArray WriteOneRequest(int wire, int value) {
  return WithCrc(Header(6, wire, value));
}
// Function 5 with the value FF00 switches a coil on; address 0 is the coil that the save button's
// caption calls 00001.
const QByteArray kSaveRequest = WithCrc(Header(5, 0, 0xFF00));
// A write is answered with the first six bytes of its request.
QByteArray EchoOf(const QByteArray& request) {
  // For function 16 these six bytes end with the quantity, so the echo does not tell which values
  // were written. For functions 5 and 6 they are the whole request, and its echo equals it byte
  // for byte.
  return WithCrc(request.left(6));
}
// Uses the display's own conversion, so comparisons with it check which bytes are shown and not
// how they are formatted; one test spells the format out literally. The cast keeps bytes from 80
// upwards from turning negative.
QString EchoText(const QByteArray& bytes) {
  QString s;
  for (char b : bytes) s += EchoDisplay::ByteText(static_cast<std::uint8_t>(b));
  return s;
}

// The test plays both the clock and the controller: Tick makes the current screen act once, the
// frame it writes is read back from the in-memory line, and line().deliver hands it the reply. The
// screen under test is looked up afresh through the host, so the helpers follow whichever one was
// opened last.
class MotorScreen : public ::testing::Test, public ScreenRig {
 protected:
  // The link is filled in before a screen is shown, because showing a motor screen already opens
  // the port. Slave 1 has to agree with the address that Header writes.
  MotorScreen() {
    RegisterForms();
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
  }
  // The main screen, number 1, is registered along with the two motor screens because the back
  // button leads to it.
  void RegisterForms() {
    host.RegisterForm(1, [](Module1& m, ScreenHost& h) { return std::make_unique<Form1>(m, h); });
    host.RegisterForm(2, [](Module1& m, ScreenHost& h) { return std::make_unique<Form2>(m, h); });
    host.RegisterForm(6, [](Module1& m, ScreenHost& h) { return std::make_unique<Form6>(m, h); });
  }
  // As the main screen opens it: show, then ActiveScreen.
  MotorParams& Open(int n) {
    host.Show(n);
    link.ActiveScreen = static_cast<std::uint8_t>(n);
    Settle();
    return form();
  }
  // The cast is unchecked, so this may be called only while screen 2 or 6 is current. After the
  // way back the current screen is a Form1 and has to be fetched from the host directly.
  MotorParams& form() { return *static_cast<MotorParams*>(host.current()); }
  // Null when the current screen has no line edit of that name.
  QLineEdit* Box(const char* name) { return form().findChild<QLineEdit*>(name); }
  // The assertion leaves only this helper, not the calling test; the test goes on with the failure
  // recorded.
  void Type(const char* box, const QString& text) {
    QLineEdit* t = Box(box);
    ASSERT_NE(t, nullptr) << box;
    t->setText(text);
  }
  // Sends a real mouse click rather than calling a handler, so the button's wiring to the screen
  // is tested as well.
  void Click(const char* name) {
    auto* b = form().findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // One request of the read-back after another: unanswered, each goes out
  // again on every tick with its threshold; its reply moves the chain on.
  struct ReadStep {
    QByteArray request;
    // The length of the full reply: three bytes before the data, two per register and two of CRC.
    // Six registers give 17, one gives 7.
    int threshold;
    QByteArray reply;
    int next;
  };
  // The request is seen twice before the reply is delivered, to show that silence does not move
  // the chain on. One reply is then enough, although two copies went out. The steps must be in
  // chain order, as each starts in the state the one before it left.
  void RunReadBack(std::span<const ReadStep> steps) {
    for (const ReadStep& s : steps) {
      SCOPED_TRACE(s.next);
      EXPECT_EQ(TickFrame(), s.request);
      EXPECT_EQ(RepeatFrame(form()), s.request);  // once the link's RTO has passed
      EXPECT_EQ(form().MSComm1.RThreshold(), s.threshold);
      line().deliver(s.reply);
      EXPECT_EQ(form().CommState, s.next);
    }
  }
  void ExpectShown(std::span<const std::pair<const char*, const char*>> shown) {
    for (auto [box, text] : shown) EXPECT_EQ(Box(box)->text(), text) << box;
  }
  // One tick; the frame it wrote (empty when none).
  QByteArray TickFrame() {
    const auto before = line().written().size();
    Tick(form());
    return line().written().size() > before ? line().lastWritten() : QByteArray();
  }
  // Fits write requests only; a read has to be answered with data through ReadReply. Some frame
  // must have been written before.
  void Answer() { line().deliver(EchoOf(line().lastWritten())); }
  // The whole read-back with every register 0; leaves the screen idle.
  void ReadBackZeros() {
    const int quantities2[] = {6, 2, 1, 2, 6};
    const int quantities6[] = {7, 6, 1};
    const bool motor1 = form().number() == 2;
    const int n = motor1 ? 5 : 3;
    for (int i = 0; i < n; ++i) {
      Tick(form());
      // The data length is two bytes per register, so the first block of motor 1 is 12 zero bytes
      // and its reply 17 bytes long.
      QByteArray data(2 * (motor1 ? quantities2[i] : quantities6[i]), '\0');
      line().deliver(WithCrc(QByteArray("\x01\x03", 2) + static_cast<char>(data.size()) + data));
    }
    // The two chains rest in different states, 201 for motor 1 and 205 for motor 2.
    ASSERT_EQ(form().CommState, motor1 ? 201 : 205);
    // With the reads forgotten, a test can take an empty record to mean that nothing has been sent
    // since.
    line().clearWritten();
  }
  QColor Colour(const char* button) { return BackColour(form().findChild<QPushButton*>(button)); }
};

// Ties a box to its caption label and the caption's exact text.
struct Caption {
  const char* box;
  const char* label;
  const char16_t* text;
};

// Listed by caption label roughly, not by register. The number in a caption less 40001 is the
// address on the wire, so 40058 is written at 57. The texts are compared exactly, including the
// runs of blanks and the mixed half-width and full-width brackets, and they come back inside the
// messages that refuse a value.
const Caption kForm2Captions[] = {
    {"Text1", "Label2", u"步距角40001"},
    {"Text2", "Label3", u"驱动器细分40002"},
    {"Text3", "Label4", u"启动频率40003"},
    {"Text4", "Label5", u"加减频率40004"},
    {"Text5", "Label6", u"螺距40005 40006"},
    {"Text7", "Label7", u"正限位信号40015"},
    {"Text8", "Label8", u"反限位信号40016"},
    {"Text6", "Label9", u"往返次数40058"},
    {"Text14", "Label10", u"机械零点信号40007"},
    {"Text9", "Label11", u"停止模式    (0缓慢停   1立即停）40008"},
    {"Text11", "Label12", u"波特率40074 40075"},
    {"Text13", "Label13", u"0相对/1绝对40076"},
    {"Text16", "Label14", u"运行方式选择40077"},
    {"Text12", "Label15", u"正转启动信号40078"},
    {"Text15", "Label16", u"反转启动信号40079"},
};
// The second motor has no boxes for the number of trips and the baud rate, and its box names do
// not follow register order: Text9 belongs to 40086, ahead of Text7 at 40091.
const Caption kForm6Captions[] = {
    {"Text1", "Label2", u"步距角40080"},
    {"Text2", "Label3", u"驱动器细分40081"},
    {"Text3", "Label4", u"启动频率40082"},
    {"Text4", "Label5", u"加减频率40083"},
    {"Text5", "Label6", u"螺距40084 40085"},
    {"Text9", "Label11", u"停止模式    (0缓慢停   1立即停）40086"},
    {"Text7", "Label7", u"正限位信号40091"},
    {"Text8", "Label8", u"反限位信号40092"},
    {"Text14", "Label10", u"机械零点信号40093"},
    {"Text13", "Label13", u"0相对/1绝对40094"},
    {"Text12", "Label15", u"正转启动信号40095"},
    {"Text15", "Label16", u"反转启动信号40096"},
    {"Text16", "Label14", u"运行方式选择40107"},
};

struct Look {
  int number;
  const char* caption;
  QSize size;
  const char16_t* title;
  std::vector<Caption> boxes;
  // Control names the other motor screen has and this one must lack.
  std::vector<const char*> absent;
  std::vector<const char16_t*> legends;
  // Whether the HZ labels stand beside the two frequency boxes.
  bool units;
  // The boxes by column from the top, and the bottom row from the left.
  std::vector<std::vector<const char*>> columns;
  std::vector<const char*> bottomRow;
};

std::vector<Look> Looks() {
  return {
      {2,
       "Form2",
       {582, 397},
       u"电机1基本参数",
       {std::begin(kForm2Captions), std::end(kForm2Captions)},
       {},
       {u"0，位置运行方式", u"1，速度-触发方式", u"2，速度-点动方式"},
       true,
       {{"Text1", "Text2", "Text3", "Text4"},
        {"Text7", "Text8", "Text5", "Text6"},
        {"Text11", "Text9", "Text13", "Text14"}},
       {"Text12", "Text15", "Text16"}},
      {6,
       "Form6",
       {585, 419},
       u"电机2基本参数",
       {std::begin(kForm6Captions), std::end(kForm6Captions)},
       {"Text6", "Text11", "Label9", "Label12", "Label20", "Label21"},
       {u"0位置运行方式", u"1速度-触发方式", u"2速度-点动方式"},
       false,
       {{"Text1", "Text2", "Text3", "Text4"},
        {"Text7", "Text8", "Text5"},
        {"Text9", "Text13", "Text14"}},
       {"Text12", "Text15", "Text16"}},
  };
}

TEST_F(MotorScreen, EachScreenShowsItsDesignedControls) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.caption);
    MotorParams& f = Open(look.number);
    EXPECT_EQ(f.objectName(), look.caption);
    EXPECT_EQ(f.windowTitle(), look.caption);
    // The design area from twips, 15 to the pixel, and the status strip under it.
    EXPECT_EQ(f.size(), look.size + QSize(0, StatusStrip::kHeight));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.Label1->text(), QString::fromUtf16(look.title));
    EXPECT_TRUE(f.Label1->font().bold());
    EXPECT_EQ(f.Label1->font().pointSize(), 12);

    for (const Caption& c : look.boxes) {
      SCOPED_TRACE(c.box);
      QLineEdit* box = Box(c.box);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "0");
      EXPECT_EQ(f.box(c.box), box);
      auto* label = f.findChild<QLabel*>(c.label);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QString::fromUtf16(c.text));
      EXPECT_EQ(label->buddy(), box);
    }
    // Catches a box too many, which the lookups by name would miss. The receive display is not a
    // line edit and so is not counted.
    EXPECT_EQ(f.findChildren<QLineEdit*>().size(), static_cast<qsizetype>(look.boxes.size()));
    for (const char* name : look.absent) {
      EXPECT_EQ(f.findChild<QWidget*>(name), nullptr) << name;
    }
    for (int i = 0; i < 3; ++i) {
      // The three legend lines are Label17 to Label19, and they explain the values of the run mode
      // box.
      auto* legend = f.findChild<QLabel*>(QStringLiteral("Label%1").arg(17 + i));
      ASSERT_NE(legend, nullptr);
      EXPECT_EQ(legend->text(), QString::fromUtf16(look.legends[static_cast<std::size_t>(i)]));
      EXPECT_EQ(legend->buddy(), Box("Text16"));
    }
    for (auto [name, box] : {std::pair{"Label20", "Text3"}, std::pair{"Label21", "Text4"}}) {
      auto* unit = f.findChild<QLabel*>(name);
      // Presence is compared with the table in both directions: a missing unit fails on motor 1, a
      // stray one on motor 2.
      EXPECT_EQ(unit != nullptr, look.units) << name;
      if (unit) {
        EXPECT_EQ(unit->text(), "HZ");
        EXPECT_EQ(unit->buddy(), Box(box));
      }
    }

    EXPECT_EQ(f.Command1->text(), "返回");
    EXPECT_TRUE(f.Command1->font().bold());
    EXPECT_EQ(f.Command1->font().pointSize(), 9);
    EXPECT_EQ(f.Command2->text(), "参数下载");
    EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
    EXPECT_EQ(f.Command3->text(), "参数保存00001");
    EXPECT_EQ(BackColour(f.Command3), ButtonFace());
    EXPECT_EQ(f.Label22->text(), "修改参数后，请点击参数下载，再点击保存");
    EXPECT_EQ(f.Label22->palette().color(QPalette::Window), colour::LightBlue);
    EXPECT_TRUE(f.Label22->autoFillBackground());
    EXPECT_EQ(f.Label23->text(), "接收数据显示");
    EXPECT_EQ(f.Label23->palette().color(QPalette::Window), colour::Yellow);
    EXPECT_EQ(f.Text10->objectName(), "Text10");
    EXPECT_EQ(f.Text10->text(), "");

    EXPECT_EQ(f.Timer1.interval(), 120);
    EXPECT_TRUE(f.Timer1.isActive());
    // Showing the screen has opened the port, while the state is still that of the first read.
    EXPECT_TRUE(f.MSComm1.PortOpen());
    EXPECT_EQ(f.CommState, 0);
    EXPECT_EQ(f.ReplyTag, 0);
  }
}

TEST_F(MotorScreen, BoxesStandInThreeColumnsAndABottomRowWithNothingOverlapping) {
  for (const Look& look : Looks()) {
    SCOPED_TRACE(look.caption);
    MotorParams& f = Open(look.number);
    int columnsBottom = 0;
    int previousX = -1;
    for (const auto& column : look.columns) {
      const int x = Box(column.front())->x();
      EXPECT_GT(x, previousX);  // left to right
      previousX = x;
      int y = -1;
      for (const char* name : column) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Box(name)->x(), x);
        EXPECT_GT(Box(name)->y(), y);  // top to bottom
        y = Box(name)->y();
        columnsBottom = std::max(columnsBottom, Box(name)->geometry().bottom());
      }
    }
    int x = -1;
    for (const char* name : look.bottomRow) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Box(name)->y(), Box(look.bottomRow.front())->y());
      EXPECT_GT(Box(name)->y(), columnsBottom);
      EXPECT_GT(Box(name)->x(), x);
      x = Box(name)->x();
    }

    // Every control inside the window, none over another, and every caption
    // whole within its control.
    const QList<QWidget*> controls = f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    testing::ExpectLaidOut(f, controls);
  }
}

// The stop mode's caption is longer than a caption beside its box can be;
// it stands whole on one line, blanks and all, never wrapped.
TEST_F(MotorScreen, TheStopModeCaptionStandsWholeOnOneLine) {
  const std::pair<int, const char16_t*> cases[] = {{2, u"停止模式    (0缓慢停   1立即停）40008"},
                                                   {6, u"停止模式    (0缓慢停   1立即停）40086"}};
  for (auto [number, caption] : cases) {
    SCOPED_TRACE(number);
    MotorParams& f = Open(number);
    auto* label = f.findChild<QLabel*>("Label11");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf16(caption));
    EXPECT_FALSE(label->wordWrap());
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_GE(label->height(), label->fontMetrics().height());
    // Still the caption of its box: right above it, in the box's column.
    const QRect box = Box("Text9")->geometry();
    // QRect's bottom is the last row inside the rectangle, so a label ending just above the box
    // passes. The checks below then require it to reach the box's right edge and to stay within 8
    // pixels of the box.
    EXPECT_LE(label->geometry().bottom(), box.top());
    EXPECT_GE(label->geometry().right(), box.right());
    EXPECT_LE(box.top() - label->geometry().bottom(), 8);
  }
}

// The chain does not go by address: after 40015 it reads 40058 and only then returns to 40007.
// Pairs arrive low word first, so 34464 and 1 make 34464 + 65536 = 100000, which is shown as 1000
// after division by 100.
TEST_F(MotorScreen, Motor1ReadBackDecodesEveryBlockOnce) {
  Open(2);
  const ReadStep steps[] = {
      // 180 shows 1.8; the pitch pair 34464/1 holds 100000 hundredths.
      {ReadRequest(0, 6), 17, ReadReply({180, 8, 200, 1000, 34464, 1}), 1},
      // A 16-bit register above 32767 shows as its unsigned value.
      {ReadRequest(14, 2), 9, ReadReply({3, 40000}), 2},
      {ReadRequest(57, 1), 7, ReadReply({65535}), 4},  // there is no state 3
      {ReadRequest(6, 2), 9, ReadReply({5, 1}), 200},
      // The baud pair 0/256 is 16777216, unscaled.
      {ReadRequest(73, 6), 17, ReadReply({0, 256, 1, 2, 6, 7}), 201},
  };
  RunReadBack(steps);
  // Grouped by block, in the order of the registers within each. In the last block the baud rate
  // takes the first two words, and the other four go to Text13, Text16, Text12 and Text15.
  const std::pair<const char*, const char*> shown[] = {
      {"Text1", "1.8"},  {"Text2", "8"},  {"Text3", "200"},       {"Text4", "1000"},
      {"Text5", "1000"}, {"Text7", "3"},  {"Text8", "40000"},     {"Text6", "65535"},
      {"Text14", "5"},   {"Text9", "1"},  {"Text11", "16777216"}, {"Text13", "1"},
      {"Text16", "2"},   {"Text12", "6"}, {"Text15", "7"},
  };
  ExpectShown(shown);
  EXPECT_TRUE(TickFrame().isEmpty());  // idle
  EXPECT_TRUE(TickFrame().isEmpty());
}

// Here the stop mode is the seventh word of the first block, behind the pitch pair, and the run
// mode is read by itself at 106. The first and fifth boxes both show 12.5, one from the single
// word 1250 and the other from the pair 1250 and 0.
TEST_F(MotorScreen, Motor2ReadBackDecodesEveryBlockOnce) {
  Open(6);
  const ReadStep steps[] = {
      {ReadRequest(79, 7), 19, ReadReply({1250, 16, 300, 2000, 1250, 0, 1}), 1},
      {ReadRequest(90, 6), 17, ReadReply({11, 12, 13, 14, 15, 16}), 2},
      {ReadRequest(106, 1), 7, ReadReply({2}), 205},
  };
  RunReadBack(steps);
  const std::pair<const char*, const char*> shown[] = {
      {"Text1", "12.5"}, {"Text2", "16"},  {"Text3", "300"}, {"Text4", "2000"}, {"Text5", "12.5"},
      {"Text9", "1"},    {"Text7", "11"},  {"Text8", "12"},  {"Text14", "13"},  {"Text13", "14"},
      {"Text12", "15"},  {"Text15", "16"}, {"Text16", "2"},
  };
  ExpectShown(shown);
  EXPECT_TRUE(TickFrame().isEmpty());
}

TEST_F(MotorScreen, RepliesThatMatchNoRowChangeNothingButTheEcho) {
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  QByteArray badCrc = ReadReply({180, 8, 200, 1000, 500, 0});
  // Flipping one bit of the last byte leaves the length and content right, so the checksum is the
  // only reason to reject the frame.
  badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 1);
  QByteArray otherSlave = ReadReply({180, 8, 200, 1000, 500, 0});
  otherSlave[0] = 2;
  // The CRC is made anew for the changed address; with the old one this case would only repeat the
  // bad checksum.
  otherSlave = WithCrc(otherSlave.left(otherSlave.size() - 2));
  const Case cases[] = {
      {"bad CRC", badCrc},
      {"another slave", otherSlave},
      // Sound, but shorter than the block the row decodes, with bytes
      // enough behind it to reach the threshold.
      {"short read", ReadReply({180, 8}) + Hex("0000000000000000")},
      // Too short to reach the threshold: echoed when the request repeats.
      {"exception", WithCrc(Hex("018302"))},
      {"a write echo", EchoOf(WriteRequest(0, {1, 2, 3, 4, 5, 6}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MotorParams& f = Open(2);
    Tick(f);
    line().deliver(c.bytes);
    EXPECT_EQ(f.CommState, 0);
    EXPECT_EQ(Box("Text1")->text(), "0");
    EXPECT_EQ(RepeatFrame(f), ReadRequest(0, 6));  // asked again, at the link's pace
    // Compared after the repeat and not before, because the frames shorter than 17 bytes reach the
    // display only then.
    EXPECT_EQ(f.Text10->text(), EchoText(c.bytes));
  }
}

TEST_F(MotorScreen, AReplyWhileIdleIsOnlyEchoed) {
  for (int n : {2, 6}) {
    SCOPED_TRACE(n);
    MotorParams& f = Open(n);
    ReadBackZeros();
    const std::uint8_t idle = f.CommState;
    f.Text10->clear();
    // Seven registers make 19 bytes, enough for the threshold left by the last read on either
    // screen, 17 on motor 1 and 7 on motor 2, so the frame is taken in at once.
    const QByteArray late = ReadReply({180, 8, 200, 1000, 500, 0, 1});
    line().deliver(late);
    EXPECT_EQ(f.CommState, idle);
    EXPECT_EQ(Box("Text1")->text(), "0");
    EXPECT_EQ(f.Text10->text(), EchoText(late));
    EXPECT_TRUE(TickFrame().isEmpty());
  }
}

TEST_F(MotorScreen, TheEchoShowsEveryByteAndAClickEmptiesIt) {
  MotorParams& f = Open(2);
  Tick(f);
  const QByteArray reply = ReadReply({180, 8, 200, 1000, 500, 0});
  line().deliver(reply.left(5));  // below the threshold: nothing yet
  EXPECT_EQ(f.Text10->text(), "");
  line().deliver(reply.mid(5));
  EXPECT_EQ(f.CommState, 1);
  // The format written out: hexadecimal without leading zeros and a blank after each byte, so 0C
  // shows as C and 1000 as 3 E8. Only the two CRC bytes go through the helper.
  EXPECT_EQ(f.Text10->text(), "1 3 C 0 B4 0 8 0 C8 3 E8 1 F4 0 0 " + EchoText(reply.right(2)));
  // The click goes to the viewport because that is the widget which receives the mouse in a
  // scrolling text control.
  QTest::mouseClick(f.Text10->viewport(), Qt::LeftButton);
  EXPECT_EQ(f.Text10->text(), "");
  EXPECT_EQ(f.CommState, 1);  // the click does nothing else
  Tick(f);
  line().deliver(ReadReply({0, 1}));
  EXPECT_EQ(f.Text10->text(), EchoText(ReadReply({0, 1})));
}

TEST_F(MotorScreen, Motor1DownloadWritesFiveBlocksAndRestoresTheButton) {
  MotorParams& f = Open(2);
  ReadBackZeros();
  const std::pair<const char*, const char*> typed[] = {
      {"Text1", "1.8"},  {"Text2", "2.5"},  {"Text3", "3.5"},     {"Text4", "0"},
      {"Text5", "1000"}, {"Text7", "12"},   {"Text8", " 7 "},     {"Text6", "32767"},
      {"Text14", "1"},   {"Text9", "1"},    {"Text11", "115200"}, {"Text13", "0"},
      {"Text16", "2"},   {"Text12", "3"},   {"Text15", "4"},
  };
  for (auto [box, text] : typed) Type(box, text);
  Click("Command2");
  EXPECT_EQ(f.CommState, 100);
  EXPECT_EQ(BackColour(f.Command2), colour::Red);
  EXPECT_TRUE(line().written().isEmpty());  // the button sends nothing itself

  struct Step {
    QByteArray request;
    int next;
  };
  const Step steps[] = {
      {WriteRequest(0, {180, 2, 4, 0, 34464, 1}), 101},
      {WriteRequest(14, {12, 7}), 102},
      {WriteOneRequest(57, 32767), 103},
      {WriteRequest(6, {1, 1}), 104},
      {WriteRequest(73, {49664, 1, 0, 2, 3, 4}), 105},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.next);
    EXPECT_EQ(TickFrame(), s.request);
    EXPECT_EQ(RepeatFrame(form()), s.request);  // repeated until answered, at the link's pace
    EXPECT_EQ(f.MSComm1.RThreshold(), 8);
    EXPECT_EQ(BackColour(f.Command2), colour::Red);
    Answer();
    EXPECT_EQ(f.CommState, s.next);
  }
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());  // neither download nor save reads back
  EXPECT_EQ(Box("Text1")->text(), "1.8");
}

// The chain goes from state 102 straight to 106 on its third echo, unlike motor 1, which passes
// through 103 to 105.
TEST_F(MotorScreen, Motor2DownloadWritesThreeBlocksWithTheRunModeByFunction06) {
  MotorParams& f = Open(6);
  ReadBackZeros();
  const std::pair<const char*, const char*> typed[] = {
      {"Text1", "0.9"}, {"Text2", "16"},  {"Text3", "300"}, {"Text4", "2000"}, {"Text5", "12.5"},
      {"Text9", "1"},   {"Text7", "11"},  {"Text8", "12"},  {"Text14", "13"},  {"Text13", "14"},
      {"Text12", "15"}, {"Text15", "16"}, {"Text16", "2"},
  };
  for (auto [box, text] : typed) Type(box, text);
  Click("Command2");
  EXPECT_EQ(f.CommState, 100);
  // The words of the first block are ready at the click, before a tick has sent anything: 0.9
  // gives 90, and the pitch of 12.5 gives the pair 1250 and 0.
  EXPECT_EQ(link.TxWords, (std::vector<std::int32_t>{90, 16, 300, 2000, 1250, 0, 1}));
  const std::pair<QByteArray, int> steps[] = {
      {WriteRequest(79, {90, 16, 300, 2000, 1250, 0, 1}), 101},
      {WriteRequest(90, {11, 12, 13, 14, 15, 16}), 102},
      {WriteOneRequest(106, 2), 106},
  };
  for (const auto& [request, next] : steps) {
    SCOPED_TRACE(next);
    EXPECT_EQ(TickFrame(), request);
    EXPECT_EQ(f.MSComm1.RThreshold(), 8);
    Answer();
    EXPECT_EQ(f.CommState, next);
  }
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());
}

TEST_F(MotorScreen, TypedNumbersBecomeRegisterValues) {
  // Box texts and the words they give in their block, round half to even,
  // scaled by 100 where the register keeps hundredths, pairs low word first.
  struct Case {
    const char* box;
    const char* text;
    int block;  // index of the request in the download
    std::vector<int> words;
    int at;  // index of the first word in the block
  };
  const Case cases[] = {
      {"Text1", "1.8", 0, {180}, 0},
      {"Text1", "655.35", 0, {65535}, 0},
      {"Text1", "0.005", 0, {0}, 0},  // 0.5 to even
      {"Text1", "0.015", 0, {2}, 0},  // 1.5 to even
      {"Text2", "2.5", 0, {2}, 1},
      {"Text2", "3.5", 0, {4}, 1},
      {"Text2", "&H10", 0, {16}, 1},
      {"Text2", "&O17", 0, {15}, 1},
      {"Text2", "１２", 0, {12}, 1},
      {"Text2", "1e3", 0, {1000}, 1},
      {"Text2", "65535", 0, {65535}, 1},
      {"Text5", "12.5", 0, {1250, 0}, 4},
      {"Text5", "1000", 0, {34464, 1}, 4},
      {"Text5", "21474836.47", 0, {65535, 32767}, 4},
      {"Text11", "9600", 4, {9600, 0}, 0},
      {"Text11", "115200", 4, {49664, 1}, 0},
      {"Text11", "2147483647", 4, {65535, 32767}, 0},
      {"Text11", "9600.5", 4, {9600, 0}, 0},
      {"Text6", "32767", 2, {32767}, 0},
      {"Text7", "-0.4", 1, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    MotorParams& f = Open(2);
    dialogs.told.clear();  // the last case's download, left unfinished, is told as it is left
    ReadBackZeros();
    Type(c.box, c.text);
    Click("Command2");
    ASSERT_EQ(f.CommState, 100);
    QByteArray request;
    for (int i = 0; i <= c.block; ++i) {
      request = TickFrame();
      Answer();
    }
    if (c.block == 2) {  // function 06: the value at bytes 4 and 5
      EXPECT_EQ((std::uint8_t(request[4]) << 8) | std::uint8_t(request[5]), c.words.front());
      continue;
    }
    for (std::size_t k = 0; k < c.words.size(); ++k) {
      const int at = 7 + 2 * (c.at + static_cast<int>(k));
      EXPECT_EQ((std::uint8_t(request[at]) << 8) | std::uint8_t(request[at + 1]), c.words[k]) << k;
    }
    EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join(" / ").toStdString();
  }
}

// Limits follow the way a register is sent. A word in a block goes up to 65535, a pair up to
// 2147483647, and 40058 on motor 1 and 40107 on motor 2, which go by function 06, up to 32767.
// Boxes in hundredths state the limit divided by 100. Values for later blocks are refused at the
// click too, such as Text15 of the fifth block.
TEST_F(MotorScreen, AValueThatDoesNotFitItsRegisterStopsTheDownloadBeforeAnythingIsSent) {
  struct Case {
    int screen;
    const char* box;
    const char* text;
    const char16_t* message;
  };
  const Case cases[] = {
      {2, "Text2", "-1", u"“驱动器细分40002”必须在 0 到 65535 之间"},
      {2, "Text2", "65536", u"“驱动器细分40002”必须在 0 到 65535 之间"},
      {2, "Text1", "655.36", u"“步距角40001”必须在 0 到 655.35 之间"},
      {2, "Text1", "-0.01", u"“步距角40001”必须在 0 到 655.35 之间"},
      {2, "Text5", "21474836.48", u"“螺距40005 40006”必须在 0 到 21474836.47 之间"},
      {2, "Text11", "2147483648", u"“波特率40074 40075”必须在 0 到 2147483647 之间"},
      {2, "Text11", "1e400", u"“波特率40074 40075”必须在 0 到 2147483647 之间"},
      {2, "Text6", "32768", u"“往返次数40058”必须在 0 到 32767 之间"},
      {2, "Text15", "70000", u"“反转启动信号40079”必须在 0 到 65535 之间"},
      {2, "Text9", "-3", u"“停止模式    (0缓慢停   1立即停）40008”必须在 0 到 65535 之间"},
      {6, "Text16", "32768", u"“运行方式选择40107”必须在 0 到 32767 之间"},
      {6, "Text9", "1e9", u"“停止模式    (0缓慢停   1立即停）40086”必须在 0 到 65535 之间"},
      {6, "Text5", "-12.5", u"“螺距40084 40085”必须在 0 到 21474836.47 之间"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    MotorParams& f = Open(c.screen);
    ReadBackZeros();
    // Noted after the read-back, as it differs between the screens; a refused click must leave it
    // alone so that the next tick has nothing to send.
    const std::uint8_t idle = f.CommState;
    // The messages outlast a reopened screen, so those of the previous case are dropped before the
    // count.
    dialogs.told.clear();
    Type(c.box, c.text);
    Click("Command2");
    ASSERT_EQ(dialogs.told.size(), 1);
    EXPECT_EQ(dialogs.told.front(), QString("提示|") + QString::fromUtf16(c.message));
    EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
    EXPECT_EQ(f.CommState, idle);
    EXPECT_TRUE(TickFrame().isEmpty());
    EXPECT_EQ(Box(c.box)->text(), c.text);  // left for the operator to mend
  }
}

TEST_F(MotorScreen, LaterBlocksTakeTheBoxesAsTheyStandWhenTheyAreSent) {
  MotorParams& f = Open(2);
  ReadBackZeros();
  Type("Text1", "1.8");
  Type("Text7", "1");
  Click("Command2");
  Type("Text1", "2.5");  // too late: the first block keeps the click's values
  Type("Text7", "2");    // in time for the second
  EXPECT_EQ(TickFrame(), WriteRequest(0, {180, 0, 0, 0, 0, 0}));
  EXPECT_EQ(RepeatFrame(form()), WriteRequest(0, {180, 0, 0, 0, 0, 0}));
  Answer();
  EXPECT_EQ(TickFrame(), WriteRequest(14, {2, 0}));
  Type("Text8", "9");  // a repeat takes the box again
  EXPECT_EQ(RepeatFrame(form()), WriteRequest(14, {2, 9}));

  // A box made unfit during the download stops it at that block: nothing
  // more is sent, the operator is told which box and that the download did
  // not finish, and the button shows nothing pending. The controller
  // answers both copies; the first echo is that of the copy with the old
  // words, and only the second completes the block.
  Answer();
  EXPECT_EQ(f.CommState, 101);
  Answer();
  Type("Text6", "40000");
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(f.CommState, MotorParams::kDownloadStopped);
  EXPECT_EQ(dialogs.told,
            QStringList{QString("提示|") + StoppedText(f.Command2->text(),
                                                       "“往返次数40058”必须在 0 到 32767 之间")});
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_TRUE(TickFrame().isEmpty());
  EXPECT_EQ(dialogs.told.size(), 1);

  // Mended, the download starts again from its first block.
  Type("Text6", "4");
  Click("Command2");
  EXPECT_EQ(TickFrame(), WriteRequest(0, {250, 0, 0, 0, 0, 0}));
}

TEST_F(MotorScreen, SaveWritesCoil00001AndItsEchoEndsTheChain) {
  for (int n : {2, 6}) {
    SCOPED_TRACE(n);
    MotorParams& f = Open(n);
    ReadBackZeros();
    Click("Command3");
    EXPECT_EQ(f.CommState, 5);
    EXPECT_EQ(BackColour(f.Command3), colour::Red);
    EXPECT_TRUE(line().written().isEmpty());
    EXPECT_EQ(TickFrame(), kSaveRequest);
    // The save goes out again on the very next tick, without the wait that RepeatFrame grants the
    // reads and block writes.
    EXPECT_EQ(TickFrame(), kSaveRequest);
    EXPECT_EQ(f.MSComm1.RThreshold(), 8);
    // The tag equals the number of reads in the chain, five for motor 1 and three for motor 2.
    EXPECT_EQ(f.ReplyTag, n == 2 ? 5 : 3);  // the save leaves the tag of the last read
    Answer();
    EXPECT_EQ(f.CommState, 6);
    EXPECT_EQ(BackColour(f.Command3), ButtonFace());
    EXPECT_TRUE(TickFrame().isEmpty());
  }
}

TEST_F(MotorScreen, SavePressedDuringADownloadDropsTheRestOfIt) {
  MotorParams& f = Open(2);
  ReadBackZeros();
  Click("Command2");
  EXPECT_EQ(TickFrame(), WriteRequest(0, {0, 0, 0, 0, 0, 0}));
  Answer();
  const QByteArray second = TickFrame();
  EXPECT_EQ(second, WriteRequest(14, {0, 0}));
  Click("Command3");
  line().deliver(EchoOf(second));  // the late echo of the dropped block
  EXPECT_EQ(f.CommState, 5);
  EXPECT_EQ(TickFrame(), kSaveRequest);
  Answer();
  EXPECT_EQ(f.CommState, 6);
  EXPECT_EQ(BackColour(f.Command3), ButtonFace());
  // The download was cut short, and said so: its button shows nothing pending.
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
  EXPECT_EQ(dialogs.told,
            QStringList{QStringLiteral("提示|") + CutText(f.Command2->text(), f.Command3->text())});
  EXPECT_TRUE(TickFrame().isEmpty());

  Click("Command2");
  for (int i = 0; i < 5; ++i) {
    TickFrame();
    Answer();
  }
  EXPECT_EQ(f.CommState, 105);
  EXPECT_EQ(BackColour(f.Command2), colour::LightBlue);
}

// Values already read survive the way through the boxes: 180 is shown as 1.8 and sent as 180
// again. Blocks not yet read go out with the boxes' initial zeros, which overwrites what the
// controller holds there.
TEST_F(MotorScreen, ADownloadBeforeTheReadBackEndsSendsWhatTheBoxesHold) {
  MotorParams& f = Open(2);
  Tick(f);
  line().deliver(ReadReply({180, 8, 200, 1000, 500, 0}));
  const QByteArray pending = TickFrame();  // the read of 40015-40016
  Click("Command2");
  line().deliver(ReadReply({3, 4}));  // its late reply matches no row now
  EXPECT_EQ(Box("Text7")->text(), "0");
  EXPECT_EQ(f.CommState, 100);
  EXPECT_EQ(TickFrame(), WriteRequest(0, {180, 8, 200, 1000, 500, 0}));
  Answer();
  EXPECT_EQ(TickFrame(), WriteRequest(14, {0, 0}));  // the initial "0"s
}

TEST_F(MotorScreen, BackClosesTheLineAndTheMainScreenReconnects) {
  for (int n : {2, 6}) {
    SCOPED_TRACE(n);
    MotorParams& f = Open(n);
    Tick(f);  // a request outstanding
    Type("Text2", "77");
    // Taken before the click, because line() refers to the main screen's line once that has
    // connected.
    MemoryLine& own = line();
    // Becomes null when the screen is destroyed, which the plain reference f cannot show.
    QPointer<MotorParams> left = &f;
    Click("Command1");
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(link.ActiveScreen, 1);
    // Read before Settle, while the screen still exists; the unloading happens only when pending
    // events are processed.
    EXPECT_EQ(left->CommState, 0);
    Settle();
    EXPECT_TRUE(left.isNull());  // unloaded
    auto* main = static_cast<Form1*>(host.current());
    ASSERT_EQ(main->number(), 1);
    EXPECT_TRUE(main->MSComm1.PortOpen());
    EXPECT_EQ(main->CommState, 0);
    Tick(*main);
    EXPECT_EQ(line().lastWritten(), Hex("01030010000185CF"));  // the probe again

    // Shown again, the screen starts afresh.
    MotorParams& again = Open(n);
    // The 77 typed earlier is gone, since a new screen object was made and nothing was carried
    // over.
    EXPECT_EQ(Box("Text2")->text(), "0");
    EXPECT_EQ(again.CommState, 0);
    EXPECT_EQ(TickFrame(), n == 2 ? ReadRequest(0, 6) : ReadRequest(79, 7));
    // Returns to the main screen so that the next motor screen is opened from there.
    host.Show(1);
    Settle();
  }
}

}  // namespace
}  // namespace k9t
