// Follows the screen a host shows, for tests over real lines that wait for
// a screen to be done rather than for a time: its ticks (Timer1), and
// whether its line has gone quiet, that is the screen ticked without writing
// anything and every request it wrote has been answered (the program's
// traffic tap says so).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/host.h"
#include "link/traffic.h"
#include "screens/screen.h"

namespace k9t::testing {

class ScreenWatch {
 public:
  explicit ScreenWatch(Host& host) : host_(host) {}
  ~ScreenWatch() { QObject::disconnect(connection_); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // The ticks of the screen shown now, counted from when it was first
  // looked at here (a new screen starts again from 0).
  int Ticks() {
    Follow();
    return ticks_;
  }
  // The last `ticks` ticks in a row wrote nothing, and everything written
  // before them has been answered.
  bool Quiet(int ticks = 2) {
    Follow();
    return quietTicks_ >= ticks;
  }
  // The last `ticks` ticks in a row wrote nothing, answered or not.
  bool Idle(int ticks = 2) {
    Follow();
    return idleTicks_ >= ticks;
  }

 private:
  void Follow() {
    Screen* screen = host_.current();
    if (screen == screen_.data() && screen) return;
    QObject::disconnect(connection_);
    screen_ = screen;
    ticks_ = 0;
    quietTicks_ = 0;
    idleTicks_ = 0;
    if (!screen) return;
    written_ = host_.Tap()->figures().written;
    // Connected after the screen's own tick, so it sees what that tick wrote.
    connection_ = QObject::connect(&screen->Timer1, &QTimer::timeout, &context_, [this] {
      const TrafficFigures& f = host_.Tap()->figures();
      ++ticks_;
      idleTicks_ = f.written == written_ ? idleTicks_ + 1 : 0;
      quietTicks_ = idleTicks_ > 0 && f.firstUnansweredNs < 0 ? quietTicks_ + 1 : 0;
      written_ = f.written;
    });
  }

  Host& host_;
  QPointer<Screen> screen_;
  QObject context_;
  QMetaObject::Connection connection_;
  quint64 written_ = 0;
  int ticks_ = 0;
  int quietTicks_ = 0;
  int idleTicks_ = 0;
};

}  // namespace k9t::testing
