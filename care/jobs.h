// The care tools' work, as jobs the runner carries out: find a controller,
// read its parameters and step program, write a file's values back, save.
// The windows and the command line run these same jobs.
#pragma once

#include <QSet>
#include <deque>
#include <functional>

#include "care/parameters.h"
#include "care/runner.h"

namespace k9t::care {

// A register (step 0) or a field of a step.
struct Key {
  int step;
  int number;
  bool operator==(const Key&) const = default;
};
inline size_t qHash(const Key& k, size_t seed = 0) {
  return ::qHash((k.step << 17) ^ k.number, seed);
}

// Requests in a queue, each with what to do with its answer. A request the
// controller does not answer or refuses ends the job with the reason; so
// do a lost line and a cancel. A controller paged away from its current
// step gets it back whatever ends the job, unless the line is gone.
class QueueJob : public Job {
 public:
  std::optional<Request> Next() override;
  void Took(const Request& request, const Outcome& outcome) override;
  void LineLost(const QString& why) override;
  void Cancel() override;
  int Done() const override { return done_; }
  int Total() const override { return done_ + static_cast<int>(queue_.size()); }

  // Empty when the job did what it was asked.
  const QString& error() const { return error_; }
  bool cancelled() const { return cancelled_; }

 protected:
  struct Item {
    Request request;
    QString what;  // "读取 40001 到 40012" ...
    std::function<void(const Outcome&)> then = nullptr;
    // Called instead of failing when the controller does not answer.
    std::function<void()> silent = nullptr;
    bool putBack = false;  // the current step put back: its value is known late
  };
  void Push(Item item) { queue_.push_back(std::move(item)); }
  void Fail(const QString& why, bool putBackFailed = false);
  // Puts the controller's current step back, once the queue before it is done.
  void PushPutBack();
  // Pages the controller to `step`, then checks it stands there.
  void PushPage(int step);
  // The controller stood on `step` before the job paged it.
  void NoteCurrentStep(int step) { currentStep_ = step; }

  std::deque<Item> queue_;
  QString error_;
  bool cancelled_ = false;

 private:
  int done_ = 0;
  std::optional<Item> current_;
  int currentStep_ = 0;
  bool pagedAway_ = false;
};

// Probes device IDs at one or more baud rates by reading 40017; a device
// that answers is found. The sweep stops at the first device found unless
// it is asked to find them all.
class ScanJob : public Job {
 public:
  struct Found {
    int id;
    int baud;
    int value;  // 40017 as read; -1 when the device refused the read
  };
  static constexpr int kDefaultWaitMs = 100;
  static const std::vector<int>& UsualBauds();
  // The usual rates in the order most likely first: `first` (the rate the
  // main screen uses) ahead of the others; a rate that is not one of the
  // usual ones is asked first all the same.
  static std::vector<int> BaudOrder(int first);
  // The time a probe waits: `extraMs` plus the wire time of request and reply.
  static qint64 WaitNs(int extraMs, int baud);
  // Whether the port's baud rate reaches the controller's wire: only on a
  // serial port. A device server or a gateway keeps its own rate, and the
  // built-in controller hears any: there each ID is asked once.
  static bool BaudOnWire(const QString& port);

  ScanJob(int firstId, int lastId, std::vector<int> bauds, int waitMs = kDefaultWaitMs,
          bool findAll = false);
  std::optional<Request> Next() override;
  void Took(const Request& request, const Outcome& outcome) override;
  // A controller that answers the probe of an ID already given up is found
  // all the same, at the ID that probe asked.
  void TookLate(const Request& request, int slave, const Outcome& outcome) override;
  void LineLost(const QString& why) override { error_ = why; }
  void Cancel() override { cancelled_ = true; }
  int Done() const override { return done_; }
  int Total() const override;

  const std::vector<Found>& found() const { return found_; }
  const QString& error() const { return error_; }
  bool cancelled() const { return cancelled_; }
  bool findsAll() const { return findAll_; }
  // The probe asked last (or being asked): its device ID and baud rate;
  // the first to ask before it goes out.
  int askingId() const { return askingId_; }
  int askingBaud() const { return askingBaud_; }
  // The time the probes still to ask take when none of them is answered:
  // their waits and, per probe, the time the probes so far took beyond
  // theirs (`elapsedNs` since the start). 0 once the sweep is over.
  qint64 LeftNs(qint64 elapsedNs) const;
  // Called for each device found, as it is found.
  std::function<void(const Found&)> onFound;
  // Called as each probe goes out.
  std::function<void()> onAsking;

 private:
  bool over() const;
  void find(int id, const Outcome& outcome);
  int first_, last_;
  std::vector<int> bauds_;
  int waitMs_;
  bool findAll_;
  std::size_t baudIndex_ = 0;
  int id_ = 0;  // the ID probed last
  int done_ = 0;
  int askingId_ = 0, askingBaud_ = 0;
  bool baudSet_ = false;  // the line is at bauds_[baudIndex_]
  bool slaveSet_ = false;
  std::vector<Found> found_;
  QString error_;
  bool cancelled_ = false;
};

// "正在询问 ID 7（19200 波特）；已找到 0 个控制器；最多还需 1 分 05 秒"
QString ScanProgress(const ScanJob& job, qint64 elapsedNs);
// "1 分 05 秒", "42 秒"
QString DurationText(qint64 ns);

// Reads every parameter register and the whole step program, paged step by
// step through 40040, then puts the controller's current step back.
class ReadJob : public QueueJob {
 public:
  explicit ReadJob(int deviceId);
  // What was read; whole only when error() is empty and not cancelled.
  const Snapshot& snapshot() const { return snapshot_; }

 private:
  void PushSteps();
  Snapshot snapshot_;
};

// Writes the values of `file` that differ from `controller` (as read just
// before) and are ticked, each read back to verify: the project header, the
// steps (paged as the backup pages them), the current step put back, the
// other parameters, and last the baud rate and the device ID, since
// changing them may cut the line.
class RestoreJob : public QueueJob {
 public:
  RestoreJob(const Snapshot& file, const Snapshot& controller, const QSet<Key>& ticked);
  // A plan that cannot be carried out is refused before anything is written;
  // the reason then stands in error() and the job asks for nothing.
  const QList<Key>& written() const { return written_; }
  // Written, but the read-back differed or could not be had; with the reason.
  const QList<QPair<Key, QString>>& unverified() const { return unverified_; }
  // The registers and fields that the plan writes, in its order.
  const QList<Key>& planned() const { return planned_; }

 private:
  void PushWrites(int step, const Values& values, bool linkSetting);
  QList<Key> planned_, written_;
  QList<QPair<Key, QString>> unverified_;
};

// "参数保存00001": the controller stores what it holds.
class SaveJob : public QueueJob {
 public:
  SaveJob();
};

// The registers that cut the line when changed: the device ID and the baud.
bool IsLinkSetting(int number);

}  // namespace k9t::care
