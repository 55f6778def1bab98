// The main screen's port box offers the serial ports the system sees, from
// a list given here (the system lists no pseudo-terminals), and the
// built-in controller: chosen, a port puts its number or device into the
// box; typed text stays as typed.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>

#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "screens/main/port_chooser.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::ScreenRig;

class PortBox : public ::testing::Test, public ScreenRig {
 protected:
  PortBox() {
    host.RegisterForm<Form1>();
    host.Show(1);
    chooser = form().Text5->findChild<PortChooser*>();
    chooser->setSource([this] { return ports; });
    form().show();
    form().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
  }
  Form1& form() { return *static_cast<Form1*>(host.current()); }
  QAbstractItemView* list() { return chooser->completer()->popup(); }

  // Two adapters as this system lists them: one that port 1 reaches, one
  // that no number does.
#ifdef Q_OS_WIN
  const QString numbered = R"(\\.\COM1)", unnumbered = R"(\\.\CNCA0)";
  const QString unnumberedPart = "cnca";  // typed: in the second port's name only
  QList<SystemPort> ports = {{"COM1", numbered, "FT232R USB UART", "FTDI"},
                             {"CNCA0", unnumbered, "USB CDC", ""}};
#else
  const QString numbered = "/dev/ttyUSB0", unnumbered = "/dev/ttyACM0";
  const QString unnumberedPart = "acm";  // typed: in the second port's name only
  QList<SystemPort> ports = {{"ttyUSB0", numbered, "FT232R USB UART", "FTDI"},
                             {"ttyACM0", unnumbered, "USB CDC", ""}};
#endif
  PortChooser* chooser = nullptr;
};

TEST_F(PortBox, TheDownArrowOffersThePortsAndAChoiceFillsTheBox) {
  form().Text5->setFocus();
  QTest::keyClick(form().Text5, Qt::Key_Down);
  ASSERT_TRUE(list()->isVisible());
  EXPECT_EQ(chooser->shown(), QStringList({"1    " + numbered + "    FT232R USB UART（FTDI）",
                                           unnumbered + "    USB CDC", "虚拟控制器 (sim)"}));
  // The second: a port without a number goes in by its device, and "设定"
  // opens that device.
  QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_EQ(form().Text5->text(), unnumbered);
  ClickOn(form(), "Command4");
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().device(), unnumbered);

  // The first: its number.
  QTest::keyClick(form().Text5, Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_EQ(form().Text5->text(), "1");

  // The last: the built-in controller, by its port text.
  QTest::keyClick(form().Text5, Qt::Key_Down);
  for (int i = 0; i < 3; ++i) QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_EQ(form().Text5->text(), "sim");
  ClickOn(form(), "Command4");
  EXPECT_EQ(line().device(), "sim");
}

TEST_F(PortBox, TypedTextStaysAsTypedWithItsNumericMeaning) {
  form().Text5->setFocus();
  form().Text5->clear();
  QTest::keyClicks(form().Text5, "1");
  EXPECT_TRUE(list()->isVisible());  // the ports that hold it come up as the box is typed into
  QTest::keyClick(list(), Qt::Key_Escape);
  form().Text5->clear();
  QTest::keyClicks(form().Text5, "4");
  EXPECT_FALSE(list()->isVisible());  // no port holds a 4: nothing to offer
  EXPECT_EQ(form().Text5->text(), "4");
  ClickOn(form(), "Command4");
  EXPECT_EQ(line().device(), "/dev/test-line");  // port 4 of this test
}

// Enter while the list is up is the box's Enter: "设定" at the first press,
// with what was typed or the line the arrows chose, not only the list
// closed.
TEST_F(PortBox, EnterAfterTypingConnectsAtTheFirstPress) {
  form().Text5->setFocus();
  form().Text5->clear();
  QTest::keyClicks(form().Text5, "sim");
  ASSERT_TRUE(list()->isVisible());
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_FALSE(list()->isVisible());
  EXPECT_EQ(form().Text5->text(), "sim");
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().device(), "sim");

  form().MSComm1.setPortOpen(false);
  form().Text5->clear();
  QTest::keyClicks(form().Text5, "s");
  ASSERT_TRUE(list()->isVisible());
  QTest::keyClick(list(), Qt::Key_Down);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_FALSE(list()->isVisible());
  EXPECT_NE(form().Text5->text(), "s");
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().device(), form().Text5->text() == "1" ? numbered : form().Text5->text());
}

// What is typed narrows the list to the ports that hold it, and the list
// stands beside the box, never over the device ID and the baud rate.
TEST_F(PortBox, TypingNarrowsTheListWhichLeavesTheBoxesBelowInSight) {
  form().Text5->setFocus();
  form().Text5->clear();
  QTest::keyClicks(form().Text5, unnumberedPart);
  ASSERT_TRUE(list()->isVisible());
  QAbstractItemModel* shown = chooser->completer()->completionModel();
  ASSERT_EQ(shown->rowCount(), 1);
  EXPECT_EQ(shown->index(0, 0).data().toString(), unnumbered + "    USB CDC");
  const QRect popup(list()->mapToGlobal(QPoint(0, 0)), list()->size());
  for (QWidget* below : {static_cast<QWidget*>(form().Text2), static_cast<QWidget*>(form().Text1)}) {
    const QRect box(below->mapToGlobal(QPoint(0, 0)), below->size());
    EXPECT_FALSE(popup.intersects(box)) << below->objectName().toStdString();
  }
  QTest::keyClick(list(), Qt::Key_Escape);
  form().Text5->clear();
  QTest::keyClicks(form().Text5, "zzz");
  EXPECT_FALSE(list()->isVisible());
}

// The box shows a device path whole: a USB adapter's and a pseudo-
// terminal's link of 40 characters.
TEST_F(PortBox, ADevicePathOfFortyCharactersIsShownWhole) {
  for (const QString& path : {QStringLiteral("/dev/ttyUSB0"),
                             QStringLiteral("/tmp/k9t-demo-2027-01-03/ttyK9T-sim01234")}) {
    SCOPED_TRACE(path.toStdString());
    form().Text5->setText(path);
    const QMargins m = form().Text5->textMargins();
    EXPECT_LE(form().Text5->fontMetrics().horizontalAdvance(path) + m.left() + m.right() + 8,
              form().Text5->width());
  }
  // "设定" stands beside it, clear of it.
  EXPECT_FALSE(form().Text5->geometry().intersects(form().Command4->geometry()));
}

TEST_F(PortBox, ThePortsAreReadAgainWhenTheBoxGetsFocus) {
  form().Command4->setFocus();
  ports.append({"ttyUSB1", "/dev/ttyUSB1", "CP2102", "Silicon Labs"});
  form().Text5->setFocus();
  EXPECT_EQ(chooser->shown().size(), 4);
  ports.clear();
  form().Command4->setFocus();
  form().Text5->setFocus();
  // No port at all: the built-in controller is still there to choose.
  EXPECT_EQ(chooser->shown(), QStringList({"虚拟控制器 (sim)"}));
  QTest::keyClick(form().Text5, Qt::Key_Down);
  EXPECT_TRUE(list()->isVisible());
}

}  // namespace
}  // namespace k9t
