/*
 * Works out how long a reply frame is, from the request or from the reply's own first bytes.
 * FrameLengthAt answers 0 while too few bytes are in and -1 for a function it does not know;
 * ReplyLength answers 0 for both.
 */
#include "modbus.h"

namespace k9t::modbus {

namespace {
std::uint8_t At(QByteArrayView b, qsizetype k) {
  return static_cast<std::uint8_t>(b[k]);
}
}  // namespace

int ReplyLength(QByteArrayView request) {
  if (request.size() < 6) return 0;
  switch (At(request, 1)) {
    case kReadHoldingRegisters:
      return ReadReplyLength(At(request, 4) << 8 | At(request, 5));
    case kWriteSingleCoil:
    case kWriteSingleRegister:
    case kWriteMultipleRegisters:
      return kWriteReplyLength;
    default:
      return 0;
  }
}

int FrameLengthAt(QByteArrayView bytes) {
  if (bytes.size() < 2) return 0;
  const std::uint8_t function = At(bytes, 1);
  if (function & kExceptionBit) return kExceptionLength;
  switch (function) {
    case kReadHoldingRegisters:
      // Address, function, count byte and two CRC bytes surround the data: a count of 4 makes 9.
      return bytes.size() < 3 ? 0 : 5 + At(bytes, 2);
    case kWriteSingleCoil:
    case kWriteSingleRegister:
    case kWriteMultipleRegisters:
      return kWriteReplyLength;
    default:
      return -1;
  }
}

}  // namespace k9t::modbus
