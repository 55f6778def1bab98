/*
 * Answers one Modbus RTU request on behalf of the model. The frame is checked first, then the
 * switch builds either a reply or an exception code from the registers as they stand, and only
 * collects the writes. These reach the model after the switch, and only when no exception was set,
 * so a refused request changes nothing. An empty result means that the controller stays silent.
 */
#include "sim/responder.h"

#include <vector>

#include "link/protocol/registers.h"

namespace k9t::sim {
namespace {

// Requests to this address are carried out like any other, but their reply is dropped at the end
// of Answer.
constexpr std::uint8_t kBroadcast = 0;
// Modbus's limits on the quantity of one request.
constexpr int kMaxReadBits = 2000;
// 1968 bits are 246 data bytes; with 7 bytes before them and the CRC's 2 the frame is 255 bytes
// long.
constexpr int kMaxWriteBits = 1968;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteRegisters = 123;
constexpr int kMaxReadWriteWrite = 121;

// Zero is left out because Answer uses it for "no exception".
enum : std::uint8_t { kIllegalFunction = 1, kIllegalAddress = 2, kIllegalValue = 3 };

// High byte first, giving 0 to 65535: 0x01 0x2C is 300. There is no bounds check, so the caller
// must know that at + 1 is inside the data.
int Word(std::span<const std::uint8_t> data, std::size_t at) {
  return (data[at] << 8) | data[at + 1];
}

// Works in int, where two 16-bit values can't overflow. With size 0 nothing fits, since counts
// start at 1.
bool Fits(int first, int count, int size) {
  return first + count <= size;
}

void PutWord(Bytes& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

Bytes Responder::Answer(std::span<const std::uint8_t> request) {
  const std::size_t length = RequestLength(request);
  if (length == 0 || length > kMaxFrame || request.size() != length || !CrcValid(request))
    return {};
  const std::uint8_t slave = request[0];
  // Silence rather than an exception: on a shared line the addressed slave answers, and a second
  // reply would collide with it.
  if (slave != model_.SlaveId() && slave != kBroadcast) return {};
  const std::uint8_t function = request[1];
  // The CRC is cut off here, so replies that echo the request get a fresh one from AppendCrc.
  const std::span<const std::uint8_t> body = request.first(length - 2);

  Bytes reply{slave, function};
  std::uint8_t exception = 0;
  // The model hears the writes after the reply went out, as the firmware
  // acts on a command once it is acknowledged.
  std::vector<std::pair<int, std::uint16_t>> registerWrites;
  std::vector<std::pair<int, bool>> coilWrites;
  const Registers& regs = model_.registers();
  const int address = length >= 4 ? Word(body, 2) : 0;

  switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
      const bool bits = function <= 0x02;
      const int count = Word(body, 4);
      // Coils and holding registers; there are no discrete inputs and no
      // input registers.
      const int size = function == 0x01 ? kServedCoils : function == 0x03 ? kServedRegisters : 0;
      // The quantity is judged before the address, so a count of 0 at a bad address gives illegal
      // value. Functions 02 and 04 have size 0 and end in illegal address for any valid count.
      if (count < 1 || count > (bits ? kMaxReadBits : kMaxReadRegisters)) {
        exception = kIllegalValue;
      } else if (!Fits(address, count, size)) {
        exception = kIllegalAddress;
      } else if (bits) {
        // Coils are commands: they read 0 once their action has run.
        reply.push_back(static_cast<std::uint8_t>((count + 7) / 8));
        // Rounded up to whole bytes: 10 coils take (10 + 7) / 8 = 2.
        reply.insert(reply.end(), static_cast<std::size_t>((count + 7) / 8), 0);
      } else {
        reply.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < count; ++i) PutWord(reply, regs[static_cast<std::size_t>(address + i)]);
      }
      break;
    }
    case 0x05: {
      const int value = Word(body, 4);
      if (address >= kServedCoils) {
        exception = kIllegalAddress;
      } else if (value != 0xFF00 && value != 0) {
        exception = kIllegalValue;
      } else {
        reply.assign(body.begin(), body.end());
        // Wire addresses count from 0 and coil numbers from 1: address 26 is coil 27.
        coilWrites.emplace_back(address + 1, value == 0xFF00);
      }
      break;
    }
    case 0x06:
      if (address >= kServedRegisters) {
        exception = kIllegalAddress;
      } else {
        reply.assign(body.begin(), body.end());
        registerWrites.emplace_back(40001 + address, static_cast<std::uint16_t>(Word(body, 4)));
      }
      break;
    case 0x0F: {
      const int count = Word(body, 4);
      if (count < 1 || count > kMaxWriteBits || body[6] * 8 < count) {
        exception = kIllegalValue;
      } else if (!Fits(address, count, kServedCoils)) {
        exception = kIllegalAddress;
      } else {
        reply.insert(reply.end(), body.begin() + 2, body.begin() + 6);
        // Coils are packed lowest bit first: i = 9 is bit 1 of body[8].
        for (int i = 0; i < count; ++i)
          coilWrites.emplace_back(address + 1 + i, (body[7 + i / 8] >> (i % 8)) & 1);
      }
      break;
    }
    case 0x10: {
      const int count = Word(body, 4);
      // The byte count must match exactly, which keeps the reads from body[7] on within the
      // announced data.
      if (count < 1 || count > kMaxWriteRegisters || body[6] != 2 * count) {
        exception = kIllegalValue;
      } else if (!Fits(address, count, kServedRegisters)) {
        exception = kIllegalAddress;
      } else {
        reply.insert(reply.end(), body.begin() + 2, body.begin() + 6);
        for (int i = 0; i < count; ++i)
          registerWrites.emplace_back(40001 + address + i,
                                      static_cast<std::uint16_t>(Word(body, 7 + 2 * i)));
      }
      break;
    }
    case 0x11: {
      // Report slave ID: this controller's identity, run indicator on.
      static constexpr char kIdentity[] = "K9T-SIM";
      // sizeof counts the closing NUL, hence the - 1: 2 + 8 - 1 = 9 bytes follow, the two below
      // and seven letters.
      reply.push_back(static_cast<std::uint8_t>(2 + sizeof kIdentity - 1));
      reply.push_back(180);
      reply.push_back(0xFF);
      reply.insert(reply.end(), kIdentity, kIdentity + sizeof kIdentity - 1);
      break;
    }
    case 0x07:
      return {};  // read exception status: the firmware ignores it
    case 0x16:
      if (address >= kServedRegisters) {
        exception = kIllegalAddress;
      } else {
        const int andMask = Word(body, 4);
        const int orMask = Word(body, 6);
        // Bits set in andMask keep the register's value, the others come from orMask: 0x1234 with
        // masks 0xFF00 and 0x0056 becomes 0x1256.
        const int value = (regs[static_cast<std::size_t>(address)] & andMask) | (orMask & ~andMask);
        reply.assign(body.begin(), body.end());
        registerWrites.emplace_back(40001 + address, static_cast<std::uint16_t>(value));
      }
      break;
    case 0x17: {
      const int count = Word(body, 4);
      const int writeAddress = Word(body, 6);
      const int writeCount = Word(body, 8);
      if (writeCount < 1 || writeCount > kMaxReadWriteWrite || count < 1 ||
          count > kMaxReadRegisters || body[10] != 2 * writeCount) {
        exception = kIllegalValue;
      } else if (!Fits(address, count, kServedRegisters) ||
                 !Fits(writeAddress, writeCount, kServedRegisters)) {
        exception = kIllegalAddress;
      } else {
        // Written first, then read: the reply shows the values just written.
        Registers after = regs;
        // The writes go into a copy as well, so overlapping ranges read back the new values while
        // the model is still untouched.
        for (int i = 0; i < writeCount; ++i) {
          const auto value = static_cast<std::uint16_t>(Word(body, 11 + 2 * i));
          after[static_cast<std::size_t>(writeAddress + i)] = value;
          registerWrites.emplace_back(40001 + writeAddress + i, value);
        }
        reply.push_back(static_cast<std::uint8_t>(2 * count));
        for (int i = 0; i < count; ++i)
          PutWord(reply, after[static_cast<std::size_t>(address + i)]);
      }
      break;
    }
    default:
      exception = kIllegalFunction;
      break;
  }

  if (exception != 0) {
    // Replaces whatever was begun; the top bit marks the exception, so function 03 answers as
    // 0x83.
    reply = {slave, static_cast<std::uint8_t>(function | 0x80), exception};
  } else {
    // At most one of the two lists is filled per request, and each is replayed in address order,
    // as the model expects.
    for (const auto& [number, value] : registerWrites) model_.WriteRegister(number, value);
    for (const auto& [number, on] : coilWrites) model_.WriteCoil(number, on);
  }
  // Must stay below the writes, or broadcast commands would have no effect.
  if (slave == kBroadcast) return {};
  AppendCrc(reply);
  return reply;
}

}  // namespace k9t::sim
