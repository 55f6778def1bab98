// One Modbus RTU frame taken apart for the traffic monitor: slave,
// function, address, quantity or values, an exception's code, and whether
// the length and the CRC hold. The monitor puts the fields into words. Any
// bytes at all are taken apart, never read past their end.
#pragma once

#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace k9t {

enum class FrameSide {
  Request,  // written by the tool
  Reply,    // received from the controller
};

struct FrameFields {
  enum class Shape {
    TooShort,         // fewer than 4 bytes: not a frame
    UnknownFunction,  // a function the tool does not speak; only the CRC is known
    CutShort,         // fewer bytes than the function needs
    TooLong,          // more bytes than the function needs
    Whole,            // the fields below are all read
  };
  Shape shape = Shape::TooShort;
  qsizetype size = 0;      // bytes in the frame
  qsizetype expected = 0;  // bytes the function needs (CutShort, TooLong)
  int slave = 0;
  int function = 0;  // without the exception bit
  bool exception = false;
  int exceptionCode = 0;
  // The register (40001 ...) or coil (1 ...) number of a request or an
  // echo; 0 for a read reply.
  int number = 0;
  bool coil = false;
  int quantity = -1;  // a read request's or a multiple write's count; -1 when the frame has none
  int value = -1;     // a single write's value; -1 when the frame has none
  std::vector<int> values;  // the registers a read reply or a multiple write carries
  bool hasValues = false;
  bool crcOk = false;
  std::uint8_t crcLo = 0, crcHi = 0;    // as received
  std::uint8_t wantLo = 0, wantHi = 0;  // as the bytes before it need
};

FrameFields ParseFrame(QByteArrayView frame, FrameSide side);

}  // namespace k9t
