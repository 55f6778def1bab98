// The operator's clicks and keys reach the real window through the X server
// (xdotool, under Xvfb with a window manager) while a notice or a question
// stands, against the virtual controller on a pseudo-terminal:
//   - a jog the controller never echoes is told in a notice, and the stop
//     clicked beside it reaches the controller;
//   - F12 and F1 open the traffic monitor and the manual with the notice up,
//     also once the operator has clicked into the notice;
//   - while the main screen asks "确定要参数清零吗 ?", "急停" goes out, the
//     other commands wait, and No sends nothing.
// Screenshots of each are kept in build/artifacts/notices/ (notices-en/ with
// K9T_TEST_LANG=en).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>
#include <memory>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "app/manual_window.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/private_display.h"
#include "tests/support/screen_capture.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"
#include "tests/support/x_input.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::WaitFor;

bool g_haveDisplay = false;
bool g_haveWindowManager = false;

bool English() { return qEnvironmentVariable("K9T_TEST_LANG") == QLatin1String("en"); }

using testing::XClick;
using testing::XKey;

QString Screenshot(const QString& name) {
  const QString dir = QStringLiteral(K9T_ARTIFACT_DIR) +
                      (English() ? QStringLiteral("/notices-en") : QStringLiteral("/notices"));
  QTest::qWait(200);  // painted
  return k9t::testing::CaptureScreen(dir, name);
}

// The message boxes that stand: the notices ("MessageBox") or the questions
// ("QuestionBox").
QList<QMessageBox*> Standing(const QString& name) {
  QList<QMessageBox*> boxes;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w);
        box && box->isVisible() && box->objectName() == name)
      boxes << box;
  return boxes;
}

class NoticeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
    if (!g_haveWindowManager)
      GTEST_SKIP() << "openbox is not installed: no window manager to place and focus the windows";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      GTEST_SKIP() << "xdotool is not installed: no input through the X server";
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
      GTEST_SKIP() << "ImageMagick's import is not installed: no screenshot";
    if (English()) {
      ASSERT_TRUE(InstallLanguage(*qApp, Language::English));
    }
  }
  void TearDown() override {
    dialogs_.CloseAll();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->close();
    host_.reset();
    sim_.reset();
    qunsetenv("K9T_PORT_4");
    if (English()) InstallLanguage(*qApp, Language::Chinese);
  }

  // The controller, with `args` (its faults), telling every request it takes.
  void StartController(QStringList args) {
    args << QStringLiteral("--verbose");
    sim_ = std::make_unique<testing::SimProcess>(args);
    ASSERT_TRUE(sim_->running()) << sim_->error().toStdString();
    qputenv("K9T_PORT_4", sim_->device().toUtf8());
  }
  // The controller has taken `request` (its bytes in hex, spaced) since the
  // last Forget.
  bool Heard(const char* request) {
    heard_ += sim_->process().readAllStandardError();
    return heard_.contains(QByteArray("rx ") + request);
  }
  void Forget() {
    Heard("");
    heard_.clear();
  }

  // The main screen connected with the design's settings (port 4), by a
  // click on "设定".
  Form1& Connect() {
    host_ = std::make_unique<Host>(link_, dialogs_, [lines = Lines(QString())] { return lines.New(); });
    RegisterForms(*host_);
    host_->Show(1);
    auto& main = *static_cast<Form1*>(host_->current());
    main.move(0, 0);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_TRUE(XClick(main.Command4));
    EXPECT_TRUE(WaitFor([&] { return main.Label4->isVisible() && main.CommState == 100; }))
        << main.Label4->text().toStdString();
    return main;
  }

  Module1 link_;
  QtDialogs dialogs_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<testing::SimProcess> sim_;
  QByteArray heard_;
};

TEST_F(NoticeWindow, AStopClickedBesideANoticeReachesTheController) {
  StartController({"--fault", "drop,coil=5"});
  Form1& main = Connect();
  ASSERT_TRUE(XClick(main.Command2));  // motor 1's manual debugging
  auto* manual = qobject_cast<ManualDebug*>(host_->current());
  ASSERT_NE(manual, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(manual));
  ASSERT_TRUE(WaitFor([&] { return manual->CommState == manual->design().readBack.back().next; }));

  // "正转  00005", never echoed: told in a notice that stands.
  auto* jog = manual->findChild<QPushButton*>(QStringLiteral("Command3"));
  auto* stop = manual->findChild<QPushButton*>(QStringLiteral("Command5"));
  ASSERT_NE(jog, nullptr);
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(XClick(jog));
  ASSERT_TRUE(WaitFor([&] {
    const QList<QMessageBox*> notices = Standing(QStringLiteral("MessageBox"));
    return !notices.isEmpty() && notices.first()->text().contains(jog->text());
  })) << "no notice of the unconfirmed jog";
  QMessageBox* notice = Standing(QStringLiteral("MessageBox")).first();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return !notice->frameGeometry().intersects(manual->frameGeometry()); }, 3000))
      << "the notice lies over the screen";
  // Beside the window: it covers none of the screen's buttons.
  for (const QPushButton* b : manual->findChildren<QPushButton*>()) {
    if (b->window() == manual) {
      EXPECT_FALSE(notice->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint()), b->size())))
          << b->objectName().toStdString();
    }
  }
  EXPECT_FALSE(Screenshot(QStringLiteral("jog_not_confirmed.png")).isEmpty());

  // "停止  00027", clicked with the notice up, goes out at once.
  Forget();
  QElapsedTimer clicked;
  QObject::connect(stop, &QPushButton::pressed, stop, [&] { clicked.start(); });
  ASSERT_TRUE(XClick(stop));
  ASSERT_TRUE(WaitFor([&] { return Heard("01 05 00 1A FF 00"); }, 5000))
      << "the stop never reached the controller";
  ASSERT_TRUE(clicked.isValid()) << "the click never reached the button";
  const qint64 ms = clicked.elapsed();
  std::printf("the stop reached the controller %lld ms after its click\n", static_cast<long long>(ms));
  EXPECT_LT(ms, 1000);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(Screenshot(QStringLiteral("stop_sent_with_notice_up.png")).isEmpty());

  // F12 opens the traffic monitor with the notice up, also once the
  // operator has clicked into the notice; F1 the manual.
  for (bool intoNotice : {false, true}) {
    SCOPED_TRACE(intoNotice ? "the notice clicked" : "the screen focused");
    if (host_->monitor()) host_->monitor()->close();
    if (intoNotice) {
      ASSERT_TRUE(XClick(notice));
      ASSERT_TRUE(WaitFor([&] { return notice->isActiveWindow(); }, 3000));
    }
    ASSERT_TRUE(XKey(QStringLiteral("F12")));
    ASSERT_TRUE(WaitFor([&] { return host_->monitor() && host_->monitor()->isVisible(); }, 3000));
    if (intoNotice) {
      EXPECT_FALSE(Screenshot(QStringLiteral("f12_from_the_notice.png")).isEmpty());
      // Back to the notice for F1.
      host_->monitor()->close();
      ASSERT_TRUE(XClick(notice));
      ASSERT_TRUE(WaitFor([&] { return notice->isActiveWindow(); }, 3000));
      ASSERT_TRUE(XKey(QStringLiteral("F1")));
      ASSERT_TRUE(WaitFor([&] { return OpenManual() && OpenManual()->isVisible(); }, 5000));
      OpenManual()->close();
    }
  }
  EXPECT_TRUE(notice->isVisible());

  // Back on the main screen, taller than this one: the notice stands on,
  // beside the main screen, and covers none of its buttons either.
  ASSERT_TRUE(XClick(manual->findChild<QPushButton*>(QStringLiteral("Command1"))));  // "返回"
  ASSERT_TRUE(WaitFor([&] { return qobject_cast<Form1*>(host_->current()) != nullptr; }));
  auto* back = static_cast<Form1*>(host_->current());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(back));
  ASSERT_TRUE(WaitFor([&] { return notice->isVisible() && notice->parentWidget() == back; }));
  // The screen has room below it: the notice lies outside it whole.
  EXPECT_TRUE(WaitFor([&] { return !notice->frameGeometry().intersects(back->frameGeometry()); }, 3000))
      << "the notice lies over the main screen";
  for (const QPushButton* b : back->findChildren<QPushButton*>()) {
    if (b->window() == back) {
      EXPECT_FALSE(notice->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint()), b->size())))
          << b->objectName().toStdString();
    }
  }
  EXPECT_FALSE(Screenshot(QStringLiteral("notice_kept_on_the_main_screen.png")).isEmpty());
}

TEST_F(NoticeWindow, WhileAQuestionStandsTheEmergencyStopGoesAndNothingElse) {
  StartController({});
  Form1& main = Connect();
  Forget();
  ASSERT_TRUE(XClick(main.Command8));  // "参数清零00003"
  ASSERT_TRUE(WaitFor([&] { return !Standing(QStringLiteral("QuestionBox")).isEmpty(); }, 3000));
  QMessageBox* question = Standing(QStringLiteral("QuestionBox")).first();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (const QPushButton* b : main.findChildren<QPushButton*>()) {
    if (b->window() == &main) {
      EXPECT_FALSE(question->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint()), b->size())))
          << b->objectName().toStdString();
    }
  }
  // Nothing moves until the answer: the other commands wait.
  EXPECT_FALSE(main.Command9->isEnabled());
  EXPECT_FALSE(main.Command7->isEnabled());
  EXPECT_TRUE(main.Command13->isEnabled());

  QElapsedTimer clicked;
  QObject::connect(main.Command13, &QPushButton::pressed, main.Command13,
                   [&] { clicked.start(); });
  ASSERT_TRUE(XClick(main.Command13));  // "急停"
  ASSERT_TRUE(WaitFor([&] { return Heard("01 05 00 03 FF 00"); }, 5000))
      << "the emergency stop never reached the controller";
  ASSERT_TRUE(clicked.isValid());
  const qint64 ms = clicked.elapsed();
  std::printf("the emergency stop reached the controller %lld ms after its click\n",
              static_cast<long long>(ms));
  EXPECT_LT(ms, 1000);
  EXPECT_TRUE(question->isVisible());
  EXPECT_FALSE(Screenshot(QStringLiteral("question_and_emergency_stop.png")).isEmpty());

  // F12 with the question up.
  ASSERT_TRUE(XKey(QStringLiteral("F12")));
  ASSERT_TRUE(WaitFor([&] { return host_->monitor() && host_->monitor()->isVisible(); }, 3000));
  host_->monitor()->close();

  // No: nothing is sent, and the commands are there again.
  ASSERT_TRUE(XClick(question->button(QMessageBox::No)));
  ASSERT_TRUE(WaitFor([&] { return Standing(QStringLiteral("QuestionBox")).isEmpty(); }, 3000));
  EXPECT_TRUE(WaitFor([&] { return main.Command9->isEnabled(); }, 3000));
  QTest::qWait(500);
  EXPECT_FALSE(Heard("01 05 00 02 FF 00")) << "参数清零 went out though the answer was No";
}

}  // namespace
}  // namespace k9t

int main(int argc, char** argv) {
  return k9t::testing::RunUnderPrivateDisplay(argc, argv, QStringLiteral("1280x1024x24"),
                                              &k9t::g_haveDisplay, &k9t::g_haveWindowManager);
}
