#include "modbus.h"

#include "frame_length.h"

#include <span>

#include "crc16.h"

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
  switch (function & ~kExceptionBit) {
    case kReadHoldingRegisters:
    case kWriteSingleCoil:
    case kWriteSingleRegister:
    case kWriteMultipleRegisters:
      // The one rule the virtual controller answers by as well.
      return rtu::ReplyLength(function, bytes.size() < 3 ? -1 : At(bytes, 2));
    default:
      return -1;  // no function of the tool's
  }
}

QByteArray EchoOf(QByteArrayView request) {
  if (request.size() < 8) return {};
  switch (At(request, 1)) {
    case kWriteSingleCoil:
    case kWriteSingleRegister:
      return request.first(8).toByteArray();
    case kWriteMultipleRegisters: {
      QByteArray echo = request.first(6).toByteArray();
      const Crc16 crc = CalcCrc16(
          std::span(reinterpret_cast<const std::uint8_t*>(echo.constData()), echo.size()));
      echo.append(static_cast<char>(crc.lo)).append(static_cast<char>(crc.hi));
      return echo;
    }
    default:
      return {};
  }
}

QString ExceptionName(int code) {
  const char16_t* name = nullptr;
  switch (code) {
    case 0x01:
      name = u"非法功能";
      break;
    case 0x02:
      name = u"非法数据地址";
      break;
    case 0x03:
      name = u"非法数据值";
      break;
    case 0x04:
      name = u"从站设备故障";
      break;
    case kAcknowledge:
      name = u"已接受，正在执行";
      break;
    case kSlaveBusy:
      name = u"从站设备忙";
      break;
    case 0x08:
      name = u"存储奇偶校验错误";
      break;
    case 0x0A:
      name = u"网关路径不可用";
      break;
    case 0x0B:
      name = u"网关目标设备无响应";
      break;
    default:
      name = u"异常码";
      break;
  }
  return QStringLiteral("%1（%2）")
      .arg(QString::fromUtf16(name))
      .arg(code, 2, 16, QLatin1Char('0'))
      .toUpper();
}

}  // namespace k9t::modbus
