/*
 * Puts the raw bytes of one frame into a sentence for the operator. DescribeFrame first works out
 * the length the function code calls for and compares it with the actual size, and lets Fields
 * decode the frame only when the two agree. That order keeps the unchecked reads of At and Word
 * within the frame. A function the length rule does not cover is given by name and CRC verdict,
 * and a wrong length is reported with both lengths and no CRC verdict.
 */
#include "frame_text.h"

#include <QStringList>
#include <cstdint>
#include <span>

#include "crc16.h"
#include "modbus.h"

namespace k9t {
namespace {

// The cast matters where char is signed: 0x83 would otherwise come out as -125 and spoil the
// comparisons and shifts made with it. The index is not checked here.
std::uint8_t At(QByteArrayView f, qsizetype i) {
  return static_cast<std::uint8_t>(f[i]);
}

// High byte first, as Modbus sends registers: 01 2C gives 300.
int Word(QByteArrayView f, qsizetype i) {
  return At(f, i) << 8 | At(f, i + 1);
}

QString FunctionName(int function) {
  switch (function) {
    case modbus::kReadHoldingRegisters:
      return QStringLiteral("读寄存器(03)");
    case modbus::kWriteSingleCoil:
      return QStringLiteral("写线圈(05)");
    case modbus::kWriteSingleRegister:
      return QStringLiteral("写寄存器(06)");
    case modbus::kWriteMultipleRegisters:
      return QStringLiteral("写多个寄存器(16)");
    default:
      return QStringLiteral("功能码 %1").arg(function, 2, 16, QLatin1Char('0')).toUpper();
  }
}

// Registers and coils by the numbers the captions use.
QString RegisterText(int wire) {
  // Wire addresses count from 0, captions from 40001: wire address 100 shows as 40101.
  return QStringLiteral("地址 %1").arg(40001 + wire);
}
// Padded to five digits, so wire address 0 shows as 00001.
QString CoilText(int wire) {
  return QStringLiteral("地址 %1").arg(1 + wire, 5, 10, QLatin1Char('0'));
}

// Needs at least two bytes; the four-byte minimum in DescribeFrame sees to that.
QString CrcText(QByteArrayView f) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(f.data()),
                               static_cast<std::size_t>(f.size()));
  if (HasValidCrc(bytes)) return QStringLiteral("CRC 正确");
  // The CRC covers everything but its own two bytes. Its low byte goes first on the wire, so
  // want.lo is printed first to line up with the bytes received.
  const Crc16 want = CalcCrc16(bytes.first(bytes.size() - 2));
  return QStringLiteral("CRC 错误（收到 %1%2，应为 %3%4）")
      .arg(At(f, f.size() - 2), 2, 16, QLatin1Char('0'))
      .arg(At(f, f.size() - 1), 2, 16, QLatin1Char('0'))
      .arg(want.lo, 2, 16, QLatin1Char('0'))
      .arg(want.hi, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// Reads count registers of two bytes each, starting at byte `first`, as unsigned decimals. The
// caller must have checked that 2 * count bytes are there.
QString Values(QByteArrayView f, qsizetype first, int count) {
  QStringList words;
  for (int i = 0; i < count; ++i) words << QString::number(Word(f, first + 2 * i));
  return QStringLiteral("值 ") + words.join(QStringLiteral(", "));
}

// The length the frame should have; 0 when the function is not one of ours.
qsizetype ExpectedLength(QByteArrayView f, FrameSide side) {
  const int function = At(f, 1);
  // Tested before the switch, because 0x83 matches none of its cases. The side plays no part in
  // it.
  if (function & modbus::kExceptionBit) return modbus::kExceptionLength;
  switch (function) {
    case modbus::kReadHoldingRegisters:
      // A reply's third byte counts its data bytes: two registers make 4, so 9 bytes in all.
      return side == FrameSide::Request ? 8 : 5 + At(f, 2);
    case modbus::kWriteSingleCoil:
    case modbus::kWriteSingleRegister:
      return 8;
    case modbus::kWriteMultipleRegisters:
      if (side == FrameSide::Reply) return 8;
      // Nine bytes surround the data: seven up to and including the byte count, and two of CRC.
      // Two registers make 13. With six bytes or fewer the count has not arrived, and 9 still
      // exceeds the size, so the frame is reported as too short.
      return f.size() > 6 ? 9 + At(f, 6) : 9;
    default:
      return 0;
  }
}

// The fields between the function code and the CRC of a frame of the right
// length.
QString Fields(QByteArrayView f, FrameSide side) {
  const int function = At(f, 1);
  if (function & modbus::kExceptionBit) {
    const int code = At(f, 2);
    return QStringLiteral("异常应答，%1，异常码 %2 %3")
        .arg(FunctionName(function & ~modbus::kExceptionBit))
        .arg(code, 2, 16, QLatin1Char('0'))
        .arg(ExceptionText(code));
  }
  const QString name = FunctionName(function);
  // Handles the same function codes as ExpectedLength; a code added to one needs its layout in the
  // other.
  switch (function) {
    case modbus::kReadHoldingRegisters:
      if (side == FrameSide::Request)
        return QStringLiteral("%1，%2，数量 %3")
            .arg(name, RegisterText(Word(f, 2)))
            .arg(Word(f, 4));
      return QStringLiteral("%1应答，%2 个寄存器，%3")
          .arg(name)
          .arg(At(f, 2) / 2)
          .arg(Values(f, 3, At(f, 2) / 2));
    case modbus::kWriteSingleCoil: {
      // Only FF00 (on) and 0000 (off) are defined for a coil; another value is shown as invalid
      // with its hex digits.
      const int value = Word(f, 4);
      const QString meaning = value == 0xFF00   ? QStringLiteral("接通")
                              : value == 0x0000 ? QStringLiteral("断开")
                                                : QStringLiteral("无效值");
      return QStringLiteral("%1，%2，值 %3（%4）")
          .arg(name, CoilText(Word(f, 2)))
          .arg(value, 4, 16, QLatin1Char('0'))
          .arg(meaning)
          .toUpper();
    }
    case modbus::kWriteSingleRegister:
      // Request and echo have the same layout, so the side is not asked.
      return QStringLiteral("%1，%2，值 %3").arg(name, RegisterText(Word(f, 2))).arg(Word(f, 4));
    case modbus::kWriteMultipleRegisters: {
      QString text =
          QStringLiteral("%1，%2，数量 %3").arg(name, RegisterText(Word(f, 2))).arg(Word(f, 4));
      // The reply stops after the quantity. The values are counted by the byte count, not by the
      // quantity, because the length check rests on the byte count alone.
      if (side == FrameSide::Request) text += QStringLiteral("，") + Values(f, 7, At(f, 6) / 2);
      return text;
    }
    default:
      return name;
  }
}

}  // namespace

QString ExceptionText(int code) {
  switch (code) {
    case 0x01:
      return QStringLiteral("非法功能");
    case 0x02:
      return QStringLiteral("非法数据地址");
    case 0x03:
      return QStringLiteral("非法数据值");
    case 0x04:
      return QStringLiteral("从站设备故障");
    case 0x05:
      return QStringLiteral("已确认，正在处理");
    case 0x06:
      return QStringLiteral("从站设备忙");
    case 0x08:
      return QStringLiteral("存储奇偶校验错误");
    case 0x0A:
      return QStringLiteral("网关路径不可用");
    case 0x0B:
      return QStringLiteral("网关目标设备无响应");
    default:
      return QStringLiteral("未知异常");
  }
}

QString DescribeFrame(QByteArrayView f, FrameSide side) {
  // Slave, function and CRC take four bytes; below that, the reads of bytes 1 and 2 further on
  // would not be covered.
  if (f.size() < 4) return QStringLiteral("不足一帧（%1 字节）").arg(f.size());
  const QString slave = QStringLiteral("从站 %1，").arg(At(f, 0));
  const qsizetype expected = ExpectedLength(f, side);
  if (expected == 0) return slave + FunctionName(At(f, 1)) + QStringLiteral("，") + CrcText(f);
  if (f.size() < expected)
    return slave + FunctionName(At(f, 1) & ~modbus::kExceptionBit) +
           QStringLiteral("，长度不足（应为 %1 字节，只有 %2 字节）").arg(expected).arg(f.size());
  if (f.size() > expected)
    return slave + FunctionName(At(f, 1) & ~modbus::kExceptionBit) +
           QStringLiteral("，长度不符（应为 %1 字节，实为 %2 字节）").arg(expected).arg(f.size());
  // The fields are shown even when the CRC is wrong; the verdict at the end tells how far to
  // believe them.
  return slave + Fields(f, side) + QStringLiteral("，") + CrcText(f);
}

}  // namespace k9t
