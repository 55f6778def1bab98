// The keys of the program's screens and windows, on lines in memory: Esc on
// a screen goes back as its "返回" does, Enter in a connection box presses
// "设定" once, Esc and Ctrl+W close the care tools' windows and the traffic
// monitor, and a key where it means nothing does nothing. The focused
// control shows a frame, and no control moves for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/forms.h"
#include "care/care_window.h"
#include "screens/focus_frame.h"
#include "screens/main/form1.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ScreenRig;

// Keys go to the window that has the focus, as the operator's do.
void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

class Keys : public ::testing::Test, public ScreenRig {
 protected:
  Keys() {
    RegisterForms(host);
    host.Show(screens::kMain);
  }
  Form1& main() { return *static_cast<Form1*>(host.current()); }
  // The care tool window the action opened.
  care::CareWindow* Open(QAction* action) {
    action->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* tool = qobject_cast<care::CareWindow*>(w); tool && tool->isVisible()) return tool;
    return nullptr;
  }
};

TEST_F(Keys, EscOnEachScreenPressesItsBackButtonWhereverTheFocusIs) {
  for (int number : {screens::kMotor1Params, screens::kMotor1Jog, screens::kProject,
                     screens::kAutoRun, screens::kMotor2Params, screens::kMotor2Jog}) {
    // On the screen itself, and with a box of it focused.
    for (bool inBox : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "Form" << number << (inBox ? " in a box" : ""));
      host.Show(number);
      Screen* form = host.current();
      ASSERT_EQ(form->number(), number);
      auto* back = form->findChild<QPushButton*>(QString::fromLatin1(Screen::kBackButton));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->text(), QStringLiteral("返回"));
      Activate(form);
      QWidget* target = inBox ? static_cast<QWidget*>(form->findChild<QLineEdit*>()) : form;
      ASSERT_NE(target, nullptr);
      target->setFocus();
      QSignalSpy clicked(back, &QPushButton::clicked);
      QTest::keyClick(target, Qt::Key_Escape);
      EXPECT_EQ(clicked.count(), 1);
      ASSERT_NE(host.current(), nullptr);
      EXPECT_EQ(host.current()->number(), screens::kMain);
      Settle();
    }
  }
}

TEST_F(Keys, EnterInEachConnectionBoxPressesSetOnce) {
  Activate(&main());
  QSignalSpy pressed(main().Command4, &QPushButton::clicked);
  const struct {
    QLineEdit* box;
    Qt::Key key;
  } cases[] = {{main().Text5, Qt::Key_Return}, {main().Text2, Qt::Key_Return},
               {main().Text1, Qt::Key_Return}, {main().Text5, Qt::Key_Enter},
               {main().Text2, Qt::Key_Enter},  {main().Text1, Qt::Key_Enter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    pressed.clear();
    c.box->setFocus();
    QTest::keyClick(c.box, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(pressed.count(), 1);
    // "设定" did what a click does: the port is open.
    EXPECT_TRUE(main().MSComm1.PortOpen());
    // A key held down repeats, but is one press.
    QKeyEvent repeat(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(c.box, &repeat);
    EXPECT_EQ(pressed.count(), 1);
  }
}

TEST_F(Keys, AKeyWhereItMeansNothingDoesNothing) {
  Activate(&main());
  QSignalSpy pressed(main().Command4, &QPushButton::clicked);
  // Esc and Ctrl+W on the main screen, Enter where no "设定" is near.
  main().Text5->setFocus();
  QTest::keyClick(main().Text5, Qt::Key_Escape);
  QTest::keyClick(main().Text5, Qt::Key_W, Qt::ControlModifier);
  main().Combo1->setFocus();
  QTest::keyClick(main().Combo1, Qt::Key_Return);
  EXPECT_EQ(host.current()->number(), screens::kMain);
  EXPECT_TRUE(main().isVisible());
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join(u'\n').toStdString();

  // Enter in a box of another screen, and Ctrl+W there: the screen stays.
  host.Show(screens::kMotor1Params);
  Screen* form = host.current();
  Activate(form);
  auto* box = form->findChild<QLineEdit*>();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  QSignalSpy back(form->findChild<QPushButton*>("Command1"), &QPushButton::clicked);
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(back.count(), 0);
  EXPECT_EQ(host.current(), form);
}

TEST_F(Keys, EscAndCtrlWCloseEachCareWindowAndTheMonitor) {
  const std::pair<Qt::Key, Qt::KeyboardModifier> keys[] = {{Qt::Key_Escape, Qt::NoModifier},
                                                           {Qt::Key_W, Qt::ControlModifier}};
  for (auto [key, modifier] : keys) {
    SCOPED_TRACE(key);
    for (QAction* action :
         {main().FindAction, main().BackupAction, main().RestoreAction, main().CompareAction}) {
      SCOPED_TRACE(action->objectName().toStdString());
      QPointer<care::CareWindow> tool = Open(action);
      ASSERT_NE(tool, nullptr);
      Activate(tool);
      tool->PortBox->setFocus();
      QTest::keyClick(tool->PortBox, key, modifier);
      EXPECT_FALSE(tool && tool->isVisible());
      Settle();
      EXPECT_TRUE(tool.isNull());  // closed windows go
    }
    host.ShowMonitor();
    TrafficMonitor* monitor = host.monitor();
    Activate(monitor);
    monitor->List->setFocus();
    QTest::keyClick(monitor->List, key, modifier);
    EXPECT_FALSE(monitor->isVisible());
  }
}

TEST_F(Keys, TheFocusedControlShowsAFrameAndNothingMoves) {
  Form1& form = main();
  Activate(&form);
  QList<QPointer<QWidget>> controls;
  QList<QRect> where;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (w->objectName() == QLatin1String("FocusFrame")) continue;
    controls << w;
    where << w->geometry();
  }
  const QList<QWidget*> focused = {form.Text5, form.Text2, form.Command4, form.Combo1,
                                   form.Command14};
  for (QWidget* w : focused) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusFramed(), w);
    // The frame lies on the control, as large as it: drawn, and seen.
    auto* frame = w->findChild<QWidget*>(QStringLiteral("FocusFrame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->geometry(), w->rect());
    const QImage shown = w->grab().toImage();
    EXPECT_NE(shown.pixelColor(1, w->height() / 2), w->palette().color(QPalette::Window));
    EXPECT_EQ(shown.pixelColor(1, w->height() / 2), QColor(0, 120, 215));
  }
  // A label takes no focus frame, and only one control shows one.
  int frames = 0;
  for (QWidget* w : form.findChildren<QWidget*>(QStringLiteral("FocusFrame")))
    frames += w->isVisible() ? 1 : 0;
  EXPECT_EQ(frames, 1);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    ASSERT_FALSE(controls[i].isNull());
    EXPECT_EQ(controls[i]->geometry(), where[i]) << controls[i]->objectName().toStdString();
  }
}

}  // namespace
}  // namespace k9t
