// The machine's acceptance run: named steps, each carried out through the
// care runner one request at a time, each with its result (passed, failed
// with the reason in words, skipped) and its evidence (what was written,
// what was read back, how long it took). A command that moves the machine
// goes once per step; when its echo does not come the step fails and the
// command is not written again. The run puts back the registers it
// overwrote, and never asks the controller to save.
#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "care/parameters.h"
#include "care/program.h"
#include "care/program_jobs.h"
#include "care/runner.h"

namespace k9t::care {

enum class CommissionStep { Line, Controller, Home, Angles, Jog, Project, Program };

// Every step, in the order of a run.
const std::vector<CommissionStep>& CommissionSteps();
// "line", "controller", ... as the command line names them.
QString StepName(CommissionStep step);
std::optional<CommissionStep> StepFromName(const QString& name);
// "线路", "控制器", "回零" ..., in the program's language.
QString StepTitle(CommissionStep step);
// Whether the step moves the machine (and so needs the operator's go ahead).
bool StepMoves(CommissionStep step);

struct StepResult {
  enum class Status { NotRun, Passed, Failed, Skipped };
  CommissionStep step = CommissionStep::Line;
  int motor = 0;  // 1 or 2 for a motor's step, 0 otherwise
  Status status = Status::NotRun;
  QString reason;                   // why it failed, or was skipped or not run
  QStringList evidence;             // one line a fact: written, read back, timed
  qint64 wireNs = 0;                // the wire time of the requests and their replies
  qint64 motionNs = 0;              // the measured time from a move's echo to its read-back
  qint64 startNs = -1, endNs = -1;  // since the run's start
};
QString StatusText(StepResult::Status status);
// "回零（电机1）": the step's title with its motor.
QString StepTitle(const StepResult& result);

// A sample of the project's run, for the plot.
struct RunSample {
  qint64 ms;                        // since the project's start
  qint32 coordinate1, coordinate2;  // hundredths of a degree
  int step;
  quint32 runs;
};

// A register put back at the end of the run.
struct PutBack {
  int number;  // the first register
  std::vector<quint16> values;
  bool done = false;  // written and read back equal
  QString note;       // what went wrong when not done
};

struct CommissionSettings {
  Target target;
  std::optional<Snapshot> reference;
  QString referenceName;
  int cycles = 3;
  QSet<CommissionStep> skipped;
  // The operator's go ahead for the steps that move the machine.
  bool goAhead = false;
  // How near a read-back coordinate must be to its target.
  int toleranceHundredths = 10;
};

// The line test behind the "line" step: a job of its own run inside the
// commissioning run, its figures in words for the report.
class LineStepJob : public Job {
 public:
  // A verdict and the figures (one "name: value" a line).
  virtual bool good() const = 0;
  virtual QString verdict() const = 0;
  virtual QStringList figures() const = 0;
};
using LineStepFactory = std::function<std::unique_ptr<LineStepJob>(const Target&)>;

class CommissionJob : public Job {
 public:
  static constexpr int kCyclesMax = 100;
  static constexpr qint64 kPollNs = 50'000'000;
  static constexpr qint64 kJogNs = 400'000'000;
  static constexpr qint64 kStopTimeoutNs = 5'000'000'000;
  static constexpr qint64 kCycleTimeoutNs = 60'000'000'000;
  // A stop is written until it is answered, this often at most.
  static constexpr int kStopAttempts = 10;

  explicit CommissionJob(CommissionSettings settings, LineStepFactory line = nullptr);
  ~CommissionJob() override;

  std::optional<Request> Next() override;
  void Took(const Request& request, const Outcome& outcome) override;
  void TookLate(const Request& request, int slave, const Outcome& outcome) override;
  void Attached(const CommControl& line) override { line_ = &line; }
  void LineLost(const QString& why) override;
  void Cancel() override;
  int Done() const override;
  int Total() const override;

  const CommissionSettings& settings() const { return settings_; }
  const std::vector<StepResult>& results() const { return results_; }
  bool cancelled() const { return cancelled_; }
  const QString& lineLost() const { return lineLost_; }
  bool allPassed() const;
  // The controller's parameters as read, and how they compare with the
  // reference (when there is one).
  const Values& parameters() const { return parameters_; }
  std::vector<ShownRow> parameterRows() const;
  const std::optional<Program>& program() const { return program_; }
  const std::vector<RunSample>& samples() const { return samples_; }
  const std::vector<PutBack>& putBacks() const { return putBacks_; }
  // The stops written at a cancel, each with its outcome in words.
  const QStringList& stops() const { return stops_; }
  // The line step's verdict and figures (empty when it did not run).
  const QString& lineVerdict() const { return lineVerdict_; }
  const QStringList& lineFigures() const { return lineFigures_; }
  // The answered device ID and baud rate; -1 when not read.
  int answeredId() const { return answeredId_; }
  qint64 answeredBaud() const { return answeredBaud_; }
  qint64 elapsedNs() const { return now(); }
  // The clock the run's time-outs go by: by default the wall clock from the
  // run's start; a test gives the line's own.
  void setClock(std::function<qint64()> clock) {
    clockFn_ = std::move(clock);
    startNs_ = clockFn_();
  }
  qint64 windDownWireNs() const { return windDownWireNs_; }

  // Called as each step starts and as it ends.
  std::function<void(const StepResult&)> onStepStarted, onStepDone;

 private:
  struct Item {
    Request request;
    QString what;
    std::function<void(const Outcome&)> then = nullptr;
    // A poll: a missing answer is counted, not a failure.
    bool poll = false;
    // Carried out after a cancel or a failure too (the stops, the put-backs).
    bool windDown = false;
    // Called instead of failing the step when it gets no answer or a refusal.
    std::function<void(const Outcome&)> otherwise = nullptr;
  };
  using Stage = std::function<void()>;
  void stage(Stage s) { stages_.push_back(std::move(s)); }
  void push(Item item) { queue_.push_back(std::move(item)); }
  void pushFront(Item item) { queue_.push_front(std::move(item)); }
  // Begins the next step or the wind-down; false when all is done.
  bool advance();
  void begin(CommissionStep step);
  void end(StepResult::Status status, const QString& reason = {});
  void fail(const QString& reason);
  StepResult& current() { return results_[static_cast<std::size_t>(index_)]; }
  void note(const QString& line);
  qint64 now() const { return clockFn_ ? clockFn_() - startNs_ : clock_.nsecsElapsed(); }
  int baud() const { return settings_.target.baud; }

  void prepare();
  void pushController();
  void pushHome(int motor);
  void pushAngles(int motor);
  void pushAngle(int motor, int index, bool back);
  void pushJog(int motor, bool forward);
  void pushProject();
  void pollProject();
  void pushStopProject();
  void pushPutBacks();
  void pushCancelStops();
  // A single-run or homing coil, then the read-back until the motor stands
  // at `expected` (within the tolerance) or the time is out.
  void pushMove(int motor, int coil, const QString& what, std::int64_t expected,
                std::function<void(qint64 motionNs)> done, bool verbose = true);
  void pollMotor(int motor, std::int64_t expected, qint64 echoNs, qint64 timeoutNs,
                 std::function<void(qint64)> done);
  // The stop of one motor, written until answered; `then` once it is.
  void pushStopMotor(int motor, std::function<void()> then = nullptr);
  // 00004, written until answered, before anything else.
  void pushEmergencyStop();
  // After a stop: the read-back until the motor stands still.
  void pollStopped(int motor, qint64 stopNs, std::function<void()> then);
  void finishSub();
  QString reasonFor(const Item& item, const Outcome& outcome) const;
  qint64 moveTimeoutNs(int motor, std::int64_t distance) const;
  void remember(int number, int quantity);
  Item writePair(int number, std::uint32_t value, const QString& what);

  CommissionSettings settings_;
  LineStepFactory lineFactory_;
  std::unique_ptr<LineStepJob> lineJob_;
  const CommControl* line_ = nullptr;  // the runner's, for the line test
  std::unique_ptr<ProgramReadJob> programJob_;
  Job* sub_ = nullptr;
  std::vector<StepResult> results_;
  int index_ = -1;  // the step under way
  bool winding_ = false;
  bool finished_ = false;
  bool prepared_ = false;
  bool unsafe_ = false;  // a stop went unanswered: nothing more moves
  bool cancelled_ = false;
  QString lineLost_;
  std::deque<Item> queue_;
  std::deque<Stage> stages_;
  int epoch_ = 0;  // counts the times the stages were cut short
  std::optional<Item> item_;
  QStringList problems_;  // what the step under way found wrong
  qint64 windDownWireNs_ = 0;
  std::int64_t coordinate_[2] = {0, 0};
  QElapsedTimer clock_;
  std::function<qint64()> clockFn_;
  qint64 startNs_ = 0;

  // The registers as found, before any write of the run.
  Values found_;
  QSet<int> overwritten_;  // first registers of what the run wrote
  std::vector<PutBack> putBacks_;
  QStringList stops_;
  Values parameters_;
  std::optional<Program> program_;
  std::vector<RunSample> samples_;
  QString lineVerdict_;
  QStringList lineFigures_;
  int answeredId_ = -1;
  qint64 answeredBaud_ = -1;
  int lostPolls_ = 0;
  // The project step's counts.
  quint32 runsAtStart_ = 0;
  int cyclesToSee_ = 0;
  int projectTotal_ = 0;
  qint64 projectStartNs_ = 0;
  QSet<int> stepsSeen_;
  QString angleThere_;  // where the last angle's move ended
};

}  // namespace k9t::care
