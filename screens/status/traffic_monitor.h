// The traffic monitor: one window for the whole program that lists what the
// tap saw on the line, whichever screen had it: every frame written and
// every piece received, with its time to the millisecond, its direction,
// its bytes in hex and what it means. Rejected and discarded bytes stand in
// red. It keeps a bounded number of lines in memory and nothing on disk;
// "另存为…" writes the shown lines to a file the operator chooses.
#pragma once

#include <QWidget>
#include <deque>

#include "save_text.h"
#include "traffic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace k9t {

class Settings;

class TrafficMonitor : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultLineLimit = 5000;
  static constexpr int kLeastLineLimit = 100;
  static constexpr int kMostLineLimit = static_cast<int>(Traffic::kDefaultCapacity);

  // With `settings`, the filter and the line limit start as last chosen
  // and are remembered as they change. Esc and Ctrl+W close the window.
  explicit TrafficMonitor(const Traffic& tap, Settings* settings = nullptr,
                          QWidget* parent = nullptr);

  // One entry as a line of the list.
  static QString LineOf(const TrafficEntry& entry);
  // Rejected or discarded: shown in red, and kept by the errors-only filter.
  // The words the monitor shows for a kind ("应答已接受").
  static QString KindText(TrafficKind kind);
  static bool IsError(TrafficKind kind);
  // Shown in grey: an answer to a request no longer waited for.
  static bool IsMuted(TrafficKind kind);

  // The lines shown, oldest first.
  QStringList lines() const;
  bool lineIsRed(int i) const;

  void setPaused(bool paused);
  bool paused() const { return paused_; }
  void setErrorsOnly(bool errorsOnly);
  void setLineLimit(int lines);
  int lineLimit() const { return limit_; }
  void clear();
  // "另存为…"; tests answer the question of where.
  void saveAs();
  void setFileChooser(FileChooser choose) { choose_ = std::move(choose); }

  QPlainTextEdit* List;
  QPushButton* Pause;
  QPushButton* Clear;
  QPushButton* Save;
  QComboBox* Filter;
  QSpinBox* Limit;
  QLabel* Count;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QString text;
    bool error;
    bool muted = false;
  };
  void catchUp();
  void add(Row row);
  void append(const Row& row);
  void removeFirstShown();
  void rebuild();
  bool passes(const Row& row) const { return !errorsOnly_ || row.error; }
  void updateCount();
  // The remembered filter and line limit, or the defaults.
  void takeSettings();

  const Traffic& tap_;
  Settings* settings_;
  bool taking_ = false;  // the settings are being applied
  std::deque<Row> rows_;
  int shownRows_ = 0;
  quint64 lastSeen_ = 0;  // the number of the last tap entry taken in
  int limit_ = kDefaultLineLimit;
  bool paused_ = false;
  bool errorsOnly_ = false;
  FileChooser choose_;
};

}  // namespace k9t
