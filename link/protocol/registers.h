// The controller's holding registers and coils: the one table every screen
// and the virtual controller use. Numbers are the controller's five-digit,
// one-based numbers that also stand in the captions; the wire address is the
// number minus 40001 for a register and minus 1 for a coil.
//
// Header-only and free of Qt so that the virtual controller can share it.
#pragma once

#include <array>
#include <cstdint>

namespace k9t {

// Holds the controller's register and coil map as compile-time constants, each register with its
// number, its place in a 32-bit pair, its unit and its sign. The helpers Word, Low and High fill
// the entries, and wire() turns a caption number into the address a request carries. The two
// arrays named All repeat the constants so that code can loop over them. They are kept by hand: a
// new constant must be entered in its array too, and the served counts at the end must still cover
// it.
enum class RegKind : std::uint8_t {
  Word,      // one 16-bit register, high byte first on the wire
  PairLow,   // low word of a 32-bit pair; the next register holds the high word
  PairHigh,  // high word of the pair that starts one register below
};

// Tells how the raw register value is to be read; nothing here converts it. With Hundredths a raw
// 1234 stands for 12.34.
enum class RegUnit : std::uint8_t {
  Plain,       // a count, signal number or identifier
  Hundredths,  // quantity x 100
  Hz,
  Rpm,
  Ms,
  Code,   // a listed code (0 forward / 1 reverse and the like)
  State,  // 1 on, any other value off
};

// For a pair, each half has an entry of its own, and both carry the same unit and sign, so either
// one tells how the joined value is read.
struct HoldingRegister {
  std::uint16_t number;
  RegKind kind;
  RegUnit unit;
  bool isSigned;  // two's-complement pair (the coordinates)
  // Register 40001 has address 0 and 40023 has address 22. Passing the number itself to a request
  // builder would be refused, as it is above 32767.
  constexpr int wire() const { return number - 40001; }
};

// Coils are numbered apart from registers: coil 5 and register 40005 have the same wire address,
// 4, and only the function code keeps them apart.
struct Coil {
  std::uint16_t number;
  // Coil 27 has address 26, so switching it on at slave 1 sends 01 05 00 1A FF 00 and the CRC. The
  // coil number itself would pass the range check and hit the next coil.
  constexpr int wire() const { return number - 1; }
};

// A single register is always entered as unsigned; the sign flag is open only to the two halves of
// a pair.
constexpr HoldingRegister Word(std::uint16_t n, RegUnit u = RegUnit::Plain) {
  return {n, RegKind::Word, u, false};
}
// The high word must be entered with High under the next number, with the same unit and sign; the
// compiler does not check that the two belong together.
constexpr HoldingRegister Low(std::uint16_t n, RegUnit u, bool isSigned = false) {
  return {n, RegKind::PairLow, u, isSigned};
}
constexpr HoldingRegister High(std::uint16_t n, RegUnit u, bool isSigned = false) {
  return {n, RegKind::PairHigh, u, isSigned};
}

namespace reg {
using U = RegUnit;
// Motor 1 basic parameters.
inline constexpr HoldingRegister StepAngle1 = Word(40001, U::Hundredths);
inline constexpr HoldingRegister Microstep1 = Word(40002);
inline constexpr HoldingRegister StartFreq1 = Word(40003, U::Hz);
inline constexpr HoldingRegister AccelFreq1 = Word(40004, U::Hz);
// Both halves make one value: a pitch of 700.00 is 70000, split into low 4464 and high 1.
inline constexpr HoldingRegister Pitch1Low = Low(40005, U::Hundredths);
inline constexpr HoldingRegister Pitch1High = High(40006, U::Hundredths);
inline constexpr HoldingRegister MechZeroSignal1 = Word(40007);
inline constexpr HoldingRegister StopMode1 = Word(40008, U::Code);
// Motor 1 manual run; the distance is also the main screen's angle target.
inline constexpr HoldingRegister ManualSpeed1 = Word(40009, U::Rpm);
// Write both words even when the value fits in one: 360.00 is 36000 with high 0, and without that
// 0 an earlier high word would still count. 1000.00 is 100000, low 34464 and high 1.
inline constexpr HoldingRegister RunDistance1Low = Low(40010, U::Hundredths);
inline constexpr HoldingRegister RunDistance1High = High(40011, U::Hundredths);
inline constexpr HoldingRegister ManualDirection1 = Word(40012, U::Code);
inline constexpr HoldingRegister SingleRunInPosition = Word(40013);
// Number 40014 is not listed, so the place of a value in a block reply must come from the
// difference of the wire addresses, not from the order of the constants.
inline constexpr HoldingRegister ForwardLimit1 = Word(40015);
inline constexpr HoldingRegister ReverseLimit1 = Word(40016);
inline constexpr HoldingRegister DeviceId = Word(40017);
inline constexpr HoldingRegister ProjectStartSignal = Word(40018);
inline constexpr HoldingRegister ProjectStopSignal = Word(40019);
// Auto-run status.
inline constexpr HoldingRegister RunCountLow = Low(40020, U::Plain);
inline constexpr HoldingRegister RunCountHigh = High(40021, U::Plain);
// Fills the gap between the run count and the coordinate, so one read of 5 registers from address
// 19 covers 40020 to 40024.
inline constexpr HoldingRegister RunCountSpare = Word(40022);
// Signed: the reply bytes FF 9C FF FF join to 4294967196, which SignedPair reads as -100, a
// coordinate of -1.00.
inline constexpr HoldingRegister Coordinate1Low = Low(40023, U::Hundredths, true);
inline constexpr HoldingRegister Coordinate1High = High(40024, U::Hundredths, true);
// Project window: header and the current step's motor-1 data.
inline constexpr HoldingRegister ProjectNumber = Word(40025);
inline constexpr HoldingRegister TotalSteps = Word(40026);
inline constexpr HoldingRegister StepStartInput = Word(40027);
inline constexpr HoldingRegister StepStartFreq1 = Word(40028, U::Hz);
inline constexpr HoldingRegister StepAccelFreq1 = Word(40029, U::Hz);
inline constexpr HoldingRegister StepDirection1 = Word(40030, U::Code);
inline constexpr HoldingRegister StepSpeed1 = Word(40031, U::Rpm);
inline constexpr HoldingRegister StepDistance1Low = Low(40032, U::Hundredths);
inline constexpr HoldingRegister StepDistance1High = High(40033, U::Hundredths);
inline constexpr HoldingRegister StepOutput = Word(40034, U::Code);
// One register would end at 65535 ms; a delay of 90000 ms is low 24464 and high 1.
inline constexpr HoldingRegister StepDelayLow = Low(40035, U::Ms);
inline constexpr HoldingRegister StepDelayHigh = High(40036, U::Ms);
inline constexpr HoldingRegister LoopFromStep = Word(40037);
inline constexpr HoldingRegister LoopToStep = Word(40038);
inline constexpr HoldingRegister LoopRepetitions = Word(40039);
inline constexpr HoldingRegister CurrentStep = Word(40040);
inline constexpr HoldingRegister RunningStep = Word(40042);
// The five inputs follow one another, input n at 40042 + n. The outputs do not.
inline constexpr HoldingRegister Input1State = Word(40043, U::State);
inline constexpr HoldingRegister Input2State = Word(40044, U::State);
inline constexpr HoldingRegister Input3State = Word(40045, U::State);
inline constexpr HoldingRegister Input4State = Word(40046, U::State);
inline constexpr HoldingRegister Input5State = Word(40047, U::State);
inline constexpr HoldingRegister Output1State = Word(40048, U::State);
inline constexpr HoldingRegister Motor1State = Word(40049, U::State);
inline constexpr HoldingRegister ProjectLoops = Word(40050);
inline constexpr HoldingRegister StepStopInput = Word(40051);
// Outputs 2 and 3 stand apart from output 1 at 40048, so an output's register cannot be reckoned
// from its number.
inline constexpr HoldingRegister Output2State = Word(40056, U::State);
inline constexpr HoldingRegister Output3State = Word(40057, U::State);
inline constexpr HoldingRegister RoundTrips1 = Word(40058);
// A pair because common rates exceed one register: 115200 is low 49664 and high 1.
inline constexpr HoldingRegister BaudLow = Low(40074, U::Plain);
inline constexpr HoldingRegister BaudHigh = High(40075, U::Plain);
inline constexpr HoldingRegister PositionMode1 = Word(40076, U::Code);
inline constexpr HoldingRegister RunMode1 = Word(40077, U::Code);
inline constexpr HoldingRegister ForwardStartSignal1 = Word(40078);
inline constexpr HoldingRegister ReverseStartSignal1 = Word(40079);
// Motor 2 basic parameters (not at a fixed offset from motor 1).
inline constexpr HoldingRegister StepAngle2 = Word(40080, U::Hundredths);
inline constexpr HoldingRegister Microstep2 = Word(40081);
inline constexpr HoldingRegister StartFreq2 = Word(40082, U::Hz);
inline constexpr HoldingRegister AccelFreq2 = Word(40083, U::Hz);
inline constexpr HoldingRegister Pitch2Low = Low(40084, U::Hundredths);
inline constexpr HoldingRegister Pitch2High = High(40085, U::Hundredths);
inline constexpr HoldingRegister StopMode2 = Word(40086, U::Code);
inline constexpr HoldingRegister ManualSpeed2 = Word(40087, U::Rpm);
inline constexpr HoldingRegister RunDistance2Low = Low(40088, U::Hundredths);
inline constexpr HoldingRegister RunDistance2High = High(40089, U::Hundredths);
inline constexpr HoldingRegister ManualDirection2 = Word(40090, U::Code);
inline constexpr HoldingRegister ForwardLimit2 = Word(40091);
inline constexpr HoldingRegister ReverseLimit2 = Word(40092);
// In motor 1's block this signal comes before the stop mode, here after the limits. It lies 86
// above its motor 1 counterpart, while the microstep register lies 79 above and the stop mode 78.
inline constexpr HoldingRegister MechZeroSignal2 = Word(40093);
inline constexpr HoldingRegister PositionMode2 = Word(40094, U::Code);
inline constexpr HoldingRegister ForwardStartSignal2 = Word(40095);
inline constexpr HoldingRegister ReverseStartSignal2 = Word(40096);
// Far from motor 1's coordinate: one read covering both runs from 40023 to 40098, 76 registers.
inline constexpr HoldingRegister Coordinate2Low = Low(40097, U::Hundredths, true);
inline constexpr HoldingRegister Coordinate2High = High(40098, U::Hundredths, true);
// Project window: the current step's motor-2 data.
inline constexpr HoldingRegister StepStartFreq2 = Word(40099, U::Hz);
// Within the step data the offset is fixed: 40099 to 40104 repeat 40028 to 40033 in the same
// order, 71 higher.
inline constexpr HoldingRegister StepAccelFreq2 = Word(40100, U::Hz);
inline constexpr HoldingRegister StepDirection2 = Word(40101, U::Code);
inline constexpr HoldingRegister StepSpeed2 = Word(40102, U::Rpm);
inline constexpr HoldingRegister StepDistance2Low = Low(40103, U::Hundredths);
inline constexpr HoldingRegister StepDistance2High = High(40104, U::Hundredths);
inline constexpr HoldingRegister Motor2State = Word(40105, U::State);
// The highest register listed; its address, 106, is the last one that kServedRegisters covers.
inline constexpr HoldingRegister RunMode2 = Word(40107, U::Code);

// In ascending order of number, with gaps where numbers are unlisted, so an index here is not a
// wire address. The size follows from the list; a constant left out still compiles but is passed
// over by loops.
inline constexpr std::array All = {
    StepAngle1,
    Microstep1,
    StartFreq1,
    AccelFreq1,
    Pitch1Low,
    Pitch1High,
    MechZeroSignal1,
    StopMode1,
    ManualSpeed1,
    RunDistance1Low,
    RunDistance1High,
    ManualDirection1,
    SingleRunInPosition,
    ForwardLimit1,
    ReverseLimit1,
    DeviceId,
    ProjectStartSignal,
    ProjectStopSignal,
    RunCountLow,
    RunCountHigh,
    RunCountSpare,
    Coordinate1Low,
    Coordinate1High,
    ProjectNumber,
    TotalSteps,
    StepStartInput,
    StepStartFreq1,
    StepAccelFreq1,
    StepDirection1,
    StepSpeed1,
    StepDistance1Low,
    StepDistance1High,
    StepOutput,
    StepDelayLow,
    StepDelayHigh,
    LoopFromStep,
    LoopToStep,
    LoopRepetitions,
    CurrentStep,
    RunningStep,
    Input1State,
    Input2State,
    Input3State,
    Input4State,
    Input5State,
    Output1State,
    Motor1State,
    ProjectLoops,
    StepStopInput,
    Output2State,
    Output3State,
    RoundTrips1,
    BaudLow,
    BaudHigh,
    PositionMode1,
    RunMode1,
    ForwardStartSignal1,
    ReverseStartSignal1,
    StepAngle2,
    Microstep2,
    StartFreq2,
    AccelFreq2,
    Pitch2Low,
    Pitch2High,
    StopMode2,
    ManualSpeed2,
    RunDistance2Low,
    RunDistance2High,
    ManualDirection2,
    ForwardLimit2,
    ReverseLimit2,
    MechZeroSignal2,
    PositionMode2,
    ForwardStartSignal2,
    ReverseStartSignal2,
    Coordinate2Low,
    Coordinate2High,
    StepStartFreq2,
    StepAccelFreq2,
    StepDirection2,
    StepSpeed2,
    StepDistance2Low,
    StepDistance2High,
    Motor2State,
    RunMode2,
};
}  // namespace reg

namespace coil {
inline constexpr Coil SaveParameters{1};
inline constexpr Coil ProjectRead{2};
inline constexpr Coil ClearParameters{3};  // also "clear the project" on the project screen
inline constexpr Coil ProjectStop{4};      // also the main screen's emergency stop
inline constexpr Coil Forward1{5};
inline constexpr Coil Reverse1{6};
inline constexpr Coil DataZero1{7};
inline constexpr Coil SingleRun1{8};
inline constexpr Coil ProjectStart{9};
inline constexpr Coil MechZero1{10};
inline constexpr Coil ClearCoordinate1{11};
// On and off are separate coils because SendWriteCoil can only send the on value: output 1 is
// switched off by writing on to coil 13.
inline constexpr Coil Output1On{12};
inline constexpr Coil Output1Off{13};
inline constexpr Coil Output2On{14};
inline constexpr Coil Output2Off{15};
inline constexpr Coil Output3On{16};
inline constexpr Coil Output3Off{17};
inline constexpr Coil PreviousStep{18};
inline constexpr Coil NextStep{19};
// Motor 2's coils keep neither the order nor an offset of motor 1's: single run goes from 8 to 20,
// forward from 5 to 21, data zero from 7 to 25.
inline constexpr Coil SingleRun2{20};
inline constexpr Coil Forward2{21};
inline constexpr Coil Reverse2{22};
inline constexpr Coil Stop2{23};
inline constexpr Coil MechZero2{24};
inline constexpr Coil DataZero2{25};
inline constexpr Coil ClearCoordinate2{26};
// Away from motor 1's other coils; coil 4 stops the project, this one is motor 1's counterpart of
// Stop2.
inline constexpr Coil Stop1{27};
// Numbers 28 to 36 are unlisted; this coil alone sets the upper end of the served block.
inline constexpr Coil InitialiseParameters{37};

inline constexpr std::array All = {
    SaveParameters,
    ProjectRead,
    ClearParameters,
    ProjectStop,
    Forward1,
    Reverse1,
    DataZero1,
    SingleRun1,
    ProjectStart,
    MechZero1,
    ClearCoordinate1,
    Output1On,
    Output1Off,
    Output2On,
    Output2Off,
    Output3On,
    Output3Off,
    PreviousStep,
    NextStep,
    SingleRun2,
    Forward2,
    Reverse2,
    Stop2,
    MechZero2,
    DataZero2,
    ClearCoordinate2,
    Stop1,
    InitialiseParameters,
};
}  // namespace coil

// The block the virtual controller serves: registers 40001 to 40107 and
// coils 00001 to 00037; unlisted ones inside it read as 0.
inline constexpr int kServedRegisters = 107;
// Numbers start at 1, so the count equals the highest number served: 37 coils are addresses 0 to
// 36. A coil listed above that needs a higher count.
inline constexpr int kServedCoils = 37;

}  // namespace k9t
