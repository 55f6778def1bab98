// The machine behind the virtual controller: two stepper axes, five inputs,
// three outputs and a stored project of up to 24 steps, seen through the
// controller's holding registers and command coils (link/protocol/registers.h).
//
// Time only moves when Advance() is called, so tests drive it explicitly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/state_file.h"

namespace k9t::sim {

struct ModelConfig {
  int slave = 1;              // the ID answered while nothing saved names another
  std::uint32_t baud = 9600;  // shown in the baud pair 40074/40075
  std::string statePath;      // empty: the saved copy lives in memory only
  // Where the saved copy lives when not in a file of its own (the tool's
  // built-in controller keeps it with the program's settings): `load` reads
  // it on top of the state it is given, `save` keeps it; both return false
  // with the reason in their message. Set, they take the place of statePath.
  std::function<LoadResult(SavedState*, std::string*)> load;
  std::function<bool(const SavedState&, std::string*)> save;
  std::array<bool, 5> inputs{};
  std::function<void(const std::string&)> warn;  // trouble with the state file
};

// The registers and steps the controller has when nothing was saved.
SavedState DesignState(int slave, std::uint32_t baud);

class Model {
 public:
  // Powers the controller up: the saved state when there is one, else the
  // design values.
  explicit Model(ModelConfig config);

  // Holding register by number (40001..40107); 0 outside the block.
  std::uint16_t Reg(int number) const;
  std::uint32_t Pair(int lowNumber) const;
  const Registers& registers() const { return regs_; }

  // A register written by function 06 or 16 (one call per register, in
  // address order).
  void WriteRegister(int number, std::uint16_t value);
  // A coil written by function 05 or 15, after the reply went out. Only ON
  // commands anything; the coil reads 0 again afterwards.
  void WriteCoil(int number, bool on);

  // Lets `ms` milliseconds pass.
  void Advance(long ms);
  // True while a motor moves or the project runs.
  bool Active() const;

  // The ID the controller answers as; it changes only at power-up.
  int SlaveId() const { return slaveId_; }
  // Power off and on: the saved state comes back, motion and project stop,
  // a saved new device ID takes effect.
  void PowerCycle();

  // Input 1..5 (also settable by writing 1/0 to 40043..40047).
  void SetInput(int input, bool on);

  std::int32_t Coordinate(int motor) const;  // motor 1 or 2, hundredths
  bool Moving(int motor) const;
  bool ProjectRunning() const { return project_.running; }
  const SavedState& saved() const { return saved_; }
  const Step& StoredStep(int step) const { return steps_[static_cast<std::size_t>(step - 1)]; }

 private:
  struct Axis {
    std::int64_t pos = 0;  // thousandths of a hundredth of a degree
    std::int64_t target = 0;
    std::int64_t speed = 0;  // units per millisecond
    int dir = 1;
    bool moving = false;
    bool endless = false;
  };
  enum class Phase { WaitStart, Moving, Delay };
  struct Project {
    bool running = false;
    int step = 1;
    Phase phase = Phase::WaitStart;
    std::int64_t delayLeft = 0;
    int loopsDone = 0;  // passes through the step loop in this run
    long runs = 0;      // complete runs since the start
  };

  // Motors are counted from 1 everywhere, as in the registers' captions.
  Axis& AxisOf(int motor);
  const Axis& AxisOf(int motor) const;

  std::uint16_t& R(int number) { return regs_[static_cast<std::size_t>(number - 40001)]; }
  void SetPair(int lowNumber, std::uint32_t value);
  void Apply(const SavedState& state);
  void Load();
  void Publish();
  void LoadWindow(int step);
  int TotalSteps() const;
  std::uint16_t StepValue(const Step& step, int number) const;

  void MoveTo(int motor, std::int64_t hundredths, int rpm);
  void MoveBy(int motor, std::int64_t hundredths, int rpm);
  void RunEndless(int motor, int dir, int rpm);
  void Stop(int motor);
  void StopAll();
  void ClearCoordinate(int motor);
  void TickAxis(Axis& axis);

  void StartProject();
  void StopProject();
  void ProjectTick();
  void FinishStep();
  bool StopInputOn(const Step& step) const;
  void ApplyOutputCode(int code);

  void ClearParameters();
  void InitialiseParameters();
  void KeepOnReset(const Registers& before);
  void Save();

  ModelConfig config_;
  Registers regs_{};
  std::array<Step, kMaxSteps> steps_{};
  SavedState saved_;
  std::array<Axis, 2> axes_{};
  std::array<bool, 5> inputs_{};
  Project project_;
  int slaveId_ = 1;
  bool powered_ = false;  // a saved copy exists in memory
};

}  // namespace k9t::sim
