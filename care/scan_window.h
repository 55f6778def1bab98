// "查找控制器…": probes device IDs at one or every usual baud rate.
#pragma once

#include <QElapsedTimer>
#include <memory>
#include <optional>

#include "care/care_window.h"
#include "screens/line_owner.h"

class QCheckBox;

namespace k9t::care {

class ScanWindow : public CareWindow {
  Q_OBJECT
 public:
  ScanWindow(LineOwner& main, ScreenHost& host);
  ~ScanWindow() override;

  QLineEdit* FirstIdBox;
  QLineEdit* LastIdBox;
  QComboBox* BaudChoice;  // "全部常用波特率" (the main screen's first), then each usual rate
  QCheckBox* AllBox;      // "查找全部": the sweep goes on after the first controller
  QLineEdit* WaitBox;     // ms beyond the wire time
  QPushButton* StartButton;
  QTableWidget* Found;
  QPushButton* UseButton;  // "使用": on a found row, during the sweep too

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  void use();
  void finished();
  // Closes the window and connects the main screen to the row chosen.
  void connectChosen();
  std::unique_ptr<ScanJob> job_;
  int mainBaud_;  // the main screen's rate, asked first
  QElapsedTimer clock_;
  // "使用" during a sweep: it stops, then the main screen connects.
  std::optional<LineOwner::Connection> chosen_;
};

}  // namespace k9t::care
