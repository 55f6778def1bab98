// How every screen looks at a batch of received bytes: byte 0 the slave
// address, byte 1 the function code; for function 03 byte 2 the byte count
// and the register data from byte 3, two bytes a register, high byte first.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace k9t {

enum class FrameStatus {
  Complete,    // the frame at the start of the batch is whole and its CRC holds
  Incomplete,  // fewer bytes than the frame announces
  BadCrc,      // whole, but the CRC is wrong
};

// The length of the reply frame the batch starts with, from its function
// code: 03 -> 5 + byte count; an exception (function | 0x80) -> 5; 05, 06,
// 16 -> 8; any other code -> the whole batch. 0 when too few bytes to tell.
int ReplyFrameLength(QByteArrayView batch);
FrameStatus CheckReplyFrame(QByteArrayView batch);

// One received batch, checked against the reply rules of a screen. A rule
// accepts it only when byte 0 is the slave it was taken for, byte 1 the expected
// function code, the frame at the start is whole with a valid CRC, and its
// data reaches every byte the rule decodes. Anything after that frame (a
// second reply read in the same batch) is ignored.
class Reply {
 public:
  // A batch as it came, for slave `slave`: its frame is checked here.
  Reply(QByteArray bytes, int slave);
  // A frame the frame finder matched to a transmission: whole, its CRC
  // already checked there, so not again.
  static Reply Matched(QByteArray frame, int slave);

  // `bytesDecoded`: how many bytes from byte 0 on the rule reads (a rule
  // that decodes bytes 3 to 6 passes 7). A pure check: asking twice
  // changes nothing.
  bool Is(int function, int bytesDecoded = 2) const;

  std::uint8_t Byte(int k) const { return static_cast<std::uint8_t>(bytes_.at(k)); }
  // Bytes k, k + 1 as one register, high byte first.
  std::uint16_t Word(int k) const { return static_cast<std::uint16_t>(Byte(k) << 8 | Byte(k + 1)); }
  // Bytes k to k + 3 as a 32-bit pair, low word first.
  std::uint32_t Pair(int k) const;

  const QByteArray& bytes() const { return bytes_; }
  FrameStatus status() const { return status_; }

 private:
  QByteArray bytes_;
  int slave_;
  FrameStatus status_;
  int frameLength_;
};

}  // namespace k9t
