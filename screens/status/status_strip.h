// The strip under every screen: the port and its settings, a word for the
// state of the line, and the program's figures from the tap (requests
// sent, replies accepted, replies rejected for their CRC or their length,
// the last and the average response time). It reads them a few times a
// second on a timer of its own and adds nothing to the receive path. Where
// the adapter's echo is taken off what is read, it says so beside the
// settings; its context menu chooses how the echo is taken.
#pragma once

#include <QFrame>
#include <QTimer>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace k9t {

class AdapterEcho;
class CommControl;
class Settings;
class Screen;
class Traffic;

class StatusStrip : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;
  static constexpr int kRefreshMs = 500;  // twice a second: cheap, and still live
  // How long requests go unanswered before the strip says so.
  static constexpr qint64 kSilenceNs = 1'000'000'000;
  // How long a command not confirmed is named in the state word.
  static constexpr qint64 kUnconfirmedShownNs = 10'000'000'000;
  // How long the main screen goes unanswered before the strip says what to
  // check: its second line then holds the hint in place of the figures.
  static constexpr qint64 kSilenceHintNs = 3'000'000'000;
  // How long the second line says that a USB adapter's latency timer is
  // above 1 ms, and how to set it: once a run for each adapter.
  static constexpr qint64 kLatencyShownNs = 30'000'000'000;

  // Puts a strip under the design area of `screen`: the window grows by the
  // strip's height and every control keeps its place. F12 anywhere on the
  // screen asks for the traffic monitor, as the strip's button does.
  static StatusStrip* Attach(Screen& screen, const Traffic& tap);

  StatusStrip(const CommControl& control, const Traffic& tap, QWidget* parent);

  // Reads the figures now; the timer calls it.
  void refresh();

  QLabel* port() const { return port_; }
  QLabel* settings() const { return settings_; }
  QLabel* state() const { return state_; }
  QLabel* counts() const { return counts_; }
  QLabel* times() const { return times_; }
  QLabel* hint() const { return hint_; }
  QToolButton* monitorButton() const { return monitor_; }
  // The context menu's choices for the adapter's echo, for tests.
  QMenu* echoMenu() const { return echoMenu_; }
  // Where the choice goes: the program's lines, and the settings file.
  void setEchoChoice(AdapterEcho* echo, Settings* settings);

 signals:
  void monitorRequested();

 private:
  // The state word and its colour; `hint` receives what to check while the
  // main screen goes unanswered, else nothing.
  QString stateWord(QColor* colour, QString* hint) const;
  // The adapter's latency notice while it is shown; else nothing.
  QString latencyNotice();
  void chooseEcho(int choice);
  // Shows `whole` in `label`, shortened to the field's width with "…" where
  // it is longer; the whole text is then in the tooltip, with `tip`.
  void fit(QLabel* label, const QString& whole, const QString& tip = QString(),
           Qt::TextElideMode mode = Qt::ElideRight);
  void refit(QLabel* label, Qt::TextElideMode mode = Qt::ElideRight);
  void refitAll();
  void share();
  void resizeEvent(QResizeEvent* event) override;
  void showEchoMenu(const QPoint& at);

  const CommControl& control_;
  const Traffic& tap_;
  QTimer timer_;
  QLabel* port_;
  QLabel* settings_;
  QLabel* state_;
  QLabel* counts_;
  QLabel* times_;
  QLabel* hint_;
  QToolButton* monitor_;
  QHBoxLayout* top_;
  QHBoxLayout* bottom_;
  QMenu* echoMenu_;
  AdapterEcho* echo_ = nullptr;
  Settings* keptSettings_ = nullptr;
  bool mainScreen_ = false;  // the screen with the connection settings
  int screen_ = 0;           // the screen's number; 0 for a strip of no screen
  qint64 bornNs_;            // when the screen opened, on the line's clock
  qint64 latencyUntilNs_ = -1;
};

}  // namespace k9t
