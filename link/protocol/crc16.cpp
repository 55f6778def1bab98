#include "link/protocol/crc16.h"

namespace k9t {

Crc16 CalcCrc16(std::span<const std::uint8_t> bytes) {
  // Byte-wise as the frames are built: the 16-bit value hi:lo shifts right and
  // takes the reflected polynomial when a one falls out of bit 0.
  Crc16 crc;
  for (std::uint8_t b : bytes) {
    crc.lo ^= b;
    for (int bit = 0; bit < 8; ++bit) {
      const bool carry = crc.lo & 0x01;
      crc.lo = static_cast<std::uint8_t>((crc.lo >> 1) | ((crc.hi & 0x01) << 7));
      crc.hi = static_cast<std::uint8_t>(crc.hi >> 1);
      if (carry) {
        crc.hi ^= 0xA0;
        crc.lo ^= 0x01;
      }
    }
  }
  return crc;
}

bool HasValidCrc(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return false;
  const Crc16 crc = CalcCrc16(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == crc.lo && frame[frame.size() - 1] == crc.hi;
}

}  // namespace k9t
