// Input as the operator gives it: through the X server, by xdotool, while
// the program's event loop runs.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include "tests/support/wait_for.h"

namespace k9t::testing {

// xdotool with `args`; the program's event loop runs meanwhile, as it does
// while the operator acts.
inline bool XDo(const QStringList& args) {
  QProcess xdotool;
  xdotool.start(QStringLiteral("xdotool"), args);
  if (!xdotool.waitForStarted(5000)) return false;
  if (!WaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 10000)) return false;
  return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

// A click of the mouse at a point of the screen. (Not "mousemove --sync":
// it waits for a motion, and there is none when the pointer is there
// already.)
inline bool XClickAt(const QPoint& global) {
  return XDo({"mousemove", QString::number(global.x()), QString::number(global.y()), "sleep",
              "0.05", "click", "1"});
}

// A click in the middle of `w`.
inline bool XClick(const QWidget* w) { return XClickAt(w->mapToGlobal(w->rect().center())); }

// A key, to the window that has the focus.
inline bool XKey(const QString& key) { return XDo({"key", key}); }

}  // namespace k9t::testing
