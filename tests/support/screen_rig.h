// What a screen test stands on: the real host with scripted message boxes,
// and forms whose serial lines are in memory.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <map>

#include "app/dialogs.h"
#include "app/host.h"
#include "link/module1.h"
#include "tests/support/frames.h"
#include "tests/support/memory_line.h"

namespace k9t::testing {

class ScriptedDialogs : public Dialogs {
 public:
  bool Ask(QWidget*, const QString& title, const QString& text) override {
    asked.append(title + u'|' + text);
    return answer;
  }
  void Tell(QWidget*, const QString& title, const QString& text,
            const QString& about = {}) override {
    told.append(title + u'|' + text);
    if (!about.isEmpty()) standing[about] = told.last();
  }
  void Withdraw(const QString& about, const QString& words = {}) override {
    const auto it = standing.find(about);
    if (it == standing.end()) return;
    if (words.isEmpty())
      standing.erase(it);
    else
      it->second = it->second.section(u'|', 0, 0) + u'|' + words;
  }
  // The notices about something that still stand, as title|text.
  QStringList Standing() const {
    QStringList list;
    for (const auto& [about, text] : standing) list.append(text);
    return list;
  }
  bool answer = true;
  QStringList asked;
  QStringList told;
  std::map<QString, QString> standing;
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

  // One tick; the frame it wrote (empty when none).
  QByteArray TickFrame(Screen& form) {
    const auto before = line().written().size();
    Tick(form);
    return line().written().size() > before ? line().lastWritten() : QByteArray();
  }
  // Ticks until the form writes something, at most `ticks` times: a repeat
  // goes out once the link's RTO has passed. The frame, or empty.
  QByteArray RepeatFrame(Screen& form, int ticks = 11) {
    for (int i = 0; i < ticks; ++i) {
      QByteArray frame = TickFrame(form);
      if (!frame.isEmpty()) return frame;
    }
    return {};
  }
  // The controller acknowledges the last write.
  void Answer() { line().deliver(EchoOf(line().lastWritten())); }

  ManualClock clock;
  Module1 link;
  ScriptedDialogs dialogs;
  QString refuseNext;  // the next form's line refuses to open, for this reason
  QList<QPointer<MemoryLine>> lines;
  Host host;
};

// Input by objectName, as an operator gives it.
inline void ClickOn(QWidget& form, const char* name) {
  auto* b = form.findChild<QAbstractButton*>(QLatin1String(name));
  ASSERT_NE(b, nullptr) << name;
  ASSERT_TRUE(b->isEnabled()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}
// Replaces the text of a box as the operator does, typing over it: the
// text selected, then the typed text put in its place in one edit (as a
// paste, or an input method's commit, gives it), or the selection deleted
// for an empty text. An edit of the operator's own (textEdited).
inline void TypeInto(QWidget& form, const char* name, const QString& text) {
  auto* t = form.findChild<QLineEdit*>(QLatin1String(name));
  ASSERT_NE(t, nullptr) << name;
  t->selectAll();
  if (text.isEmpty())
    t->del();
  else
    t->insert(text);
}
// A text the program puts into a box (as a reply's value is shown): no edit.
inline void SetByProgram(QWidget& form, const char* name, const QString& text) {
  auto* t = form.findChild<QLineEdit*>(QLatin1String(name));
  ASSERT_NE(t, nullptr) << name;
  t->setText(text);
}

}  // namespace k9t::testing
