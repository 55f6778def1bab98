// The program's settings and keys over a pseudo-terminal against the
// virtual controller: a connection at device ID 7 and 19200 baud is in the
// boxes when the program starts again and connects as it stands; a broken
// settings file leaves the design values; "恢复默认设置" brings them back;
// Esc and Ctrl+W on a care window that is running cancel the run first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/forms.h"
#include "app/host.h"
#include "care/scan_window.h"
#include "files/settings.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"
#include "tests/support/settings_home.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

// One start of the program: its host, forms and settings, on real serial
// lines; it quits when it goes.
struct Start {
  Start() {
    host.KeepSettings(&settings);
    RegisterForms(host);
    host.Show(screens::kMain);
    main().show();
  }
  Form1& main() { return *static_cast<Form1*>(host.current()); }
  QStringList boxes() { return {main().Text5->text(), main().Text2->text(), main().Text1->text()}; }
  bool connected() {
    return WaitFor([this] { return main().Label4->isVisible() && main().CommState == 100; });
  }
  testing::ScriptedDialogs dialogs;
  Module1 link;
  Settings settings;
  Host host{link, dialogs, [] { return std::make_unique<SerialPortLine>(); }};
};

const QStringList kDesign = {"4", "1", "9600"};

class SettingsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteSettings(QByteArray());
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    qputenv("K9T_PORT_5", sim.device().toUtf8());
  }
  void TearDown() override {
    qunsetenv("K9T_PORT_5");
    testing::WriteSettings(QByteArray());
  }
  SimProcess sim{{"--slave", "7", "--baud", "19200"}};
};

TEST_F(SettingsE2e, TheLastConnectionIsInTheBoxesOnTheNextStartAndTheDefaultsComeBack) {
  {
    Start first;
    EXPECT_EQ(first.boxes(), kDesign);
    first.main().Text5->setText("5");
    first.main().Text2->setText("7");
    first.main().Text1->setText("19200");
    QTest::keyClick(first.main().Text1, Qt::Key_Return);  // Enter presses "设定"
    ASSERT_TRUE(first.connected());
    first.main().Command6->click();  // "退出"
  }
  {
    Start second;
    EXPECT_EQ(second.boxes(), (QStringList{"5", "7", "19200"}));
    // As it stands, it connects.
    second.main().Command4->click();
    ASSERT_TRUE(second.connected());
  }

  // A broken file: the design values, whatever it held.
  const QByteArray broken[] = {
      "[connection]\nport=5\nid=7\nbaud=19201\n",
      "[connection]\nport=5\nid=300\nbaud=19200\n",
      "version=9\n[connection]\nport=5\nid=7\nbaud=19200\n",
      QByteArray("\0\x01\x02[connection]\xff\xfe", 16),
  };
  for (const QByteArray& contents : broken) {
    SCOPED_TRACE(contents.toStdString());
    testing::WriteSettings(contents);
    Start start;
    EXPECT_EQ(start.boxes(), kDesign);
    EXPECT_TRUE(start.dialogs.told.isEmpty());
  }

  // Remembered again, then the defaults: in the boxes at once and at the next start.
  testing::WriteSettings(QByteArray());
  {
    Start start;
    start.main().Text5->setText("5");
    start.main().Text2->setText("7");
    start.main().Text1->setText("19200");
    start.main().Command4->click();
    ASSERT_TRUE(start.connected());
    start.main().ResetAction->trigger();
    ASSERT_EQ(start.dialogs.asked.size(), 1);
    EXPECT_EQ(start.boxes(), kDesign);
  }
  Start last;
  EXPECT_EQ(last.boxes(), kDesign);
}

TEST_F(SettingsE2e, EscAndCtrlWOnARunningToolCancelTheRunBeforeTheWindowCloses) {
  const std::pair<Qt::Key, Qt::KeyboardModifier> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                           {Qt::Key_W, Qt::ControlModifier}};
  Start start;
  start.main().Text5->setText("5");
  start.main().Text2->setText("7");
  start.main().Text1->setText("19200");
  start.main().Command4->click();
  ASSERT_TRUE(start.connected());
  for (auto [key, modifier] : keys) {
    SCOPED_TRACE(key);
    start.main().FindAction->trigger();
    QPointer<care::ScanWindow> scan;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* s = qobject_cast<care::ScanWindow*>(w); s && s->isVisible()) scan = s;
    ASSERT_NE(scan, nullptr);
    scan->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scan));
    scan->FirstIdBox->setText("1");
    scan->LastIdBox->setText("247");  // long enough to be running
    scan->BaudChoice->setCurrentIndex(0);
    scan->StartButton->click();
    ASSERT_TRUE(scan->running());
    scan->PortBox->setFocus();
    QTest::keyClick(scan->PortBox, key, modifier);
    // Never left running unseen: cancelled, and the window stays until it stopped.
    ASSERT_TRUE(scan);
    EXPECT_TRUE(scan->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !scan->running(); }, 10000));
    EXPECT_TRUE(scan->isVisible());
    // The main screen has its line back and connects again.
    ASSERT_TRUE(start.connected());
    // Now the key closes it.
    QTest::keyClick(scan->PortBox, key, modifier);
    testing::ScreenRig::Settle();
    EXPECT_TRUE(scan.isNull());
  }
}

}  // namespace
}  // namespace k9t
