// Every screen of the real program under Xvfb on a screen of 1280 x 720
// logical pixels (1920 x 1080 at QT_SCALE_FACTOR=1.5, 2560 x 1440 at 2),
// with the work area a desktop leaves: the whole screen, the screen above a
// task bar, and a small one. A screen that fits is its own window at its
// design size; one that does not scrolls inside a window that lies within
// the work area. Either way every control comes into view when scrolled to
// or reached with Tab, and a click where a button shows on the screen
// reaches it. So do the care tools' windows and the traffic monitor fit. A
// capture of each window is kept in build/artifacts/fit<percent>/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "care/care_window.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "tests/support/painted.h"
#include "tests/support/private_display.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_watch.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;

qreal Scale() {
  return qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
}

// The work area as a desktop announces it, in logical pixels from the
// screen's top left; Qt's available geometry follows it.
bool SetWorkArea(const QSize& logical) {
  const QSize device = (QSizeF(logical) * Scale()).toSize();
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {"-root", "-format", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
               QStringLiteral("0,0,%1,%2").arg(device.width()).arg(device.height())});
  if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  return WaitFor([&] { return screen->availableGeometry() == QRect(QPoint(), logical); });
}

// The part of the window the operator sees of the form.
QRect Visible(QWidget* window) {
  if (auto* area = qobject_cast<QScrollArea*>(window))
    return {area->viewport()->mapTo(window, QPoint()), area->viewport()->size()};
  return window->rect();
}

// Scrolls `control` into view, as the operator does with the scroll bars.
void ScrollTo(QWidget* window, QWidget* control) {
  if (auto* area = qobject_cast<QScrollArea*>(window)) {
    const QRect at(control->mapTo(area->widget(), QPoint()), control->size());
    area->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 1, at.height() / 2 + 1);
  }
}

QRect Shown(QWidget* window, QWidget* control) {
  return {control->mapTo(window, QPoint()), control->size()};
}

std::string NameOf(const QWidget* w) {
  return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                    : w->objectName())
      .toStdString();
}

// The controls of a form the operator works: buttons, options and boxes,
// not the parts inside a combined control.
QList<QWidget*> Controls(QWidget* form) {
  QList<QWidget*> controls;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(form) || w->isWindow()) continue;
    if (!qobject_cast<QAbstractButton*>(w) && !(w->focusPolicy() & Qt::TabFocus)) continue;
    bool part = false;
    for (QWidget* p = w->parentWidget(); p != form && !part; p = p->parentWidget())
      part = qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p);
    if (!part) controls << w;
  }
  return controls;
}

// The window as the screen shows it, in device pixels.
void Capture(QWidget* window, const QString& name) {
  const QDir dir(QStringLiteral(K9T_ARTIFACT_DIR "/fit%1").arg(qRound(Scale() * 100)));
  QDir().mkpath(dir.path());
  const QString whole = dir.filePath(QStringLiteral("screen.png"));
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", whole});
  ASSERT_TRUE(import.waitForFinished(20000) && import.exitCode() == 0) << "import failed";
  const qreal ratio = window->devicePixelRatioF();
  const QRect frame = window->frameGeometry();
  const QImage image(whole);
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image
                  .copy(qRound(frame.x() * ratio), qRound(frame.y() * ratio),
                        qRound(frame.width() * ratio), qRound(frame.height() * ratio))
                  .save(dir.filePath(name)));
  QFile::remove(whole);
}

// The current screen's window: within the work area; the form at its
// design size, its own window when it fits and scrolling otherwise; every
// control in view once scrolled to, and on each step of Tab.
void CheckWindow(Host& host, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  Screen* form = host.current();
  QWidget* window = host.window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // The read-back shows: the screen's line has gone quiet, at most 300 ms.
  testing::ScreenWatch watch(host);
  WaitFor([&] { return watch.Quiet(); }, 300);
  const QRect room = window->screen()->availableGeometry();
  EXPECT_TRUE(room.contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
      << room.width() << "x" << room.height();
  EXPECT_EQ(form->size(), form->minimumSize());
  EXPECT_EQ(form->size(), form->maximumSize());
  const bool fits = form->width() <= room.width() && form->height() <= room.height();
  EXPECT_EQ(window == form, fits);
  auto* area = qobject_cast<QScrollArea*>(window);
  if (!fits) {
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), form);
    EXPECT_EQ(window->windowTitle(), form->windowTitle());
  }
  const QRect visible = Visible(window);
  for (QWidget* control : Controls(form)) {
    SCOPED_TRACE(NameOf(control));
    ScrollTo(window, control);
    const QRect shown = Shown(window, control);
    EXPECT_TRUE(visible.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
        << visible.width() << "x" << visible.height();
  }

  // From the top, Tab by Tab through the window: the control with the
  // focus is in view each time.
  if (area) {
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
  }
  ASSERT_TRUE(testing::Repainted(window));  // painted as scrolled
  Capture(window, name);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  const int steps = static_cast<int>(Controls(form).size()) + 2;
  int inView = 0;
  for (int i = 0; i < steps; ++i) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab);
    focus = QApplication::focusWidget();
    if (!form->isAncestorOf(focus)) continue;
    SCOPED_TRACE(NameOf(focus));
    const QRect shown = Shown(window, focus);
    EXPECT_TRUE(visible.intersected(shown).size() == shown.size().boundedTo(visible.size()));
    ++inView;
  }
  EXPECT_GT(inView, 0);
  if (area) {
    area->verticalScrollBar()->setValue(0);
    area->horizontalScrollBar()->setValue(0);
  }
}

// Clicks where `button` shows on the screen once scrolled to, through the
// window as the pointer does.
void ClickOnScreen(Host& host, QWidget* button) {
  ASSERT_NE(button, nullptr);
  QWidget* window = host.window();
  ScrollTo(window, button);
  const QPoint at = button->mapTo(window, button->rect().center());
  ASSERT_TRUE(Visible(window).contains(at)) << NameOf(button);
  ASSERT_EQ(window->childAt(at), button) << NameOf(button);
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

bool BackOnMain(Host& host) {
  return WaitFor([&] {
    auto* main = qobject_cast<Form1*>(host.current());
    return main && main->Label4->isVisible() && main->CommState == 100;
  });
}

// A window sized by its layout: within the work area.
void CheckTool(QWidget* window, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QPoint corner = window->screen()->availableGeometry().topLeft();
  window->move(corner);
  WaitFor([&] { return window->frameGeometry().topLeft() == corner; }, 1000);
  ASSERT_TRUE(testing::Repainted(window));
  EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
      << window->frameGeometry().width() << "x" << window->frameGeometry().height();
  Capture(window, name);
}

struct WorkArea {
  const char* name;
  QSize size;  // logical pixels
  bool tools;  // the care tools' windows are checked there too
};

TEST(FitWindow, EveryScreenFitsItsWorkArea) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  for (const char* tool : {"import", "xprop"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(testing::WriteRunningProject(dir.filePath("state")));
  testing::SimProcess sim({"--state", dir.filePath("state")});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  // The whole screen: every screen fits as it is. Above a task bar of 48
  // pixels, as on a 1920 x 1080 laptop at 150 %: the main screen scrolls.
  // A small area: every screen scrolls, the widest across as well.
  const WorkArea areas[] = {
      {"whole", {1280, 720}, true}, {"taskbar", {1280, 672}, true}, {"small", {900, 420}, false}};
  for (const WorkArea& area : areas) {
    SCOPED_TRACE(area.name);
    ASSERT_TRUE(SetWorkArea(area.size));
    const QString prefix = QString::fromLatin1(area.name) + u'-';
    Module1 link;
    QtDialogs dialogs;
    Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
    RegisterForms(host);
    host.Show(screens::kMain);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window()));
    ClickOnScreen(host, static_cast<Form1*>(host.current())->Command4);  // "设定"
    ASSERT_TRUE(BackOnMain(host));
    CheckWindow(host, prefix + "form1.png");

    // Each screen from the main screen's buttons, and back by its "返回".
    const std::pair<const char*, const char*> screens[] = {
        {"Command1", "form2.png"}, {"Command2", "form3.png"},  {"Command3", "form4.png"},
        {"Command5", "form5.png"}, {"Command10", "form6.png"}, {"Command11", "form7.png"}};
    for (auto [button, file] : screens) {
      SCOPED_TRACE(file);
      Screen* main = host.current();
      ClickOnScreen(host, main->findChild<QPushButton*>(button));
      ASSERT_TRUE(WaitFor([&] { return host.current() != main; }));
      CheckWindow(host, prefix + file);
      ClickOnScreen(host, host.current()->findChild<QPushButton*>("Command1"));
      ASSERT_TRUE(BackOnMain(host));
    }

    host.ShowMonitor();
    ASSERT_NE(host.monitor(), nullptr);
    CheckTool(host.monitor(), prefix + "monitor.png");
    host.monitor()->close();
    if (!area.tools) continue;
    auto* main = static_cast<Form1*>(host.current());
    const std::pair<QAction*, const char*> tools[] = {{main->FindAction, "scan.png"},
                                                      {main->BackupAction, "backup.png"},
                                                      {main->RestoreAction, "restore.png"},
                                                      {main->CompareAction, "compare.png"}};
    for (auto [action, file] : tools) {
      action->trigger();
      QWidget* tool = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<care::CareWindow*>(w)) tool = w;
      ASSERT_NE(tool, nullptr) << file;
      CheckTool(tool, prefix + file);
      tool->close();
      // Gone before the next one is looked for.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t

// A private X server of 1280 x 720 logical pixels at the scale in
// QT_SCALE_FACTOR.
int main(int argc, char** argv) {
  const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
  const QString screen =
      QStringLiteral("%1x%2x24").arg(qRound(1280 * scale)).arg(qRound(720 * scale));
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, screen, &k9t::g_haveDisplay);
}
