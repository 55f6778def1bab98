// Runs the event loop until a condition holds, for tests over real lines
// and windows. The limit only keeps a broken test from hanging.
#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace k9t::testing {

inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QTest::qWait(5);
  return done();
}

}  // namespace k9t::testing
