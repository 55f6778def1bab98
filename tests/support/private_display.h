// The main of a real-window test: starts a private X server of the given
// screen size on a display it picks itself, runs the tests on it and stops
// it. Without Xvfb the tests run offscreen and `*haveDisplay` stays false,
// so that those needing a real window can skip. Given `haveWindowManager`,
// a window manager (openbox) runs on it too, as on an operator's desktop:
// it places the windows, gives the focus and decorates them; the flag says
// whether it came up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace k9t::testing {

// The window manager on the display of the environment is up: it has set
// its check window on the root window.
inline bool WindowManagerUp() {
  QProcess xprop;
  xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
  if (!xprop.waitForFinished(5000)) return false;
  return xprop.readAllStandardOutput().contains("window id");
}

inline int RunUnderPrivateDisplay(int argc, char** argv, const QString& screen,
                                  bool* haveDisplay, bool* haveWindowManager = nullptr) {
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
  QProcess wm;
  if (haveWindowManager && *haveDisplay && !QStandardPaths::findExecutable("openbox").isEmpty() &&
      !QStandardPaths::findExecutable("xprop").isEmpty()) {
    wm.start("openbox", {"--sm-disable"});
    if (wm.waitForStarted(5000)) {
      for (int i = 0; i < 100 && !wm.waitForFinished(0) && !WindowManagerUp(); ++i) QThread::msleep(50);
      *haveWindowManager = wm.state() == QProcess::Running && WindowManagerUp();
    }
  }
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  wm.terminate();
  wm.waitForFinished(3000);
  xvfb.terminate();
  xvfb.waitForFinished(3000);
  return rc;
}

}  // namespace k9t::testing
