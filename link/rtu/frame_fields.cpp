/*
 * Takes a frame apart in two stages: the function code, with the byte count some frames carry,
 * gives the length the frame should have, and the fields are read only when the real length equals
 * it. That comparison keeps the field reads, which check no index themselves, inside the buffer.
 * The CRC is judged separately afterwards, so a frame with a wrong CRC still has its fields
 * filled.
 */
#include "link/rtu/frame_fields.h"

#include <span>

#include "link/protocol/crc16.h"
#include "link/rtu/modbus.h"

namespace k9t {
namespace {

// The cast keeps bytes from 0x80 up positive where char is signed. The caller makes sure the index
// exists.
std::uint8_t At(QByteArrayView f, qsizetype i) {
  return static_cast<std::uint8_t>(f[i]);
}

// High byte first: 01 2C gives 300.
int Word(QByteArrayView f, qsizetype i) {
  return At(f, i) << 8 | At(f, i + 1);
}

// The length the frame should have; 0 when the function is not one of ours.
qsizetype ExpectedLength(QByteArrayView f, FrameSide side) {
  const int function = At(f, 1);
  if (function & modbus::kExceptionBit) return modbus::kExceptionLength;
  switch (function) {
    case modbus::kReadHoldingRegisters:
      return side == FrameSide::Request ? 8 : 5 + At(f, 2);
    case modbus::kWriteSingleCoil:
    case modbus::kWriteSingleRegister:
      return 8;
    case modbus::kWriteMultipleRegisters:
      if (side == FrameSide::Reply) return 8;
      // Nine bytes go round the data, so a byte count of 4 makes 13. While the count itself is
      // missing, 9 is enough to have the frame judged cut short.
      return f.size() > 6 ? 9 + At(f, 6) : 9;
    default:
      return 0;
  }
}

void ReadValues(QByteArrayView f, qsizetype first, int count, FrameFields* out) {
  out->hasValues = true;
  for (int i = 0; i < count; ++i) out->values.push_back(Word(f, first + 2 * i));
}

// The fields between the function code and the CRC of a frame of the right
// length.
void ReadFields(QByteArrayView f, FrameSide side, FrameFields* out) {
  if (out->exception) {
    out->exceptionCode = At(f, 2);
    return;
  }
  switch (out->function) {
    case modbus::kReadHoldingRegisters:
      if (side == FrameSide::Request) {
        out->number = 40001 + Word(f, 2);
        out->quantity = Word(f, 4);
      } else {
        ReadValues(f, 3, At(f, 2) / 2, out);
      }
      break;
    case modbus::kWriteSingleCoil:
      out->coil = true;
      out->number = 1 + Word(f, 2);
      out->value = Word(f, 4);
      break;
    case modbus::kWriteSingleRegister:
      out->number = 40001 + Word(f, 2);
      out->value = Word(f, 4);
      break;
    case modbus::kWriteMultipleRegisters:
      out->number = 40001 + Word(f, 2);
      out->quantity = Word(f, 4);
      // The byte count, not the quantity field, sets how many values are read: the length was
      // checked against it, so a quantity that disagrees cannot lead past the end.
      if (side == FrameSide::Request) ReadValues(f, 7, At(f, 6) / 2, out);
      break;
    default:
      break;
  }
}

}  // namespace

FrameFields ParseFrame(QByteArrayView f, FrameSide side) {
  FrameFields out;
  out.size = f.size();
  if (f.size() < 4) return out;
  out.slave = At(f, 0);
  out.exception = (At(f, 1) & modbus::kExceptionBit) != 0;
  out.function = At(f, 1) & ~modbus::kExceptionBit;
  out.expected = ExpectedLength(f, side);
  if (out.expected == 0) {
    out.shape = FrameFields::Shape::UnknownFunction;
    out.function = At(f, 1);
    out.exception = false;
  } else if (f.size() < out.expected) {
    // With a wrong length the CRC is not computed, so crcOk stays false whatever the last bytes
    // are.
    out.shape = FrameFields::Shape::CutShort;
    return out;
  } else if (f.size() > out.expected) {
    out.shape = FrameFields::Shape::TooLong;
    return out;
  } else {
    out.shape = FrameFields::Shape::Whole;
    ReadFields(f, side, &out);
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(f.data()),
                               static_cast<std::size_t>(f.size()));
  out.crcOk = HasValidCrc(bytes);
  out.crcLo = At(f, f.size() - 2);
  out.crcHi = At(f, f.size() - 1);
  const Crc16 want = CalcCrc16(bytes.first(bytes.size() - 2));
  out.wantLo = want.lo;
  out.wantHi = want.hi;
  return out;
}

}  // namespace k9t
