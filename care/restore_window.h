// "恢复参数…": writes the ticked differences of a file, reads them back, offers the save.
#pragma once

#include <memory>
#include <optional>

#include "care/care_window.h"

namespace k9t::care {

class ComparisonTable;

class RestoreWindow : public CareWindow {
  Q_OBJECT
 public:
  RestoreWindow(LineOwner& main, ScreenHost& host);
  ~RestoreWindow() override;

  QLineEdit* FileBox;
  QPushButton* ReadButton;   // "读取并比较"
  QPushButton* WriteButton;  // "写入勾选项"
  ComparisonTable* Table;

 protected:
  void setIdle(bool idle) override;

 private:
  void readAndCompare();
  void write();
  void written();
  // Reads the controller again after a write and compares anew; `said`
  // (what the write did) stays in the status line, and the save is offered
  // when `offerSave`.
  void readAgain(const QString& said, bool trouble, bool offerSave);
  void offerToSave();
  void save();
  std::unique_ptr<ReadJob> read_;
  std::unique_ptr<RestoreJob> restore_;
  std::unique_ptr<SaveJob> save_;
  std::optional<Snapshot> file_, controller_;
  Target target_;
};

}  // namespace k9t::care
