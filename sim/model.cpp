/*
 * Simulates the controller itself: its registers, its coils, two motors and a stored project of
 * steps. Writes from the master come in through WriteRegister and WriteCoil, and Advance moves
 * time on a millisecond at a time. Exact positions, input levels and project progress live in
 * axes_, inputs_ and project_; the registers show a copy, which Publish refreshes after a change.
 * The project's steps are kept in steps_, and the step registers are a window on the one that
 * CurrentStep names. Changes last over a power cycle once Save has stored them.
 */
#include "sim/model.h"

#include <algorithm>
#include <limits>

namespace k9t::sim {
namespace {

namespace r = k9t::reg;
namespace c = k9t::coil;

// One hundredth of a degree is kUnit position units, so that slow speeds
// still move a little every millisecond.
constexpr std::int64_t kUnit = 1000;
// Positions stay within what the signed 32-bit coordinate registers can show, so the narrowing
// casts below lose nothing but the fraction.
constexpr std::int64_t kMaxPos = std::int64_t{std::numeric_limits<std::int32_t>::max()} * kUnit;
constexpr std::int64_t kMinPos = std::int64_t{std::numeric_limits<std::int32_t>::min()} * kUnit;
constexpr int kMinRpm = 10;

constexpr std::size_t Index(const HoldingRegister& reg) {
  return static_cast<std::size_t>(reg.number - 40001);
}

// 1 RPM = 6 degrees/s = 600 hundredths/s = 0.6 hundredths/ms.
std::int64_t SpeedFromRpm(int rpm) {
  // At 60 RPM this gives 36000 units, or 36 hundredths of a degree, per millisecond. Speeds below
  // 10 RPM count as 10, so a speed register left at 0 still lets a move finish.
  return std::int64_t{std::max(rpm, kMinRpm)} * 600 * kUnit / 1000;
}

constexpr int kFirstInput = r::Input1State.number;

// Of the 32-bit values just the low register is listed; the high half is in the register after it,
// as Pair and SetPair expect. The entries of kMotor must follow this order of fields.
struct MotorRegs {
  HoldingRegister coordinate, state, manualSpeed, runDistance, direction, positionMode;
  HoldingRegister stepDistance, stepDirection, stepSpeed;
};
constexpr MotorRegs kMotor[2] = {
    {r::Coordinate1Low, r::Motor1State, r::ManualSpeed1, r::RunDistance1Low, r::ManualDirection1,
     r::PositionMode1, r::StepDistance1Low, r::StepDirection1, r::StepSpeed1},
    {r::Coordinate2Low, r::Motor2State, r::ManualSpeed2, r::RunDistance2Low, r::ManualDirection2,
     r::PositionMode2, r::StepDistance2Low, r::StepDirection2, r::StepSpeed2},
};
// Motor 1 or 2.
const MotorRegs& RegsOf(int motor) {
  return kMotor[motor - 1];
}

// Registers that neither "clear parameters" nor "initialise parameters"
// touch: the link settings, where the motors stand, and the live I/O.
constexpr HoldingRegister kKeptOnReset[] = {
    r::DeviceId,       r::BaudLow,         r::BaudHigh,     r::Coordinate1Low, r::Coordinate1High,
    r::Coordinate2Low, r::Coordinate2High, r::Input1State,  r::Input2State,    r::Input3State,
    r::Input4State,    r::Input5State,     r::Output1State, r::Output2State,   r::Output3State,
};

}  // namespace

// The baud rate is split over two registers, low half first in number: 115200 is stored as 49664
// and 1.
SavedState DesignState(int slave, std::uint32_t baud) {
  SavedState s;
  auto set = [&s](const HoldingRegister& reg, std::uint16_t v) { s.registers[Index(reg)] = v; };
  for (int m = 1; m <= 2; ++m) {
    set(m == 1 ? r::StepAngle1 : r::StepAngle2, 180);
    set(m == 1 ? r::Microstep1 : r::Microstep2, 8);
    set(m == 1 ? r::StartFreq1 : r::StartFreq2, 200);
    set(m == 1 ? r::AccelFreq1 : r::AccelFreq2, 1000);
    set(m == 1 ? r::Pitch1Low : r::Pitch2Low, 500);
    set(m == 1 ? r::ManualSpeed1 : r::ManualSpeed2, 60);
    set(m == 1 ? r::PositionMode1 : r::PositionMode2, 1);
  }
  set(r::DeviceId, static_cast<std::uint16_t>(slave));
  set(r::ProjectNumber, 1);
  set(r::TotalSteps, 1);
  set(r::CurrentStep, 1);
  set(r::ProjectLoops, 1);
  set(r::BaudLow, static_cast<std::uint16_t>(baud & 0xFFFF));
  set(r::BaudHigh, static_cast<std::uint16_t>(baud >> 16));
  return s;
}

// powered_ is still false while Load runs, so the first start does not take saved_, which holds
// nothing yet. The inputs come from config_ because config has been moved from.
Model::Model(ModelConfig config) : config_(std::move(config)), inputs_(config_.inputs) {
  Load();
  powered_ = true;
}

std::uint16_t Model::Reg(int number) const {
  if (number < 40001 || number >= 40001 + kServedRegisters) return 0;
  return regs_[static_cast<std::size_t>(number - 40001)];
}

std::uint32_t Model::Pair(int lowNumber) const {
  // The unsigned factor matters: a high half of 32768 or more would overflow an int product.
  return Reg(lowNumber) + 65536u * Reg(lowNumber + 1);
}

void Model::SetPair(int lowNumber, std::uint32_t value) {
  R(lowNumber) = static_cast<std::uint16_t>(value & 0xFFFF);
  R(lowNumber + 1) = static_cast<std::uint16_t>(value >> 16);
}

Model::Axis& Model::AxisOf(int motor) {
  return axes_[static_cast<std::size_t>(motor - 1)];
}

const Model::Axis& Model::AxisOf(int motor) const {
  return axes_[static_cast<std::size_t>(motor - 1)];
}

std::int32_t Model::Coordinate(int motor) const {
  // Division drops the fraction toward zero, so -1500 units read as -1.
  return static_cast<std::int32_t>(AxisOf(motor).pos / kUnit);
}

bool Model::Moving(int motor) const {
  return AxisOf(motor).moving;
}

bool Model::Active() const {
  return project_.running || AxisOf(1).moving || AxisOf(2).moving;
}

// --- Power-up and saving -------------------------------------------------

void Model::Load() {
  SavedState state = DesignState(config_.slave, config_.baud);
  if (config_.load || !config_.statePath.empty()) {
    std::string error;
    switch (config_.load ? config_.load(&state, &error)
                         : LoadStateFile(config_.statePath, &state, &error)) {
      case LoadResult::Loaded:
      case LoadResult::Missing:
        break;
      case LoadResult::Corrupt:
        if (config_.warn) {
          config_.warn("warning: state file unusable (" + error + "); starting from design values");
        }
        // A load that failed may have filled in part of the state, so it is built again.
        state = DesignState(config_.slave, config_.baud);
        break;
    }
  } else if (powered_) {
    state = saved_;
  }
  Apply(state);
}

// Puts the whole model into its power-up condition, with motors at rest where the coordinate
// registers say and no project running. Unsaved changes are gone, but inputs_ is left alone
// because the levels come from outside; Publish writes them over the loaded ones.
void Model::Apply(const SavedState& state) {
  saved_ = state;
  regs_ = state.registers;
  steps_ = state.steps;
  project_ = Project{};
  for (int m = 1; m <= 2; ++m) {
    Axis& axis = AxisOf(m);
    axis = Axis{};
    axis.pos = std::int64_t{static_cast<std::int32_t>(Pair(RegsOf(m).coordinate.number))} * kUnit;
  }
  // Outputs are off after power-up.
  R(r::Output1State.number) = R(r::Output2State.number) = R(r::Output3State.number) = 0;
  const int id = Reg(r::DeviceId.number);
  // 1 to 247 are the addresses a Modbus slave may have. With another value the controller would be
  // out of reach, so the configured address is used and written back to the register.
  if (id >= 1 && id <= 247) {
    slaveId_ = id;
  } else {
    slaveId_ = config_.slave;
    R(r::DeviceId.number) = static_cast<std::uint16_t>(config_.slave);
  }
  // The stored number may be 0 or too large, and LoadWindow uses it as an index.
  LoadWindow(std::clamp<int>(Reg(r::CurrentStep.number), 1, kMaxSteps));
  Publish();
}

void Model::PowerCycle() {
  Load();
}

// saved_ is updated first, so that without a hook or a file the parameters still survive a
// PowerCycle within this process.
void Model::Save() {
  saved_.registers = regs_;
  saved_.steps = steps_;
  if (!config_.save && config_.statePath.empty()) return;
  std::string error;
  const bool saved = config_.save ? config_.save(saved_, &error)
                                  : SaveStateFile(config_.statePath, saved_, &error);
  if (!saved && config_.warn) {
    config_.warn("warning: parameters not saved: " + error);
  }
}

// --- Registers -------------------------------------------------------------

int Model::TotalSteps() const {
  // The limit keeps step numbers taken from this register inside steps_. 0 is allowed and keeps a
  // project from starting.
  return std::clamp<int>(Reg(r::TotalSteps.number), 0, kMaxSteps);
}

// The number must be that of a step register; for others StepRegisterIndex gives no usable index.
std::uint16_t Model::StepValue(const Step& step, int number) const {
  return step[static_cast<std::size_t>(StepRegisterIndex(number))];
}

// The step must be from 1 to kMaxSteps. Whatever the window showed is overwritten, which loses
// nothing because WriteRegister has already put edits into steps_.
void Model::LoadWindow(int step) {
  R(r::CurrentStep.number) = static_cast<std::uint16_t>(step);
  const Step& stored = steps_[static_cast<std::size_t>(step - 1)];
  for (std::size_t i = 0; i < kStepRegisters.size(); ++i) R(kStepRegisters[i]) = stored[i];
}

// Values written straight into these registers would be lost here, so code that means to change
// them must change axes_, inputs_ or project_. RunningStep reads 0 while no project runs.
void Model::Publish() {
  for (int m = 1; m <= 2; ++m) {
    const Axis& axis = AxisOf(m);
    SetPair(RegsOf(m).coordinate.number,
            static_cast<std::uint32_t>(static_cast<std::int32_t>(axis.pos / kUnit)));
    R(RegsOf(m).state.number) = axis.moving ? 1 : 0;
  }
  for (int i = 0; i < 5; ++i) R(kFirstInput + i) = inputs_[static_cast<std::size_t>(i)] ? 1 : 0;
  R(r::RunningStep.number) = project_.running ? static_cast<std::uint16_t>(project_.step) : 0;
}

void Model::SetInput(int input, bool on) {
  if (input < 1 || input > 5) return;
  inputs_[static_cast<std::size_t>(input - 1)] = on;
  Publish();
}

void Model::WriteRegister(int number, std::uint16_t value) {
  if (number < 40001 || number >= 40001 + kServedRegisters) return;
  const int stepIndex = StepRegisterIndex(number);
  if (number == r::Coordinate1Low.number || number == r::Coordinate1High.number ||
      number == r::Coordinate2Low.number || number == r::Coordinate2High.number) {
    const int motor = number <= r::Coordinate1High.number ? 1 : 2;
    R(number) = value;
    // The two halves come one register at a time and each takes effect at once. Setting 70000 from
    // 0 passes through 4464 after the low half and is right after the high half, 1.
    AxisOf(motor).pos =
        std::int64_t{static_cast<std::int32_t>(Pair(RegsOf(motor).coordinate.number))} * kUnit;
  } else if (number >= kFirstInput && number < kFirstInput + 5) {
    // Goes to inputs_, from which Publish fills the register. A value other than 1 means off.
    inputs_[static_cast<std::size_t>(number - kFirstInput)] = value == 1;
  } else if (number == r::Motor1State.number || number == r::Motor2State.number ||
             number == r::RunningStep.number) {
    // Shown by the controller, not set from outside.
  } else if (number == r::CurrentStep.number) {
    // Choosing a step shows its values in the step registers; 0 shows step 1.
    LoadWindow(std::clamp<int>(value, 1, kMaxSteps));
  } else if (stepIndex >= 0) {
    R(number) = value;
    // Within 1 to kMaxSteps, because LoadWindow sets this register after each start or reset. The
    // value goes into the stored step too, and a running project reads it from there.
    const int current = Reg(r::CurrentStep.number);
    steps_[static_cast<std::size_t>(current - 1)][static_cast<std::size_t>(stepIndex)] = value;
  } else {
    R(number) = value;
  }
  Publish();
}

// --- Coils -----------------------------------------------------------------

void Model::WriteCoil(int number, bool on) {
  // Coils act as push buttons: switching one on triggers its action, switching it off does
  // nothing.
  if (!on) return;
  const auto manualRpm = [this](int m) {
    return static_cast<int>(Reg(RegsOf(m).manualSpeed.number));
  };
  const auto singleRun = [&](int m) {
    const MotorRegs& regs = RegsOf(m);
    const std::uint32_t distance = Pair(regs.runDistance.number);
    // In mode 1 the distance is a signed position to go to, otherwise an unsigned length whose
    // sign comes from the direction register. From 9000, a distance of 3000 ends at 3000 in mode
    // 1, and at 6000 in the other mode with direction 1.
    if (Reg(regs.positionMode.number) == 1) {
      MoveTo(m, static_cast<std::int32_t>(distance), manualRpm(m));
    } else {
      const int sign = Reg(regs.direction.number) == 1 ? -1 : 1;
      MoveBy(m, sign * std::int64_t{distance}, manualRpm(m));
    }
  };
  const auto setOutput = [this](const HoldingRegister& reg, bool state) {
    R(reg.number) = state ? 1 : 0;
  };
  const auto stepBy = [this](int delta) {
    // At least 1, because std::clamp needs its upper bound not to be below its lower one. With 5
    // steps in total, going back from step 9 lands on 5.
    const int total = std::max(TotalSteps(), 1);
    LoadWindow(std::clamp(Reg(r::CurrentStep.number) + delta, 1, total));
  };

  switch (number) {
    case c::SaveParameters.number:
      Save();
      break;
    case c::ProjectRead.number:
      // Fills the step registers again from the stored step.
      LoadWindow(Reg(r::CurrentStep.number));
      break;
    case c::ClearParameters.number:
      ClearParameters();
      break;
    case c::InitialiseParameters.number:
      InitialiseParameters();
      break;
    case c::ProjectStop.number:
      StopAll();
      break;
    case c::Forward1.number:
      RunEndless(1, 1, manualRpm(1));
      break;
    case c::Reverse1.number:
      RunEndless(1, -1, manualRpm(1));
      break;
    case c::Forward2.number:
      RunEndless(2, 1, manualRpm(2));
      break;
    case c::Reverse2.number:
      RunEndless(2, -1, manualRpm(2));
      break;
    case c::Stop1.number:
      Stop(1);
      break;
    case c::Stop2.number:
      Stop(2);
      break;
    case c::MechZero1.number:
    case c::DataZero1.number:
      MoveTo(1, 0, manualRpm(1));
      break;
    case c::MechZero2.number:
    case c::DataZero2.number:
      MoveTo(2, 0, manualRpm(2));
      break;
    case c::ClearCoordinate1.number:
      ClearCoordinate(1);
      break;
    case c::ClearCoordinate2.number:
      ClearCoordinate(2);
      break;
    case c::SingleRun1.number:
      singleRun(1);
      break;
    case c::SingleRun2.number:
      singleRun(2);
      break;
    case c::ProjectStart.number:
      StartProject();
      break;
    case c::Output1On.number:
      setOutput(r::Output1State, true);
      break;
    case c::Output1Off.number:
      setOutput(r::Output1State, false);
      break;
    case c::Output2On.number:
      setOutput(r::Output2State, true);
      break;
    case c::Output2Off.number:
      setOutput(r::Output2State, false);
      break;
    case c::Output3On.number:
      setOutput(r::Output3State, true);
      break;
    case c::Output3Off.number:
      setOutput(r::Output3State, false);
      break;
    case c::PreviousStep.number:
      stepBy(-1);
      break;
    case c::NextStep.number:
      stepBy(1);
      break;
    default:
      break;  // served but without a function
  }
  Publish();
}

void Model::KeepOnReset(const Registers& before) {
  for (const HoldingRegister& reg : kKeptOnReset) regs_[Index(reg)] = before[Index(reg)];
}

// Stopping comes first, so that no project goes on over emptied steps. The old registers are
// copied because KeepOnReset takes the link settings, positions and I/O from them after the wipe.
// TotalSteps becomes 0, so a project cannot start until it is set. Nothing is stored: without
// Save, a power cycle brings the old parameters back.
void Model::ClearParameters() {
  StopAll();
  const Registers before = regs_;
  regs_ = {};
  steps_ = {};
  KeepOnReset(before);
  LoadWindow(1);
}

// Works like ClearParameters but leaves the design values, among them a TotalSteps of 1, so a
// project of one empty step can run.
void Model::InitialiseParameters() {
  StopAll();
  const Registers before = regs_;
  regs_ = DesignState(config_.slave, config_.baud).registers;
  steps_ = {};
  KeepOnReset(before);
  LoadWindow(1);
}

// --- Motion ----------------------------------------------------------------

void Model::MoveTo(int motor, std::int64_t hundredths, int rpm) {
  // A new command replaces the move under way. The direction is settled here for the whole move,
  // and a motor already at its target does not start.
  Axis& axis = AxisOf(motor);
  axis.target = std::clamp(hundredths * kUnit, kMinPos, kMaxPos);
  axis.speed = SpeedFromRpm(rpm);
  axis.endless = false;
  axis.dir = axis.target >= axis.pos ? 1 : -1;
  axis.moving = axis.target != axis.pos;
}

void Model::MoveBy(int motor, std::int64_t hundredths, int rpm) {
  const Axis& axis = AxisOf(motor);
  // Starts from the whole hundredths: at 1500 units a move by 10 goes to 11000 units, so relative
  // moves end on a full hundredth.
  MoveTo(motor, axis.pos / kUnit + hundredths, rpm);
}

// The target is left as it was, since TickAxis ignores it while endless is set.
void Model::RunEndless(int motor, int dir, int rpm) {
  Axis& axis = AxisOf(motor);
  axis.speed = SpeedFromRpm(rpm);
  axis.dir = dir;
  axis.endless = true;
  axis.moving = true;
}

void Model::Stop(int motor) {
  Axis& axis = AxisOf(motor);
  axis.moving = false;
  axis.endless = false;
}

void Model::ClearCoordinate(int motor) {
  // The position counter restarts at 0; a move under way keeps the distance
  // it still had to go.
  Axis& axis = AxisOf(motor);
  // Has to come before pos is set to 0. At 2000 on the way to 5000, the target becomes 3000 and
  // the direction stays right.
  axis.target -= axis.pos;
  axis.pos = 0;
}

void Model::StopAll() {
  Stop(1);
  Stop(2);
  StopProject();
}

void Model::TickAxis(Axis& axis) {
  if (!axis.moving) return;
  if (axis.endless) {
    axis.pos = std::clamp(axis.pos + axis.dir * axis.speed, kMinPos, kMaxPos);
    // An endless run ends by itself at the limit of the coordinate range.
    if (axis.pos == kMinPos || axis.pos == kMaxPos) axis.moving = axis.endless = false;
    return;
  }
  const std::int64_t left = axis.target - axis.pos;
  // The last tick lands exactly on the target instead of passing it. At 36000 units a tick, a move
  // of 100000 takes three: 36000, 72000, then the remaining 28000.
  if ((left < 0 ? -left : left) <= axis.speed) {
    axis.pos = axis.target;
    axis.moving = false;
  } else {
    axis.pos += axis.dir * axis.speed;
  }
}

void Model::Advance(long ms) {
  // The motors move before the project looks at them, so a step notices an arrival in the same
  // millisecond. The registers are refreshed once, after the last tick.
  for (long t = 0; t < ms; ++t) {
    TickAxis(AxisOf(1));
    TickAxis(AxisOf(2));
    ProjectTick();
  }
  Publish();
}

// --- Project ---------------------------------------------------------------

void Model::StartProject() {
  // Pressing start during a run changes nothing. A new run begins with fresh loop and run
  // counters, while the RunCount registers go on counting.
  if (project_.running || TotalSteps() == 0) return;
  project_ = Project{};
  project_.running = true;
}

// Clears just the flag; StopAll is what also halts the motors.
void Model::StopProject() {
  project_.running = false;
}

bool Model::StopInputOn(const Step& step) const {
  const int input = StepValue(step, r::StepStopInput.number);
  // A number outside 1 to 5 means the step has no stop input.
  return input >= 1 && input <= 5 && inputs_[static_cast<std::size_t>(input - 1)];
}

void Model::ApplyOutputCode(int code) {
  switch (code) {
    case 1:
      R(r::Output1State.number) = 1;
      break;
    case 2:
      R(r::Output1State.number) = 0;
      break;
    case 3:
      R(r::Output2State.number) = 1;
      break;
    case 4:
      R(r::Output2State.number) = 0;
      break;
    case 5:
      R(r::Output3State.number) = 1;
      break;
    case 6:
      R(r::Output3State.number) = 0;
      break;
    default:
      break;  // 0 none; 7/8 drive an output the tool does not show
  }
}

// Runs the current step through WaitStart, Moving and Delay. Within one tick it goes on through
// the phases until one has to wait, so a step without motion or delay is done in a single
// millisecond.
void Model::ProjectTick() {
  if (!project_.running) return;
  // Counted once per tick, ahead of the loop: a delay of 3 set in this tick ends the step three
  // ticks later.
  if (project_.phase == Phase::Delay && project_.delayLeft > 0) --project_.delayLeft;
  const Step& step = steps_[static_cast<std::size_t>(project_.step - 1)];
  for (;;) {
    switch (project_.phase) {
      case Phase::WaitStart: {
        const int input = StepValue(step, r::StepStartInput.number);
        // Without a valid start input the step begins at once.
        if (input >= 1 && input <= 5 && !inputs_[static_cast<std::size_t>(input - 1)]) return;
        for (int m = 1; m <= 2; ++m) {
          const std::uint32_t distance =
              StepValue(step, RegsOf(m).stepDistance.number) +
              65536u * StepValue(step, RegsOf(m).stepDistance.number + 1);
          // A motor with no distance is not touched. If it is already moving, it runs on and the
          // step waits for it in the next phase.
          if (distance == 0) continue;
          const int sign = StepValue(step, RegsOf(m).stepDirection.number) == 1 ? -1 : 1;
          MoveBy(m, sign * std::int64_t{distance}, StepValue(step, RegsOf(m).stepSpeed.number));
        }
        project_.phase = Phase::Moving;
        continue;
      }
      case Phase::Moving:
        // The stop input ends the step early, without its output action or its delay. If it is on
        // as the step starts, the motors are halted before their first tick.
        if (StopInputOn(step)) {
          Stop(1);
          Stop(2);
          FinishStep();
          return;
        }
        if (AxisOf(1).moving || AxisOf(2).moving) return;
        ApplyOutputCode(StepValue(step, r::StepOutput.number));
        project_.delayLeft = StepValue(step, r::StepDelayLow.number) +
                             65536 * std::int64_t{StepValue(step, r::StepDelayHigh.number)};
        project_.phase = Phase::Delay;
        continue;
      case Phase::Delay:
        if (project_.delayLeft > 0 && !StopInputOn(step)) return;
        // Returning here leaves the next step to the next tick. Without that, an endlessly
        // repeated project of empty steps would not leave this loop, and step would still refer to
        // the finished one.
        FinishStep();
        return;
    }
  }
}

// Chooses what follows: back to the loop's first step, on to the next, or the end of a run. With a
// loop from 2 to 3, three repetitions and 4 steps, the order is 1, 2, 3, 2, 3, 2, 3, 4.
void Model::FinishStep() {
  const int total = TotalSteps();
  const int from = Reg(r::LoopFromStep.number);
  const int to = Reg(r::LoopToStep.number);
  const int repetitions = Reg(r::LoopRepetitions.number);
  int next = project_.step + 1;
  // Loop settings that make no sense, such as a start of 0 or an end beyond the last step, mean no
  // loop.
  if (from >= 1 && from <= to && to <= total && repetitions >= 1 && project_.step == to) {
    if (++project_.loopsDone < repetitions) {
      next = from;
    } else {
      // Reset so that the loop is carried out in full again in the next run.
      project_.loopsDone = 0;
    }
  }
  // Also reached when TotalSteps was lowered below the current step during the run.
  if (next > total) {
    SetPair(r::RunCountLow.number, Pair(r::RunCountLow.number) + 1);
    ++project_.runs;
    const int loops = Reg(r::ProjectLoops.number);
    // A ProjectLoops of 0 repeats the project until it is stopped; with 2 it stops at the end of
    // the second run.
    if (loops != 0 && project_.runs >= loops) {
      StopProject();
      return;
    }
    next = 1;
    project_.loopsDone = 0;
  }
  project_.step = next;
  project_.phase = Phase::WaitStart;
}

}  // namespace k9t::sim
