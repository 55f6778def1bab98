// The Modbus RTU protocol as this tool and the virtual controller speak it,
// named once: the function codes, the exception codes with a meaning of
// their own, the lengths of the fixed frames, the controllers' addresses and
// the time a frame takes on the wire. Free of Qt, like the rest of the floor.
#pragma once

#include <cstdint>

namespace k9t::modbus {

inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kWriteSingleCoil = 0x05;
inline constexpr std::uint8_t kWriteSingleRegister = 0x06;
inline constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
// The bit a reply's function code carries when it is an exception.
inline constexpr std::uint8_t kExceptionBit = 0x80;

// Exception codes with a meaning of their own for a master: 05, the request
// was taken and is being carried out; 06, the slave is busy and did not take it.
inline constexpr std::uint8_t kAcknowledge = 0x05;
inline constexpr std::uint8_t kSlaveBusy = 0x06;

inline constexpr int kExceptionLength = 5;  // slave, function | 0x80, code, CRC
inline constexpr int kWriteReplyLength = 8;
inline constexpr int kCrcLength = 2;
// The addresses of single controllers: 0 is the broadcast, 248 to 255 are reserved.
inline constexpr int kLowestSlave = 1;
inline constexpr int kHighestSlave = 247;

// Seconds a frame of n bytes takes at a baud rate, 10 bits a byte (start,
// 8 data, stop).
constexpr double WireSeconds(int bytes, int baud) {
  return baud > 0 ? bytes * 10.0 / baud : 0.0;
}

}  // namespace k9t::modbus
