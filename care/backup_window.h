// "备份参数…": reads every parameter and step into a file.
#pragma once

#include <memory>
#include <optional>

#include "care/care_window.h"

namespace k9t::care {

class BackupWindow : public CareWindow {
  Q_OBJECT
 public:
  BackupWindow(LineOwner& main, ScreenHost& host);
  ~BackupWindow() override;

  QLineEdit* FileBox;
  QPushButton* BrowseButton;
  QPushButton* StartButton;

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  // The file box holds the name made of the device ID and the time, in the
  // folder last used, while the operator has given no name of their own.
  void refreshDefaultName();
  std::unique_ptr<ReadJob> job_;
  QString path_;
  QString defaultPath_;
};

}  // namespace k9t::care
