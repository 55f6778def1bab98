// The virtual controller's Modbus side without libmodbus: answers a whole
// RTU request frame against the machine model as the controller's firmware
// does (and as k9t-sim's libmodbus server does, byte for byte), and hands
// the writes to the model. Plain C++ with no system calls, so that the
// controller built into the tool runs on every system.
#pragma once

#include <cstdint>
#include <span>

#include "sim/frames.h"
#include "sim/model.h"

namespace k9t::sim {

class Responder {
 public:
  explicit Responder(Model& model) : model_(model) {}

  // The reply to one whole request frame (address, PDU, CRC), CRC and all;
  // empty when the controller stays silent: a bad CRC, a frame for another
  // slave, a broadcast (carried out, never answered), a function the
  // firmware ignores (07).
  Bytes Answer(std::span<const std::uint8_t> request);

 private:
  Model& model_;
};

}  // namespace k9t::sim
