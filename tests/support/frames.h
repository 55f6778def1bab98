// Frames as the controller and the tool put them on the wire, built for
// tests. The CRC here is computed from a table made at start-up, not by the
// tool's own CRC code, so that a fault there cannot hide in both sides.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace k9t::testing {

inline std::uint16_t TableCrc(const QByteArray& bytes) {
  static const std::array<std::uint16_t, 256> table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned n = 0; n < 256; ++n) {
      unsigned c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ 0xA001u : c >> 1;
      t[n] = static_cast<std::uint16_t>(c);
    }
    return t;
  }();
  std::uint16_t crc = 0xFFFF;
  for (char ch : bytes)
    crc = static_cast<std::uint16_t>((crc >> 8) ^
                                     table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF]);
  return crc;
}

inline QByteArray Hex(const char* text) {
  return QByteArray::fromHex(QByteArray(text));
}

// The bytes with their CRC appended, low byte first.
inline QByteArray WithCrc(QByteArray bytes) {
  const std::uint16_t crc = TableCrc(bytes);
  bytes.append(static_cast<char>(crc & 0xFF)).append(static_cast<char>(crc >> 8));
  return bytes;
}

// A frame from its bytes without the CRC, in hex, with its CRC appended.
inline QByteArray Frame(const char* hexWithoutCrc) {
  return WithCrc(Hex(hexWithoutCrc));
}

inline void AppendWord(QByteArray& b, std::uint16_t w) {
  b.append(static_cast<char>(w >> 8)).append(static_cast<char>(w & 0xFF));
}

// Requests, by register and coil number as the captions give them.
inline QByteArray ReadRequest(int registerNumber, int quantity, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave)).append('\x03');
  AppendWord(b, static_cast<std::uint16_t>(registerNumber - 40001));
  AppendWord(b, static_cast<std::uint16_t>(quantity));
  return WithCrc(b);
}
inline QByteArray CoilRequest(int coilNumber, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave)).append('\x05');
  AppendWord(b, static_cast<std::uint16_t>(coilNumber - 1));
  AppendWord(b, 0xFF00);
  return WithCrc(b);
}
inline QByteArray WriteRegisterRequest(int registerNumber, std::uint16_t value, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave)).append('\x06');
  AppendWord(b, static_cast<std::uint16_t>(registerNumber - 40001));
  AppendWord(b, value);
  return WithCrc(b);
}
inline QByteArray WriteRegistersRequest(int registerNumber,
                                        std::initializer_list<std::uint16_t> words, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave)).append('\x10');
  AppendWord(b, static_cast<std::uint16_t>(registerNumber - 40001));
  AppendWord(b, static_cast<std::uint16_t>(words.size()));
  b.append(static_cast<char>(2 * words.size()));
  for (std::uint16_t w : words) AppendWord(b, w);
  return WithCrc(b);
}

// Replies.
inline QByteArray ReadReply(const std::vector<std::uint16_t>& words, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave)).append('\x03').append(static_cast<char>(2 * words.size()));
  for (std::uint16_t w : words) AppendWord(b, w);
  return WithCrc(b);
}
inline QByteArray ReadReply(std::initializer_list<std::uint16_t> words, int slave = 1) {
  return ReadReply(std::vector<std::uint16_t>(words), slave);
}
// A 32-bit pair read back, low word first.
inline QByteArray PairReply(std::uint16_t low, std::uint16_t high, int slave = 1) {
  return ReadReply({low, high}, slave);
}
// The controller's answer to a write: a single write (05, 06) comes back as
// it went; a multiple write (16) with its first six bytes and a CRC of their own.
inline QByteArray EchoOf(const QByteArray& request) {
  if (request.size() < 8) return {};
  if (static_cast<std::uint8_t>(request[1]) == 0x10) return WithCrc(request.left(6));
  return request.left(8);
}
// A refusal: function | 0x80 and an exception code.
inline QByteArray ExceptionReply(int function, int code, int slave = 1) {
  QByteArray b;
  b.append(static_cast<char>(slave))
      .append(static_cast<char>(function | 0x80))
      .append(static_cast<char>(code));
  return WithCrc(b);
}

}  // namespace k9t::testing
