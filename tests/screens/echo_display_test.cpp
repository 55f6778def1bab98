// The receive display as a text box: a left click still empties it; Ctrl+A,
// Ctrl+C and its context menu copy, clear and save the hex text; the text
// is its `text` property and what assistive technology reads.
#include "screens/echo_display.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "screens/motor_params/motor_params.h"
#include "tests/support/frames.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::Hex;

// Finds a menu entry by its object name, so the lookup does not depend on the caption's language
// or on the order of entries; null means that no entry has the name.
QAction* Action(QMenu* menu, const char* name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == QLatin1String(name)) return a;
  return nullptr;
}

// Each test starts from seven bytes appended in two batches. The expected text runs on across the
// batch boundary, drops leading zeros (03 reads "3", 00 reads "0") and ends every byte with a
// space, 16 characters in all.
class Display : public ::testing::Test {
 protected:
  Display() {
    display.resize(200, 80);
    display.show();
    display.appendBytes(Hex("0103020001"));
    display.appendBytes(Hex("7984"));
  }
  EchoDisplay display;
  const QString shown = "1 3 2 0 1 79 84 ";
};

TEST_F(Display, CtrlACtrlCAndTheContextMenuCopyClearAndSave) {
  EXPECT_EQ(display.text(), shown);
  // Emptied first, so a match below can only come from the copy under test.
  QGuiApplication::clipboard()->clear();
  display.setFocus();
  QTest::keySequence(&display, QKeySequence::SelectAll);
  EXPECT_TRUE(display.allSelected());
  QTest::keySequence(&display, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);

  // The test owns the menu it asks for and keeps it alive while its actions are triggered.
  std::unique_ptr<QMenu> menu(display.createContextMenu());
  const QStringList captions = {menu->actions()[0]->text(), menu->actions()[1]->text(),
                                menu->actions()[3]->text()};
  EXPECT_EQ(captions, QStringList({"复制全部", "清空", "另存为…"}));
  // Ctrl+C left the same text here; without this the menu's copy would pass even if it did
  // nothing.
  QGuiApplication::clipboard()->clear();
  Action(menu.get(), "CopyAll")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);

  QTemporaryDir dir;
  // Stands in for the file dialog, so the save runs without an operator.
  display.setFileChooser([&](QWidget*, const QString&) { return dir.filePath("echo.txt"); });
  Action(menu.get(), "SaveAs")->trigger();
  QFile saved(dir.filePath("echo.txt"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), shown);

  // Comes last because copying and saving need the text. Everything is still selected from Ctrl+A,
  // so this also checks that clearing drops the selection.
  Action(menu.get(), "ClearAll")->trigger();
  EXPECT_EQ(display.text(), "");
  EXPECT_FALSE(display.allSelected());
}

TEST_F(Display, ALeftClickEmptiesItAndARightClickDoesNot) {
  // The right click goes first, as the left one leaves nothing to lose.
  QTest::mouseClick(display.viewport(), Qt::RightButton);
  EXPECT_EQ(display.text(), shown);
  QTest::mouseClick(display.viewport(), Qt::LeftButton);
  EXPECT_EQ(display.text(), "");
}

TEST_F(Display, TheTextIsItsPropertyAndItsAccessibleText) {
  // Attached after the fixture's own batches, so only the next one is counted.
  QSignalSpy changed(&display, &EchoDisplay::textChanged);
  display.appendBytes(Hex("FF00"));
  EXPECT_EQ(changed.count(), 1);  // once a batch
  const QString now = shown + "FF 0 ";
  EXPECT_EQ(display.property("text").toString(), now);

  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&display);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::EditableText);
  EXPECT_TRUE(a->state().readOnly);
  EXPECT_TRUE(a->state().multiLine);
  EXPECT_EQ(a->text(QAccessible::Value), now);
  QAccessibleTextInterface* t = a->textInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->characterCount(), now.size());
  EXPECT_EQ(t->text(0, t->characterCount()), now);
  // The end offset is exclusive: in "1 3 2 0 " offsets 2, 3 and 4 hold "3", a space and "2".
  EXPECT_EQ(t->text(2, 5), "3 2");
  EXPECT_EQ(t->selectionCount(), 0);
  t->setSelection(0, 0, t->characterCount());  // a reader selects everything
  EXPECT_TRUE(display.allSelected());
  // Start at -1 so that a call which fills in nothing cannot pass for offset 0.
  int start = -1, end = -1;
  t->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(0, static_cast<int>(now.size())));
  // Each character stands where it is painted, and is found there.
  for (int offset : {0, 2, 9, static_cast<int>(now.size()) - 1}) {
    const QRect r = t->characterRect(offset);
    // An empty rectangle has no useful centre to look up. Offset 9 and the last offset are spaces,
    // so blanks need an area too.
    ASSERT_FALSE(r.isEmpty()) << offset;
    EXPECT_EQ(t->offsetAtPoint(r.center()), offset);
  }

  // The same interface pointers are read again after the clear, so they must follow the display's
  // current state, including the selection made above.
  display.clear();
  EXPECT_EQ(t->characterCount(), 0);
  EXPECT_EQ(a->text(QAccessible::Value), "");
  EXPECT_EQ(t->selectionCount(), 0);
}

// The receive display of a real screen reads back what it shows.
TEST(ScreenDisplay, AMotorParameterScreensRepliesCanBeReadAndCopied) {
  testing::ScreenRig rig;
  rig.link.PortNumber = 4;
  rig.link.PortSettings = "9600,N,8,1";
  // Matches the address byte 01 that opens the reply delivered below.
  rig.link.SlaveId = 1;
  rig.host.RegisterForm<Form2>();
  rig.host.Show(2);
  rig.link.ActiveScreen = 2;
  auto& form = *static_cast<MotorParams*>(rig.host.current());
  rig.Tick(form);
  const QByteArray reply = testing::ReadReply({100, 200, 300});
  rig.line().deliver(reply);
  QString expected;
  // Covers the whole reply, address and checksum included. The cast matters where char is signed:
  // 200 travels as 00 C8, and C8 would otherwise be negative.
  for (char b : reply) expected += EchoDisplay::ByteText(static_cast<std::uint8_t>(b));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(form.Text10);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->textInterface(), nullptr);
  EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), expected);
  form.Text10->copyAll();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

}  // namespace
}  // namespace k9t
