// A screen's request state: an unsigned byte, as the screens' tables give it,
// that also counts how often it was set. Every assignment is an entry into
// a state, even of the value it already holds: a command pressed again is a
// new command, and replies to what was sent before it are not its replies.
#pragma once

#include <cstdint>
#include <ostream>

namespace k9t {

class StateByte {
 public:
  constexpr StateByte() = default;
  StateByte(const StateByte&) = delete;
  StateByte& operator=(const StateByte&) = delete;

  StateByte& operator=(std::uint8_t value) {
    value_ = value;
    ++entries_;
    return *this;
  }
  constexpr operator std::uint8_t() const { return value_; }
  constexpr std::uint64_t entries() const { return entries_; }

 private:
  std::uint8_t value_ = 0;
  std::uint64_t entries_ = 0;
};

inline std::ostream& operator<<(std::ostream& out, const StateByte& s) {
  return out << int{std::uint8_t(s)};
}

}  // namespace k9t
