// Reads a fuzz input as a stream of small decisions; past its end every
// read gives 0, so any input is a complete, finite script.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace k9t::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool more() const { return pos_ < size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() << 8 | Byte()); }
  // 0 .. n - 1.
  int Below(int n) { return n <= 1 ? 0 : (n <= 256 ? Byte() % n : Word() % n); }
  bool Chance(int percent) { return Below(100) < percent; }
  // Up to `max` raw bytes.
  QByteArray Bytes(int max) {
    const int n = Below(max + 1);
    QByteArray out;
    for (int i = 0; i < n && more(); ++i) out.append(static_cast<char>(Byte()));
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace k9t::fuzz
