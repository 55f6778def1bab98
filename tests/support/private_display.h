// The main of a real-window test: starts a private X server of the given
// screen size on a display it picks itself, runs the tests on it and stops
// it. Without Xvfb the tests run offscreen and `*haveDisplay` stays false,
// so that those needing a real window can skip.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

namespace k9t::testing {

inline int RunUnderPrivateDisplay(int argc, char** argv, const QString& screen,
                                  bool* haveDisplay) {
  QProcess xvfb;
  if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    if (xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) {
      const QByteArray display = xvfb.readAllStandardOutput().trimmed();
      if (!display.isEmpty()) {
        qputenv("DISPLAY", ":" + display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        *haveDisplay = true;
      }
    }
  }
  if (!*haveDisplay) qputenv("QT_QPA_PLATFORM", "offscreen");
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

}  // namespace k9t::testing
