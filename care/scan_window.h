// "查找控制器…": probes device IDs at one or every usual baud rate.
#pragma once

#include <memory>
#include <optional>

#include "care_window.h"

namespace k9t::care {

class ScanWindow : public CareWindow {
  Q_OBJECT
 public:
  ScanWindow(LineOwner& main, ScreenHost& host);
  ~ScanWindow() override;

  QLineEdit* FirstIdBox;
  QLineEdit* LastIdBox;
  QComboBox* BaudChoice;  // "全部常用波特率", then each usual rate
  QLineEdit* WaitBox;     // ms beyond the wire time
  QPushButton* StartButton;
  QTableWidget* Found;
  QPushButton* UseButton;  // "使用"

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  void use();
  std::unique_ptr<ScanJob> job_;
};

}  // namespace k9t::care
