// The Modbus RTU protocol as this tool speaks it, named once: the function
// codes, the shape of the reply each request expects, and the time a frame
// takes on the wire.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "link/rtu/frame_length.h"

namespace k9t::modbus {

inline constexpr std::uint8_t kReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t kWriteSingleCoil = 0x05;
inline constexpr std::uint8_t kWriteSingleRegister = 0x06;
inline constexpr std::uint8_t kWriteMultipleRegisters = 0x10;
inline constexpr std::uint8_t kExceptionBit = 0x80;

// Exception codes with a meaning of their own for a master: 05, the request
// was taken and is being carried out; 06, the slave is busy and did not take it.
inline constexpr std::uint8_t kAcknowledge = 0x05;
inline constexpr std::uint8_t kSlaveBusy = 0x06;

inline constexpr int kExceptionLength = 5;  // slave, function | 0x80, code, CRC
inline constexpr int kWriteReplyLength = 8;
inline constexpr int kCrcLength = 2;
// The addresses of single controllers: 0 is the broadcast, 248 to 255 are reserved.
inline constexpr int kLowestSlave = 1;
inline constexpr int kHighestSlave = 247;

// The length of the normal reply to reading n registers: slave, function,
// byte count, 2n data bytes, CRC.
constexpr int ReadReplyLength(int registers) {
  return rtu::ReplyLength(kReadHoldingRegisters, 2 * registers);
}

// The length of the normal reply to a request frame (5 + 2n for a read,
// 8 for a write); 0 for a frame too short to tell or of a function this tool
// does not send.
int ReplyLength(QByteArrayView request);

// The length of the reply frame that `bytes` starts with, judged from its own
// function code (03: 5 + byte count; an exception: 5; 05, 06, 16: 8); 0 when
// too few bytes to tell, -1 for a function code no reply of ours carries.
int FrameLengthAt(QByteArrayView bytes);

// The normal answer to a write request: a single write (05, 06) comes back
// as it went, a multiple write (16) with its first six bytes and a CRC of
// their own; empty for a read or a frame too short.
QByteArray EchoOf(QByteArrayView request);

// What an exception code means ("非法数据地址" for 02); empty for a code
// Modbus does not define.
QString ExceptionMeaning(int code);
// The meaning and the number as an operator reads them, e.g.
// "非法数据地址（02）", "异常码（44）".
QString ExceptionName(int code);

// Seconds a frame of n bytes takes at a baud rate, 10 bits a byte (start,
// 8 data, stop).
constexpr double WireSeconds(int bytes, int baud) {
  return baud > 0 ? bytes * 10.0 / baud : 0.0;
}

}  // namespace k9t::modbus
