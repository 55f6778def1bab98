// The Modbus RTU frames as the link takes them: the shape of the reply each
// request expects, the echo of a write, and an exception's meaning in words.
// The codes and lengths themselves are the protocol floor's.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "link/protocol/function_codes.h"
#include "link/protocol/reply_length.h"

namespace k9t::modbus {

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

}  // namespace k9t::modbus
