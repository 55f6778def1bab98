// "记录到文件…": a log that grows while the program runs, in a file the
// operator picks. Lines gather in memory and go to the file at least twice
// a second, each write checked; the file is only ever added to (an existing
// file keeps what it had) and never grows past the size the operator set.
// At that size, or when a write fails (a full disk), the log stops with
// what it had and says so in words.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "files/safe_file.h"
#include "screens/save_text.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace k9t {

class FileLog : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFlushMs = 500;
  static constexpr int kDefaultLimitMiB = 100;
  static constexpr int kMostLimitMiB = 4096;

  // What the log takes in just before each write: the lines that came since.
  using Collect = std::function<void(QByteArray* into)>;

  explicit FileLog(QObject* parent = nullptr, files::WriteSteps* steps = nullptr);
  ~FileLog() override;

  void setCollect(Collect collect) { collect_ = std::move(collect); }
  // Opens `path` for at most `limitBytes`; `header` goes first into a file
  // that is still empty. False with the reason in `error`.
  bool start(const QString& path, qint64 limitBytes, const QByteArray& header, QString* error);
  // One line, ending in '\n'; it goes to the file with the next write.
  void add(const QByteArray& line);
  // Writes what waits and closes the file. The operator's own stop: ended()
  // comes with no reason unless the last write failed.
  void stop();
  // Takes in and writes now (the timer does this every kFlushMs).
  void flush();

  bool running() const { return file_.isOpen(); }
  QString path() const { return file_.path(); }
  qint64 size() const { return file_.size(); }
  qint64 limit() const { return file_.limit(); }
  // Why the last log ended, in words; empty when the operator stopped it.
  const QString& lastEnd() const { return lastEnd_; }

 signals:
  void ended(const QString& why);
  void written();

 private:
  void end(const QString& why);

  files::AppendFile file_;
  QTimer timer_;
  QByteArray waiting_;
  Collect collect_;
  QString lastEnd_;
};

// The button, the size bound and the state of one log, for a window's tool
// bar or a screen: "记录到文件…" asks for the file and starts, "停止记录"
// stops; the end of a log at its bound or by a failed write is told in a
// message box that does not hold up the window.
class LogControls : public QWidget {
  Q_OBJECT
 public:
  // `suggestedName` is offered in the file dialog; `header` as for start().
  LogControls(FileLog& log, QString suggestedName, QByteArray header, QWidget* parent = nullptr);

  void setFileChooser(FileChooser choose) { choose_ = std::move(choose); }
  // Called when a log starts, before its first line.
  void onStart(std::function<void()> begin) { begin_ = std::move(begin); }
  // "记录到文件…" / "停止记录".
  void toggle();

  QPushButton* Record;
  QSpinBox* LimitMiB;
  QLabel* State;

 private:
  void showState();

  FileLog& log_;
  QString suggestedName_;
  QByteArray header_;
  FileChooser choose_;
  std::function<void()> begin_;
};

// The program's chooser for a log: a save dialog that does not ask about
// replacing a file, since the log adds to it.
QString ChooseLogFile(QWidget* parent, const QString& suggestedName);

}  // namespace k9t
