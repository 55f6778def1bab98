// The one rule for how long a Modbus RTU reply is, from its first bytes:
// the tool's frame finder and the virtual controller both use it.
#pragma once

#include <cstdint>

#include "link/protocol/function_codes.h"

namespace k9t::rtu {

// The length of a reply (CRC included) with function code `function`, whose
// third byte is `byte2` (the byte count of a read), or -1 when that byte is
// not known yet. 0: the length cannot be told yet; -2: a function this rule
// does not know.
constexpr int ReplyLength(std::uint8_t function, int byte2) {
  if (function & modbus::kExceptionBit) return 5;
  switch (function) {
    case 0x01:  // read coils
    case 0x02:  // read discrete inputs
    case 0x03:  // read holding registers
    case 0x04:  // read input registers
    case 0x11:  // report server ID
    case 0x17:  // read/write multiple registers
      return byte2 < 0 ? 0 : 5 + byte2;
    case 0x05:  // write single coil: the echo
    case 0x06:  // write single register: the echo
    case 0x0F:  // write multiple coils
    case 0x10:  // write multiple registers
      return 8;
    case 0x07:  // read exception status
      return 5;
    case 0x16:  // mask write register
      return 10;
    default:
      return -2;
  }
}

}  // namespace k9t::rtu

namespace k9t::modbus {

// The length of the normal reply to reading n registers: slave, function,
// byte count, 2n data bytes, CRC.
constexpr int ReadReplyLength(int registers) {
  return rtu::ReplyLength(kReadHoldingRegisters, 2 * registers);
}

}  // namespace k9t::modbus
