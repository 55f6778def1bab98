// The program's real window under Xvfb against the virtual controller: the
// main screen connects, and a screenshot of the screen is kept as an
// artefact of the test run (build/artifacts/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "dialogs.h"
#include "form1.h"
#include "forms.h"
#include "host.h"
#include "module1.h"
#include "serial_line.h"
#include "sim_process.h"

namespace k9t {
namespace {

bool g_haveDisplay = false;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(10);
  return done();
}

// Captures the whole X screen with ImageMagick, as an operator's screenshot.
QString Screenshot(const QString& name) {
  QDir().mkpath(QStringLiteral(K9T_ARTIFACT_DIR));
  const QString file = QDir(QStringLiteral(K9T_ARTIFACT_DIR)).filePath(name);
  QProcess import;
  import.start(QStringLiteral("import"), {"-window", "root", file});
  import.waitForFinished(20000);
  return import.exitCode() == 0 ? file : QString();
}

TEST(RealWindow, TheMainScreenConnectsAndIsCaptured) {
  if (!g_haveDisplay) GTEST_SKIP() << "Xvfb is not installed: no real window to test";
  if (QStandardPaths::findExecutable("import").isEmpty())
    GTEST_SKIP() << "ImageMagick's import is not installed: no screenshot";
  testing::SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  qputenv("K9T_PORT_4", sim.device().toUtf8());

  Module1 link;
  QtDialogs dialogs;
  Host host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); });
  RegisterForms(host);
  host.Show(1);
  auto& form = *static_cast<Form1*>(host.current());
  form.move(0, 0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.Command4, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return form.Label4->isVisible() && form.CommState == 100; }));
  QTest::qWait(200);  // let the notice paint

  const QString shot = Screenshot(QStringLiteral("main_screen.png"));
  ASSERT_FALSE(shot.isEmpty()) << "import failed";
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), form.width());
  // The window is on the screen: the capture is not one flat colour.
  const QRgb corner = image.pixel(form.width() / 2, 20);
  bool varied = false;
  for (int y = 0; y < form.height() && !varied; y += 7)
    for (int x = 0; x < form.width() && !varied; x += 7) varied = image.pixel(x, y) != corner;
  EXPECT_TRUE(varied);
  qunsetenv("K9T_PORT_4");
}

}  // namespace
}  // namespace k9t

// Starts a private X server for the test, on a display it picks itself.
int main(int argc, char** argv) {
  QProcess xvfb;
  if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) {
      const QByteArray display = xvfb.readAllStandardOutput().trimmed();
      if (!display.isEmpty()) {
        qputenv("DISPLAY", ":" + display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        k9t::g_haveDisplay = true;
      }
    }
  }
  if (!k9t::g_haveDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  return rc;
}
