// Every screen of the real program under Xvfb at the display scale in
// QT_SCALE_FACTOR (run at 1, 1.5 and 2), in the language K9T_TEST_LANG names
// (zh, the default, or en): each keeps its designed size, lies on the
// screen, and nothing in it is clipped: every control inside its parent,
// every caption and text within its control. So do the care tools' windows
// and the traffic monitor. In English no visible text holds a Chinese
// character. A capture of each window is kept in
// build/artifacts/scale<percent>/ (Chinese) or scale<percent>-en/.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <typeinfo>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "care/care_window.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/status/status_strip.h"
#include "tests/support/painted.h"
#include "tests/support/private_display.h"
#include "tests/support/running_project.h"
#include "tests/support/screen_watch.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;

int Percent() {
  return qRound(qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble() * 100);
}

bool English() {
  return qEnvironmentVariable("K9T_TEST_LANG") == QLatin1String("en");
}

// A character of the CJK blocks: ideographs, their punctuation, full-width
// forms.
bool HasChinese(const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
        (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

// Every text `w` shows or holds for the operator: captions, box texts,
// list items, tips, window titles and menu entries. The language menu,
// which names each language in its own, is left out.
QStringList VisibleTexts(QWidget* w) {
  QStringList texts{w->windowTitle(), w->toolTip()};
  if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text() << e->placeholderText();
  if (auto* c = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  if (auto* t = qobject_cast<QTableWidget*>(w))
    for (int i = 0; i < t->columnCount(); ++i)
      if (t->horizontalHeaderItem(i)) texts << t->horizontalHeaderItem(i)->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) texts << p->toPlainText();
  if (auto* bar = qobject_cast<QMenuBar*>(w)) {
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
      for (QAction* a : actions) {
        if (a->menu() && a->menu()->objectName() == QLatin1String("MenuLanguage")) continue;
        texts << a->text() << a->toolTip();
        if (a->menu()) walk(a->menu()->actions());
      }
    };
    walk(bar->actions());
  }
  return texts;
}

void ExpectNoChinese(QWidget* window) {
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.prepend(window);
  for (QWidget* w : all) {
    if (!w->isVisibleTo(window) && w != window) continue;
    for (const QString& text : VisibleTexts(w))
      EXPECT_FALSE(HasChinese(text)) << w->objectName().toStdString() << ": " << text.toStdString();
  }
}

// The widest line of a caption and its number of lines.
QSize TextSize(const QFontMetrics& m, const QString& text) {
  int width = 0;
  const QStringList lines = text.split(u'\n');
  for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(line));
  return {width, static_cast<int>(lines.size()) * m.lineSpacing()};
}

// Nothing of `w` and what it holds is cut off.
void ExpectNothingClipped(QWidget* w) {
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden() || child->isWindow()) continue;
    const std::string name =
        (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                       : child->objectName())
            .toStdString();
    SCOPED_TRACE(name);
    EXPECT_TRUE(w->rect().contains(child->geometry()))
        << "at " << child->x() << "," << child->y() << " size " << child->width() << "x"
        << child->height() << " in " << w->width() << "x" << w->height();
    if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << label->text().toStdString();
      } else {
        const QSize need = TextSize(label->fontMetrics(), label->text());
        EXPECT_LE(need.width(), label->contentsRect().width()) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height())
            << label->text().toStdString();
      }
    } else if (auto* button = qobject_cast<QPushButton*>(child)) {
      if (typeid(*button) == typeid(QPushButton)) {
        // Qt's button: one line per line of the caption.
        const QSize need = TextSize(button->fontMetrics(), button->text());
        EXPECT_LE(need.width(), button->width() - 8) << button->text().toStdString();
        EXPECT_LE(need.height(), button->height() - 4) << button->text().toStdString();
      } else {
        // A button that draws its caption itself, word-wrapped if need be.
        const QRect room = button->rect().adjusted(3, 1, -3, -1);
        const QRect need = button->fontMetrics().boundingRect(
            room, Qt::AlignCenter | Qt::TextWordWrap, button->text());
        EXPECT_TRUE(room.contains(need)) << button->text().toStdString();
      }
    } else if (auto* option = qobject_cast<QRadioButton*>(child)) {
      EXPECT_LE(option->sizeHint().width(), option->width()) << option->text().toStdString();
      EXPECT_LE(option->fontMetrics().height(), option->height()) << option->text().toStdString();
    } else if (auto* box = qobject_cast<QLineEdit*>(child)) {
      EXPECT_LE(box->fontMetrics().height(), box->contentsRect().height());
    } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
      EXPECT_LE(combo->fontMetrics().height(), combo->height() - 4);
      for (int i = 0; i < combo->count(); ++i)
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), combo->width() - 24)
            << combo->itemText(i).toStdString();
    } else if (auto* bar = qobject_cast<QMenuBar*>(child)) {
      EXPECT_LE(bar->sizeHint().width(), bar->width());
      EXPECT_LE(bar->sizeHint().height(), bar->height());
    }
    // A scroll area's viewport and bars are its own affair.
    if (!qobject_cast<QAbstractScrollArea*>(child)) ExpectNothingClipped(child);
  }
}

std::string Shown(const QRect& r) {
  return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

// The window as the screen shows it, in device pixels.
void Capture(QWidget& window, const QString& name) {
  const QDir dir(QStringLiteral(K9T_ARTIFACT_DIR "/scale%1%2")
                     .arg(Percent())
                     .arg(English() ? QStringLiteral("-en") : QString()));
  QDir().mkpath(dir.path());
  const QString whole = dir.filePath(QStringLiteral("screen.png"));
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", whole});
  ASSERT_TRUE(import.waitForFinished(20000) && import.exitCode() == 0) << "import failed";
  const qreal ratio = window.devicePixelRatioF();
  const QRect frame = window.frameGeometry();
  const QRect shown(qRound(frame.x() * ratio), qRound(frame.y() * ratio),
                    qRound(frame.width() * ratio), qRound(frame.height() * ratio));
  const QImage image(whole);
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.rect().contains(shown)) << "the window runs off the screen";
  EXPECT_TRUE(image.copy(shown).save(dir.filePath(name)));
  QFile::remove(whole);
}

void Check(QWidget& window, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  // The designed size, whatever the scale: a fixed-size window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.size(), window.minimumSize());
  EXPECT_TRUE(window.screen()->geometry().contains(window.frameGeometry()))
      << Shown(window.frameGeometry()) << " on " << Shown(window.screen()->geometry());
  ExpectNothingClipped(&window);
  if (English()) ExpectNoChinese(&window);
  Capture(window, name);
}

// A window whose layout sizes it: on the screen, nothing clipped.
void CheckTool(QWidget& window, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  window.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(testing::Repainted(&window));
  EXPECT_TRUE(window.screen()->geometry().contains(window.frameGeometry()));
  ExpectNothingClipped(&window);
  if (English()) ExpectNoChinese(&window);
  Capture(window, name);
}

TEST(ScaledWindow, EveryScreenKeepsItsLayout) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (QStandardPaths::findExecutable("import").isEmpty())
    GTEST_SKIP() << "ImageMagick's import is not installed: no capture";
  if (English()) {
    ASSERT_TRUE(InstallLanguage(*qApp, Language::English));
  }
  QTemporaryDir dir;
  ASSERT_TRUE(testing::WriteRunningProject(dir.filePath("state")));
  testing::SimProcess sim({"--state", dir.filePath("state")});
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  Module1 link;
  QtDialogs dialogs;
  Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  RegisterForms(host);
  testing::ScreenWatch watch(host);
  // The read-back shows: the screen's line has gone quiet (a polling screen
  // never does: a second of its polling); the strip then reads the figures
  // at once, as its timer would within half a second, and it is painted.
  const auto shown = [&](Screen& form) {
    WaitFor([&] { return watch.Quiet(); }, 1000);
    if (auto* strip = form.findChild<StatusStrip*>(QStringLiteral("StatusStrip"))) strip->refresh();
    ASSERT_TRUE(testing::Repainted(&form));
  };
  host.Show(screens::kMain);
  auto* main = static_cast<Form1*>(host.current());
  main->move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QTest::mouseClick(main->Command4, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return main->Label4->isVisible() && main->CommState == 100; }));
  shown(*main);
  Check(*main, QStringLiteral("form1.png"));

  // Each screen from the main screen, read back, checked, and back again.
  const std::pair<const char*, const char*> screens[] = {
      {"Command1", "form2.png"}, {"Command2", "form3.png"},  {"Command3", "form4.png"},
      {"Command5", "form5.png"}, {"Command10", "form6.png"}, {"Command11", "form7.png"}};
  for (auto [button, file] : screens) {
    QTest::mouseClick(host.current()->findChild<QPushButton*>(button), Qt::LeftButton);
    Screen* form = host.current();
    form->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    shown(*form);
    Check(*form, QString::fromLatin1(file));
    QTest::mouseClick(form->findChild<QPushButton*>("Command1"), Qt::LeftButton);  // "返回"
    auto* back = qobject_cast<Form1*>(host.current());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(WaitFor([&] { return back->Label4->isVisible() && back->CommState == 100; }));
  }

  // The care tools' windows from the main screen's menu, and the monitor.
  auto* back = static_cast<Form1*>(host.current());
  const std::pair<QAction*, const char*> tools[] = {{back->FindAction, "scan.png"},
                                                    {back->BackupAction, "backup.png"},
                                                    {back->RestoreAction, "restore.png"},
                                                    {back->CompareAction, "compare.png"}};
  for (auto [action, file] : tools) {
    action->trigger();
    QWidget* tool = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != back && qobject_cast<care::CareWindow*>(w)) tool = w;
    ASSERT_NE(tool, nullptr) << file;
    CheckTool(*tool, QString::fromLatin1(file));
    tool->close();
    // Gone before the next one is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  host.ShowMonitor();
  ASSERT_NE(host.monitor(), nullptr);
  CheckTool(*host.monitor(), QStringLiteral("monitor.png"));
  host.monitor()->close();
  qunsetenv("K9T_PORT_4");
  if (English()) InstallLanguage(*qApp, Language::Chinese);
}

}  // namespace
}  // namespace k9t

// Starts a private X server large enough for the widest window (the auto-run
// monitor with its capture panel) at twice its size: a 2560 x 1440 screen,
// 1280 x 720 logical pixels at 200 %. Smaller screens are the fit test's.
int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("2560x1440x24"),
                                              &k9t::g_haveDisplay);
}
