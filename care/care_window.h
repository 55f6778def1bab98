// What the care tools' windows have in common.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "care/jobs.h"

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace k9t {
class LineOwner;
class ScreenHost;
class Settings;
}  // namespace k9t

namespace k9t::care {

// What the tool windows have in common: the port, device ID and baud rate
// (taken from the main screen's boxes), a progress bar, "取消", a status
// line, and the run on the borrowed line.
class CareWindow : public QDialog {
  Q_OBJECT
 public:
  CareWindow(LineOwner& main, ScreenHost& host, const QString& title);
  ~CareWindow() override;

  QLineEdit* PortBox;
  QLineEdit* IdBox;
  QLineEdit* BaudBox;
  QProgressBar* Progress;
  QPushButton* CancelButton;  // "取消"
  QLabel* Status;

  bool running() const;

 protected:
  // The target the boxes give; nothing (and the reason in the status line)
  // when they do not give one.
  std::optional<Target> target(bool needId = true);
  // Borrows the main screen's line and runs `job` on it; `done` runs when
  // it ends, after the main screen has the line back.
  bool run(const Target& target, Job* job, std::function<void()> done);
  void say(const QString& text, bool trouble = false);
  // The rows of the port, device ID and baud rate boxes, in that order.
  void AddLineRows(QFormLayout* form);
  // As "取消" does: the run stops once the job has finished what it must.
  void cancel();
  // Where the last folder and file are kept; none without the program.
  Settings* settings() const;
  // Esc (reject) and Ctrl+W close the window as its own close does: a run
  // is cancelled first.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  // The controls that start work: disabled while a run is on.
  virtual void setIdle(bool idle) = 0;

  LineOwner& main;
  ScreenHost& host;

 private:
  void finished();
  std::unique_ptr<Runner> runner_;
  std::function<void()> done_;
};

}  // namespace k9t::care
