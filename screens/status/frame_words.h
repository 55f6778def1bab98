// The traffic monitor's words for one frame the link took apart: slave,
// function, the register's or coil's number and caption, quantity or
// values, an exception's meaning, and whether the length and the CRC hold.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "frame_fields.h"

namespace k9t {

QString DescribeFrame(const FrameFields& fields);
inline QString DescribeFrame(QByteArrayView frame, FrameSide side) {
  return DescribeFrame(ParseFrame(frame, side));
}

}  // namespace k9t
