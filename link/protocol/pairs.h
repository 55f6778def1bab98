// A 32-bit value in two holding registers, the low word in the first: put
// together from a reply's bytes or words, read as signed, and split for a
// write. Free of Qt, like the rest of the floor.
#pragma once

#include <cstdint>

namespace k9t {

// A 32-bit pair, low word in the first register, from the four reply bytes of
// the pair in wire order: b0 * 256 + b1 + b2 * 16777216 + b3 * 65536.
constexpr std::uint32_t PairFromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                      std::uint8_t b3) {
  return (std::uint32_t{b0} << 8) | b1 | (std::uint32_t{b2} << 24) | (std::uint32_t{b3} << 16);
}

constexpr std::uint32_t PairFromWords(std::uint16_t low, std::uint16_t high) {
  return (std::uint32_t{high} << 16) | low;
}

// The two's-complement reading of a pair's unsigned value.
constexpr std::int64_t SignedPair(std::uint32_t v) {
  return v > 2147483647u ? std::int64_t{v} - 4294967296LL : std::int64_t{v};
}

struct WordPair {
  std::int32_t low = 0;
  std::int32_t high = 0;
};

// Splits v (0 to 2147483647) for a write: high = v / 65536 truncated,
// low = v - 65536 * high; low goes into the first register.
constexpr WordPair SplitPair(std::int64_t v) {
  const auto high = static_cast<std::int32_t>(v / 65536);
  return {static_cast<std::int32_t>(v - 65536LL * high), high};
}

}  // namespace k9t
