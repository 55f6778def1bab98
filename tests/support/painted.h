// For tests that capture a real window: paints a window again now and runs
// the event loop until it has been painted. The pass that paints it also
// hands it to the window system, so a capture taken after sees it whole.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "tests/support/wait_for.h"

namespace k9t::testing {

inline bool Repainted(QWidget* window, int ms = 5000) {
  struct Filter : QObject {
    QWidget* window = nullptr;
    bool seen = false;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->isWidgetType() &&
          (o == window || window->isAncestorOf(static_cast<QWidget*>(o))))
        seen = true;
      return false;
    }
  } filter;
  filter.window = window;
  qApp->installEventFilter(&filter);
  window->update();
  const bool painted = WaitFor([&] { return filter.seen; }, ms);
  qApp->removeEventFilter(&filter);
  return painted;
}

}  // namespace k9t::testing
