// The screen host: which form is shown, and the hand-off of the line from
// one form to the next. A form is created when it is shown and destroyed
// when it is left, so each visit starts from the design texts.
#pragma once

#include <QMargins>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "link/line/serial_line.h"
#include "link/traffic.h"
#include "screens/autorun/autorun_record.h"
#include "screens/screen.h"
#include "screens/screen_host.h"
#include "screens/status/traffic_monitor.h"

namespace k9t {

class Dialogs;
class Module1;

class Host : public ScreenHost {
 public:
  using FormFactory = std::function<std::unique_ptr<Screen>(Module1&, ScreenHost&)>;
  using LineFactory = std::function<std::unique_ptr<SerialLine>()>;

  Host(Module1& link, Dialogs& dialogs, LineFactory lines);
  ~Host() override;

  void RegisterForm(int number, FormFactory factory);
  // A form class with its screen number kNumber and a (Module1&,
  // ScreenHost&) constructor.
  template <class Form>
  void RegisterForm() {
    RegisterForm(Form::kNumber, [](Module1& link, ScreenHost& host) -> std::unique_ptr<Screen> {
      return std::make_unique<Form>(link, host);
    });
  }

  void Show(int number) override;
  bool CanShow(int number) const override { return factories_.count(number) != 0; }
  bool Ask(const QString& title, const QString& text) override;
  void Question(const QString& title, const QString& text,
                std::function<void(bool)> answered) override;
  void Tell(const QString& title, const QString& text, const QString& about = {}) override;
  void Withdraw(const QString& about, const QString& words = {}) override;
  void Inform(const QString& title, const QString& text) override;
  void Quit() override;
  std::unique_ptr<SerialLine> NewLine() override { return lines_(); }
  Traffic* Tap() override { return &traffic_; }
  // The program keeps its settings in `settings` (not owned); without,
  // the screens and windows start from their design values.
  void KeepSettings(Settings* settings) { settings_ = settings; }
  Settings* KeptSettings() override { return settings_; }
  // The auto-run monitor's plot samples and log live as long as the program.
  AutoRunRecord* KeptAutoRun() override { return &autoRun_; }

  Screen* current() const { return current_.data(); }
  // The window the current form is shown in: the form itself, or, for a
  // form larger than the room its screen has, a scroll area holding it.
  QWidget* window() const;

  // The one traffic monitor of the program, created when first asked for;
  // the status strip of every screen and F12 open it.
  void ShowMonitor();
  TrafficMonitor* monitor() const { return monitor_.get(); }

 private:
  // Shows the form at its design size: as its own window when it fits the
  // available area of its screen, else scrolling inside a window that fits.
  void Present(Screen& form);

  Module1& link_;
  Dialogs& dialogs_;
  LineFactory lines_;
  Settings* settings_ = nullptr;
  std::map<int, FormFactory> factories_;
  // Declared before current_: it outlives the forms that report to it.
  Traffic traffic_;
  AutoRunRecord autoRun_;
  std::unique_ptr<TrafficMonitor> monitor_;
  QPointer<Screen> current_;
  // The frame the window system put around the window shown last.
  QMargins frame_;
  std::unique_ptr<QObject> fitter_;  // the other windows fit as well
};

}  // namespace k9t
