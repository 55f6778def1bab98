// Modbus RTU frame helpers the virtual controller's relay uses: the CRC, and
// how long a request or a reply is once its first bytes have arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace k9t::sim {

using Bytes = std::vector<std::uint8_t>;

// Largest RTU frame (address + PDU + CRC).
inline constexpr std::size_t kMaxFrame = 256;

// The Modbus CRC-16 (link/protocol/crc16.h) as one number. On the wire the
// low byte goes first.
std::uint16_t Crc16(std::span<const std::uint8_t> data);

// Appends the CRC of everything in the frame so far.
void AppendCrc(Bytes& frame);

// True when the frame ends with the CRC of the bytes before it.
bool CrcValid(std::span<const std::uint8_t> frame);

// Full length of the request that starts `data`, counted the way libmodbus
// reads an indication, so that a frame of this length is exactly what
// modbus_receive() consumes. Returns 0 while too few bytes have arrived to
// tell. Function codes libmodbus does not know are 4 bytes long (address,
// function, CRC), as libmodbus reads them.
std::size_t RequestLength(std::span<const std::uint8_t> data);

// Full length of the reply that starts `data`: 5 + byte count for reads,
// 5 for an exception, 8 for write echoes. Returns 0 while too few bytes
// have arrived to tell.
std::size_t ReplyLength(std::span<const std::uint8_t> data);

// Whether a whole request addresses a coil or a holding register, numbered
// as the operator sees them: coil 1 and register 40001 are address 0 on the
// wire. Coils: functions 01, 05 and 15; registers: 03, 06, 16, 22 and 23
// (either of its ranges).
bool AddressesCoil(std::span<const std::uint8_t> request, int coil);
bool AddressesRegister(std::span<const std::uint8_t> request, int reg);

}  // namespace k9t::sim
