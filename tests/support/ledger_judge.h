// Judges the invariants of the operator's commands (commands/invariants.h)
// from outside: from the presses given, the frames the line recorded, the
// replies delivered and the words told. It keeps its own account of the
// presses by the rules of the command table, never the ledger's records, so
// the property test of the ledger and the screens' fuzz targets share it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "commands/command_table.h"
#include "commands/invariants.h"

namespace k9t::testing {

struct Violation {
  Invariant invariant;
  QString what;
};

class LedgerJudge {
 public:
  // The caption a command is told by, on its screen.
  using CaptionOf = std::function<QString(const CommandRow& first)>;
  // The most free line a stop may wait for, beside kStopWaitNs: two ticks.
  explicit LedgerJudge(CaptionOf caption, qint64 tickMs = 120);

  // The operator is about to press the control whose command starts at
  // `first`, for the device `slave`. Pressed: the click's handler returned;
  // what it told naming this command, or naming none, was its refusal.
  // Withdrawn: it never reached the commands (a question answered No).
  void Pressing(const CommandRow& first, std::int16_t slave, qint64 nowNs);
  void Pressed();
  void Withdrawn();

  // A frame the line took, as transmission `seq` (0: none), while the link
  // reckoned `rtoNs` its retransmission timeout and let a repeat go
  // `slackNs` early (a quarter of the screen's tick).
  void Written(int screen, const QByteArray& frame, quint64 seq, qint64 nowNs, qint64 rtoNs,
               qint64 slackNs = 2'000'000);
  // A reply handed to the screen as the answer to transmission `seq`.
  void Answered(quint64 seq, const QByteArray& reply);
  // The line went away: what was on it is lost.
  void Lost();
  void Told(const QString& text);
  // `ms` passed on the line, open or not, free or busy: a stop pressed goes
  // within a second of free line, and within kStopWaitNs of an open one.
  void Passed(qint64 ms, bool open, bool free);
  // The screen was left, every command it held told: nothing may be open.
  void Left();
  // The screen shows `control` in its pressed colour: its command lives.
  void Red(const char* control);
  // The operator edited the box `control` (a key, a paste, a cut, an undo),
  // leaving `text` in it: one more value of it may be written. The program
  // set its text: nothing may be written while it shows another text than
  // the operator's last edit left.
  void Edited(const QString& control, const QString& text);
  void SetByProgram(const QString& control, const QString& text);
  // The operator is editing `control` now (empty: none): what the screen
  // writes for it meanwhile is that edit's.
  void Editing(const QString& control) { editing_ = control; }
  // A window that takes the input of the others is up.
  void Blocking(const QString& what);
  // The notice about `about` (a command's caption) now says `text`; it went.
  void Stands(const QString& about, const QString& text);
  void Gone(const QString& about);
  // The screen has dealt with everything of the step: what was confirmed in
  // it has no notice left saying it is still under way.
  void Settled();

  const std::vector<Violation>& violations() const { return violations_; }
  QString Report() const;
  // Presses that ended in a told outcome, a confirmation, or joined another.
  struct Counts {
    int presses = 0, told = 0, confirmed = 0, joined = 0, refused = 0;
    int stopsBesideNotices = 0;  // stops pressed while a notice stood
  };
  const Counts& counts() const { return counts_; }

 private:
  struct Press {
    int id = 0;
    const CommandRow* first = nullptr;
    QString caption;
    std::int16_t slave = -1;
    qint64 pressedNs = 0;
    bool open = true;
    bool waitingStop = false;  // a stop waiting for its (next) write
    qint64 freeMs = 0;
    qint64 openMs = 0;
    qint64 waitSinceNs = -1;  // since when a stop waits for a copy to go out
    std::map<const CommandRow*, int> writes;
    std::map<const CommandRow*, QByteArray> latest;  // what each step carried last
    int refusedWith = 0;  // the exception code its last answer carried, 0: none
  };
  struct Frame {
    int press = 0;  // 0: none
    const CommandRow* row = nullptr;
    QByteArray bytes;
    qint64 writtenNs = 0;
    qint64 dueNs = 0;  // until when it keeps the line
    bool answered = false;
  };

  void fail(Invariant i, const QString& what);
  Press* openOf(const CommandRow* first);
  Press* byId(int id);
  void close(Press& p, const char* how);
  // Which open press a told text is the outcome of; nullptr when none.
  Press* outcomeOf(const QString& text, bool* known);
  bool isFinal(const QString& text, const QString& caption) const;
  bool isPassing(const QString& text, const QString& caption) const;
  const CommandRow* rowOf(int screen, const QByteArray& frame) const;
  void fieldWritten(const CommandRow& row, const QByteArray& frame);

  CaptionOf caption_;
  qint64 tickMs_;
  int nextId_ = 1;
  // Per box: the edits not yet written, and the frames they were written as
  // (a frame written again, unchanged, is the same edit).
  struct Field {
    int edits = 0;
    QString edited;         // the text the last edit left
    bool showsEdit = true;  // the box shows it
    std::set<QByteArray> frames;
  };
  std::map<QString, Field> fields_;
  std::map<QString, QString> standing_;  // the notices that stand, by what they are about
  std::vector<QString> confirmedNow_;    // captions confirmed since the last Settled
  QString editing_;
  std::vector<Press> presses_;
  std::map<quint64, Frame> frames_;
  // The press being given, and what was told meanwhile.
  std::optional<Press> pressing_;
  QStringList toldPressing_;
  std::vector<Violation> violations_;
  Counts counts_;
};

}  // namespace k9t::testing
