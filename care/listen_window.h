// "只监听…": another master's traffic on the line, heard and never answered:
// the port (or a transparent serial server) opened only to read, while the
// main screen has lent its line and every screen refuses every command
// ("只监听：不发送"). Each request with its reply, named by the register
// map, and the figures in the strip; a log file if one is chosen.
#pragma once

#include <QStringList>
#include <memory>

#include "care/care_window.h"

class QPlainTextEdit;
class QTimer;

namespace k9t::care {

class Listening;

class ListenWindow : public CareWindow {
  Q_OBJECT
 public:
  ListenWindow(LineOwner& main, ScreenHost& host);
  ~ListenWindow() override;

  QLineEdit* LogBox;  // empty: no log file
  QPushButton* StartButton;
  QPushButton* StopButton;
  QLabel* Figures;  // frames, CRC errors, replies missing
  QPlainTextEdit* Heard;

  bool listening() const;

 protected:
  void setIdle(bool idle) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void start();
  void stop();
  void flush();
  std::unique_ptr<Listening> listening_;
  // Lines heard since the list was last brought up to date: it takes them in
  // five times a second, not one by one (a busy line brings 700 a second).
  QStringList pending_;
  QTimer* shower_;
};

}  // namespace k9t::care
