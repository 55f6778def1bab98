// The traffic monitor's words for one frame the link took apart: slave,
// function, the register's or coil's number and caption, quantity or
// values, an exception's meaning, and whether the length and the CRC hold.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "link/rtu/frame_fields.h"

namespace k9t {

QString DescribeFrame(const FrameFields& fields);

// A Modbus TCP frame's MBAP header in words: its transaction identifier,
// protocol, length and unit identifier, with what does not hold named
// (a protocol other than 0, a header cut short); empty for no header.
QString DescribeMbap(QByteArrayView header);
inline QString DescribeFrame(QByteArrayView frame, FrameSide side) {
  return DescribeFrame(ParseFrame(frame, side));
}

}  // namespace k9t
