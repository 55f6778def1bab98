// The CRC-16 of Modbus RTU (reflected polynomial 0xA001, initial 0xFFFF, no
// final XOR), kept as the two bytes the frame carries: low first, then high.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace k9t {

struct Crc16 {
  std::uint8_t lo = 0xFF;
  std::uint8_t hi = 0xFF;
};

// CRC over every byte of `bytes`.
Crc16 CalcCrc16(std::span<const std::uint8_t> bytes);

// True when the last two bytes of `frame` are the CRC of the bytes before them.
bool HasValidCrc(std::span<const std::uint8_t> frame);

}  // namespace k9t
