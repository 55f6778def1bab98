/*
 * Works out what a controller's reply looks like from two sides: from the request, before anything
 * has come, and from the first bytes received, while the frame may still be incomplete. It also
 * builds the bytes a write is normally answered with and turns exception codes into translated
 * text. The functions keep no state, and none of them checks a CRC.
 */
#include "link/rtu/modbus.h"

#include <QCoreApplication>
#include <span>

#include "link/protocol/crc16.h"
#include "link/protocol/reply_length.h"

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
      // The register count is sent high byte first: 00 0A asks for 10 registers, so the reply has
      // 5 + 20 = 25 bytes.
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
  // The exception bit is masked only for this choice. The whole code is passed on, so that an
  // exception gets its own length.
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
      // The request's CRC also covers the data, which the reply leaves out, so the six bytes kept
      // need a new one, low byte first.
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

QString ExceptionMeaning(int code) {
  switch (code) {
    case 0x01:
      return QCoreApplication::translate("k9t::modbus", "非法功能");
    case 0x02:
      return QCoreApplication::translate("k9t::modbus", "非法数据地址");
    case 0x03:
      return QCoreApplication::translate("k9t::modbus", "非法数据值");
    case 0x04:
      return QCoreApplication::translate("k9t::modbus", "从站设备故障");
    case kAcknowledge:
      return QCoreApplication::translate("k9t::modbus", "已接受，正在执行");
    case kSlaveBusy:
      return QCoreApplication::translate("k9t::modbus", "从站设备忙");
    case 0x08:
      return QCoreApplication::translate("k9t::modbus", "存储奇偶校验错误");
    case 0x0A:
      return QCoreApplication::translate("k9t::modbus", "网关路径不可用");
    case 0x0B:
      return QCoreApplication::translate("k9t::modbus", "网关目标设备无响应");
    default:
      return {};
  }
}

QString ExceptionName(int code) {
  const QString meaning = ExceptionMeaning(code);
  // Both texts are put in by one call, so a percent sign in the meaning is not taken for a place
  // marker. Code 10 is shown as 0A.
  return QCoreApplication::translate("k9t::modbus", "%1（%2）")
      .arg(meaning.isEmpty() ? QCoreApplication::translate("k9t::modbus", "异常码") : meaning,
           QString::number(code, 16).rightJustified(2, u'0').toUpper());
}

}  // namespace k9t::modbus
