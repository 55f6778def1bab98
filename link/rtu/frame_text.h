// One Modbus RTU frame in the operator's words, for the traffic monitor:
// slave, function, address, quantity or values, and whether its CRC holds.
// Exception replies are named with their code. Any bytes at all are
// described, never read past their end.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace k9t {

enum class FrameSide {
  Request,  // written by the tool
  Reply,    // received from the controller
};

QString DescribeFrame(QByteArrayView frame, FrameSide side);

// The meaning of a Modbus exception code ("非法数据地址" for 02).
QString ExceptionText(int code);

}  // namespace k9t
