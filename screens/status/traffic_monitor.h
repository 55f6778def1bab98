// The traffic monitor: one window for the whole program that lists what the
// tap saw on the line, whichever screen had it: one line per frame written
// or received, with its time to the millisecond, its direction, its bytes
// in hex and what it means; the pieces the port delivered a reply in are
// folded into that reply's line (their count and the largest gap between
// them). Rejected and discarded bytes stand in red. It keeps a bounded
// number of lines in memory; "另存为…" writes the shown lines to a file, and
// "记录到文件…" logs every frame to a file for as long as the operator wants.
//
// The list is a model and a view with rows of one height, fed from the tap
// in batches on a timer while the window is shown, so that a busy line
// costs a few row insertions a second, not a text layout per frame.
#pragma once

#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "link/traffic.h"
#include "screens/file_log.h"
#include "screens/save_text.h"
#include "screens/status/traffic_lines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;

namespace k9t {

class Settings;
class TrafficRows;

class TrafficMonitor : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultLineLimit = 5000;
  static constexpr int kLeastLineLimit = 100;
  static constexpr int kMostLineLimit = static_cast<int>(Traffic::kDefaultCapacity);
  // How often the list takes in what the tap holds while it is shown.
  static constexpr int kBatchMs = 500;

  // With `settings`, the filter and the line limit start as last chosen
  // and are remembered as they change. Esc and Ctrl+W close the window.
  explicit TrafficMonitor(const Traffic& tap, Settings* settings = nullptr,
                          QWidget* parent = nullptr);
  ~TrafficMonitor() override;

  // The lines shown, oldest first, once what the tap holds is taken in
  // (unless paused or hidden).
  QStringList lines();
  bool lineIsRed(int i) const;
  // Takes in what the tap holds now, as the timer does.
  void takeIn();

  void setPaused(bool paused);
  bool paused() const { return paused_; }
  void setErrorsOnly(bool errorsOnly);
  void setLineLimit(int lines);
  int lineLimit() const { return limit_; }
  // Follows the newest line; scrolling up turns it off, to the end on.
  void setFollowing(bool follow);
  bool following() const { return following_; }
  void clear();
  // "另存为…"; tests answer the question of where.
  void saveAs();
  void setFileChooser(FileChooser choose);
  // Ctrl+F: the find bar; find() goes to the next (or the previous) line
  // holding the text, and says when there is none.
  void showFind();
  bool find(const QString& text, bool backwards = false);
  FileLog& log() { return *log_; }

  QListView* List;
  QPushButton* Pause;
  QPushButton* Clear;
  QPushButton* Save;
  QCheckBox* Follow;
  QComboBox* Filter;  // all, errors only
  QComboBox* ScreenFilter;
  QComboBox* FunctionFilter;
  QComboBox* DirectionFilter;
  QSpinBox* Limit;
  QLabel* Count;
  QWidget* FindBar;
  QLineEdit* FindText;
  QLabel* FindState;
  LogControls* Log;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void catchUp(std::vector<TrafficLine>* out, quint64* lastSeen, TrafficFolder* folder,
               std::size_t most, quint64* lost);
  void refilter();
  void updateCount();
  void scrolled();
  // The remembered filter and line limit, or the defaults.
  void takeSettings();
  // Every frame since the last write, as lines of the log.
  void collectLog(QByteArray* into);

  const Traffic& tap_;
  Settings* settings_;
  bool taking_ = false;  // the settings are being applied
  std::unique_ptr<TrafficRows> rows_;
  TrafficFolder folder_;
  quint64 lastSeen_ = 0;  // the number of the last tap entry taken in
  int limit_ = kDefaultLineLimit;
  bool paused_ = false;
  bool following_ = true;
  bool moving_ = false;  // the list scrolls by the program, not the operator
  QTimer batch_;
  FileChooser choose_;
  // The log to a file reads the tap on its own, whatever is shown.
  std::unique_ptr<FileLog> log_;
  TrafficFolder logFolder_;
  quint64 logSeen_ = 0;
};

}  // namespace k9t
