// The real program started as an operator starts it: under a private X
// server, with no runtime directory in its environment (as over ssh or
// from su), it opens its window and writes nothing on stderr.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

QString g_display;

TEST(Start, TheWindowOpensWithNothingOnStderr) {
  if (g_display.isEmpty()) GTEST_SKIP() << "Xvfb is not installed: no real window to start";
  if (QStandardPaths::findExecutable("xwininfo").isEmpty())
    GTEST_SKIP() << "xwininfo (x11-utils) is not installed: the window cannot be seen";
  QTemporaryDir temp;  // where the runtime directory goes
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QT_LOGGING_RULES", "WAYLAND_DISPLAY"})
    env.remove(QString::fromLatin1(name));
  env.insert("DISPLAY", g_display);
  env.insert("TMPDIR", temp.path());
  env.insert("XDG_CONFIG_HOME", temp.filePath("config"));  // the user's settings stay as they are

  QProcess tool;
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(K9T_TOOL_PATH), {});
  ASSERT_TRUE(tool.waitForStarted(10000));
  // The main screen is mapped once its title shows in the server's tree.
  QElapsedTimer clock;
  clock.start();
  bool shown = false;
  while (!shown && clock.elapsed() < 20000 && tool.state() == QProcess::Running) {
    QProcess tree;
    tree.start("xwininfo", {"-display", g_display, "-root", "-tree"});
    tree.waitForFinished(5000);
    shown = tree.readAllStandardOutput().contains("\"k9t-tool\"");
    if (!shown) QThread::msleep(50);
  }
  EXPECT_TRUE(shown);
  QThread::msleep(1000);  // its timers run, its fonts load
  tool.terminate();
  tool.waitForFinished(5000);
  EXPECT_EQ(tool.readAllStandardError().toStdString(), "");
  EXPECT_EQ(tool.readAllStandardOutput().toStdString(), "");
}

// Without a display every form ends at once with exit code 2 and a
// message: a usage error as such, in the locale's English, the window as
// one that cannot open, in the window's language (Chinese unless chosen).
TEST(Start, WithoutADisplayEveryFormEndsWithExitCode2AndAMessage) {
  QTemporaryDir temp;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
    env.remove(QString::fromLatin1(name));
  env.insert("LANG", "en_US.UTF-8");
  env.insert("XDG_CONFIG_HOME", temp.filePath("config"));
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{}, "没有可用的图形显示"},
      {{"-style", "fusion"}, "没有可用的图形显示"},
      {{"--port", "X"}, "--port belongs to a command"},
      {{"--frobnicate"}, "Unknown option \"frobnicate\""},
      {{"frobnicate"}, "unknown command"},
      {{"scan", "--port", "4", "--baud", "1"}, "230400"},
      {{"backup", "--port", "", "--id", "1", "b.json"}, "--port is empty"},
      {{"--lang", "fr"}, "--lang takes zh or en"},
      // Chosen for the window, and so remembered: the last case.
      {{"--lang", "en"}, "no graphical display is available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(K9T_TOOL_PATH), c.args);
    ASSERT_TRUE(tool.waitForFinished(20000));
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 2);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
  }
}

}  // namespace

// Starts a private X server for the test, on a display it picks itself.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QProcess xvfb;
  if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) {
      const QByteArray display = xvfb.readAllStandardOutput().trimmed();
      if (!display.isEmpty()) g_display = QStringLiteral(":") + QString::fromLatin1(display);
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  return rc;
}
