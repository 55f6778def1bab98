// What a screen needs from the program around it: the hand-off to another
// screen, message boxes, the end of the program and the line its serial
// control runs on.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace k9t {

class AutoRunRecord;
class SerialLine;
class Settings;
class Traffic;

class ScreenHost {
 public:
  virtual ~ScreenHost() = default;

  // Leaves the shown screen (closes its port, unloads it) and shows screen
  // `number`, whose load runs at once. Does nothing for a screen that the
  // program does not have.
  virtual void Show(int number) = 0;
  virtual bool CanShow(int number) const = 0;

  // A modal question with Yes and No; true for Yes (the care tools').
  virtual bool Ask(const QString& title, const QString& text) = 0;
  // A question that holds up nothing: `answered` gets the answer (No when
  // it is closed), and the screen moves nothing until then.
  virtual void Question(const QString& title, const QString& text,
                        std::function<void(bool)> answered) {
    answered(Ask(title, text));
  }
  // A notice that does not hold up the screen nor take its input. `about`
  // names what it is about: a notice about the same thing replaces it.
  virtual void Tell(const QString& title, const QString& text, const QString& about = {}) = 0;
  // The notice about `about` is outdated: it goes, or says `words` instead.
  virtual void Withdraw(const QString& about, const QString& words = {}) {
    (void)about;
    (void)words;
  }
  // A message about the program itself ("关于"), not a warning.
  virtual void Inform(const QString& title, const QString& text) { Tell(title, text); }

  // Ends the program at once.
  virtual void Quit() = 0;

  // The byte line under a new screen's serial control.
  virtual std::unique_ptr<SerialLine> NewLine() = 0;

  // The program-wide tap every screen's line reports to; none by default.
  virtual Traffic* Tap() { return nullptr; }

  // The settings the program keeps between runs; none by default, so that
  // a screen without the program keeps its design values.
  virtual Settings* KeptSettings() { return nullptr; }

  // What the auto-run monitor keeps from one visit to the next (its plot's
  // samples, its log); none by default, so that each visit keeps its own.
  virtual AutoRunRecord* KeptAutoRun() { return nullptr; }
};

}  // namespace k9t
