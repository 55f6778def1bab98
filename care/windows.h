// The care tools' windows, reached from the main screen's menu "工具": find
// a controller, back up, compare and restore its parameters. Each runs the
// same jobs as the command line, on a line the main screen lends it for the
// run.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

#include "jobs.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace k9t {

class Form1;
class ScreenHost;

namespace care {

// What the tool windows have in common: the port, device ID and baud rate
// (taken from the main screen's boxes), a progress bar, "取消", a status
// line, and the run on the borrowed line.
class CareWindow : public QDialog {
  Q_OBJECT
 public:
  CareWindow(Form1& main, ScreenHost& host, const QString& title);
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
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  // The controls that start work: disabled while a run is on.
  virtual void setIdle(bool idle) = 0;

  Form1& main;
  ScreenHost& host;

 private:
  void finished();
  std::unique_ptr<Runner> runner_;
  std::function<void()> done_;
};

class ScanWindow : public CareWindow {
  Q_OBJECT
 public:
  ScanWindow(Form1& main, ScreenHost& host);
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

// A table of registers with a file's value against another's, differences
// highlighted; with ticks for the restore.
class ComparisonTable;

class BackupWindow : public CareWindow {
  Q_OBJECT
 public:
  BackupWindow(Form1& main, ScreenHost& host);
  ~BackupWindow() override;

  QLineEdit* FileBox;
  QPushButton* BrowseButton;
  QPushButton* StartButton;

 protected:
  void setIdle(bool idle) override;

 private:
  void start();
  std::unique_ptr<ReadJob> job_;
  QString path_;
};

class CompareWindow : public CareWindow {
  Q_OBJECT
 public:
  CompareWindow(Form1& main, ScreenHost& host);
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

class RestoreWindow : public CareWindow {
  Q_OBJECT
 public:
  RestoreWindow(Form1& main, ScreenHost& host);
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
  void save();
  std::unique_ptr<ReadJob> read_;
  std::unique_ptr<RestoreJob> restore_;
  std::unique_ptr<SaveJob> save_;
  std::optional<Snapshot> file_, controller_;
  Target target_;
};

class ComparisonTable : public QWidget {
  Q_OBJECT
 public:
  explicit ComparisonTable(QWidget* parent = nullptr);
  void show(const std::vector<Difference>& rows, const QString& leftTitle,
            const QString& rightTitle, bool tickable);
  // The ticked rows; by default every differing row the file has a value
  // for, but the device ID and the baud rate.
  QSet<Key> ticked() const;
  void setTicked(const Key& key, bool on);
  int differences() const { return differences_; }
  QTableWidget* table() const { return table_; }
  QLabel* summary() const { return summary_; }

 private:
  QTableWidget* table_;
  QLabel* summary_;
  std::vector<Difference> rows_;
  int differences_ = 0;
};

// Wires the main screen's menu "工具" to the windows.
void AttachCareTools(Form1& main, ScreenHost& host);

}  // namespace care
}  // namespace k9t
