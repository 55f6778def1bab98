// "比较参数…": a file against the controller or another file.
#pragma once

#include <memory>
#include <optional>

#include "care/care_window.h"

namespace k9t::care {

class ComparisonTable;

class CompareWindow : public CareWindow {
  Q_OBJECT
 public:
  CompareWindow(LineOwner& main, ScreenHost& host);
  ~CompareWindow() override;

  QLineEdit* FileBox;
  QLineEdit* OtherFileBox;  // for two files
  QButtonGroup* Against;    // 0: the controller, 1: another file
  QPushButton* StartButton;
  ComparisonTable* Table;

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  void show(const Snapshot& left, const Snapshot& right, const QString& rightTitle);
  std::unique_ptr<ReadJob> job_;
  std::optional<Snapshot> file_;
};

}  // namespace k9t::care
