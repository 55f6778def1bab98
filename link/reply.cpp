#include "link/reply.h"

#include <span>

#include "link/protocol/crc16.h"
#include "link/protocol/pairs.h"
#include "link/rtu/modbus.h"

namespace k9t {

int ReplyFrameLength(QByteArrayView batch) {
  const int length = modbus::FrameLengthAt(batch);
  return length < 0 ? static_cast<int>(batch.size()) : length;
}

FrameStatus CheckReplyFrame(QByteArrayView batch) {
  const int length = ReplyFrameLength(batch);
  // The lower limit of 3 also turns a length of 0, too few bytes to tell, into Incomplete.
  if (length < 3 || batch.size() < length) return FrameStatus::Incomplete;
  const auto* data = reinterpret_cast<const std::uint8_t*>(batch.data());
  return HasValidCrc(std::span(data, static_cast<std::size_t>(length))) ? FrameStatus::Complete
                                                                        : FrameStatus::BadCrc;
}

Reply::Reply(QByteArray bytes, int slave)
    : bytes_(std::move(bytes)),
      slave_(slave),
      status_(CheckReplyFrame(bytes_)),
      frameLength_(ReplyFrameLength(bytes_)) {}

Reply Reply::Matched(QByteArray frame, int slave) {
  Reply r(QByteArray(), slave);
  r.frameLength_ = ReplyFrameLength(frame);
  r.status_ = FrameStatus::Complete;
  // Moved last, since the length above is still read from `frame`.
  r.bytes_ = std::move(frame);
  return r;
}

bool Reply::Is(int function, int bytesDecoded) const {
  if (bytes_.size() < 2) return false;
  if (Byte(0) != slave_ || Byte(1) != function) return false;
  if (status_ != FrameStatus::Complete) return false;
  // The two CRC bytes are not data: a two-register read is 9 bytes long, so a rule may decode up
  // to 7.
  return frameLength_ - 2 >= bytesDecoded;
}

std::uint32_t Reply::Pair(int k) const {
  return PairFromBytes(Byte(k), Byte(k + 1), Byte(k + 2), Byte(k + 3));
}

}  // namespace k9t
