// The screen base and the host, with a small form made for the test: it
// probes the device-ID register, then reads the motor-1 target pair, shows
// what it read and echoes every byte.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include "link/comm_control.h"
#include "screens/echo_display.h"
#include "screens/numeric_text.h"
#include "screens/screen.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::ProbeForm;
using testing::ScreenRig;
using testing::SetUpProbeForms;
using testing::ShowProbe;

const char* const kProbe = "01030010000185CF";
const char* const kProbeReply = "01030200017984";       // 40017 = 1
const char* const kTargetRead = "0103000900021409";     // 40010-40011
const char* const kTargetReply = "0103040BB800007832";  // 3000, 0

class ScreenBase : public ::testing::Test, public ScreenRig {
 protected:
  ScreenBase() { SetUpProbeForms(host, link); }
  ProbeForm& Show(int n) { return ShowProbe(host, link, n); }
};

TEST_F(ScreenBase, LoadOpensTheLineWithTheStoredSettingsAndStartsAtZero) {
  ProbeForm& form = Show(2);
  EXPECT_EQ(form.objectName(), "Form2");
  EXPECT_EQ(form.windowTitle(), "Form2");
  EXPECT_TRUE(form.MSComm1.PortOpen());
  EXPECT_EQ(line().device(), "/dev/test-line");
  EXPECT_EQ(line().settings().baud, 9600);
  EXPECT_EQ(form.MSComm1.RThreshold(), 1);
  EXPECT_EQ(form.MSComm1.InputLen(), 0);
  EXPECT_EQ(form.MSComm1.InputMode(), 1);
  EXPECT_TRUE(form.Timer1.isActive());
  EXPECT_EQ(form.Timer1.timerType(), Qt::PreciseTimer);
  EXPECT_EQ(form.CommState, 0);
  EXPECT_TRUE(line().written().isEmpty());  // nothing goes out before the first tick
}

TEST_F(ScreenBase, AnUnansweredRequestRepeatsOnEveryTickAndAReplyMovesOn) {
  ProbeForm& form = Show(2);
  Tick(form);
  Tick(form);
  ASSERT_EQ(line().written().size(), 2);
  EXPECT_EQ(line().written()[0], Hex(kProbe));
  EXPECT_EQ(line().written()[1], Hex(kProbe));
  EXPECT_EQ(form.MSComm1.RThreshold(), 7);
  EXPECT_EQ(form.ReplyTag, 1);

  line().deliver(Hex("0103"));  // a reply in two parts raises one event
  EXPECT_EQ(form.CommState, 0);
  line().deliver(Hex("0200017984"));
  EXPECT_EQ(form.CommState, 1);
  EXPECT_EQ(form.Text1->text(), "1");

  Tick(form);
  EXPECT_EQ(line().lastWritten(), Hex(kTargetRead));
  EXPECT_EQ(form.MSComm1.RThreshold(), 9);
  line().deliver(Hex(kTargetReply));
  EXPECT_EQ(form.Text1->text(), "30");
  EXPECT_EQ(form.CommState, 2);
  Tick(form);  // idle: nothing more
  EXPECT_EQ(line().written().size(), 3);
}

TEST_F(ScreenBase, UnsoundRepliesAreIgnoredEchoedAndTheRequestRepeats) {
  struct Case {
    const char* what;
    const char* bytes;
  };
  const Case cases[] = {
      {"bad CRC", "01030200017985"},
      {"exception reply", "018302C0F1"},
      {"another slave", "02030200013D84"},
      {"short batch", "0103020001"},  // waits for the rest, then gives way
      {"a reply to another function", "01050009FF005C38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeForm& form = Show(2);
    Tick(form);
    line().deliver(Hex(c.bytes));
    EXPECT_EQ(form.CommState, 0);
    EXPECT_EQ(form.Text1->text(), "");
    Tick(form);  // the same request again
    EXPECT_EQ(line().lastWritten(), Hex(kProbe));
    line().deliver(Hex(kProbeReply));
    EXPECT_EQ(form.CommState, 1);  // and the sound reply is taken
    // Every byte is shown, the unsound ones first.
    QString echoed;
    for (char b : Hex(c.bytes) + Hex(kProbeReply))
      echoed += EchoDisplay::ByteText(static_cast<std::uint8_t>(b));
    EXPECT_EQ(form.Text10->text(), echoed);
  }
  const LinkFigures& f = static_cast<ProbeForm*>(host.current())->MSComm1.Figures();
  EXPECT_EQ(f.accepted, 1u);
}

TEST_F(ScreenBase, AStrayByteOnASlowLineDoesNotShiftTheNextReply) {
  ProbeForm& form = Show(2);
  Tick(form);
  line().deliverBytewise(Hex("FF"));  // noise before the reply
  line().deliverBytewise(Hex(kProbeReply).left(6));
  EXPECT_EQ(form.CommState, 0);  // not whole yet
  line().deliverBytewise(Hex(kProbeReply).right(1));
  EXPECT_EQ(form.CommState, 1);
  EXPECT_EQ(form.Text1->text(), "1");
  EXPECT_EQ(form.MSComm1.Figures().bytesDiscarded, 1u);
  EXPECT_EQ(form.Text10->text(), "FF 1 3 2 0 1 79 84 ");
}

TEST_F(ScreenBase, TheEchoIsCapitalHexWithOneBlankAndAClickEmptiesIt) {
  ProbeForm& form = Show(2);
  Tick(form);
  line().deliver(Hex(kProbeReply));
  EXPECT_EQ(form.Text10->text(), "1 3 2 0 1 79 84 ");
  QTest::mouseClick(form.Text10->viewport(), Qt::LeftButton);
  EXPECT_EQ(form.Text10->text(), "");
  Tick(form);
  line().deliver(Hex(kTargetReply));
  EXPECT_EQ(form.Text10->text(), "1 3 4 B B8 0 0 78 32 ");
}

TEST_F(ScreenBase, TheEchoWrapsBetweenBytesAndKeepsEveryByte) {
  EchoDisplay display;
  display.resize(120, 60);
  display.show();
  QByteArray bytes;
  for (int i = 0; i < 3000; ++i) bytes.append(static_cast<char>(i));
  for (int i = 0; i < bytes.size(); i += 7) display.appendBytes(bytes.mid(i, 7));
  QString expected;
  for (char b : bytes) expected += EchoDisplay::ByteText(static_cast<std::uint8_t>(b));
  EXPECT_EQ(display.text(), expected);
  EXPECT_GT(display.lineCount(), 100);
  const int before = display.lineCount();
  display.resize(400, 60);  // wider: fewer lines, same text
  EXPECT_LT(display.lineCount(), before);
  EXPECT_EQ(display.text(), expected);
}

TEST_F(ScreenBase, TheEchoWrapsAtTheColumnItsWidthHolds) {
  EchoDisplay display;
  display.resize(200, 60);
  display.show();
  QByteArray bytes(400, '\xB8');  // "B8 " each
  bytes[7] = 0x05;                // and one "5 "
  display.appendBytes(bytes);
  const int columns = display.columns();
  const QFontMetricsF metrics(display.font());
  ASSERT_GE(columns, 3);
  // Painted in full: a whole line's text is no wider than the viewport.
  EXPECT_LE(metrics.horizontalAdvance(QString(columns, u'0')), display.viewport()->width());
  for (int i = 0; i < display.lineCount(); ++i) {
    SCOPED_TRACE(i);
    const QString line = display.line(i);
    // Whole bytes only, and as many as fit: the digits inside the column,
    // the next byte's digits would not have been.
    EXPECT_TRUE(line.endsWith(u' '));
    EXPECT_FALSE(line.startsWith(u' '));
    EXPECT_LE(line.trimmed().size(), columns);
    EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), display.viewport()->width());
    if (i + 1 < display.lineCount()) {
      EXPECT_GT(line.size() + display.line(i + 1).indexOf(u' '), columns);
    }
  }
}

TEST_F(ScreenBase, TheHostShowsOneFormAtATimeAndHandsTheLineOver) {
  QPointer<ProbeForm> first = &Show(2);
  Tick(*first);
  QPointer<MemoryLine> firstLine = &line();
  ProbeForm& second = Show(3);
  // The form left has closed its port and no longer sends, even before the
  // event loop destroys it.
  EXPECT_FALSE(firstLine->isOpen());
  EXPECT_FALSE(first->Timer1.isActive());
  EXPECT_EQ(link.ControlOf(2), nullptr);
  ScreenRig::Settle();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.MSComm1.PortOpen());
  EXPECT_EQ(second.CommState, 0);
  Tick(second);
  EXPECT_EQ(line().lastWritten(), Hex(kProbe));

  // Coming back: a fresh form, from the start, with an outstanding request
  // of the old one abandoned.
  ProbeForm& again = Show(2);
  ScreenRig::Settle();
  EXPECT_EQ(again.CommState, 0);
  EXPECT_EQ(again.Text1->text(), "");
  EXPECT_FALSE(host.CanShow(7));
  host.Show(7);  // a screen the program does not have: nothing changes
  EXPECT_EQ(host.current(), &again);
}

TEST_F(ScreenBase, APortThatCannotBeOpenedIsReportedAndNothingIsSent) {
  refuseNext = "设备不存在";
  ProbeForm& form = Show(2);
  EXPECT_FALSE(form.MSComm1.PortOpen());
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].contains("/dev/test-line")) << dialogs.told[0].toStdString();
  EXPECT_TRUE(dialogs.told[0].contains("设备不存在"));
  Tick(form);
  EXPECT_TRUE(line().written().isEmpty());
}

TEST_F(ScreenBase, ALineThatGoesAwayIsReportedWithoutStoppingTheProgram) {
  ProbeForm& form = Show(2);
  Tick(form);
  line().pull("设备已不可用，USB 转换器可能已被拔出");
  ASSERT_EQ(dialogs.told.size(), 1);
  EXPECT_TRUE(dialogs.told[0].startsWith("通信错误|"));
  EXPECT_TRUE(dialogs.told[0].contains("USB"));
  Tick(form);  // the tick goes on, sending nowhere
  EXPECT_EQ(line().written().size(), 1);
}

}  // namespace
}  // namespace k9t
