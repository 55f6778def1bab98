// The machine model behind the virtual controller: what each command coil
// does to the registers, how motion and the project play out over time,
// and what survives a power cycle.
#include "sim/model.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace k9t::sim {
namespace {

namespace r = k9t::reg;
namespace c = k9t::coil;

// Owns a directory of its own for one test and deletes it with all its contents at the end, so
// state files cannot leak from one test into another.
struct TempDir {
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k9t-model-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's writable buffer, and
    // the result is copied into `path` before `pattern` goes away.
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

// Gives each test a new model with the default configuration and collects its warnings. The
// helpers take the named register and coil constants, so tests need bare numbers just where they
// address the step window.
class ModelTest : public ::testing::Test {
 protected:
  explicit ModelTest(ModelConfig config = {}) : model(WithWarnings(std::move(config))) {}

  // Installs a callback that captures this fixture, replacing whatever the configuration held. It
  // runs before the model is built, so warnings raised during construction are caught too.
  ModelConfig WithWarnings(ModelConfig config) {
    config.warn = [this](const std::string& w) { warnings.push_back(w); };
    return config;
  }

  std::uint16_t Reg(const HoldingRegister& reg) const { return model.Reg(reg.number); }
  void Write(const HoldingRegister& reg, std::uint16_t value) {
    model.WriteRegister(reg.number, value);
  }
  // A 32-bit pair, low word first, as the tool writes it with function 16.
  void WritePair(const HoldingRegister& low, std::int64_t value) {
    // The cast keeps the low 32 bits, which turns a negative value into two's complement: -4321
    // becomes 0xFFFFEF1F, written as 0xEF1F in the low register and 0xFFFF in the next one.
    const auto bits = static_cast<std::uint32_t>(value);
    model.WriteRegister(low.number, static_cast<std::uint16_t>(bits & 0xFFFF));
    model.WriteRegister(low.number + 1, static_cast<std::uint16_t>(bits >> 16));
  }
  std::int32_t PairSigned(const HoldingRegister& low) const {
    return static_cast<std::int32_t>(model.Pair(low.number));
  }
  void Press(const Coil& coil) { model.WriteCoil(coil.number, true); }

  // Fills step `step` of the project through the window, as the tool does.
  void WriteStep(int step, std::map<int, std::uint16_t> values) {
    // The step must be selected before the values are written, because the window registers belong
    // to whichever step is current. In the other order the values would land in the step selected
    // before.
    Write(r::CurrentStep, static_cast<std::uint16_t>(step));
    for (auto [number, value] : values) model.WriteRegister(number, value);
  }

  // Has to stay declared before `model`: members are built in declaration order and destroyed in
  // reverse, and the model's callback pushes into this vector.
  std::vector<std::string> warnings;
  Model model;
};

// --- Power-up values -------------------------------------------------------

TEST_F(ModelTest, StartsWithDesignValuesAndZeroElsewhere) {
  const std::map<int, std::uint16_t> design = {
      {40001, 180}, {40080, 180},  {40002, 8},    {40081, 8},   {40003, 200},
      {40082, 200}, {40004, 1000}, {40083, 1000}, {40005, 500}, {40084, 500},
      {40009, 60},  {40087, 60},   {40017, 1},    {40025, 1},   {40026, 1},
      {40040, 1},   {40050, 1},    {40074, 9600}, {40076, 1},   {40094, 1},
  };
  // Walks through all served registers and expects 0 wherever the table has no entry, so a new
  // design value has to be added to the table as well.
  for (int number = 40001; number < 40001 + kServedRegisters; ++number) {
    const auto it = design.find(number);
    EXPECT_EQ(model.Reg(number), it == design.end() ? 0 : it->second) << "register " << number;
  }
  EXPECT_EQ(model.SlaveId(), 1);
  EXPECT_FALSE(model.Active());
}

// The configuration shows in the registers from the start: slave in 40017, baud rate as a pair
// from 40074, and the five inputs in 40043 to 40047. 115200 would be cut short in a single
// register, so it is read with Pair.
TEST(ModelConfigTest, SlaveBaudAndInputsShowInRegisters) {
  ModelConfig config;
  config.slave = 42;
  config.baud = 115200;
  config.inputs = {true, false, true, false, false};
  Model model(config);
  EXPECT_EQ(model.SlaveId(), 42);
  EXPECT_EQ(model.Reg(40017), 42);
  EXPECT_EQ(model.Pair(40074), 115200u);
  const std::uint16_t expected[5] = {1, 0, 1, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(model.Reg(40043 + i), expected[i]) << "input " << i + 1;
}

// --- Simple coils ----------------------------------------------------------

TEST_F(ModelTest, OutputCoilsSwitchTheirStateRegister) {
  struct Case {
    Coil on, off;
    HoldingRegister state;
  };
  const Case cases[] = {
      {c::Output1On, c::Output1Off, r::Output1State},
      {c::Output2On, c::Output2Off, r::Output2State},
      {c::Output3On, c::Output3Off, r::Output3State},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state.number);
    Press(k.on);
    EXPECT_EQ(Reg(k.state), 1);
    // The other outputs must be 0 here because each round switches its own output off again before
    // the next begins.
    for (const Case& other : cases) {
      if (other.state.number != k.state.number) {
        EXPECT_EQ(Reg(other.state), 0);
      }
    }
    Press(k.off);
    EXPECT_EQ(Reg(k.state), 0);
  }
}

// Commands act on writing 1; a 0 must change no register and start no motion. The values set first
// matter: from all-zero coordinates and distances, a clear, a return to zero or a run set off by
// mistake could go unnoticed. Advancing 20 ms gives such a motion time to show, and the snapshot
// is never renewed, so small changes cannot build up.
TEST_F(ModelTest, WritingACoilOffDoesNothing) {
  WritePair(r::Coordinate1Low, 1234);
  WritePair(r::Coordinate2Low, -4321);
  WritePair(r::RunDistance1Low, 500);
  Write(r::TotalSteps, 3);
  Write(r::CurrentStep, 2);
  const Registers before = model.registers();
  for (const Coil& coil : c::All) {
    model.WriteCoil(coil.number, false);
    model.Advance(20);
    EXPECT_EQ(model.registers(), before) << "coil " << coil.number;
    EXPECT_FALSE(model.Active()) << "coil " << coil.number;
  }
}

TEST_F(ModelTest, ClearCoordinateZeroesAtOnce) {
  struct Case {
    Coil coil;
    HoldingRegister cleared, kept;
  };
  for (const Case& k : {Case{c::ClearCoordinate1, r::Coordinate1Low, r::Coordinate2Low},
                        Case{c::ClearCoordinate2, r::Coordinate2Low, r::Coordinate1Low}}) {
    WritePair(k.cleared, -2500);
    WritePair(k.kept, 700);
    // Time is not advanced between the press and the checks, which sets this apart from the
    // return-to-zero commands that travel back.
    Press(k.coil);
    EXPECT_EQ(PairSigned(k.cleared), 0) << "coil " << k.coil.number;
    EXPECT_EQ(PairSigned(k.kept), 700) << "coil " << k.coil.number;
  }
}

// --- Motion ----------------------------------------------------------------

struct SingleRunCase {
  const char* name;
  int motor;
  std::uint16_t mode;  // 1 absolute, 0 relative
  std::uint16_t direction;
  std::int32_t start;
  std::int64_t distance;
  std::int32_t expected;
};

// googletest finds this overload by argument-dependent lookup and prints the case name in
// messages, instead of a byte dump of the struct.
void PrintTo(const SingleRunCase& c, std::ostream* os) {
  *os << c.name;
}

// ModelTest already derives from testing::Test, so the parameter is mixed in through
// WithParamInterface rather than TestWithParam, which would bring in a second Test base.
class SingleRunTest : public ModelTest, public ::testing::WithParamInterface<SingleRunCase> {};

TEST_P(SingleRunTest, EndsAtTheRightCoordinate) {
  const SingleRunCase& k = GetParam();
  const bool one = k.motor == 1;
  WritePair(one ? r::Coordinate1Low : r::Coordinate2Low, k.start);
  Write(one ? r::PositionMode1 : r::PositionMode2, k.mode);
  Write(one ? r::ManualDirection1 : r::ManualDirection2, k.direction);
  WritePair(one ? r::RunDistance1Low : r::RunDistance2Low, k.distance);
  Press(one ? c::SingleRun1 : c::SingleRun2);

  // After 5 ms at 60 RPM the motor has covered 180 hundredths of a degree. The shortest run in the
  // table is 1500, so it must still be moving.
  model.Advance(5);
  EXPECT_TRUE(model.Moving(k.motor));
  EXPECT_EQ(Reg(one ? r::Motor1State : r::Motor2State), 1);
  const std::int32_t mid = model.Coordinate(k.motor);
  EXPECT_NE(mid, k.start);
  // Compares the sign of the travel so far with the sign of the whole run, which catches a motor
  // that starts the wrong way even if it would end up right.
  EXPECT_EQ(mid > k.start, k.expected > k.start) << "moves the wrong way";

  model.Advance(2000);
  EXPECT_EQ(PairSigned(one ? r::Coordinate1Low : r::Coordinate2Low), k.expected);
  EXPECT_EQ(Reg(one ? r::Motor1State : r::Motor2State), 0);
  EXPECT_FALSE(model.Active());
  // 3 minus the motor number gives the other motor: 1 becomes 2 and 2 becomes 1.
  EXPECT_EQ(model.Coordinate(3 - k.motor), 0) << "the other motor moved";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SingleRunTest,
    ::testing::Values(SingleRunCase{"AbsoluteUp1", 1, 1, 0, 1000, 9000, 9000},
                      SingleRunCase{"AbsoluteDownIgnoresDirection1", 1, 1, 0, 9000, 3000, 3000},
                      SingleRunCase{"AbsoluteNegative1", 1, 1, 1, 0, -1500, -1500},
                      SingleRunCase{"RelativeForward1", 1, 0, 0, 1000, 3000, 4000},
                      SingleRunCase{"RelativeReverse1", 1, 0, 1, 1000, 3000, -2000},
                      SingleRunCase{"AbsoluteUp2", 2, 1, 1, -500, 9000, 9000},
                      SingleRunCase{"RelativeForward2", 2, 0, 0, 200, 9000, 9200},
                      SingleRunCase{"RelativeReverse2", 2, 0, 1, 200, 9000, -8800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelTest, SpeedFollowsTheManualRpmWithAFloor) {
  // 60 RPM = 360 degrees/s = 36 hundredths per ms: 3000 takes 84 ms.
  WritePair(r::RunDistance1Low, 3000);
  Press(c::SingleRun1);
  model.Advance(80);
  EXPECT_TRUE(model.Moving(1));
  // 85 ms in total, just past the 84 needed. The coordinate must then be exactly 3000, although 85
  // x 36 would be 3060: the last stretch is cut to the target.
  model.Advance(5);
  EXPECT_FALSE(model.Moving(1));
  EXPECT_EQ(model.Coordinate(1), 3000);

  // Speed 0 still moves, at 10 RPM (6 hundredths per ms): 3000 takes 500 ms.
  Write(r::ManualSpeed1, 0);
  // Distance 0 brings the motor back from 3000 to 0, as the run is absolute. After 490 ms at 6 per
  // ms it has covered 2940 and stands at 60, so it is still moving.
  WritePair(r::RunDistance1Low, 0);
  Press(c::SingleRun1);
  model.Advance(490);
  EXPECT_TRUE(model.Moving(1));
  EXPECT_EQ(model.Coordinate(1), 3000 - 490 * 6);
  model.Advance(20);
  EXPECT_EQ(model.Coordinate(1), 0);
}

// Both kinds of zero command travel back at a finite speed. After 10 ms the coordinate must lie
// strictly between -5000 and 0, and the other motor keeps its 777 throughout. The motion has to be
// finished at the end of a round because the next one uses the same model.
TEST_F(ModelTest, ReturnToZeroMovesBackOverTime) {
  struct Case {
    Coil coil;
    int motor;
  };
  for (const Case& k : {Case{c::MechZero1, 1}, Case{c::DataZero1, 1}, Case{c::MechZero2, 2},
                        Case{c::DataZero2, 2}}) {
    SCOPED_TRACE(k.coil.number);
    const HoldingRegister coord = k.motor == 1 ? r::Coordinate1Low : r::Coordinate2Low;
    const HoldingRegister other = k.motor == 1 ? r::Coordinate2Low : r::Coordinate1Low;
    WritePair(coord, -5000);
    WritePair(other, 777);
    Press(k.coil);
    model.Advance(10);
    EXPECT_TRUE(model.Moving(k.motor));
    EXPECT_GT(PairSigned(coord), -5000);
    EXPECT_LT(PairSigned(coord), 0);
    model.Advance(1000);
    EXPECT_EQ(PairSigned(coord), 0);
    EXPECT_EQ(PairSigned(other), 777);
    EXPECT_FALSE(model.Active());
  }
}

// A jog has no target: 3000 ms at 36 hundredths per ms gives 108000, negative for reverse. It ends
// through the motor's own stop or through ProjectStop, which therefore stops manual motion too.
TEST_F(ModelTest, JogRunsUntilItsStop) {
  struct Case {
    Coil run, stop;
    int motor, sign;
  };
  const Case cases[] = {
      {c::Forward1, c::Stop1, 1, 1},       {c::Reverse1, c::Stop1, 1, -1},
      {c::Forward2, c::Stop2, 2, 1},       {c::Reverse2, c::Stop2, 2, -1},
      {c::Forward1, c::ProjectStop, 1, 1}, {c::Reverse2, c::ProjectStop, 2, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "run " << k.run.number << " stop " << k.stop.number);
    // The rounds share one model and expect coordinates counted from zero, so both have to be
    // cleared before the next run.
    Press(c::ClearCoordinate1);
    Press(c::ClearCoordinate2);
    Press(k.run);
    model.Advance(3000);
    const std::int32_t reached = model.Coordinate(k.motor);
    EXPECT_EQ(reached, k.sign * 3000 * 36);
    EXPECT_EQ(model.Coordinate(3 - k.motor), 0);
    Press(k.stop);
    // Time goes on after the stop to show that the motor stands still and does not coast.
    model.Advance(100);
    EXPECT_EQ(model.Coordinate(k.motor), reached);
    EXPECT_FALSE(model.Active());
  }
}

// Tries both pairings, so a stop that ends the wrong motor or both of them is caught whichever
// motor it belongs to. ProjectStop then ends what is left.
TEST_F(ModelTest, StopOneMotorLeavesTheOtherRunning) {
  Press(c::Forward1);
  Press(c::Forward2);
  Press(c::Stop1);
  model.Advance(10);
  EXPECT_FALSE(model.Moving(1));
  EXPECT_TRUE(model.Moving(2));
  Press(c::Forward1);
  Press(c::Stop2);
  model.Advance(10);
  EXPECT_TRUE(model.Moving(1));
  EXPECT_FALSE(model.Moving(2));
  Press(c::ProjectStop);
  EXPECT_FALSE(model.Active());
}

// --- Project steps -----------------------------------------------------------

TEST_F(ModelTest, EachStepKeepsItsOwnParameters) {
  Write(r::TotalSteps, 3);
  for (int step = 1; step <= 3; ++step) {
    WriteStep(step, {{40027, static_cast<std::uint16_t>(step)},
                     {40032, static_cast<std::uint16_t>(100 * step)},
                     {40051, static_cast<std::uint16_t>(step + 1)},
                     {40104, static_cast<std::uint16_t>(step)}});
  }
  // Reads the steps in another order than they were written. Going from step 3 straight to step 2
  // shows that the window is loaded on selection and does not keep the last values written.
  for (int step : {2, 1, 3}) {
    Write(r::CurrentStep, static_cast<std::uint16_t>(step));
    EXPECT_EQ(Reg(r::StepStartInput), step);
    EXPECT_EQ(Reg(r::StepDistance1Low), 100 * step);
    EXPECT_EQ(Reg(r::StepStopInput), step + 1);
    EXPECT_EQ(Reg(r::StepDistance2High), step);
    // Was never written, so it must read 0 and not pick up a neighbour's value.
    EXPECT_EQ(Reg(r::StepOutput), 0);
  }
  // Header and step loop are the project's, not a step's.
  Write(r::LoopRepetitions, 5);
  Write(r::CurrentStep, 1);
  EXPECT_EQ(Reg(r::LoopRepetitions), 5);
  EXPECT_EQ(Reg(r::TotalSteps), 3);
}

// The moves start with Previous on step 1 and include Next on step 3, the two ends, where the
// selection must stay put without wrapping round. The speed, 10 times the step number, proves that
// the window follows the selection and that not just the number changes.
TEST_F(ModelTest, PreviousAndNextStayWithinTheProject) {
  Write(r::TotalSteps, 3);
  for (int step = 1; step <= 3; ++step) {
    WriteStep(step, {{40031, static_cast<std::uint16_t>(10 * step)}});
  }
  Write(r::CurrentStep, 1);
  struct Move {
    Coil coil;
    int expected;
  };
  const Move moves[] = {{c::PreviousStep, 1}, {c::NextStep, 2},     {c::NextStep, 3},
                        {c::NextStep, 3},     {c::PreviousStep, 2}, {c::PreviousStep, 1}};
  for (const Move& m : moves) {
    Press(m.coil);
    EXPECT_EQ(Reg(r::CurrentStep), m.expected);
    EXPECT_EQ(Reg(r::StepSpeed1), 10 * m.expected) << "window not loaded";
  }
  // With no steps the window stays on step 1.
  Write(r::TotalSteps, 0);
  Press(c::NextStep);
  EXPECT_EQ(Reg(r::CurrentStep), 1);
}

// 0 is raised to 1 and anything above 24 is lowered to 24. 65535 counts as a large unsigned
// number, not as -1, so it ends at 24 as well.
TEST_F(ModelTest, SelectingAStepIsClampedTo1To24) {
  for (auto [written, shown] : {std::pair{0, 1}, {24, 24}, {25, 24}, {65535, 24}, {7, 7}}) {
    Write(r::CurrentStep, static_cast<std::uint16_t>(written));
    EXPECT_EQ(Reg(r::CurrentStep), shown) << "wrote " << written;
  }
}

// A write to the window goes into the stored step at once: reloading with ProjectRead would
// otherwise bring back the old 0. StoredStep takes the step number counted from 1, while
// StepRegisterIndex turns the register number into a position within the step.
TEST_F(ModelTest, ProjectReadReloadsTheStoredStep) {
  WriteStep(1, {{40034, 3}});
  Press(c::ProjectRead);
  EXPECT_EQ(Reg(r::StepOutput), 3);
  EXPECT_EQ(model.StoredStep(1)[static_cast<std::size_t>(StepRegisterIndex(40034))], 3);
}

// --- Project runs --------------------------------------------------------------

class ProjectTest : public ModelTest {
 protected:
  // Steps moving motor 1 forward by the given distances at 60 RPM and motor 2
  // back by a tenth of them.
  void Program(const std::vector<std::uint16_t>& distances) {
    Write(r::TotalSteps, static_cast<std::uint16_t>(distances.size()));
    for (std::size_t i = 0; i < distances.size(); ++i) {
      WriteStep(static_cast<int>(i + 1), {{40031, 60},
                                          {40032, distances[i]},
                                          {40102, 60},
                                          {40101, 1},
                                          {40103, static_cast<std::uint16_t>(distances[i] / 10)}});
    }
    // Selects step 1 again, since writing the steps leaves the window on the last one.
    Write(r::CurrentStep, 1);
  }

  // Runs until the project ends (or `limit` ms), recording the running step
  // each time it changes.
  std::vector<int> RunRecordingSteps(long limit = 60000) {
    std::vector<int> seen;
    for (long t = 0; t < limit && model.ProjectRunning(); ++t) {
      const int step = Reg(r::RunningStep);
      if (seen.empty() || seen.back() != step) seen.push_back(step);
      model.Advance(1);
    }
    return seen;
  }
};

// Two loops over 1000 and 2000 take motor 1 to 6000 and motor 2 to -(100 + 200) x 2 = -600. The
// run counter goes up once per loop, not once per start, and carries on with the next start: 2,
// then 4.
TEST_F(ProjectTest, RunsEveryStepForEachLoopAndCountsRuns) {
  Program({1000, 2000});
  Write(r::ProjectLoops, 2);
  Press(c::ProjectStart);
  EXPECT_TRUE(model.ProjectRunning());
  EXPECT_EQ(Reg(r::RunningStep), 1);
  // 2 ms is enough for both motors to be running but too short for motor 2 to finish: its 100
  // hundredths need 3 ms at 36 per ms.
  model.Advance(2);
  EXPECT_EQ(Reg(r::Motor1State), 1);
  EXPECT_EQ(Reg(r::Motor2State), 1);

  EXPECT_EQ(RunRecordingSteps(), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_FALSE(model.Active());
  EXPECT_EQ(Reg(r::RunningStep), 0);
  EXPECT_EQ(model.Pair(r::RunCountLow.number), 2u);
  EXPECT_EQ(model.Coordinate(1), 6000);
  EXPECT_EQ(model.Coordinate(2), -600);

  // A second start counts on.
  Press(c::ProjectStart);
  RunRecordingSteps();
  EXPECT_EQ(model.Pair(r::RunCountLow.number), 4u);
}

// One more run on 0x0000FFFF gives 0x00010000, so the low word falls to 0 and the high word
// becomes 1. A step with distance 0 must still complete and be counted.
TEST_F(ProjectTest, RunCountCarriesIntoTheHighWord) {
  Program({0});
  WritePair(r::RunCountLow, 0xFFFF);
  Press(c::ProjectStart);
  RunRecordingSteps();
  EXPECT_EQ(Reg(r::RunCountLow), 0);
  EXPECT_EQ(Reg(r::RunCountHigh), 1);
}

// Distances 1, 10 and 100 make the coordinate tell how often each step ran. Repetitions count the
// passes in total, not the extra ones: steps 2 to 3 twice give 1 + 2 x 110 = 221, and step 3 three
// times gives 311. A loop that runs backwards, reaches past the last step or has 0 repetitions is
// ignored, leaving the plain 111.
TEST_F(ProjectTest, StepLoopRepeatsOnlyWhenValid) {
  struct Case {
    std::uint16_t from, to, repetitions;
    std::int32_t expected;  // steps move 1, 10, 100
  };
  const Case cases[] = {
      {0, 0, 0, 111}, {2, 3, 2, 221}, {2, 3, 1, 111}, {1, 3, 3, 333},
      {3, 3, 3, 311}, {3, 2, 2, 111}, {2, 4, 2, 111}, {2, 3, 0, 111},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.from << ".." << k.to << " x" << k.repetitions);
    // Expected values are absolute, so the coordinate left by the previous round has to go first.
    Press(c::ClearCoordinate1);
    Program({1, 10, 100});
    Write(r::LoopFromStep, k.from);
    Write(r::LoopToStep, k.to);
    Write(r::LoopRepetitions, k.repetitions);
    Press(c::ProjectStart);
    RunRecordingSteps();
    EXPECT_FALSE(model.ProjectRunning());
    EXPECT_EQ(model.Coordinate(1), k.expected);
  }
}

// Codes 1 to 6 come in pairs per output, odd for on and even for off: 3 switches output 2 on, 4
// switches it off. 0, 7 and 8 leave the outputs alone. The starting states are chosen so that a
// change to any other output would show.
TEST_F(ProjectTest, AppliesEachStepsOutputCode) {
  struct Case {
    std::uint16_t code;
    std::array<std::uint16_t, 3> before, after;
  };
  const Case cases[] = {
      {0, {1, 0, 1}, {1, 0, 1}}, {1, {0, 0, 0}, {1, 0, 0}}, {2, {1, 1, 1}, {0, 1, 1}},
      {3, {0, 0, 0}, {0, 1, 0}}, {4, {1, 1, 1}, {1, 0, 1}}, {5, {0, 0, 0}, {0, 0, 1}},
      {6, {1, 1, 1}, {1, 1, 0}}, {7, {0, 1, 0}, {0, 1, 0}}, {8, {1, 0, 1}, {1, 0, 1}},
  };
  const HoldingRegister outputs[3] = {r::Output1State, r::Output2State, r::Output3State};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    Program({100});
    WriteStep(1, {{40034, k.code}});
    for (int i = 0; i < 3; ++i) Write(outputs[i], k.before[static_cast<std::size_t>(i)]);
    Press(c::ProjectStart);
    RunRecordingSteps();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Reg(outputs[i]), k.after[static_cast<std::size_t>(i)]);
  }
}

// Step 1 needs about 14 ms, so after 2000 ms the project has long been held at step 2 with the
// motor at rest on 500. Closing input 3 releases it, and the rest of the run is recorded as step 2
// alone.
TEST_F(ProjectTest, StepWaitsForItsStartInput) {
  Program({500, 500});
  WriteStep(2, {{40027, 3}});  // step 2 waits for input 3
  Press(c::ProjectStart);
  model.Advance(2000);
  EXPECT_TRUE(model.ProjectRunning());
  EXPECT_EQ(Reg(r::RunningStep), 2);
  EXPECT_EQ(model.Coordinate(1), 500);
  EXPECT_FALSE(model.Moving(1));

  Write(r::Input3State, 1);  // the input closes
  EXPECT_EQ(RunRecordingSteps(), std::vector<int>{2});
  EXPECT_EQ(model.Coordinate(1), 1000);
  EXPECT_EQ(model.Pair(r::RunCountLow.number), 1u);
}

TEST_F(ProjectTest, StepDelayHoldsAndItsStopInputCutsItShort) {
  Program({0, 100});
  // 100000 is 0x000186A0, split into 0x86A0 in the low register and 0x0001 in the next. Step 1 has
  // no distance, so the delay alone keeps it going, and after 5000 ms it is nowhere near its end.
  WriteStep(1, {{40035, 0x86A0}, {40036, 0x0001}, {40051, 2}});  // 100000 ms, stop on input 2
  Press(c::ProjectStart);
  model.Advance(5000);
  EXPECT_EQ(Reg(r::RunningStep), 1);
  model.SetInput(2, true);
  // A limit of 100 ms is far less than the remaining delay, so the project can reach its end in
  // that time just because input 2 cut the wait short.
  EXPECT_EQ(RunRecordingSteps(100), (std::vector<int>{1, 2}));
  EXPECT_FALSE(model.ProjectRunning());
  EXPECT_EQ(model.Coordinate(1), 100);
}

// The full move would take 834 ms, so at 100 ms motor 1 is still on its way. The stop input
// abandons the rest of the move and goes on to step 2, whose 100 are added to the point reached
// and not to the planned 30000.
TEST_F(ProjectTest, StopInputEndsAMoveEarly) {
  Program({30000, 100});
  WriteStep(1, {{40051, 4}, {40034, 1}});
  Press(c::ProjectStart);
  model.Advance(100);
  const std::int32_t stoppedAt = model.Coordinate(1);
  model.SetInput(4, true);
  model.Advance(1);
  EXPECT_LT(model.Coordinate(1), 30000);
  EXPECT_EQ(Reg(r::RunningStep), 2);
  RunRecordingSteps();
  // The tolerance of 40 covers 1 ms of travel, 36 hundredths, which may still happen before the
  // stop input is noticed.
  EXPECT_NEAR(model.Coordinate(1), stoppedAt + 100, 40);
  EXPECT_EQ(Reg(r::Output1State), 0) << "the cut step must not switch its output";
}

// 0 loops means no end. Two steps of 100 ask for about 6 ms of motion per pass, so more than 5
// runs in 5000 ms is a loose bound. ProjectStop must end everything at once, without time passing,
// and the motor must not move afterwards.
TEST_F(ProjectTest, EndlessProjectRunsUntilStopped) {
  Program({100, 100});
  Write(r::ProjectLoops, 0);
  Press(c::ProjectStart);
  model.Advance(5000);
  EXPECT_TRUE(model.ProjectRunning());
  EXPECT_GT(model.Pair(r::RunCountLow.number), 5u);
  Press(c::ProjectStop);
  EXPECT_FALSE(model.Active());
  EXPECT_EQ(Reg(r::RunningStep), 0);
  EXPECT_EQ(Reg(r::Motor1State), 0);
  const std::int32_t at = model.Coordinate(1);
  model.Advance(100);
  EXPECT_EQ(model.Coordinate(1), at);
}

TEST_F(ProjectTest, StartWithoutStepsOrWhileRunningChangesNothing) {
  Write(r::TotalSteps, 0);
  Press(c::ProjectStart);
  EXPECT_FALSE(model.ProjectRunning());

  Program({3600, 3600});
  Press(c::ProjectStart);
  // Each step of 3600 takes 100 ms, so at 150 ms the project is in the middle of step 2. A restart
  // would show as step 1.
  model.Advance(150);
  Press(c::ProjectStart);  // does not restart at step 1
  EXPECT_EQ(Reg(r::RunningStep), 2);
}

// --- Clear and initialise ---------------------------------------------------------

class ResetTest : public ProjectTest {
 protected:
  // Fills the model with things a reset must wipe, such as steps and manual settings, and things
  // it must keep, such as the device ID, coordinates, outputs and inputs. Motor 2 is left jogging
  // on purpose of the check that a reset stops motion, and its coordinate is noted so that any
  // further travel would be seen.
  void SetUp() override {
    Program({100, 200, 300});
    Write(r::ManualSpeed1, 99);
    Write(r::StepAngle2, 90);
    Write(r::DeviceId, 9);
    WritePair(r::Coordinate1Low, 1234);
    Write(r::Output2State, 1);
    model.SetInput(5, true);
    Write(r::CurrentStep, 2);
    Press(c::Forward2);
    model.Advance(10);
    coordinate2 = PairSigned(r::Coordinate2Low);
  }

  // Holds what clearing and initialising have in common. The device ID register keeps the written
  // 9 while the model still answers as slave 1, because a new ID counts from the next restart. The
  // window returns to step 1 and all stored steps are empty.
  void ExpectKeptAndStopped() {
    EXPECT_FALSE(model.Active());
    EXPECT_EQ(Reg(r::DeviceId), 9);
    EXPECT_EQ(model.SlaveId(), 1);
    EXPECT_EQ(model.Pair(r::BaudLow.number), 9600u);
    EXPECT_EQ(PairSigned(r::Coordinate1Low), 1234);
    EXPECT_EQ(PairSigned(r::Coordinate2Low), coordinate2);
    EXPECT_EQ(Reg(r::Output2State), 1);
    EXPECT_EQ(Reg(r::Input5State), 1);
    EXPECT_EQ(Reg(r::CurrentStep), 1);
    for (int step = 1; step <= kMaxSteps; ++step) {
      EXPECT_EQ(model.StoredStep(step), Step{}) << "step " << step;
    }
  }

  std::int32_t coordinate2 = 0;
};

TEST_F(ResetTest, ClearZeroesParametersAndProject) {
  Press(c::ClearParameters);
  ExpectKeptAndStopped();
  // Lists the registers that may be non-zero after a clear. The high word of the baud pair is kept
  // as well but needs no entry, since 9600 fits in the low word and leaves it 0.
  const std::set<int> kept = {40017, 40023, 40024, 40040, 40047, 40056, 40074, 40097, 40098};
  for (int number = 40001; number < 40001 + kServedRegisters; ++number) {
    if (!kept.contains(number)) {
      EXPECT_EQ(model.Reg(number), 0) << "register " << number;
    }
  }
}

TEST_F(ResetTest, InitialiseRestoresDesignValues) {
  Press(c::InitialiseParameters);
  ExpectKeptAndStopped();
  const SavedState design = DesignState(1, 9600);
  // 40040 and 40074 are not excepted here, unlike after a clear: the selected step 1 and the 9600
  // baud are themselves design values, so the comparison covers them.
  const std::set<int> kept = {40017, 40023, 40024, 40047, 40056, 40097, 40098};
  for (int number = 40001; number < 40001 + kServedRegisters; ++number) {
    if (!kept.contains(number)) {
      EXPECT_EQ(model.Reg(number), design.registers[static_cast<std::size_t>(number - 40001)])
          << "register " << number;
    }
  }
}

// --- Saving and power cycles -------------------------------------------------------

class SavedStateTest : public ::testing::Test {
 protected:
  // Every call acts as a power-up with the same state file, so a test restarts the controller by
  // calling it again. The slave argument is the configured one and gives way to an ID found in the
  // file.
  std::unique_ptr<Model> Start(int slave = 1) {
    ModelConfig config;
    config.slave = slave;
    config.statePath = dir.File("state");
    config.warn = [this](const std::string& w) { warnings.push_back(w); };
    return std::make_unique<Model>(config);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // test starts a model.
  void WriteFile(const std::string& text) { std::ofstream(dir.File("state")) << text; }

  TempDir dir;
  std::vector<std::string> warnings;
};

// The inner block destroys the first model, leaving the file as the sole link to the second. Step
// 2 is selected before 40032 is written, so the 4500 belongs to it; after the restart step 2 is
// selected again, and step 1 reads 0. 40087 returns to 60, its value at the time of the save.
TEST_F(SavedStateTest, SavedParametersAndProjectSurviveARestart) {
  {
    auto m = Start();
    m->WriteRegister(40009, 120);
    m->WriteRegister(40026, 2);
    m->WriteRegister(40040, 2);
    m->WriteRegister(40032, 4500);
    m->WriteCoil(c::SaveParameters.number, true);
    m->WriteRegister(40087, 33);  // after the save: lost
  }
  auto m = Start();
  EXPECT_EQ(m->Reg(40009), 120);
  EXPECT_EQ(m->Reg(40087), 60);
  EXPECT_EQ(m->Reg(40040), 2);
  EXPECT_EQ(m->Reg(40032), 4500);
  m->WriteRegister(40040, 1);
  EXPECT_EQ(m->Reg(40032), 0);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SavedStateTest, NewDeviceIdTakesEffectOnlyAtRestart) {
  auto m = Start();
  m->WriteRegister(40017, 9);
  EXPECT_EQ(m->SlaveId(), 1);
  m->PowerCycle();  // not saved: forgotten
  EXPECT_EQ(m->Reg(40017), 1);
  EXPECT_EQ(m->SlaveId(), 1);

  m->WriteRegister(40017, 9);
  m->WriteCoil(c::SaveParameters.number, true);
  EXPECT_EQ(m->SlaveId(), 1) << "still the old ID until the controller restarts";
  m->PowerCycle();
  EXPECT_EQ(m->SlaveId(), 9);
  // The saved ID wins over the configured slave 1, both after a power cycle and in a newly built
  // model.
  EXPECT_EQ(Start(1)->SlaveId(), 9) << "a fresh start with the state file answers as 9";
}

// With no state path, saving keeps a copy inside the model, and a power cycle loads it: 40009
// returns to 75 and not to the later 5, and the saved ID 12 replaces the configured 3. The jog,
// the output and the project started after the save are all gone.
TEST(PowerCycleTest, WithoutAFileTheInMemoryCopyComesBack) {
  ModelConfig config;
  config.slave = 3;
  Model m(config);
  m.WriteRegister(40009, 75);
  m.WriteRegister(40017, 12);
  m.WriteCoil(c::SaveParameters.number, true);
  m.WriteRegister(40009, 5);
  m.WriteCoil(c::Forward1.number, true);
  m.WriteCoil(c::Output1On.number, true);
  m.WriteRegister(40026, 1);
  m.WriteCoil(c::ProjectStart.number, true);
  m.PowerCycle();
  EXPECT_EQ(m.Reg(40009), 75);
  EXPECT_EQ(m.SlaveId(), 12);
  EXPECT_FALSE(m.Active());
  EXPECT_EQ(m.Reg(40049), 0);
  EXPECT_EQ(m.Reg(40042), 0);
  EXPECT_EQ(m.Reg(40048), 0);
}

TEST_F(SavedStateTest, UnusableStateFileWarnsAndStartsFromDesign) {
  const std::string good = FormatState(DesignState(1, 9600));
  const char* cases[] = {
      "", "garbage\n",
      "40009=120\n",  // no header
  };
  std::vector<std::string> texts(std::begin(cases), std::end(cases));
  // The bad line follows a complete valid state, so a reader that stops at the error and keeps
  // what it has would fail. 70000 does not fit 16 bits, step 25 is past the last step, and 40009
  // is not a step register.
  texts.push_back(good + "40009=abc\n");
  texts.push_back(good + "40009=70000\n");
  texts.push_back(good + "40200=1\n");
  texts.push_back(good + "step25.40027=1\n");
  texts.push_back(good + "step1.40009=1\n");
  texts.push_back(good + "40009\n");
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(text.size() > 20 ? text.size() - 20 : 0));
    // The fixture collects warnings for the whole test, so they are emptied to let each text be
    // checked for exactly one.
    warnings.clear();
    WriteFile(text);
    // Slave 4 differs from the 1 inside the valid part of the text, so the comparison shows that
    // nothing from the file was used and the configuration was.
    auto m = Start(4);
    EXPECT_EQ(m->registers(), DesignState(4, 9600).registers);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("warning"), std::string::npos);
  }
}

TEST_F(SavedStateTest, StateFileThatCannotBeReadWarns) {
  // A directory in place of the file exists but cannot be read as one, and that holds whatever
  // rights the user running the test has.
  std::filesystem::create_directory(dir.File("state"));
  auto m = Start();
  EXPECT_EQ(m->registers(), DesignState(1, 9600).registers);
  EXPECT_EQ(warnings.size(), 1u);
}

// A file that is not there is the normal first start and gives no warning, unlike an empty one.
// The configured slave applies, and the first save creates the file.
TEST_F(SavedStateTest, MissingFileIsAFreshControllerAndSaveCreatesIt) {
  auto m = Start(5);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(m->SlaveId(), 5);
  m->WriteCoil(c::SaveParameters.number, true);
  EXPECT_TRUE(std::filesystem::exists(dir.File("state")));
  EXPECT_TRUE(warnings.empty());
}

// The parent directory does not exist, so the file cannot be created. The failed save is reported
// through the warn callback, once, and the model carries on.
TEST(SaveFailureTest, SaveThatCannotWriteWarns) {
  std::vector<std::string> warnings;
  ModelConfig config;
  config.statePath = "/nonexistent-k9t-dir/state";
  config.warn = [&](const std::string& w) { warnings.push_back(w); };
  Model m(config);
  m.WriteCoil(c::SaveParameters.number, true);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("not saved"), std::string::npos);
}

}  // namespace
}  // namespace k9t::sim
