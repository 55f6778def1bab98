// The request frames byte for byte, the CRC, and the routing by ActiveScreen.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "link/comm_control.h"
#include "link/module1.h"
#include "link/protocol/crc16.h"
#include "link/protocol/registers.h"
#include "tests/support/memory_line.h"

namespace k9t {
namespace {

// fromHex skips characters that are not hex digits instead of failing, so a typo in an expected
// frame gives a shorter or shifted one.
QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

TEST(Crc16, ModbusCheckValueAndByteOrder) {
  // The standard check value of CRC-16/MODBUS over "123456789" is 0x4B37.
  const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  const Crc16 crc = CalcCrc16(digits);
  // 0x4B37 splits into lo 0x37 and hi 0x4B; a frame carries lo first.
  EXPECT_EQ(crc.lo, 0x37);
  EXPECT_EQ(crc.hi, 0x4B);
  // C++ has no zero-length array, so a one-byte one lends its address to an empty span. With no
  // byte worked in, the CRC keeps its starting value 0xFFFF.
  const std::uint8_t empty[1] = {};
  const Crc16 none = CalcCrc16(std::span(empty, 0));
  EXPECT_EQ(none.lo, 0xFF);
  EXPECT_EQ(none.hi, 0xFF);
}

TEST(Crc16, ValidityCheck) {
  const QByteArray good = Hex("01030010000185CF");
  // The span only borrows the bytes. A temporary such as good.left(2) lives until the end of its
  // statement, long enough for the check.
  auto view = [](const QByteArray& b) {
    return std::span(reinterpret_cast<const std::uint8_t*>(b.constData()), b.size());
  };
  EXPECT_TRUE(HasValidCrc(view(good)));
  QByteArray bad = good;
  // Byte 7 is the CRC's high byte, one bit away from the right 0xCF.
  bad[7] = static_cast<char>(0xCE);
  EXPECT_FALSE(HasValidCrc(view(bad)));
  bad = good;
  bad[2] = 1;  // a payload bit flipped
  EXPECT_FALSE(HasValidCrc(view(bad)));
  // Two bytes leave nothing in front of the CRC: 01 03 would have to be the CRC over no bytes,
  // which is FF FF.
  EXPECT_FALSE(HasValidCrc(view(good.left(2))));
}

class Builders : public ::testing::Test {
 protected:
  Builders() {
    auto line = std::make_unique<MemoryLine>();
    // The raw pointer is taken before the move gives the line to the control, and stays good only
    // as long as the control lives.
    memory = line.get();
    control = std::make_unique<CommControl>(std::move(line));
    QProcessEnvironment env;
    env.insert("K9T_PORT_4", "/dev/test-line");
    control->setEnvironment(env);
    control->setCommPort(4);
    control->setSettings("9600,N,8,1");
    // ASSERT_TRUE cannot be used in a constructor, so a failed open is recorded and the test body
    // still runs.
    EXPECT_TRUE(control->setPortOpen(true));
    link.RegisterControl(1, control.get());
    link.ActiveScreen = 1;
  }
  Module1 link;
  MemoryLine* memory = nullptr;
  std::unique_ptr<CommControl> control;
};

TEST_F(Builders, WorkedFramesComeOutByteForByte) {
  // Slave 01, function 03, address 0x0010, quantity 1, then the CRC, 85 before CF.
  EXPECT_TRUE(link.SendReadRegisters(1, reg::DeviceId.wire(), 1));
  EXPECT_EQ(memory->lastWritten(), Hex("01030010000185CF"));

  EXPECT_TRUE(link.SendWriteCoil(1, coil::MechZero1.wire()));
  EXPECT_EQ(memory->lastWritten(), Hex("01050009FF005C38"));

  // 3000 is 0x0BB8, sent high byte first; the 04 before it is the byte count, two words of two
  // bytes.
  link.TxWords = {3000, 0};
  EXPECT_TRUE(link.SendWriteRegisters(1, reg::RunDistance1Low.wire(), 2));
  EXPECT_EQ(memory->lastWritten(), Hex("011000090002040BB80000B1C4"));

  link.TxWords = {9000, 0};
  EXPECT_TRUE(link.SendWriteRegisters(1, reg::RunDistance1Low.wire(), 2));
  EXPECT_EQ(memory->lastWritten(), Hex("0110000900020423280000B849"));
  // TxWords is not set again: a send leaves the words in place, so the same 9000 goes to address
  // 0x0057.
  EXPECT_TRUE(link.SendWriteRegisters(1, reg::RunDistance2Low.wire(), 2));
  EXPECT_EQ(memory->lastWritten(), Hex("01100057000204232800003CF9"));

  // TxFrame keeps the last frame with its CRC; CrcLo/CrcHi the last CRC.
  EXPECT_EQ(link.TxFrame, Hex("01100057000204232800003CF9"));
  EXPECT_EQ(link.CrcLo, 0x3C);
  EXPECT_EQ(link.CrcHi, 0xF9);
}

TEST_F(Builders, WriteSingleRegisterLayout) {
  EXPECT_TRUE(link.SendWriteRegister(1, reg::DeviceId.wire(), 0x1234));
  const QByteArray f = memory->lastWritten();
  ASSERT_EQ(f.size(), 8);
  EXPECT_EQ(f.left(6), Hex("010600101234"));
}

TEST_F(Builders, FramesGoOnlyToTheActiveScreensControl) {
  link.ActiveScreen = 0;
  // The result is true although no byte reaches the line, so it does not prove that a frame was
  // sent.
  EXPECT_TRUE(link.SendReadRegisters(1, 16, 1));  // built, sent nowhere
  EXPECT_EQ(link.TxFrame, Hex("01030010000185CF"));
  EXPECT_TRUE(memory->written().isEmpty());

  link.ActiveScreen = 2;  // a screen with no control registered
  link.SendReadRegisters(1, 16, 1);
  EXPECT_TRUE(memory->written().isEmpty());

  link.ActiveScreen = 1;
  // ActiveScreen stays 1 here, so only the missing registration keeps the frame off the line.
  link.UnregisterControl(1, control.get());
  link.SendReadRegisters(1, 16, 1);
  EXPECT_TRUE(memory->written().isEmpty());
}

TEST_F(Builders, ArgumentsAFrameCannotCarryAreRefused) {
  struct Case {
    const char* what;
    std::function<RequestHandle(Module1&)> send;
  };
  const Case cases[] = {
      {"slave above 255", [](Module1& m) { return m.SendReadRegisters(256, 0, 1); }},
      {"negative slave", [](Module1& m) { return m.SendWriteCoil(-1, 0); }},
      {"negative address", [](Module1& m) { return m.SendReadRegisters(1, -1, 1); }},
      {"address above 32767", [](Module1& m) { return m.SendWriteCoil(1, 32768); }},
      {"single value above 32767", [](Module1& m) { return m.SendWriteRegister(1, 57, 32768); }},
      {"negative single value", [](Module1& m) { return m.SendWriteRegister(1, 57, -1); }},
      {"quantity 0",
       [](Module1& m) {
         // One word is supplied so that the quantity is the only thing wrong.
         m.TxWords = {1};
         return m.SendWriteRegisters(1, 0, 0);
       }},
      {"quantity 128",
       [](Module1& m) {
         // 128 words would need a byte count of 256, one more than its single byte holds.
         m.TxWords.assign(128, 0);
         return m.SendWriteRegisters(1, 0, 128);
       }},
      {"fewer words than the quantity",
       [](Module1& m) {
         m.TxWords = {1};
         return m.SendWriteRegisters(1, 0, 2);
       }},
      {"word above 65535",
       [](Module1& m) {
         m.TxWords = {65536, 0};
         return m.SendWriteRegisters(1, 0, 2);
       }},
      {"negative word",
       [](Module1& m) {
         // The bad word comes second, so checking the first alone would let it through.
         m.TxWords = {0, -1};
         return m.SendWriteRegisters(1, 0, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so bytes that slipped out in one are not blamed on the next.
    memory->clearWritten();
    EXPECT_FALSE(c.send(link));
    EXPECT_TRUE(memory->written().isEmpty());
  }
  // The edges themselves go out.
  link.TxWords = {65535, 0};
  EXPECT_TRUE(link.SendWriteRegisters(255, 32767, 2));
  EXPECT_EQ(memory->lastWritten().left(11), Hex("FF107FFF000204FFFF0000"));
  link.TxWords.assign(127, 0);
  EXPECT_TRUE(link.SendWriteRegisters(1, 0, 127));
  // Seven bytes precede the words (slave, function, address, quantity, byte count) and two of CRC
  // follow: 9 + 254 = 263.
  EXPECT_EQ(memory->lastWritten().size(), 9 + 2 * 127);
  // Byte 6 is the byte count; without the cast a signed char would read 254 as -2.
  EXPECT_EQ(static_cast<std::uint8_t>(memory->lastWritten()[6]), 254);
}

}  // namespace
}  // namespace k9t
