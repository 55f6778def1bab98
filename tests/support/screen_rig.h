// What a screen test stands on: the real host with scripted message boxes,
// and forms whose serial lines are in memory.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "dialogs.h"
#include "host.h"
#include "memory_line.h"
#include "module1.h"

namespace k9t::testing {

class ScriptedDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString& title, const QString& text) override {
    asked.append(title + u'|' + text);
    return answer;
  }
  void Tell(QWidget*, const QString& title, const QString& text) override {
    told.append(title + u'|' + text);
  }
  bool answer = true;
  QStringList asked;
  QStringList told;
};

struct ScreenRig {
  ScreenRig()
      : host(link, dialogs, [this] {
          auto line = std::make_unique<MemoryLine>();
          if (!refuseNext.isEmpty()) line->refuseOpen(std::exchange(refuseNext, QString()));
          line->setClock(&clock);
          lines.append(line.get());
          return line;
        }) {
    qputenv("K9T_PORT_4", "/dev/test-line");
  }
  ~ScreenRig() { qunsetenv("K9T_PORT_4"); }

  // The line of the form created last.
  MemoryLine& line() { return *lines.last(); }
  // Lets forms that were left be destroyed, as the event loop would.
  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Time passes on every line of the rig.
  void Advance(int ms) { clock.advanceMs(ms); }
  // One tick of the form, its interval after the last.
  void Tick(Screen& form) {
    Advance(form.Timer1.interval());
    form.Tick();
  }

  ManualClock clock;
  Module1 link;
  ScriptedDialogs dialogs;
  QString refuseNext;  // the next form's line refuses to open, for this reason
  QList<QPointer<MemoryLine>> lines;
  Host host;
};

inline QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

// A frame from its bytes without the CRC, with its CRC appended.
inline QByteArray Frame(const char* textWithoutCrc) {
  QByteArray f = Hex(textWithoutCrc);
  Module1 m;
  m.CalcCrc16(f);
  f.append(static_cast<char>(m.CrcLo)).append(static_cast<char>(m.CrcHi));
  return f;
}

}  // namespace k9t::testing
