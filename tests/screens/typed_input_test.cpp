// What an operator types into the boxes, mistakes included: a letter O or l
// for 0 and 1, full-width digits, a number too large for any register, the
// &H and &O forms, blanks inside, a NUL, ten thousand characters, bidi marks
// and an empty box, typed into every box of every screen that sends what its
// boxes hold. Nothing is sent that is not the typed number, nothing crashes,
// and a refusal names the box and the text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/forms.h"
#include "screens/autorun/form5.h"
#include "screens/manual/manual_debug.h"
#include "screens/manual/manual_debug_design.h"
#include "screens/motor_params/motor_params.h"
#include "screens/motor_params/motor_params_design.h"
#include "screens/project/form4.h"
#include "screens/register_box.h"
#include "screens/widgets.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ReadReply;
using testing::ScreenRig;

// A typed text, and the number it is when it is one (a register in
// hundredths takes it times 100).
struct Typed {
  QString text;
  std::optional<double> number;
};

const std::vector<Typed>& Table() {
  static const std::vector<Typed> table = [] {
    std::vector<Typed> t = {
        {QStringLiteral("1OOO"), {}},         // letter O for 0
        {QStringLiteral("l0"), {}},           // letter l for 1
        {QStringLiteral("1O"), {}},
        {QStringLiteral("１２"), 12},         // full-width digits, as an input method types them
        {QStringLiteral("1e400"), {}},        // a number, but no register holds it
        {QStringLiteral("&H10"), 16},
        {QStringLiteral("&O17"), 15},
        {QStringLiteral("&H"), {}},
        {QStringLiteral(" 1 2 "), 12},        // blanks inside are ignored
        {QStringLiteral("1\t2"), 12},
        {QString::fromUtf16(u"1\u00002", 3), {}},  // a NUL inside
        {QStringLiteral("12abc"), {}},
        {QStringLiteral("abc"), {}},
        {QStringLiteral(""), {}},             // an empty box is no number
        {QStringLiteral("-"), {}},
        {QStringLiteral("12e-"), {}},
        {QString::fromUtf16(u"\u200e12"), {}},  // a bidi mark
        {QString::fromUtf16(u"12\u202e"), {}},
        {QString(10000, u'7'), {}},           // ten thousand characters
        {QStringLiteral("7") + QString(9999, u' '), 7},
    };
    return t;
  }();
  return table;
}

class TypedInput : public ::testing::Test, public ScreenRig {
 protected:
  TypedInput() {
    RegisterForms(host);
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
  }
  Screen& Open(int n) {
    host.Show(n);
    link.ActiveScreen = static_cast<std::uint8_t>(n);
    Settle();
    return *host.current();
  }
  // One tick; the controller answers what it wrote: a read with zeros, a
  // write with its echo.
  void Step(Screen& f) {
    const QByteArray frame = TickFrame(f);
    if (frame.size() < 6) return;
    if (frame.at(1) == 0x03) {
      const int quantity = static_cast<std::uint8_t>(frame.at(5));
      line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), 0)));
    } else {
      Answer();
    }
  }
  // The read-back, every register 0, until the screen idles.
  void ReadBack(Screen& f) {
    for (int i = 0; i < 8; ++i) {
      const QByteArray frame = TickFrame(f);
      if (frame.isEmpty()) break;
      const int quantity = static_cast<std::uint8_t>(frame.at(5));
      line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), 0)));
    }
    line().clearWritten();
    dialogs.told.clear();
  }
};

// The parameter and manual screens download what their boxes hold: a box
// that holds no number its register takes stops the download before
// anything goes, with the box and its text named.
TEST_F(TypedInput, ADownloadSendsNothingForABoxThatHoldsNoNumber) {
  struct Box {
    int screen;
    const char* name;
  };
  std::vector<Box> boxes;
  for (int n : {2, 6})
    for (const ParamBox& b : (n == 2 ? Form2Design() : Form6Design()).boxes) boxes.push_back({n, b.name});
  for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) boxes.push_back({3, name});
  for (const char* name : {"Text1", "Text2"}) boxes.push_back({7, name});
  for (const Box& b : boxes) {
    for (const Typed& t : Table()) {
      if (t.number) continue;
      SCOPED_TRACE("Form" + std::to_string(b.screen) + " " + b.name + " " +
                   t.text.left(20).toStdString());
      Screen& f = Open(b.screen);
      ReadBack(f);
      testing::TypeInto(f, b.name, t.text);
      const char* download = b.screen == 3 || b.screen == 7 ? "Command12" : "Command2";
      testing::ClickOn(f, download);
      for (int i = 0; i < 3; ++i) TickFrame(f);
      EXPECT_TRUE(line().written().isEmpty()) << line().lastWritten().toHex().toStdString();
      ASSERT_EQ(dialogs.told.size(), 1);
      const QString& told = dialogs.told.front();
      EXPECT_TRUE(told.contains(u"不是一个数") || told.contains(u"没有填写数值") ||
                  told.contains(u"必须在"))
          << told.toStdString();
      // The text quoted as it was typed (what cannot be seen as a blank).
      const bool visible = std::all_of(t.text.begin(), t.text.end(), [](QChar c) { return c.isPrint(); });
      if (told.contains(u"不是一个数") && visible) {
        EXPECT_TRUE(told.contains(t.text.left(8))) << told.toStdString();
      }
      EXPECT_LE(told.size(), 200);  // the text is quoted, not ten thousand characters
    }
  }
}

// The direction box downloads only its two entries: a typo would run the
// motor the other way.
TEST_F(TypedInput, TheDirectionBoxDownloadsOnlyItsTwoEntries) {
  for (int n : {3, 7}) {
    for (const char* text : {"正", "反", "向左", "0", "1", "", "正向x"}) {
      SCOPED_TRACE(std::to_string(n) + " " + text);
      auto& f = static_cast<ManualDebug&>(Open(n));
      ReadBack(f);
      f.Combo1->setEditText(QString::fromUtf8(text));
      testing::ClickOn(f, "Command12");
      for (int i = 0; i < 3; ++i) TickFrame(f);
      EXPECT_TRUE(line().written().isEmpty());
      ASSERT_EQ(dialogs.told.size(), 1);
      EXPECT_TRUE(dialogs.told.front().contains(u"不是“正向”或“反向”")) << dialogs.told.front().toStdString();
    }
  }
}

// The project screen writes a field as it is typed: only a text that is
// wholly a number its register takes, and that number exactly.
TEST_F(TypedInput, AProjectFieldWritesOnlyTheTypedNumber) {
  auto& f = static_cast<Form4&>(Open(screens::kProject));
  ReadBack(f);
  for (const ProjectField& field : ProjectFields()) {
    // The step checks answer for the total and the current step.
    if (field.reg.number == reg::TotalSteps.number || field.reg.number == reg::CurrentStep.number)
      continue;
    for (const Typed& t : Table()) {
      SCOPED_TRACE(std::string(field.name) + " " + t.text.left(20).toStdString());
      QTest::mouseClick(f.box(QString::fromLatin1(field.name)), Qt::LeftButton);
      line().clearWritten();
      testing::TypeInto(f, field.name, t.text);
      for (int i = 0; i < 3; ++i) Step(f);
      const bool hundredths = field.reg.unit == RegUnit::Hundredths;
      const std::optional<std::int64_t> value =
          t.number ? std::optional<std::int64_t>(static_cast<std::int64_t>(*t.number * (hundredths ? 100 : 1)))
                   : std::nullopt;
      if (!value) {
        EXPECT_TRUE(line().written().isEmpty()) << line().lastWritten().toHex().toStdString();
        EXPECT_TRUE(Form4::OutOfRange(f.box(QString::fromLatin1(field.name))));
        continue;
      }
      ASSERT_FALSE(line().written().isEmpty());
      for (const QByteArray& frame : line().written()) {
        if (frame.at(1) == 0x03) continue;  // the read-back that follows a field's echo
        const QByteArray expected =
            register_box::IsPair(field.reg)
                ? testing::WriteRegistersRequest(field.reg.number,
                                                 {std::uint16_t(*value & 0xFFFF), std::uint16_t(*value >> 16)})
                : testing::WriteRegisterRequest(field.reg.number, std::uint16_t(*value));
        EXPECT_EQ(frame, expected);
      }
    }
  }
}

// The run count on the auto-run monitor, the same.
TEST_F(TypedInput, TheRunCountWritesOnlyTheTypedNumber) {
  auto& f = static_cast<Form5&>(Open(screens::kAutoRun));
  for (const Typed& t : Table()) {
    SCOPED_TRACE(t.text.left(20).toStdString());
    QTest::mouseClick(f.Text3, Qt::LeftButton);
    line().clearWritten();
    testing::TypeInto(f, "Text3", t.text);
    for (int i = 0; i < 4; ++i) Step(f);
    for (const QByteArray& frame : line().written()) {
      if (frame.at(1) != 0x10) continue;  // the poll
      ASSERT_TRUE(t.number.has_value()) << frame.toHex().toStdString();
      const auto n = static_cast<std::int64_t>(*t.number);
      EXPECT_EQ(frame, testing::WriteRegistersRequest(40020, {std::uint16_t(n & 0xFFFF), std::uint16_t(n >> 16)}));
    }
    EXPECT_EQ(f.RunCountRefused(), !t.number.has_value());
  }
}

// A box waiting with a text that is no number: a number the program puts
// into it then is not the operator's, and is never written.
TEST_F(TypedInput, AProgramSetTextIsNeverWrittenForARefusedEdit) {
  struct Case {
    int screen;
    const char* box;
  };
  for (const Case& c : {Case{screens::kProject, "Text6"}, Case{screens::kAutoRun, "Text3"}}) {
    SCOPED_TRACE(c.box);
    Screen& f = Open(c.screen);
    if (c.screen == screens::kProject) ReadBack(f);
    QTest::mouseClick(f.findChild<QLineEdit*>(QLatin1String(c.box)), Qt::LeftButton);
    testing::TypeInto(f, c.box, QStringLiteral("1OOO"));
    for (int i = 0; i < 3; ++i) Step(f);
    line().clearWritten();
    testing::SetByProgram(f, c.box, QStringLiteral("24"));
    for (int i = 0; i < 4; ++i) Step(f);
    for (const QByteArray& frame : line().written())
      EXPECT_EQ(frame.at(1), 0x03) << frame.toHex().toStdString();
    // The operator's own 24 is.
    testing::TypeInto(f, c.box, QStringLiteral("24"));
    bool written = false;
    for (int i = 0; i < 4; ++i) {
      Step(f);
      for (const QByteArray& frame : line().written()) written = written || frame.at(1) != 0x03;
    }
    EXPECT_TRUE(written);
  }
}

// Typed key by key, 40000 into "速度40031" is written as 4, 40, 400 and 4000,
// then refused: the box says what the controller holds, and so does the strip.
TEST_F(TypedInput, ARefusedFieldSaysWhatTheControllerHolds) {
  auto& f = static_cast<Form4&>(Open(screens::kProject));
  ReadBack(f);
  QLineEdit* speed = f.box(QStringLiteral("Text6"));
  QTest::mouseClick(speed, Qt::LeftButton);
  speed->selectAll();
  for (char key : {'4', '0', '0', '0', '0'}) {
    QTest::keyClick(speed, key);
    TickFrame(f);
    Answer();
  }
  QList<QByteArray> expected;
  for (std::uint16_t v : {4, 40, 400, 4000}) expected << testing::WriteRegisterRequest(40031, v);
  QList<QByteArray> writes;
  for (const QByteArray& frame : line().written())
    if (writes.isEmpty() || writes.last() != frame) writes << frame;
  EXPECT_EQ(writes, expected);
  EXPECT_TRUE(Form4::OutOfRange(speed));
  EXPECT_TRUE(speed->toolTip().contains(u"控制器保持 4000")) << speed->toolTip().toStdString();
  EXPECT_TRUE(host.Tap()->figures().lastNotice.contains(u"控制器保持 4000"))
      << host.Tap()->figures().lastNotice.toStdString();
}

}  // namespace
}  // namespace k9t
