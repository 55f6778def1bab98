/*
 * Runs the commissioning of a two-motor controller as a chain of steps, handing out one request at
 * a time. The caller takes a request from Next() and reports its result to Took(), which runs the
 * handler stored with that request; handlers and stages queue further work until advance() finds
 * nothing left and moves on. Moving steps need the go-ahead and first read the registers they may
 * overwrite, so that these can be written back at the end. A failed step drops its remaining work
 * and queues stops before the next step, and an unconfirmed stop bars further motion. Cancel()
 * goes straight to stops and write-backs, while LineLost() ends the run without sending anything
 * more.
 */
#include "care/commission.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "care/program_jobs.h"
#include "link/protocol/registers.h"
#include "link/rtu/modbus.h"

namespace k9t::care {
namespace {

struct Text {
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Commission)
};

// What a motor's steps use of the register map.
struct MotorMap {
  int speed, distance, direction, mode;  // 40009, 40010/40011, 40012, 40076
  int block, blockLength;                // the coordinate pair to the motor's state
  // With coordinate 40023/40024 and state 40049, as pushAngles() names them for motor 1, stateAt
  // is 26 and the block is 27 registers long.
  int coordinateAt, stateAt;             // offsets in that block
  int home, singleRun, forward, reverse, stop;
};
// The motor number is 1 or 2 and is not checked; 0, which marks a step for the whole machine,
// would index before the array.
const MotorMap& MapOf(int motor) {
  static const MotorMap maps[2] = {
      {reg::ManualSpeed1.number, reg::RunDistance1Low.number, reg::ManualDirection1.number,
       reg::PositionMode1.number, reg::Coordinate1Low.number,
       reg::Motor1State.number - reg::Coordinate1Low.number + 1, 0,
       reg::Motor1State.number - reg::Coordinate1Low.number, coil::MechZero1.number,
       coil::SingleRun1.number, coil::Forward1.number, coil::Reverse1.number, coil::Stop1.number},
      {reg::ManualSpeed2.number, reg::RunDistance2Low.number, reg::ManualDirection2.number,
       reg::PositionMode2.number, reg::Coordinate2Low.number,
       reg::Motor2State.number - reg::Coordinate2Low.number + 1, 0,
       reg::Motor2State.number - reg::Coordinate2Low.number, coil::MechZero2.number,
       coil::SingleRun2.number, coil::Forward2.number, coil::Reverse2.number, coil::Stop2.number},
  };
  return maps[motor - 1];
}

constexpr int kRunCount = 40020;      // the run count pair 40020/40021
constexpr int kProjectBlock = 40020;  // 40020 ... 40050 in one read
// Both ends count, so this is 31 registers and 40050 sits at offset 30.
constexpr int kProjectBlockLength = 40050 - 40020 + 1;
constexpr int kRunningStep = 40042;
constexpr int kTotalSteps = 40026;
constexpr int kLoops = 40050;

Request Read(int first, int quantity) {
  return {Request::Kind::Read, first, quantity};
}
// A command that moves the machine: written once, never again without the
// operator.
Request Once(int coilNumber) {
  // The last value is the number of attempts. reasonFor() and TookLate() recognise a motion
  // command by this 1, so another value here would also change their messages.
  return {Request::Kind::Coil, coilNumber, 1, {}, 0, 1};
}
// A stop may be repeated, unlike a motion command, because stopping a second time starts nothing.
Request StopCoil(int coilNumber) {
  return {Request::Kind::Coil, coilNumber, 1, {}, 0, CommissionJob::kStopAttempts};
}
// Travels through the queue like a request but puts no bytes on the line, so WireBytes() counts it
// as 0.
Request Wait(qint64 ns) {
  return {Request::Kind::Wait, 0, 0, {}, ns, 1};
}

// The low word comes first. For example low 56536 and high 65535 give -9000, which Degrees() shows
// as "-90.00". The halves are joined unsigned so that the shift cannot overflow a signed value.
std::int32_t Signed(quint16 low, quint16 high) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) |
                                   (static_cast<std::uint32_t>(high) << 16));
}

// Hundredths of a degree as the dials show them: "90.00".
QString Degrees(std::int64_t hundredths) {
  return QString::number(static_cast<double>(hundredths) / 100.0, 'f', 2);
}
QString Seconds(qint64 ns) {
  return QString::number(static_cast<double>(ns) / 1e9, 'f', 2);
}
// Pads to five digits with zeros, so coil 12 reads "00012".
QString CoilText(int number) {
  return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

// The bytes of a request and of its normal answer.
int WireBytes(const Request& r, const Outcome& o) {
  int out = 0, back = 0;
  switch (r.kind) {
    case Request::Kind::Read:
      out = 8;
      back = modbus::ReadReplyLength(r.quantity);
      break;
    case Request::Kind::Write:
      // Seven bytes before the data and two of checksum, plus two for each register: writing a
      // pair takes 13 bytes.
      out = 9 + 2 * static_cast<int>(r.values.size());
      back = modbus::kWriteReplyLength;
      break;
    case Request::Kind::WriteOne:
    case Request::Kind::Coil:
      out = 8;
      back = modbus::kWriteReplyLength;
      break;
    default:
      return 0;
  }
  // Without an answer just the request is counted; a refusal counts the short exception frame
  // instead of the normal reply.
  if (o.status == Outcome::Status::NoAnswer) return out;
  if (o.status == Outcome::Status::Refused) return out + modbus::kExceptionLength;
  return out + back;
}

}  // namespace

const std::vector<CommissionStep>& CommissionSteps() {
  using S = CommissionStep;
  // This order is the order of the run, since the constructor builds the results from it. The
  // steps that only read the line and the parameters come before those that move a motor.
  static const std::vector<S> steps = {S::Line, S::Controller, S::Home,   S::Angles,
                                       S::Jog,  S::Project,    S::Program};
  return steps;
}

QString StepName(CommissionStep step) {
  switch (step) {
    case CommissionStep::Line:
      return QStringLiteral("line");
    case CommissionStep::Controller:
      return QStringLiteral("controller");
    case CommissionStep::Home:
      return QStringLiteral("home");
    case CommissionStep::Angles:
      return QStringLiteral("angles");
    case CommissionStep::Jog:
      return QStringLiteral("jog");
    case CommissionStep::Project:
      return QStringLiteral("project");
    case CommissionStep::Program:
      return QStringLiteral("program");
  }
  return {};
}

// Spaces around the name and its case are ignored, so " Home " finds the home step. The match
// works because StepName() returns lower case; an unknown name gives nullopt.
std::optional<CommissionStep> StepFromName(const QString& name) {
  for (CommissionStep s : CommissionSteps())
    if (StepName(s) == name.trimmed().toLower()) return s;
  return std::nullopt;
}

QString StepTitle(CommissionStep step) {
  switch (step) {
    case CommissionStep::Line:
      return Text::tr("线路");
    case CommissionStep::Controller:
      return Text::tr("控制器与参数");
    case CommissionStep::Home:
      return Text::tr("回零");
    case CommissionStep::Angles:
      return Text::tr("十二个角度");
    case CommissionStep::Jog:
      return Text::tr("正转、反转和停止");
    case CommissionStep::Project:
      return Text::tr("运行工程");
    case CommissionStep::Program:
      return Text::tr("工程步");
  }
  return {};
}

QString StepTitle(const StepResult& result) {
  if (result.motor == 0) return StepTitle(result.step);
  return Text::tr("%1（电机%2）").arg(StepTitle(result.step)).arg(result.motor);
}

// advance() uses this to ask for the go-ahead, to hold back after an unconfirmed stop and to run
// prepare() first. A moving step left out of this list would run without all three.
bool StepMoves(CommissionStep step) {
  return step == CommissionStep::Home || step == CommissionStep::Angles ||
         step == CommissionStep::Jog || step == CommissionStep::Project;
}

QString StatusText(StepResult::Status status) {
  switch (status) {
    case StepResult::Status::Passed:
      return Text::tr("通过");
    case StepResult::Status::Failed:
      return Text::tr("未通过");
    case StepResult::Status::Skipped:
      return Text::tr("跳过");
    case StepResult::Status::NotRun:
      return Text::tr("未执行");
  }
  return {};
}

// --- the run -------------------------------------------------------------------

CommissionJob::CommissionJob(CommissionSettings settings, LineStepFactory line)
    : settings_(std::move(settings)), lineFactory_(std::move(line)) {
  // At least one cycle is watched, so the run count has to advance before the project step can
  // pass.
  settings_.cycles = std::clamp(settings_.cycles, 1, kCyclesMax);
  for (CommissionStep s : CommissionSteps()) {
    const bool perMotor =
        s == CommissionStep::Home || s == CommissionStep::Angles || s == CommissionStep::Jog;
    // Per-motor steps get a result for motor 1 and one for motor 2, the others a single result
    // with motor 0. The seven steps thus make ten results.
    for (int m = perMotor ? 1 : 0; m <= (perMotor ? 2 : 0); ++m) {
      StepResult r;
      r.step = s;
      r.motor = m;
      results_.push_back(r);
    }
  }
  clock_.start();
}

CommissionJob::~CommissionJob() = default;

// Clamped because index_ can lie outside the results, before the first step and after a cancel.
int CommissionJob::Done() const {
  if (finished_) return Total();
  return std::clamp(index_, 0, static_cast<int>(results_.size()));
}
// The extra unit stands for the wind-down: with ten results the total is 11, and Done() stays at
// 10 until the write-backs are finished.
int CommissionJob::Total() const {
  return static_cast<int>(results_.size()) + 1;
}

// Skipped steps do not count against the run, but steps that failed or were not run do. A register
// whose original value was not confirmed by reading it back also prevents a pass.
bool CommissionJob::allPassed() const {
  if (cancelled_ || !lineLost_.isEmpty()) return false;
  for (const StepResult& r : results_)
    if (r.status == StepResult::Status::Failed || r.status == StepResult::Status::NotRun)
      return false;
  for (const PutBack& p : putBacks_)
    if (!p.done) return false;
  return true;
}

// Without a reference the controller's values are compared with themselves, so the rows can be
// listed and none of them differs.
std::vector<ShownRow> CommissionJob::parameterRows() const {
  Snapshot controller;
  controller.registers = parameters_;
  Snapshot reference;
  if (settings_.reference)
    reference.registers = settings_.reference->registers;
  else
    reference.registers = parameters_;
  return ShownRows(Compare(reference, controller));
}

// Text is dropped when no step is current, as before the first step and during the wind-down.
void CommissionJob::note(const QString& line) {
  if (index_ >= 0 && index_ < static_cast<int>(results_.size())) current().evidence << line;
}

// Loops because finishing a sub job, running a stage or advancing a step may produce no request by
// itself. The order is queued items, then the sub job, then stages, then the next step, so a stage
// sees the results of everything queued before it.
std::optional<Request> CommissionJob::Next() {
  for (;;) {
    if (finished_) return std::nullopt;
    // While a sub job runs the queue waits for it. After a cancel the queue comes first, so that
    // the stops go out ahead of anything the sub job still asks for.
    if (!queue_.empty() && (cancelled_ || !sub_)) {
      item_ = std::move(queue_.front());
      queue_.pop_front();
      return item_->request;
    }
    if (sub_) {
      if (auto r = sub_->Next()) return r;
      finishSub();
      continue;
    }
    if (!stages_.empty()) {
      // What a stage adds comes before the stages that were waiting.
      Stage s = std::move(stages_.front());
      // Example: the outward leg from pushAngle() adds a stage that starts the move. It must run
      // before the waiting return leg, which would otherwise overwrite the distance before the
      // motor had gone anywhere.
      stages_.pop_front();
      std::deque<Stage> waiting;
      waiting.swap(stages_);
      // fail(), Cancel() and LineLost() raise epoch_. They can clear stages_ but not the local
      // list held here, so the comparison is what keeps dropped stages from coming back.
      const int epoch = epoch_;
      s();
      // A failure or a cancel inside the stage ends the stages of its step.
      if (epoch == epoch_)
        for (Stage& w : waiting) stages_.push_back(std::move(w));
      continue;
    }
    if (!advance()) {
      finished_ = true;
      return std::nullopt;
    }
  }
}

// Takes the result of the request Next() gave last. Line time is charged first, to the current
// step or to the wind-down, before a handler can change which step is current or open.
void CommissionJob::Took(const Request& request, const Outcome& outcome) {
  const qint64 wire =
      static_cast<qint64>(1e9 * modbus::WireSeconds(WireBytes(request, outcome), baud()));
  if (winding_ || index_ < 0 || index_ >= static_cast<int>(results_.size()))
    windDownWireNs_ += wire;
  else
    current().wireNs += wire;
  // item_ is filled only for requests from the queue, so an empty one means the sub job asked. If
  // that job is gone by now, the answer is dropped.
  if (!item_) {
    if (sub_) sub_->Took(request, outcome);
    return;
  }
  // Moved out before its handler runs, so item_ is already empty when the handler queues new work
  // or fails the step.
  Item it = std::move(*item_);
  item_.reset();
  // After a cancel, the answer to an ordinary item must not continue a step that is closed. Stops
  // and write-backs carry windDown and are still handled.
  if (cancelled_ && !it.windDown) return;
  if (outcome.status == Outcome::Status::Answered) {
    if (it.then) it.then(outcome);
    return;
  }
  if (it.otherwise) {
    it.otherwise(outcome);
    return;
  }
  // Items without their own handler for a bad outcome fail the step here; polls, stops and
  // write-backs set one and decide for themselves.
  fail(reasonFor(it, outcome));
}

// A late echo changes no verdict. It is noted under whichever step is current now, which need not
// be the one that sent the command.
void CommissionJob::TookLate(const Request& request, int slave, const Outcome& outcome) {
  if (sub_) sub_->TookLate(request, slave, outcome);
  if (request.kind == Request::Kind::Coil && request.attempts == 1)
    note(Text::tr("注意：%1 的回显来迟了（已判为未确认）").arg(CoilText(request.first)));
}

QString CommissionJob::reasonFor(const Item& item, const Outcome& outcome) const {
  if (outcome.status == Outcome::Status::NoAnswer) {
    // A missing echo does not prove that the motor stood still, so the text says the command may
    // have been carried out and was not sent again.
    if (item.request.kind == Request::Kind::Coil && item.request.attempts == 1)
      return Text::tr("没有收到%1的回显：命令可能已经执行，没有再发送").arg(item.what);
    return Text::tr("控制器没有应答（%1）").arg(item.what);
  }
  // A negative exception code means the values could not be sent at all, so it is tested before
  // the codes are named as controller answers.
  if (outcome.exception < 0) return Text::tr("数值无法发送（%1）").arg(item.what);
  if (outcome.exception == modbus::kSlaveBusy)
    return Text::tr("控制器一直忙，没有执行（%1）").arg(item.what);
  return Text::tr("控制器拒绝了%1（%2）").arg(item.what, modbus::ExceptionName(outcome.exception));
}

// Only queues the work or sets up a sub job; the requests go out later through Next().
void CommissionJob::begin(CommissionStep step) {
  StepResult& r = current();
  // advance() has already started the first moving step before prepare(), so its start time is
  // kept and onStepStarted is not called twice.
  if (r.startNs < 0) {
    r.startNs = now();
    problems_.clear();
    lostPolls_ = 0;
    if (onStepStarted) onStepStarted(r);
  }
  const int motor = r.motor;
  switch (step) {
    case CommissionStep::Line:
      if (!lineFactory_) {
        end(StepResult::Status::Skipped, Text::tr("本程序的线路测试尚不可用"));
        return;
      }
      lineJob_ = lineFactory_(settings_.target);
      if (line_) lineJob_->Attached(*line_);
      sub_ = lineJob_.get();
      return;
    case CommissionStep::Controller:
      pushController();
      return;
    case CommissionStep::Home:
      pushHome(motor);
      return;
    case CommissionStep::Angles:
      pushAngles(motor);
      return;
    case CommissionStep::Jog:
      // Two stages, so the reverse run reads its starting coordinate after the forward run has
      // stopped, and a failed forward run takes the reverse run with it.
      stage([this, motor] { pushJog(motor, true); });
      stage([this, motor] { pushJog(motor, false); });
      return;
    case CommissionStep::Project:
      pushProject();
      return;
    case CommissionStep::Program:
      programJob_ = std::make_unique<ProgramReadJob>();
      sub_ = programJob_.get();
      return;
  }
}

void CommissionJob::end(StepResult::Status status, const QString& reason) {
  StepResult& r = current();
  // The first verdict stands: a step that has been closed keeps its status, reason and end time.
  if (r.endNs >= 0) return;
  r.status = status;
  r.reason = reason;
  r.endNs = now();
  if (lostPolls_ > 0)
    r.evidence << Text::tr("%n 次读取没有得到应答（已重新读取）", nullptr, lostPolls_);
  if (onStepDone) onStepDone(r);
}

// Closes the open step as failed, drops what it still had queued and queues the stops. A further
// failure of a closed step becomes a note and leaves the queue alone, so stops already waiting
// there survive.
void CommissionJob::fail(const QString& reason) {
  // During the wind-down there is no step to blame, and clearing the queue would lose the
  // write-backs.
  if (winding_ || index_ < 0 || index_ >= static_cast<int>(results_.size())) return;
  // Read before end(), which sets the end time.
  const bool wasOpen = current().endNs < 0;
  end(StepResult::Status::Failed, reason);
  if (!wasOpen) {
    note(Text::tr("另有：%1").arg(reason));
    return;
  }
  // The clearing must come before the stops are pushed below, or they would be thrown away as
  // well.
  queue_.clear();
  stages_.clear();
  ++epoch_;
  // Whatever the step set moving is stopped before the next step.
  const StepResult& r = current();
  // Until prepare() has completed no motor step has sent a motion command. After an unconfirmed
  // stop unsafe_ blocks this line, so a failing stop does not queue itself again.
  if (r.motor > 0 && prepared_ && !unsafe_) pushStopMotor(r.motor);
  if (r.step == CommissionStep::Project) pushStopProject();
}

// Reached when queue, sub job and stages are empty, so the current step has nothing left to do.
// Returns false once the wind-down has been emptied too, which ends the run.
bool CommissionJob::advance() {
  if (winding_) return false;
  // A step that collected problems_ fails here with all of them joined, while fail() has already
  // closed a step it ended. This lets a step finish its comparisons and report them together.
  if (index_ >= 0 && current().endNs < 0 && current().startNs >= 0)
    end(problems_.isEmpty() ? StepResult::Status::Passed : StepResult::Status::Failed,
        problems_.join(Text::tr("；")));
  while (++index_ < static_cast<int>(results_.size())) {
    StepResult& r = current();
    const bool skipped = settings_.skipped.contains(r.step);
    if (skipped) {
      r.status = StepResult::Status::Skipped;
      r.reason = Text::tr("按要求跳过");
      if (onStepDone) onStepDone(r);
      continue;
    }
    if (StepMoves(r.step) && !settings_.goAhead) {
      r.status = StepResult::Status::Skipped;
      r.reason = Text::tr("没有得到“机器将要运动”的许可");
      if (onStepDone) onStepDone(r);
      continue;
    }
    // This is NotRun and not Skipped, because allPassed() accepts a skipped step but not one that
    // was held back after a stop went unconfirmed.
    if (StepMoves(r.step) && unsafe_) {
      r.status = StepResult::Status::NotRun;
      r.reason = Text::tr("停止命令没有得到确认：不再让机器运动");
      if (onStepDone) onStepDone(r);
      continue;
    }
    problems_.clear();
    lostPolls_ = 0;
    // The readings are taken once, in the time of the first moving step. If one of them fails,
    // prepared_ stays false and the next moving step tries again.
    if (StepMoves(r.step) && !prepared_) {
      r.startNs = now();
      if (onStepStarted) onStepStarted(r);
      prepare();
      const CommissionStep step = r.step;
      // Runs after the stage from prepare() that sets prepared_, so the step's own work starts
      // with the original values known.
      stage([this, step] {
        if (prepared_) begin(step);
      });
      return true;
    }
    begin(r.step);
    return true;
  }
  // index_ is now past the last result. Returning true lets Next() send the write-backs before it
  // calls here again.
  winding_ = true;
  pushPutBacks();
  return true;
}

// Takes the results of the line test or the program read. It does not close the step: problems_
// are left for advance() to judge.
void CommissionJob::finishSub() {
  Job* sub = sub_;
  sub_ = nullptr;
  // The step already has its verdict after a cancel or a lost line, so an incomplete result is not
  // taken over.
  if (cancelled_ || !lineLost_.isEmpty()) return;
  if (sub == lineJob_.get()) {
    lineVerdict_ = lineJob_->verdict();
    lineFigures_ = lineJob_->figures();
    for (const QString& f : lineFigures_) note(f);
    if (!lineJob_->good())
      problems_ << lineVerdict_;
    else
      note(lineVerdict_);
    return;
  }
  ProgramReadJob* read = programJob_.get();
  if (!read->error().isEmpty()) {
    // program_ is not set from a partial read; the note keeps how far it came.
    problems_ << read->error();
    note(Text::tr("已读取 %1 步（共 %2 步）").arg(read->stepsRead()).arg(read->totalSteps()));
    return;
  }
  program_ = read->program();
  note(Text::tr("工程号 %1，%2 步，循环 %3 次")
           .arg(program_->projectNumber)
           .arg(program_->total())
           .arg(program_->loops));
  // What the check finds is noted as evidence and does not fail the step, whose test is whether
  // the program can be read.
  for (const ProgramProblem& p : CheckProgram(*program_)) note(Text::tr("注意：%1").arg(p.text));
}

// Nothing can be sent any more, so this finishes the run at once: the open step fails, steps not
// yet started get a reason, and registers not put back are marked as such. Only the first loss is
// taken.
void CommissionJob::LineLost(const QString& why) {
  if (!lineLost_.isEmpty()) return;
  lineLost_ = why;
  if (sub_) sub_->LineLost(why);
  sub_ = nullptr;
  queue_.clear();
  stages_.clear();
  ++epoch_;
  item_.reset();
  const QString lost = Text::tr("通信中断：%1").arg(why);
  for (std::size_t i = 0; i < results_.size(); ++i) {
    StepResult& r = results_[i];
    if (static_cast<int>(i) == index_ && r.endNs < 0 && r.startNs >= 0) {
      index_ = static_cast<int>(i);
      end(StepResult::Status::Failed, lost);
    } else if (r.status == StepResult::Status::NotRun && r.startNs < 0) {
      r.reason = Text::tr("通信中断，未执行");
    }
  }
  // A note from an earlier failed write-back is more exact than the lost line, so it is kept.
  for (PutBack& p : putBacks_)
    if (!p.done && p.note.isEmpty()) p.note = lost;
  if (cancelled_ && stops_.isEmpty()) stops_ << Text::tr("停止命令无法发送：%1").arg(lost);
  finished_ = true;
}

// Drops all ordinary work and queues the stops followed by the write-backs. A request already on
// the line keeps its item_, and Took() decides by windDown whether its answer still matters.
void CommissionJob::Cancel() {
  if (cancelled_ || finished_) return;
  cancelled_ = true;
  if (sub_) sub_->Cancel();
  queue_.clear();
  stages_.clear();
  ++epoch_;
  // The open step must be closed before index_ moves past the results, because end() works on the
  // current one.
  if (index_ >= 0 && index_ < static_cast<int>(results_.size()) && current().startNs >= 0 &&
      current().endNs < 0)
    end(StepResult::Status::Failed, Text::tr("操作员中止了运行"));
  for (int i = std::max(index_ + 1, 0); i < static_cast<int>(results_.size()); ++i)
    results_[static_cast<std::size_t>(i)].reason = Text::tr("运行已中止，未执行");
  index_ = static_cast<int>(results_.size());
  winding_ = true;
  // The stops go first: the machine is brought to rest before its distance and direction registers
  // are rewritten.
  pushCancelStops();
  pushPutBacks();
}

// --- what the steps ask ------------------------------------------------------------

void CommissionJob::prepare() {
  // Everything the moving steps may overwrite, read before they write.
  for (int m = 1; m <= 2; ++m) {
    const MotorMap& map = MapOf(m);
    // One read covers speed, distance pair and direction, which relies on their being consecutive:
    // 40009, 40010/40011 and 40012 for motor 1. The values go into found_ by register number, the
    // source for remember() and the time limits.
    push({Read(map.speed, 4),
          Text::tr("读取电机%1的手动速度、运行距离和方向（%2 到 %3）")
              .arg(m)
              .arg(map.speed)
              .arg(map.speed + 3),
          [this, map](const Outcome& o) {
            for (int i = 0; i < 4; ++i) found_.insert(map.speed + i, o.words.at(std::size_t(i)));
          }});
    push({Read(map.mode, 1), Text::tr("读取电机%1的相对/绝对 %2").arg(m).arg(map.mode),
          [this, map](const Outcome& o) { found_.insert(map.mode, o.words.at(0)); }});
    push({Read(map.block, map.blockLength), Text::tr("读取电机%1的坐标和状态").arg(m),
          [this, m, map](const Outcome& o) {
            coordinate_[m - 1] = Signed(o.words.at(0), o.words.at(1));
            if (o.words.at(std::size_t(map.stateAt)) == 1)
              note(Text::tr("开始时电机%1正在运动").arg(m));
          }});
  }
  // This stage runs only when all six reads, three for each motor, were answered, since a failed
  // one clears the stages. prepared_ therefore means that found_ and both coordinates are filled.
  stage([this] {
    prepared_ = true;
    note(
        Text::tr("开始时：电机1 坐标 %1，距离 %2，方向 %3，%4；电机2 坐标 %5，距离 %6，方向 %7，%8")
            .arg(Degrees(coordinate_[0]))
            .arg(Degrees(quint32{found_.value(40010)} | (quint32{found_.value(40011)} << 16)))
            .arg(found_.value(40012))
            .arg(found_.value(40076) == 1 ? Text::tr("绝对") : Text::tr("相对"))
            .arg(Degrees(coordinate_[1]))
            .arg(Degrees(quint32{found_.value(40088)} | (quint32{found_.value(40089)} << 16)))
            .arg(found_.value(40090))
            .arg(found_.value(40094) == 1 ? Text::tr("绝对") : Text::tr("相对")));
  });
}

// Compares the controller with the line settings and the reference backup. Differences go to
// problems_ and not to fail(), so one wrong value does not keep the rest from being read and
// listed.
void CommissionJob::pushController() {
  push({Read(reg::DeviceId.number, 1), Text::tr("读取设备ID 40017"), [this](const Outcome& o) {
          answeredId_ = o.words.at(0);
          note(Text::tr("设备ID：以 ID %1 询问，40017 读回 %2")
                   .arg(settings_.target.id)
                   .arg(answeredId_));
          if (answeredId_ != settings_.target.id)
            problems_ << Text::tr(
                             "40017 为 %1，与所用的 ID %2 不同（新的 ID 要在控制器重启后生效）")
                             .arg(answeredId_)
                             .arg(settings_.target.id);
        }});
  push({Read(reg::BaudLow.number, 2), Text::tr("读取波特率 40074/40075"), [this](const Outcome& o) {
          // Low word first: 49664 and 1 give 49664 + 65536 = 115200.
          answeredBaud_ = qint64{o.words.at(0)} | (qint64{o.words.at(1)} << 16);
          const bool onWire = ScanJob::BaudOnWire(settings_.target.port);
          note(onWire ? Text::tr("波特率：线路 %1，40074/40075 读回 %2")
                            .arg(settings_.target.baud)
                            .arg(answeredBaud_)
                      : Text::tr(
                            "波特率：40074/40075 读回 %1（网络线路，线路本身的波特率不经过本程序）")
                            .arg(answeredBaud_));
          // On a network line the program does not set the baud rate itself, so the value is
          // reported but not compared.
          if (onWire && answeredBaud_ != settings_.target.baud)
            problems_ << Text::tr("40074/40075 为 %1，与线路的 %2 波特不同")
                             .arg(answeredBaud_)
                             .arg(settings_.target.baud);
        }});
  std::vector<int> numbers;
  for (const Parameter& p : ControllerParameters()) numbers.push_back(p.number);
  // The parameter numbers are grouped into blocks, and each reply is spread back into parameters_
  // by register number.
  for (const Block& b : BlocksOf(numbers)) {
    push({Read(b.first, b.quantity),
          Text::tr("读取参数 %1 到 %2").arg(b.first).arg(b.first + b.quantity - 1),
          [this, b](const Outcome& o) {
            for (int i = 0; i < b.quantity; ++i)
              parameters_.insert(b.first + i, o.words.at(static_cast<std::size_t>(i)));
          }});
  }
  // Waits for all blocks; comparing earlier would work on a half-filled parameters_.
  stage([this] {
    note(Text::tr("已读取 %1 个参数寄存器").arg(parameters_.size()));
    if (!settings_.reference) {
      note(Text::tr("没有参考备份：参数只列出，不比较"));
      return;
    }
    int differing = 0;
    for (const ShownRow& r : parameterRows()) {
      if (!r.differs) continue;
      ++differing;
      note(Text::tr("%1：参考 %2，控制器 %3").arg(r.caption, r.left, r.right));
    }
    if (differing > 0)
      problems_ << Text::tr("%n 项参数与参考备份不同", nullptr, differing);
    else
      note(Text::tr("所有参数与参考备份 %1 相同").arg(settings_.referenceName));
  });
}

// Allows three times the calculated travel time plus three seconds. For 9000 hundredths at 10
// r/min the travel is 9000 / 6000 = 1.5 s, so the limit is 7.5 s. The added seconds leave room
// even for a distance of 0.
qint64 CommissionJob::moveTimeoutNs(int motor, std::int64_t distance) const {
  // The speed is the one prepare() read. A speed of 0 counts as 1, which avoids dividing by zero.
  const int rpm = std::max<int>(1, found_.value(MapOf(motor).speed));
  // 1 r/min is 6 degrees a second: 600 hundredths.
  const double seconds = std::abs(static_cast<double>(distance)) / (600.0 * rpm);
  return static_cast<qint64>((3.0 * seconds + 3.0) * 1e9);
}

// Records the original values for the wind-down. They come from found_, so prepare() must have
// read these registers, and this must be called before the first write to them.
void CommissionJob::remember(int number, int quantity) {
  // The angle legs write the same registers again and again; one entry is enough, and a second
  // would restore the same register twice.
  if (overwritten_.contains(number)) return;
  overwritten_.insert(number);
  PutBack p{number, {}, false, {}};
  for (int i = 0; i < quantity; ++i) p.values.push_back(found_.value(number + i));
  putBacks_.push_back(p);
}

// Remembers the old pair and builds the write, low word first: 33000 becomes {33000, 0}. The
// caller still has to push the item.
CommissionJob::Item CommissionJob::writePair(int number, std::uint32_t value, const QString& what) {
  remember(number, 2);
  return {{Request::Kind::Write,
           number,
           2,
           {static_cast<quint16>(value & 0xFFFF), static_cast<quint16>(value >> 16)}},
          what};
}

// Reads the coordinate anew because the time limit depends on the distance to 0. The motor may
// stand elsewhere than at the last reading.
void CommissionJob::pushHome(int motor) {
  const MotorMap& map = MapOf(motor);
  push({Read(map.block, map.blockLength), Text::tr("读取电机%1的坐标").arg(motor),
        [this, motor, map](const Outcome& o) {
          coordinate_[motor - 1] = Signed(o.words.at(0), o.words.at(1));
          pushMove(motor, map.home, Text::tr("回零 %1").arg(CoilText(map.home)), 0,
                   [this, motor](qint64 ns) {
                     note(Text::tr("电机%1已回零：坐标 %2，用时 %3 秒")
                              .arg(motor)
                              .arg(Degrees(coordinate_[motor - 1]))
                              .arg(Seconds(ns)));
                   });
        }});
}

// Sends one motion command and, once it is echoed, polls until the motor has arrived. done
// receives the motion time in nanoseconds and is not called on failure.
void CommissionJob::pushMove(int motor, int coilNumber, const QString& what, std::int64_t expected,
                             std::function<void(qint64)> done, bool verbose) {
  // Uses coordinate_ as it is at this call, so the move must not be prepared before the previous
  // one has ended.
  const qint64 timeout = moveTimeoutNs(motor, expected - coordinate_[motor - 1]);
  Item c{Once(coilNumber), what};
  c.then = [this, motor, expected, timeout, what, done, verbose](const Outcome&) {
    if (verbose)
      note(Text::tr("%1：已确认；目标 %2，超时 %3 秒，容差 ±%4")
               .arg(what, Degrees(expected), Seconds(timeout),
                    Degrees(settings_.toleranceHundredths)));
    // The clock starts at the echo, so waiting for the confirmation does not use up the time
    // allowed for the motion.
    pollMotor(motor, expected, now(), timeout, done);
  };
  push(std::move(c));
}

// Queues one wait and one read; their handler calls this again until the motor is in place or the
// time is up. echoNs is passed on unchanged, so the limit covers the whole motion and not a single
// poll.
void CommissionJob::pollMotor(int motor, std::int64_t expected, qint64 echoNs, qint64 timeoutNs,
                              std::function<void(qint64)> done) {
  const MotorMap& map = MapOf(motor);
  push({Wait(kPollNs), {}});
  Item read{Read(map.block, map.blockLength), Text::tr("读取电机%1的坐标和状态").arg(motor)};
  read.poll = true;
  const auto again = [this, motor, expected, echoNs, timeoutNs, done](const QString& seen) {
    const qint64 elapsed = now() - echoNs;
    // Checked only after a reading that did not show arrival, so a motor found in place passes
    // even if the limit has just run out.
    if (elapsed > timeoutNs) {
      fail(Text::tr("%1 秒内没有到位：目标 %2，%3")
               .arg(Seconds(timeoutNs), Degrees(expected), seen));
      return;
    }
    pollMotor(motor, expected, echoNs, timeoutNs, done);
  };
  read.then = [this, motor, map, expected, echoNs, done, again](const Outcome& o) {
    const std::int64_t c = Signed(o.words.at(0), o.words.at(1));
    const int state = o.words.at(std::size_t(map.stateAt));
    coordinate_[motor - 1] = c;
    // Both conditions are needed: a moving motor may just be passing the target, and one standing
    // still may have stopped short of it. With a tolerance of 10, a target of 9000 accepts 8990 to
    // 9010.
    if (state != 1 && std::abs(c - expected) <= settings_.toleranceHundredths) {
      const qint64 motion = now() - echoNs;
      current().motionNs += motion;
      done(motion);
      return;
    }
    again(Text::tr("坐标 %1，状态 %2").arg(Degrees(c)).arg(state));
  };
  // A lost or refused read says nothing about the motor, so it is counted and the poll goes on
  // until the time limit.
  read.otherwise = [this, again](const Outcome&) {
    ++lostPolls_;
    again(Text::tr("最后一次读取没有应答"));
  };
  push(std::move(read));
}

// Queues the stop of one motor; then runs after the echo, which confirms the command but not yet
// that the motor stands. pollStopped() checks that.
void CommissionJob::pushStopMotor(int motor, std::function<void()> then) {
  const int stop = MapOf(motor).stop;
  Item s{StopCoil(stop), Text::tr("停止电机%1 %2").arg(motor).arg(CoilText(stop))};
  s.windDown = true;
  s.then = [this, then, stop](const Outcome&) {
    note(Text::tr("停止 %1 已确认").arg(CoilText(stop)));
    if (then) then();
  };
  s.otherwise = [this, stop](const Outcome& o) {
    // Set before fail(), which would otherwise queue this same stop again. From here on advance()
    // starts no further moving step.
    unsafe_ = true;
    const QString why = o.status == Outcome::Status::Refused
                            ? Text::tr("停止 %1 被拒绝（%2）")
                                  .arg(CoilText(stop), modbus::ExceptionName(o.exception))
                            : Text::tr("停止 %1 没有得到应答").arg(CoilText(stop));
    if (current().endNs < 0)
      fail(why);
    else
      note(why);
    // Comes after fail(), because fail() clears the queue and would remove it.
    pushEmergencyStop();
  };
  push(std::move(s));
}

void CommissionJob::pushEmergencyStop() {
  // A motor may still run: the stop of the whole machine goes next.
  const int all = coil::ProjectStop.number;
  Item e{StopCoil(all), Text::tr("急停 %1").arg(CoilText(all))};
  e.windDown = true;
  e.then = [this, number = all](const Outcome&) {
    note(Text::tr("急停 %1 已确认").arg(CoilText(number)));
  };
  e.otherwise = [this, number = all](const Outcome&) {
    note(Text::tr("急停 %1 也没有得到确认：请在机器上停止").arg(CoilText(number)));
  };
  // Goes to the front so that nothing already waiting is sent before it.
  pushFront(std::move(e));
}

// Polls until the motor's state is no longer 1, then calls then. If it still moves after
// kStopTimeoutNs, or cannot be read until then, the step fails and the whole machine is stopped.
void CommissionJob::pollStopped(int motor, qint64 stopNs, std::function<void()> then) {
  const MotorMap& map = MapOf(motor);
  push({Wait(kPollNs), {}});
  Item read{Read(map.block, map.blockLength), Text::tr("读取电机%1的坐标和状态").arg(motor)};
  read.poll = true;
  const auto again = [this, motor, stopNs, then] {
    if (now() - stopNs > kStopTimeoutNs) {
      // Same order as for an unconfirmed stop: unsafe_ first, then fail(), then the emergency stop
      // that fail() would otherwise clear.
      unsafe_ = true;
      fail(Text::tr("停止后 %1 秒电机%2仍在运动").arg(Seconds(kStopTimeoutNs)).arg(motor));
      pushEmergencyStop();
      return;
    }
    pollStopped(motor, stopNs, then);
  };
  read.then = [this, motor, map, then, again](const Outcome& o) {
    coordinate_[motor - 1] = Signed(o.words.at(0), o.words.at(1));
    if (o.words.at(std::size_t(map.stateAt)) == 1) {
      again();
      return;
    }
    then();
  };
  read.otherwise = [this, again](const Outcome&) {
    ++lostPolls_;
    again();
  };
  push(std::move(read));
}

// Prepares one leg, out to index times 30 degrees or back, by writing the registers and then
// starting a single run. Index 3 is 9000 hundredths. It has to run as a stage, since it starts
// from the coordinate the previous leg reached.
void CommissionJob::pushAngle(int motor, int index, bool back) {
  const MotorMap& map = MapOf(motor);
  // Mode and direction are taken from found_, the values before the first write, so the direction
  // written for one leg does not alter the next.
  const int mode = found_.value(map.mode);
  const std::int64_t angle = 3000 * index;
  const std::int64_t from = coordinate_[motor - 1];
  std::int64_t expected = 0;
  if (mode == 1) {
    // Absolute: the distance is where the motor goes.
    expected = back ? 0 : angle;
    push(writePair(
        map.distance, static_cast<std::uint32_t>(expected),
        Text::tr("写入电机%1的目标 %2/%3").arg(motor).arg(map.distance).arg(map.distance + 1)));
  } else {
    // Relative: the distance is how far, in the direction 40012/40090 holds;
    // the way back turns the direction round.
    const int found = found_.value(map.direction) == 1 ? 1 : 0;
    const int direction = back ? 1 - found : found;
    // Example with direction 0 and index 3: from 1000 the motor goes out to 10000 and, with
    // direction 1, back to 1000. If it really stopped at 9998, the way back expects 998, so the
    // error of one leg is not carried into the other.
    expected = from + (direction == 1 ? -angle : angle);
    push(writePair(
        map.distance, static_cast<std::uint32_t>(angle),
        Text::tr("写入电机%1的距离 %2/%3").arg(motor).arg(map.distance).arg(map.distance + 1)));
    // The distance is written without a sign, so the direction register carries it and must be
    // restored as well.
    remember(map.direction, 1);
    push({{Request::Kind::WriteOne, map.direction, 1, {static_cast<quint16>(direction)}},
          Text::tr("写入电机%1的方向 %2").arg(motor).arg(map.direction)});
  }
  const QString what =
      back ? Text::tr("%1° 之后回到 0°（单次运行 %2）").arg(index * 30).arg(CoilText(map.singleRun))
           : Text::tr("到 %1°（单次运行 %2）").arg(index * 30).arg(CoilText(map.singleRun));
  // A stage of its own, so the motor starts only after the controller has accepted both distance
  // and direction. A failed write clears this stage and no motion follows.
  stage([this, motor, map, expected, what, back, index] {
    pushMove(
        motor, map.singleRun, what, expected,
        [this, motor, back, index](qint64 ns) {
          const QString reached =
              Text::tr("%1（%2 秒）").arg(Degrees(coordinate_[motor - 1]), Seconds(ns));
          if (!back) {
            // Kept until the return leg, which writes both results in one line of evidence.
            angleThere_ = reached;
            return;
          }
          note(Text::tr("%1°：到 %2，回 %3").arg(index * 30).arg(angleThere_, reached));
        },
        false);
  });
}

void CommissionJob::pushAngles(int motor) {
  const int mode = found_.value(MapOf(motor).mode);
  // The same register value means a target in one mode and a length in the other, so with an
  // unknown mode nothing is started.
  if (mode != 0 && mode != 1) {
    fail(Text::tr("%1 为 %2：既不是 0 相对也不是 1 绝对").arg(MapOf(motor).mode).arg(mode));
    return;
  }
  note(Text::tr("每次运动：写入 %1/%2，单次运行 %3，读回坐标和状态 %4，直到电机停下且坐标在目标 "
                "±%5 之内；"
                "超时为按手动速度 %6 算出的运动时间的 3 倍加 3 秒")
           .arg(MapOf(motor).distance)
           .arg(MapOf(motor).distance + 1)
           .arg(CoilText(MapOf(motor).singleRun))
           .arg(motor == 1 ? QStringLiteral("40023/40024, 40049")
                           : QStringLiteral("40097/40098, 40105"))
           .arg(Degrees(settings_.toleranceHundredths))
           .arg(MapOf(motor).speed));
  note(mode == 1 ? Text::tr("%1 为 1：绝对定位，目标即角度").arg(MapOf(motor).mode)
                 : Text::tr("%1 为 0：相对定位，按方向 %2 走角度的距离，再反向走回")
                       .arg(MapOf(motor).mode)
                       .arg(MapOf(motor).direction));
  for (int i = 0; i < 12; ++i) {
    // Twelve angles from 0 to 330 degrees, out and back, make 24 stages. A failed leg clears the
    // ones that remain.
    stage([this, motor, i] { pushAngle(motor, i, false); });
    stage([this, motor, i] { pushAngle(motor, i, true); });
  }
}

// Runs the motor for kJogNs in one direction, stops it, waits until it stands and checks that the
// coordinate changed the right way.
void CommissionJob::pushJog(int motor, bool forward) {
  const MotorMap& map = MapOf(motor);
  const int coilNumber = forward ? map.forward : map.reverse;
  push({Read(map.block, map.blockLength), Text::tr("读取电机%1的坐标").arg(motor),
        [this, motor](const Outcome& o) {
          coordinate_[motor - 1] = Signed(o.words.at(0), o.words.at(1));
        }});
  stage([this, motor, forward, coilNumber] {
    const std::int64_t before = coordinate_[motor - 1];
    const QString what = forward ? Text::tr("正转 %1").arg(CoilText(coilNumber))
                                 : Text::tr("反转 %1").arg(CoilText(coilNumber));
    Item c{Once(coilNumber), what};
    // The wait and the stop are queued only after the echo. If no echo comes, fail() queues the
    // stop, as the motor may be running all the same.
    c.then = [this, motor, forward, before, what](const Outcome&) {
      const qint64 started = now();
      note(Text::tr("%1：已确认").arg(what));
      push({Wait(kJogNs), {}});
      pushStopMotor(motor, [this, motor, forward, before, started] {
        // The coordinate is compared only once the motor stands; a reading taken at the stop's
        // echo could miss the run-out.
        pollStopped(motor, now(), [this, motor, forward, before, started] {
          const std::int64_t after = coordinate_[motor - 1];
          current().motionNs += now() - started;
          note(Text::tr("%1 %2 秒：坐标 %3 → %4")
                   .arg(forward ? Text::tr("正转") : Text::tr("反转"))
                   .arg(Seconds(now() - started))
                   .arg(Degrees(before), Degrees(after)));
          // No change at all also fails: 9000 before and 9000 after is wrong in either direction.
          if (forward ? after <= before : after >= before)
            fail(
                forward
                    ? Text::tr("正转后坐标没有增大（%1 → %2）").arg(Degrees(before), Degrees(after))
                    : Text::tr("反转后坐标没有减小（%1 → %2）")
                          .arg(Degrees(before), Degrees(after)));
        });
      });
    };
    push(std::move(c));
  });
}

// Reads the project's figures, starts it once and hands over to pollProject(). The run count
// before the start is kept, because the cycles are judged by how far it advances.
void CommissionJob::pushProject() {
  push({Read(kProjectBlock, kProjectBlockLength), Text::tr("读取运行次数、总步数和循环次数"),
        [this](const Outcome& o) {
          const auto at = [&o](int number) {
            return o.words.at(std::size_t(number - kProjectBlock));
          };
          runsAtStart_ = static_cast<quint32>(at(kRunCount)) | (quint32{at(kRunCount + 1)} << 16);
          const int total = at(kTotalSteps);
          const int loops = at(kLoops);
          cyclesToSee_ = settings_.cycles;
          // The project stops by itself after 40050 runs, so asking for more could not succeed: 5
          // wanted with 40050 at 3 gives 3. A value of 0 sets no such limit here.
          if (loops != 0 && loops < cyclesToSee_) cyclesToSee_ = loops;
          note(Text::tr("总步数 %1，循环次数 40050 为 %2，运行次数 %3")
                   .arg(total)
                   .arg(loops)
                   .arg(runsAtStart_));
          if (cyclesToSee_ < settings_.cycles)
            note(Text::tr("工程在 %1 次后自己停止（40050）：只看 %1 次，不改 40050").arg(loops));
          if (at(kRunningStep) != 0)
            note(Text::tr("开始时工程已在运行（第%1步）").arg(at(kRunningStep)));
          if (total == 0) {
            fail(Text::tr("工程没有步（40026 为 0），无法运行"));
            return;
          }
          Item start{Once(coil::ProjectStart.number),
                     Text::tr("工程启动 %1").arg(CoilText(coil::ProjectStart.number))};
          projectTotal_ = total;
          start.then = [this](const Outcome&) {
            projectStartNs_ = now();
            stepsSeen_.clear();
            note(Text::tr("工程启动 %1：已确认；要看 %2 次运行，每次最多 %3 秒")
                     .arg(CoilText(coil::ProjectStart.number))
                     .arg(cyclesToSee_)
                     .arg(Seconds(kCycleTimeoutNs)));
            pollProject();
          };
          push(std::move(start));
        }});
}

// One round waits, reads the block and then motor 2's coordinate, and keeps a sample. The handlers
// queue the next round until the cycles are complete, the project stops early or the time is up.
void CommissionJob::pollProject() {
  push({Wait(2 * kPollNs), {}});
  // 40020 to 40042 in one read gives run count, motor 1's coordinate and the step from the same
  // moment. Motor 2's coordinate lies outside this range and needs a second read.
  Item read{Read(kRunCount, kRunningStep - kRunCount + 1),
            Text::tr("读取运行次数、电机1坐标和运行步")};
  read.poll = true;
  // One limit for all cycles together, so a slow cycle may use time that a quick one left.
  const auto timedOut = [this] { return now() - projectStartNs_ > cyclesToSee_ * kCycleTimeoutNs; };
  read.then = [this, timedOut](const Outcome& o) {
    const auto at = [&o](int number) { return o.words.at(std::size_t(number - kRunCount)); };
    const quint32 runs = static_cast<quint32>(at(kRunCount)) | (quint32{at(kRunCount + 1)} << 16);
    const int step = at(kRunningStep);
    const std::int32_t c1 = Signed(at(40023), at(40024));
    Item second{Read(reg::Coordinate2Low.number, 2), Text::tr("读取电机2坐标")};
    second.poll = true;
    second.then = [this, runs, step, c1, timedOut](const Outcome& o2) {
      samples_.push_back({(now() - projectStartNs_) / 1'000'000, c1,
                          Signed(o2.words.at(0), o2.words.at(1)), step, runs});
      if (step > 0) stepsSeen_.insert(step);
      // Unsigned subtraction stays right when the counter wraps: from 4294967295 to 1 is 2 runs.
      const quint32 done = runs - runsAtStart_;
      // Tested before the check for a stopped project, because one that ended by itself after its
      // last run also reads step 0 and has succeeded.
      if (done >= static_cast<quint32>(cyclesToSee_)) {
        QList<int> seen = stepsSeen_.values();
        std::sort(seen.begin(), seen.end());
        QStringList shown;
        for (int s : seen) shown << QString::number(s);
        note(Text::tr("运行次数 %1 → %2，看到的步：%3，用时 %4 秒")
                 .arg(runsAtStart_)
                 .arg(runs)
                 .arg(shown.join(u' '))
                 .arg(Seconds(now() - projectStartNs_)));
        current().motionNs += now() - projectStartNs_;
        // A project with several steps must have shown at least two different ones. This goes to
        // problems_, so the project is still stopped in the ordinary way before advance() fails
        // the step.
        if (projectTotal_ > 1 && stepsSeen_.size() < 2)
          problems_
              << Text::tr("运行次数前进了，但没有看到步前进（只看到第%1步）").arg(shown.join(u' '));
        if (step == 0) {
          note(Text::tr("工程已自己停止"));
          return;
        }
        pushStopProject();
        return;
      }
      // Step 0 is accepted during the first second, as the project may not show its first step
      // right after the start. Later it means that the project stopped too soon.
      if (step == 0 && now() - projectStartNs_ > 1'000'000'000) {
        fail(
            Text::tr("工程停止了：运行次数只前进了 %1 次（要 %2 次）").arg(done).arg(cyclesToSee_));
        return;
      }
      if (timedOut()) {
        fail(Text::tr("%1 秒内运行次数只前进了 %2 次（要 %3 次）")
                 .arg(Seconds(now() - projectStartNs_))
                 .arg(done)
                 .arg(cyclesToSee_));
        return;
      }
      pollProject();
    };
    second.otherwise = [this, timedOut](const Outcome&) {
      ++lostPolls_;
      if (timedOut())
        fail(Text::tr("读取没有应答，工程运行的时间已过"));
      else
        pollProject();
    };
    push(std::move(second));
  };
  read.otherwise = [this, timedOut](const Outcome&) {
    ++lostPolls_;
    if (timedOut())
      fail(Text::tr("读取没有应答，工程运行的时间已过"));
    else
      pollProject();
  };
  push(std::move(read));
}

// Stops the project, then reads 40042 until it is 0. After a successful run the step is still open
// here, so a stop that does not work can still fail it.
void CommissionJob::pushStopProject() {
  const int stop = coil::ProjectStop.number;
  Item s{StopCoil(stop), Text::tr("工程停止 %1").arg(CoilText(stop))};
  s.windDown = true;
  s.then = [this, number = stop](const Outcome&) {
    note(Text::tr("工程停止 %1 已确认").arg(CoilText(number)));
    const qint64 stopNs = now();
    // The step reads 0 once the project stands. The read's own handlers
    // hold the poll while a read of it is queued; the poll holds itself
    // only weakly, so that it goes with the last of them.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [this, stopNs, again = std::weak_ptr<std::function<void()>>(poll)] {
      const std::shared_ptr<std::function<void()>> poll = again.lock();
      if (!poll) return;
      push({Wait(kPollNs), {}});
      Item r{Read(kRunningStep, 1), Text::tr("读取运行步 40042")};
      r.poll = true;
      // Keeps the answer from being discarded when the run is cancelled while this read is on the
      // line.
      r.windDown = true;
      r.then = [this, stopNs, poll](const Outcome& o) {
        if (o.words.at(0) == 0) {
          note(Text::tr("工程已停止（40042 读回 0）"));
          return;
        }
        if (now() - stopNs > kStopTimeoutNs) {
          unsafe_ = true;
          if (current().endNs < 0)
            fail(Text::tr("停止后工程仍在运行（第%1步）").arg(o.words.at(0)));
          return;
        }
        (*poll)();
      };
      r.otherwise = [this, stopNs, poll](const Outcome&) {
        ++lostPolls_;
        if (now() - stopNs <= kStopTimeoutNs) (*poll)();
      };
      push(std::move(r));
    };
    (*poll)();
  };
  // With the step still open, fail() queues this stop once more. The second time the step is
  // closed, so the result is just noted and the repetition ends.
  s.otherwise = [this, number = stop](const Outcome&) {
    unsafe_ = true;
    const QString why = Text::tr("工程停止 %1 没有得到应答").arg(CoilText(number));
    if (current().endNs < 0)
      fail(why);
    else
      note(why);
  };
  push(std::move(s));
}

// Stops the project and both motors, whichever step was running. The outcomes go to stops_ because
// no step is current after a cancel, and a stop that fails does not hold back the others.
void CommissionJob::pushCancelStops() {
  for (int stop : {coil::ProjectStop.number, coil::Stop1.number, coil::Stop2.number}) {
    Item s{StopCoil(stop), Text::tr("停止 %1").arg(CoilText(stop))};
    s.windDown = true;
    s.then = [this, stop](const Outcome&) {
      stops_ << Text::tr("停止 %1 已确认").arg(CoilText(stop));
    };
    s.otherwise = [this, stop](const Outcome& o) {
      stops_ << (o.status == Outcome::Status::Refused
                     ? Text::tr("停止 %1 被拒绝（%2）")
                           .arg(CoilText(stop), modbus::ExceptionName(o.exception))
                     : Text::tr("停止 %1 没有得到应答").arg(CoilText(stop)));
    };
    push(std::move(s));
  }
}

// Writes the remembered values back and reads them again. Each register or pair has its own
// handlers, so a failure is noted on its entry and the rest are still restored.
void CommissionJob::pushPutBacks() {
  for (std::size_t i = 0; i < putBacks_.size(); ++i) {
    const PutBack& p = putBacks_[i];
    const auto what = Text::tr("恢复 %1").arg(
        p.values.size() == 2 ? QStringLiteral("%1/%2").arg(p.number).arg(p.number + 1)
                             : QString::number(p.number));
    Item w{{Request::Kind::Write, p.number, static_cast<int>(p.values.size()), p.values}, what};
    w.windDown = true;
    w.otherwise = [this, i](const Outcome& o) {
      putBacks_[i].note =
          o.status == Outcome::Status::NoAnswer
              ? Text::tr("写入没有应答")
              : Text::tr("写入被拒绝（%1）").arg(modbus::ExceptionName(o.exception));
    };
    w.then = [this, i](const Outcome&) {
      const PutBack& p = putBacks_[i];
      Item r{Read(p.number, static_cast<int>(p.values.size())), {}};
      r.windDown = true;
      r.then = [this, i](const Outcome& o) {
        PutBack& p = putBacks_[i];
        // An accepted write is not enough; done needs the values read back to equal the originals,
        // and allPassed() depends on it.
        p.done = o.words == p.values;
        if (!p.done) p.note = Text::tr("读回的值与原值不同");
      };
      r.otherwise = [this, i](const Outcome&) { putBacks_[i].note = Text::tr("读回没有应答"); };
      // At the front, so the check follows its own write directly, before the next register is
      // restored.
      pushFront(std::move(r));
    };
    push(std::move(w));
  }
}

}  // namespace k9t::care
