// The traffic monitor's decoded lines: each function the tool speaks, in both
// directions, with the register's or coil's caption, an exception, a bad
// CRC and frames cut short or too long.
#include "screens/status/frame_words.h"

#include <gtest/gtest.h>

#include "tests/support/frames.h"

namespace k9t {
namespace {

using namespace k9t::testing;

// Takes the frame by value, so the caller's copy stays intact, and changes only its last byte, the
// second CRC byte. XOR with a nonzero mask always gives a different byte: for the read of 40017
// the CRC 85 CF becomes 85 95, the pair quoted in the "bad CRC" row. The frame must not be empty.
QByteArray Corrupted(QByteArray frame) {
  frame[frame.size() - 1] = static_cast<char>(frame.back() ^ 0x5A);
  return frame;
}

TEST(DescribeFrame, EachFunctionExceptionAndFault) {
  struct Case {
    const char* what;
    QByteArray frame;
    FrameSide side;
    const char16_t* expected;
  };
  const auto Request = FrameSide::Request;
  const auto Reply = FrameSide::Reply;
  // The side matters because a request and its reply share a function code but differ in layout.
  // Coil addresses travel zero-based, so 000A in the raw "05 off" frame is shown as 00011. A
  // reply's expected length follows from its own byte count: two registers give 3 + 4 + 2 = 9,
  // still known when only 6 bytes are left.
  const Case cases[] = {
      {"03 request", ReadRequest(40017, 1), Request,
       u"从站 1，读寄存器(03)，地址 40017 设备ID，数量 1，CRC 正确"},
      {"03 reply", ReadReply({3000, 0, 65535}, 7), Reply,
       u"从站 7，读寄存器(03)应答，3 个寄存器，值 3000, 0, 65535，CRC 正确"},
      {"05 request", CoilRequest(10), Request,
       u"从站 1，写线圈(05)，地址 00010 回机械零，值 FF00（接通），CRC 正确"},
      {"05 off", Frame("0105000A0000"), Reply,
       u"从站 1，写线圈(05)，地址 00011 坐标清零，值 0000（断开），CRC 正确"},
      {"06 request", WriteRegisterRequest(40017, 2), Request,
       u"从站 1，写寄存器(06)，地址 40017 设备ID，值 2，CRC 正确"},
      {"16 request", WriteRegistersRequest(40010, {3000, 0}), Request,
       u"从站 1，写多个寄存器(16)，地址 40010 运行距离，数量 2，值 3000, 0，CRC "
       u"正确"},
      {"16 reply", EchoOf(WriteRegistersRequest(40010, {3000, 0})), Reply,
       u"从站 1，写多个寄存器(16)，地址 40010 运行距离，数量 2，CRC 正确"},
      {"exception", ExceptionReply(0x03, 0x02), Reply,
       u"从站 1，异常应答，读寄存器(03)，异常码 02 非法数据地址，CRC 正确"},
      {"exception, unknown code", ExceptionReply(0x10, 0x44), Reply,
       u"从站 1，异常应答，写多个寄存器(16)，异常码 44 未知异常，CRC 正确"},
      {"bad CRC", Corrupted(ReadRequest(40017, 1)), Request,
       u"从站 1，读寄存器(03)，地址 40017 设备ID，数量 1，CRC 错误（收到 8595，应为 85CF）"},
      {"reply cut short", ReadReply({1, 2}).left(6), Reply,
       u"从站 1，读寄存器(03)，长度不足（应为 9 字节，只有 6 字节）"},
      {"reply too long", ReadRequest(40017, 1) + Hex("00"), Request,
       u"从站 1，读寄存器(03)，长度不符（应为 8 字节，实为 9 字节）"},
      {"function the tool does not speak", Frame("0104000000"), Reply,
       u"从站 1，功能码 04，CRC 正确"},
      {"a few bytes", Hex("0103"), Reply, u"不足一帧（2 字节）"},
      {"nothing", QByteArray(), Reply, u"不足一帧（0 字节）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DescribeFrame(c.frame, c.side).toStdString(),
              QString::fromUtf16(c.expected).toStdString());
  }
}

TEST(DescribeFrame, AnyBytesAreDescribedWithoutReadingPastTheirEnd) {
  // Every prefix of every frame above, and every byte value at each place.
  const QByteArray frames[] = {ReadReply({1, 2, 3}), WriteRegistersRequest(40010, {1, 2}),
                               ExceptionReply(3, 1), CoilRequest(1)};
  // The length runs from 0 to the whole frame inclusive; the step of 17 samples 16 values, 0x00,
  // 0x11 and so on up to 0xFF.
  for (const QByteArray& frame : frames)
    for (qsizetype n = 0; n <= frame.size(); ++n)
      for (int v = 0; v < 256; v += 17) {
        QByteArray cut = frame.left(n);
        // Only the prefix's last byte is replaced, and an empty prefix has none. At length 3 of a
        // read reply this is the byte count, so 0xFF announces 255 data bytes with none following.
        if (n > 0) cut[n - 1] = static_cast<char>(v);
        for (FrameSide side : {FrameSide::Request, FrameSide::Reply})
          EXPECT_FALSE(DescribeFrame(cut, side).isEmpty());
      }
}

}  // namespace
}  // namespace k9t
