// The manual in a real window under Xvfb: F1 on a screen of the real
// program opens the one manual window at that screen's page, in the
// language the program speaks, and a missing manual is told in words.
#include "app/manual_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "tests/support/private_display.h"
#include "tests/support/wait_for.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;

class Manual : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
    RegisterForms(host_);
  }
  void TearDown() override {
    if (ManualWindow* window = OpenManual()) window->close();
    QTest::qWait(50);  // the closed window is deleted
    ASSERT_EQ(OpenManual(), nullptr);
    InstallLanguage(*qApp, Language::Chinese);
    qunsetenv("K9T_MANUAL");
  }

  // Shows screen `number` and presses F1 on it.
  ManualWindow* pressF1On(int number) {
    host_.Show(number);
    Screen* screen = host_.current();
    screen->move(0, 0);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
    // Without a controller a screen tells that the line is not set up, in a
    // message box that holds the keys until it is closed, as the operator
    // would.
    QTest::qWait(100);
    while (QWidget* message = QApplication::activeModalWidget()) {
      message->close();
      QTest::qWait(20);
    }
    // The key goes to the window the operator works in.
    EXPECT_TRUE(WaitFor([&] {
      screen->activateWindow();
      return QApplication::activeWindow() == screen;
    }));
    // As the window system delivers a key press.
    QTest::keyClick(screen->windowHandle(), Qt::Key_F1);
    ManualWindow* window = OpenManual();
    if (!window) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
  }

  Module1 link_;
  QtDialogs dialogs_;
  Host host_{link_, dialogs_, [] { return std::make_unique<SerialPortLine>(); }};
};

TEST_F(Manual, F1OnTheMainScreenOpensTheStartPageInTheProgramsLanguage) {
  const struct {
    Language language;
    const char* page;
    const char* title;
    const char* heading;
  } cases[] = {
      {Language::Chinese, "/zh/index.html", "使用手册", "调试工具 使用手册"},
      {Language::English, "/en/index.html", "Manual", "commissioning tool: manual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(InstallLanguage(*qApp, c.language));
    ManualWindow* window = pressF1On(screens::kMain);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->browser()->isVisible());
    EXPECT_FALSE(window->missing()->isVisible());
    EXPECT_TRUE(window->browser()->source().toLocalFile().endsWith(QString::fromLatin1(c.page)))
        << window->browser()->source().toString().toStdString();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QString::fromUtf8(c.heading)));
    // The start page's pictures are there to show: the main screen.
    EXPECT_FALSE(window->browser()
                     ->document()
                     ->resource(QTextDocument::ImageResource, QUrl("images/form1.png"))
                     .isNull());
    window->close();
    QTest::qWait(50);
  }
}

TEST_F(Manual, F1OnAnotherScreenOpensItsPartOfTheScreensPageAndTheWindowIsOne) {
  ManualWindow* first = pressF1On(screens::kMain);
  ASSERT_NE(first, nullptr);
  const int others[] = {2, 3, 4, 5, 6, 7};
  for (int number : others) {
    SCOPED_TRACE(number);
    ManualWindow* window = pressF1On(number);
    EXPECT_EQ(window, first) << "one manual window for the program";
    const QUrl source = window->browser()->source();
    EXPECT_TRUE(source.toLocalFile().endsWith(QStringLiteral("/zh/screens.html")))
        << source.toString().toStdString();
    EXPECT_EQ(source.fragment(), QStringLiteral("form%1").arg(number));
  }
  // Its own buttons lead back and to the contents.
  auto* back = first->findChild<QToolButton*>("ManualBack");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isEnabled());
  QTest::mouseClick(first->findChild<QToolButton*>("ManualHome"), Qt::LeftButton);
  EXPECT_TRUE(first->browser()->source().toLocalFile().endsWith(QStringLiteral("/zh/index.html")));
}

// The window opens as wide as its widest picture (the auto-run monitor's,
// 1000 pixels) needs: no page scrolls sideways, in either language.
TEST_F(Manual, EveryPageShowsItsPicturesWithoutScrollingSideways) {
  for (Language language : {Language::Chinese, Language::English}) {
    ASSERT_TRUE(InstallLanguage(*qApp, language));
    ManualWindow* window = pressF1On(screens::kMain);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_GE(window->width(), 1000);
    for (const char* page : {"index.html", "session.html", "screens.html", "registers.html",
                             "trouble.html"}) {
      SCOPED_TRACE(page);
      window->open(QString::fromLatin1(page));
      QTest::qWait(20);
      EXPECT_EQ(window->browser()->horizontalScrollBar()->maximum(), 0)
          << "the page is " << window->browser()->document()->size().width() << " wide in "
          << window->browser()->viewport()->width();
    }
    window->close();
    QTest::qWait(50);
  }
}

TEST_F(Manual, AMissingManualIsToldInWordsInItsWindow) {
  QTemporaryDir empty;
  qputenv("K9T_MANUAL", empty.filePath("nowhere").toUtf8());
  for (Language language : {Language::Chinese, Language::English}) {
    ASSERT_TRUE(InstallLanguage(*qApp, language));
    ManualWindow* window = pressF1On(screens::kMain);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->browser()->isVisible());
    ASSERT_TRUE(window->missing()->isVisible());
    const QString text = window->missing()->text();
    EXPECT_TRUE(text.contains(empty.filePath("nowhere"))) << text.toStdString();
    EXPECT_TRUE(text.contains(language == Language::English ? QStringLiteral("not found")
                                                            : QStringLiteral("找不到使用手册")))
        << text.toStdString();
    window->close();
    QTest::qWait(50);
  }
}

}  // namespace
}  // namespace k9t

int main(int argc, char** argv) {
  // The language menu reads the settings: a folder of the test's own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x800x24"),
                                              &k9t::g_haveDisplay);
}
