// The line of a care tool: one serial control with reply matching, as every
// screen has, and a job that asks it one request at a time. The runner
// writes what the job asks for, hands the job the reply that answers that
// very request (a late answer to an earlier one never counts), repeats a
// request that got no answer as often as the job allows, and tells the job
// when the line is gone. The windows and the command line run the same
// jobs on it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "link/comm_control.h"
#include "link/module1.h"

namespace k9t::care {

struct Request {
  enum class Kind {
    Read,      // `quantity` registers from `first`
    Write,     // `values` from `first`, function 16
    WriteOne,  // values[0] into `first`, function 06
    Coil,      // coil `first` on, function 05
    SetBaud,   // the line reopens at `first` baud; nothing is sent
    SetSlave,  // the requests that follow go to device `first`
    // Nothing is sent for `waitNs`: late answers to requests given up may
    // still come meanwhile (TookLate). Then it is taken as answered.
    Wait,
  };
  Kind kind = Kind::Read;
  int first = 0;
  int quantity = 1;
  std::vector<quint16> values = {};
  // How long to wait for the answer; 0: the link's response timeout.
  qint64 waitNs = 0;
  // How often the request is written before it counts as unanswered. A
  // read, a write of a value and a stop are harmless to repeat; a command
  // that moves the machine is written once (1).
  int attempts = 3;
};

struct Outcome {
  enum class Status { Answered, Refused, NoAnswer };
  Status status = Status::NoAnswer;
  std::vector<quint16> words = {};  // a read's registers
  int exception = 0;                // the controller's exception code when refused
  // From the copy it answers being written to the answer's arrival; -1
  // without an answer.
  qint64 roundTripNs = -1;
};

class Job {
 public:
  virtual ~Job() = default;
  // The next request; nothing when the job is done.
  virtual std::optional<Request> Next() = 0;
  // The outcome of the request Next gave last.
  virtual void Took(const Request& request, const Outcome& outcome) = 0;
  // An answer to an earlier request, one already given up as unanswered,
  // sent to device `slave`: matched to that very request, never to the one
  // waited for now. Most jobs have no use for it.
  virtual void TookLate(const Request& request, int slave, const Outcome& outcome) {
    (void)request, (void)slave, (void)outcome;
  }
  // The line the job runs on, open, before its first request: for a job
  // that looks at the line itself (its figures, the adapter's echo).
  virtual void Attached(const CommControl& line) { (void)line; }
  // The line is gone (or could not be opened); no request follows.
  virtual void LineLost(const QString& why) = 0;
  // The operator asked to stop: the job finishes what must be finished.
  virtual void Cancel() = 0;
  // Work done and to do, and what is being done, for a progress bar.
  virtual int Done() const = 0;
  virtual int Total() const = 0;
};

// Where the tool reaches the controller: the port box's text (a number or a
// device name), the device ID and the baud rate.
struct Target {
  QString port;
  int id = 1;
  int baud = 9600;
};
// The runner steps when there is something to do, on a deadline timer: as
// soon as the link's free-line rule lets the next request go (the awaited
// reply matched or given up, 3.5 characters after the last byte, the
// turnaround), or when the wait for an answer is over; never on the next
// beat of a free-running clock. kTickMs is the longest it sleeps all the
// same, should something change that no deadline foresaw.
class Runner : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 100;

  explicit Runner(std::unique_ptr<SerialLine> line, QObject* parent = nullptr);
  ~Runner() override;

  // Opens the line at the target and starts the job; false, with the reason,
  // when the line cannot be opened (the job is then not started).
  bool Start(const Target& target, Job* job, QString* error);
  // Passes the operator's cancel on to the job.
  void Cancel();
  bool Running() const { return job_ != nullptr; }

  // One step; the deadline timer calls it, tests call it with their own
  // clock. It arms the timer for the next thing due.
  void Tick();
  CommControl& control() { return control_; }
  // When it is not the runner's own.
  void setTimerEnabled(bool on) { timerEnabled_ = on; }

 signals:
  void progress(int done, int total);
  // The job has nothing more to ask, or the line is gone. The line is
  // closed by then.
  void finished();

 private:
  void onComm();
  // A reply to a copy of the request waited for now.
  void onAnswer(const QByteArray& bytes);
  void onFault(const QString& message);
  void step();
  void send();
  void finish();
  void take(const Outcome& outcome);
  // The outcome a reply gives `request`; nothing when it is not its answer.
  std::optional<Outcome> decode(const Request& request, int slave, const QByteArray& bytes);
  // Arms the timer for the next thing due: the line free, or the answer's
  // wait over.
  void arm();

  CommControl control_;
  Module1 link_;
  QTimer timer_;
  bool timerEnabled_ = true;
  Job* job_ = nullptr;
  std::optional<Request> current_;
  int attempt_ = 0;
  quint64 firstSeq_ = 0;  // the first copy of the current request
  QByteArray frame_;      // what each copy carries
  qint64 sentNs_ = 0;
  bool waiting_ = false;
  qint64 pauseUntilNs_ = -1;  // a Wait under way
  // The requests written, by the sequence number of each copy, for an
  // answer that comes after they were given up; as many as the link keeps.
  struct Sent {
    quint64 seq;
    Request request;
    int slave;
  };
  std::deque<Sent> sent_;
};

}  // namespace k9t::care
