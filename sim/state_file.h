// What the controller keeps over a power cycle ("save parameters"), and the
// text file the virtual controller keeps it in: a header line, then
// `number=value` lines for the holding registers and `stepK.number=value`
// lines for the stored project steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/protocol/registers.h"

namespace k9t::sim {

inline constexpr int kMaxSteps = 24;

// The registers a project step holds; the project window (40027..40036,
// 40051, 40099..40104) shows them for the current step.
inline constexpr std::array<std::uint16_t, 17> kStepRegisters = {
    40027, 40028, 40029, 40030, 40031, 40032, 40033, 40034, 40035,
    40036, 40051, 40099, 40100, 40101, 40102, 40103, 40104,
};

using Registers = std::array<std::uint16_t, kServedRegisters>;  // index: number - 40001
using Step = std::array<std::uint16_t, kStepRegisters.size()>;  // in kStepRegisters order

struct SavedState {
  Registers registers{};
  std::array<Step, kMaxSteps> steps{};
  bool operator==(const SavedState&) const = default;
};

// The index of a step register in Step, or -1.
int StepRegisterIndex(int number);

std::string FormatState(const SavedState& state);

// Parses FormatState's text. Registers and steps the text leaves out keep
// the values `out` had. On failure returns false with a message naming the
// line in `error` and leaves `out` unchanged.
bool ParseState(std::string_view text, SavedState* out, std::string* error);

enum class LoadResult { Loaded, Missing, Corrupt };

// Reads the file on top of `out` (see ParseState). Missing: no such file.
LoadResult LoadStateFile(const std::string& path, SavedState* out, std::string* error);

// Writes `contents` to a temporary file next to `path` and renames it over
// `path`, so that a reader sees either the old or the new file.
bool WriteFileAtomically(const std::string& path, std::string_view contents, bool sync,
                         std::string* error);

bool SaveStateFile(const std::string& path, const SavedState& state, std::string* error);

// All served holding registers as `40001=180` lines, as --dump writes them.
std::string FormatRegisters(const Registers& registers);

}  // namespace k9t::sim
