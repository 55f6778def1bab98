/*
 * Plays the Modbus device at the far end of the line and, separately, judges the frames sent to
 * it. Serve() checks length, CRC and slave before decoding, then reads or writes model_, so what
 * one request writes a later one can read. RequestFault() touches no model and is stricter: writes
 * must name registers and coils listed in the map, where Serve() settles for addresses inside the
 * served block. Both turn away frames under 8 bytes first, which keeps their fixed-offset reads of
 * the header in range.
 */
#include "fuzz/controller.h"

#include <algorithm>

#include "link/protocol/registers.h"
#include "tests/support/frames.h"

namespace k9t::fuzz {
namespace {

namespace t = k9t::testing;

// QByteArray holds plain char, which may be signed: without the cast 0xFF could come out as -1 and
// spoil the shifts and comparisons.
std::uint8_t U(const QByteArray& b, int k) {
  return static_cast<std::uint8_t>(b[k]);
}
// High byte first, as Modbus sends addresses and values: 0x01 0x2C gives 300.
int WordAt(const QByteArray& b, int k) {
  return U(b, k) << 8 | U(b, k + 1);
}

sim::ModelConfig Config() {
  sim::ModelConfig c;
  c.warn = [](const std::string&) {};
  return c;
}

bool Listed(int number) {
  return std::any_of(reg::All.begin(), reg::All.end(),
                     [number](const HoldingRegister& r) { return r.number == number; });
}
bool ListedCoil(int number) {
  return std::any_of(coil::All.begin(), coil::All.end(),
                     [number](const Coil& c) { return c.number == number; });
}

}  // namespace

bool CrcHolds(const QByteArray& frame) {
  if (frame.size() < 3) return false;
  // The CRC covers all but the last two bytes and, unlike the other words, travels low byte first:
  // 0x1234 ends the frame as 34 12.
  const std::uint16_t crc = t::TableCrc(frame.left(frame.size() - 2));
  return U(frame, int(frame.size()) - 2) == (crc & 0xFF) &&
         U(frame, int(frame.size()) - 1) == (crc >> 8);
}

Controller::Controller() : model_(Config()) {}

QByteArray Controller::Serve(const QByteArray& request) {
  if (request.size() < 8 || !CrcHolds(request) || U(request, 0) != model_.SlaveId()) return {};
  const int function = U(request, 1);
  const int address = WordAt(request, 2);
  const int value = WordAt(request, 4);
  const int slave = model_.SlaveId();
  switch (function) {
    case 0x03: {
      if (value < 1 || value > 125) return t::ExceptionReply(function, 3, slave);
      // An int sum cannot wrap at 16 bits: address 65535 with 125 registers compares as 65660.
      if (address + value > kServedRegisters) return t::ExceptionReply(function, 2, slave);
      std::vector<std::uint16_t> words;
      for (int i = 0; i < value; ++i) words.push_back(model_.Reg(40001 + address + i));
      return t::ReadReply(words, slave);
    }
    case 0x05:
      if (value != 0xFF00 && value != 0) return t::ExceptionReply(function, 3, slave);
      if (address >= kServedCoils) return t::ExceptionReply(function, 2, slave);
      // Wire addresses start at 0 and coil numbers at 1, so address 0 is coil 1.
      model_.WriteCoil(address + 1, value == 0xFF00);
      return t::EchoOf(request);
    case 0x06:
      if (address >= kServedRegisters) return t::ExceptionReply(function, 2, slave);
      model_.WriteRegister(40001 + address, static_cast<std::uint16_t>(value));
      return t::EchoOf(request);
    case 0x10:
      // The 9 is slave, function, address, count, byte count and CRC: two registers make 13 bytes,
      // with 4 in byte 6. The exact size keeps the data reads below inside the frame.
      if (value < 1 || value > 123 || request.size() != 9 + 2 * value || U(request, 6) != 2 * value)
        return t::ExceptionReply(function, 3, slave);
      // The whole span is checked before the first write, so a refused request changes no
      // register.
      if (address + value > kServedRegisters) return t::ExceptionReply(function, 2, slave);
      for (int i = 0; i < value; ++i)
        model_.WriteRegister(40001 + address + i,
                             static_cast<std::uint16_t>(WordAt(request, 7 + 2 * i)));
      return t::EchoOf(request);
    default:
      return t::ExceptionReply(function, 1, slave);
  }
}

QString RequestFault(const QByteArray& frame, int slave) {
  if (frame.size() < 8) return QStringLiteral("shorter than any request");
  if (!CrcHolds(frame)) return QStringLiteral("bad CRC");
  if (U(frame, 0) != slave)
    return QStringLiteral("for slave %1 while the link names %2").arg(U(frame, 0)).arg(slave);
  const int function = U(frame, 1);
  // The connection box takes 0 to 255, and a read of an address no
  // controller has only goes unanswered; a write to 0 would reach every
  // controller on the line at once, unacknowledged (248 and up are reserved).
  if (function != 0x03 && (slave < 1 || slave > 247))
    return QStringLiteral("a write to slave %1: a broadcast or reserved address").arg(slave);
  const int address = WordAt(frame, 2);
  const int value = WordAt(frame, 4);
  switch (function) {
    case 0x03:
      if (frame.size() != 8) return QStringLiteral("read of the wrong length");
      if (value < 1 || value > 125 || address + value > kServedRegisters)
        return QStringLiteral("read outside the map");
      return {};
    case 0x05:
      if (frame.size() != 8) return QStringLiteral("coil write of the wrong length");
      if (!ListedCoil(address + 1))
        return QStringLiteral("coil %1 is not in the map").arg(address + 1);
      // Only ON passes; OFF (0), which Serve() would carry out, is a fault here.
      if (value != 0xFF00) return QStringLiteral("coil written with %1").arg(value, 4, 16);
      return {};
    case 0x06:
      if (frame.size() != 8) return QStringLiteral("register write of the wrong length");
      if (!Listed(40001 + address))
        return QStringLiteral("register %1 is not in the map").arg(40001 + address);
      return {};
    case 0x10:
      if (value < 1 || value > 123 || frame.size() != 9 + 2 * value || U(frame, 6) != 2 * value)
        return QStringLiteral("multiple write of the wrong shape");
      // Looking up each number, not just the ends, catches an unlisted register in mid-span and
      // names the first one.
      for (int i = 0; i < value; ++i)
        if (!Listed(40001 + address + i))
          return QStringLiteral("register %1 is not in the map").arg(40001 + address + i);
      return {};
    default:
      return QStringLiteral("function %1").arg(function);
  }
}

}  // namespace k9t::fuzz
