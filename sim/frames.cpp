/*
 * Builds, checks and measures Modbus RTU frames, and tells whether a request touches a coil or
 * register the operator names. The code keeps no state. The two length functions look just at a
 * frame's leading bytes, so a caller can ask again as its buffer grows; 0 means more bytes are
 * needed.
 */
#include "sim/frames.h"

#include "link/protocol/crc16.h"
#include "link/protocol/reply_length.h"

namespace k9t::sim {
namespace {

int Word(std::span<const std::uint8_t> data, std::size_t at) {
  return (data[at] << 8) | data[at + 1];
}

// The range is half open, so a count of 0 takes in nothing.
bool Within(int number, int first, int count) {
  return number >= first && number < first + count;
}

}  // namespace

std::uint16_t Crc16(std::span<const std::uint8_t> data) {
  const k9t::Crc16 crc = k9t::CalcCrc16(data);
  return static_cast<std::uint16_t>(crc.hi << 8 | crc.lo);
}

void AppendCrc(Bytes& frame) {
  const std::uint16_t crc = Crc16(frame);
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

bool CrcValid(std::span<const std::uint8_t> frame) {
  if (frame.size() < 4) return false;
  const std::uint16_t crc = Crc16(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

std::size_t RequestLength(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return 0;
  const std::uint8_t function = data[1];
  if (function <= 0x06) return 8;  // reads, single writes: address, quantity/value
  switch (function) {
    case 0x0F:
    case 0x10:
      // Seven bytes up to and including the byte count, two of CRC, and the data: writing two
      // registers has a count of 4 and is 13 bytes long.
      return data.size() < 7 ? 0 : 9 + static_cast<std::size_t>(data[6]);
    case 0x16:
      return 10;
    case 0x17:
      return data.size() < 11 ? 0 : 13 + static_cast<std::size_t>(data[10]);
    default:
      return 4;
  }
}

std::size_t ReplyLength(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return 0;
  // The tool's own rule; a function it does not know gets the usual 8.
  const int length = k9t::rtu::ReplyLength(data[1], data.size() < 3 ? -1 : data[2]);
  return length == -2 ? 8 : static_cast<std::size_t>(length);
}

bool AddressesCoil(std::span<const std::uint8_t> request, int coil) {
  if (request.size() < 6) return false;
  // Wire addresses count from 0, the operator's coils from 1: address 26 is coil 27.
  const int first = 1 + Word(request, 2);
  switch (request[1]) {
    case 0x01:
    case 0x0F:
      return Within(coil, first, Word(request, 4));
    case 0x05:
      return coil == first;
    default:
      return false;
  }
}

bool AddressesRegister(std::span<const std::uint8_t> request, int reg) {
  if (request.size() < 6) return false;
  const int first = 40001 + Word(request, 2);
  switch (request[1]) {
    case 0x03:
    case 0x10:
      return Within(reg, first, Word(request, 4));
    case 0x06:
    case 0x16:
      return reg == first;
    case 0x17:
      // For function 23 the read range stands at bytes 2 to 5 and the write range at 6 to 9; the
      // second needs a longer request.
      return Within(reg, first, Word(request, 4)) ||
             (request.size() >= 10 && Within(reg, 40001 + Word(request, 6), Word(request, 8)));
    default:
      return false;
  }
}

}  // namespace k9t::sim
