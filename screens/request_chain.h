// A screen's request chain as plain data: each row names the state that
// sends it, what it reads or writes, the tag the reply must carry and the
// state its reply leads to. The motor parameter screens run theirs straight
// from such rows; the other screens keep rows of their own shape with the
// same state/next fields, and one check below holds for all of them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "link/protocol/registers.h"
#include "link/rtu/modbus.h"

namespace k9t {

struct ChainRow {
  std::uint8_t state;
  HoldingRegister first;
  int quantity;
  std::uint8_t tag;
  std::uint8_t next;
  int function = modbus::kReadHoldingRegisters;  // a write: 16, or 06 for one register
};

// What is wrong with a chain: a state that two rows claim, or a next state
// that neither a row nor one of `ends` (the idle states and the states
// other code handles) takes up. Empty when the chain is sound.
template <class Row>
std::vector<std::string> ChainProblems(const std::vector<Row>& rows, std::set<int> ends) {
  std::vector<std::string> problems;
  std::set<int> states;
  for (const Row& r : rows)
    if (!states.insert(r.state).second)
      problems.push_back("state " + std::to_string(r.state) + " twice");
  for (const Row& r : rows)
    if (!states.count(r.next) && !ends.count(r.next))
      problems.push_back("state " + std::to_string(r.state) + " leads to " +
                         std::to_string(r.next) + ", which nothing handles");
  return problems;
}

}  // namespace k9t
