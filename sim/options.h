// The virtual controller's command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/faults.h"

namespace k9t::sim {

struct Options {
  int slave = 1;
  std::string baud = "9600";
  std::string statePath;
  std::string linkPath;
  std::string dumpPath;
  std::vector<FaultRule> faults;
  std::uint64_t seed = kDefaultSeed;
  std::array<bool, 5> inputs{};
  // Real wire timing: every byte sent takes 10 bits at the baud rate, a
  // request is taken as heard only once its own wire time has passed, and a
  // reply starts a turnaround after that.
  bool wireTiming = false;
  int turnaroundMs = 5;
  // The --fault rules wait for SIGUSR1 to act and stop again on SIGUSR2, so
  // that a test puts faults on a chosen stretch of the exchange.
  bool faultSwitch = false;
  // [HOST:]PORT: a Modbus TCP gateway in front of the controller instead of
  // the pseudo-terminal (HOST 127.0.0.1 unless given).
  std::string modbusTcp;
  int gatewayTimeoutMs = 1000;
  bool verbose = false;
  bool help = false;
};

// Parses the arguments after the program name. Both "--opt value" and
// "--opt=value" are accepted. On a bad command line returns nullopt and a
// message in `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

std::string Usage();

// The baud text as a number when it is one (for the baud register pair),
// else 9600.
std::uint32_t BaudNumber(const std::string& text);

}  // namespace k9t::sim
