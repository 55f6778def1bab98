/*
 * Turns short texts such as "split,every=3,ms=40" into fault rules and applies those rules to
 * replies. ParseFaultRule checks one text and yields a rule or an error message; a FaultPlan holds
 * a list of rules and a seeded generator. For a request, Apply asks Hits about its rules, rewrites
 * a copy of the reply and returns it as chunks, while Echoes decides about echo rules separately.
 * Both draw from the same generator, so a run repeats only with the same seed, rules and sequence
 * of calls.
 */
#include "sim/faults.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace k9t::sim {
namespace {

struct KindName {
  FaultKind kind;
  std::string_view name;
};

// Used for parsing and for naming, and its length also sizes the `hit` array in Apply, which is
// indexed by the enumerator's value: a new kind needs an entry here, and its value must stay below
// the number of entries.
constexpr KindName kKinds[] = {
    {FaultKind::Drop, "drop"},
    {FaultKind::Crc, "crc"},
    {FaultKind::Split, "split"},
    {FaultKind::Delay, "delay"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Exception, "exception"},
    {FaultKind::OtherSlave, "other-slave"},
    {FaultKind::Short, "short"},
    {FaultKind::Stray, "stray"},
    {FaultKind::Queue, "queue"},
    {FaultKind::Echo, "echo"},
};

// Accepts the text only when the whole of it is one number within min..max, both included; `*out`
// keeps its former value on failure.
template <typename T>
bool ParseInt(std::string_view text, T min, T max, T* out) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so "12x" converts but leaves ptr short
  // of the end and is refused; an empty text fails through ec.
  if (ec != std::errc() || ptr != end || value < min || value > max) return false;
  *out = value;
  return true;
}

bool ParseRate(std::string_view text, double* out) {
  // strtod needs a terminated string; the text is short.
  const std::string copy(text);
  // Limiting the characters first keeps out what strtod would otherwise take: signs, leading
  // blanks, exponents, hex, "inf" and "nan".
  if (copy.empty() || copy.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // "1.2.3" stops strtod after "1.2", and "." converts nothing; both leave `end` short and are
  // refused.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0 || value > 1) {
    return false;
  }
  *out = value;
  return true;
}

// Lets a caller report and return in one statement; `error` may be null when no message is wanted.
std::optional<FaultRule> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

std::string_view FaultKindName(FaultKind kind) {
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// The first comma-separated part is the kind, the rest are key=value options in free order; a
// repeated key takes its last value. An empty text still gives one empty part, refused as an
// unknown kind, and a trailing comma gives an empty option, refused for lack of "=".
std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error) {
  const std::string whole(text);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }

  FaultRule rule;
  bool known = false;
  for (const KindName& k : kKinds) {
    if (k.name == parts[0]) {
      rule.kind = k.kind;
      known = true;
    }
  }
  if (!known) {
    return Fail(error,
                "unknown fault kind '" + std::string(parts[0]) + "' in '" + whole +
                    "' (drop, crc, split, delay, garbage, exception, other-slave, short, stray, queue, "
                    "echo)");
  }
  // Set before the options are read, so that an explicit ms= replaces the kind's default.
  rule.ms = rule.kind == FaultKind::Split   ? 30
            : rule.kind == FaultKind::Delay ? 50
            : rule.kind == FaultKind::Stray ? 20
            : rule.kind == FaultKind::Queue ? 100
                                            : 0;

  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      return Fail(error, "expected key=value, got '" + std::string(part) + "' in '" + whole + "'");
    }
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    bool ok = false;
    if (key == "nth") {
      ok = ParseInt<long>(value, 1, 1'000'000'000, &rule.nth);
    } else if (key == "every") {
      ok = ParseInt<long>(value, 1, 1'000'000'000, &rule.every);
    } else if (key == "rate") {
      ok = ParseRate(value, &rule.rate);
    } else if (key == "ms") {
      if (rule.kind != FaultKind::Split && rule.kind != FaultKind::Delay &&
          rule.kind != FaultKind::Stray && rule.kind != FaultKind::Queue) {
        return Fail(error, "ms= applies to split, delay, stray and queue only, in '" + whole + "'");
      }
      ok = ParseInt<int>(value, 0, 60'000, &rule.ms);
    } else if (key == "count") {
      if (rule.kind != FaultKind::Garbage && rule.kind != FaultKind::Short) {
        return Fail(error, "count= applies to garbage and short only, in '" + whole + "'");
      }
      ok = ParseInt<int>(value, 1, 256, &rule.count);
    } else if (key == "code") {
      if (rule.kind != FaultKind::Exception) {
        return Fail(error, "code= applies to exception only, in '" + whole + "'");
      }
      ok = ParseInt<int>(value, 1, 255, &rule.code);
    } else if (key == "byte") {
      if (rule.kind != FaultKind::Crc) {
        return Fail(error, "byte= applies to crc only, in '" + whole + "'");
      }
      // A negative value counts from the end of the frame, -1 being its last byte; Apply resolves
      // it once the frame's length is known.
      ok = ParseInt<int>(value, -256, 255, &rule.byte);
    } else if (key == "coil") {
      ok = ParseInt<int>(value, 1, 65'536, &rule.coil);
    } else if (key == "register") {
      ok = ParseInt<int>(value, 40'001, 40'001 + 65'535, &rule.reg);
    } else {
      return Fail(error, "unknown fault option '" + std::string(key) + "' in '" + whole +
                             "' (nth, every, rate, coil, register, ms, count, code, byte)");
    }
    if (!ok) {
      return Fail(error, "bad value for " + std::string(key) + " in '" + whole +
                             "' (nth/every >= 1, rate 0..1, coil 1..65536, register "
                             "40001..105536, ms 0..60000, count 1..256, code 1..255, "
                             "byte -256..255)");
    }
  }
  // Hits demands every condition at once. The test waits until after the loop because the two
  // options may come in either order.
  if (rule.coil > 0 && rule.reg > 0) {
    return Fail(error, "coil= and register= together match no request, in '" + whole + "'");
  }
  return rule;
}

// The SplitMix64 step: the state advances by a constant, wrapping modulo 2^64, and the result is a
// mixed copy of it, so equal seeds give equal sequences.
std::uint64_t Prng::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the upper 53 bits, as many as a double holds exactly, and scales them into 0 <= x < 1.
// With the strict "<" in Hits, rate=1 therefore hits every time and rate=0 never.
double Prng::NextUnit() {
  return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

FaultPlan::FaultPlan(std::vector<FaultRule> rules, std::uint64_t seed)
    : rules_(std::move(rules)), prng_(seed) {}

bool FaultPlan::queues() const {
  return std::any_of(rules_.begin(), rules_.end(),
                     [](const FaultRule& rule) { return rule.kind == FaultKind::Queue; });
}

// Goes on after the first hit so that later echo rules with a rate still take their draw, whatever
// the earlier ones decided.
bool FaultPlan::Echoes(long heard, const Bytes& asked) {
  bool echoes = false;
  for (const FaultRule& rule : rules_)
    if (rule.kind == FaultKind::Echo && Hits(rule, heard, asked)) echoes = true;
  return echoes;
}

// All conditions set must hold; one left at zero or below (for the rate, below zero) is ignored.
// every=3 hits requests 3, 6 and 9.
bool FaultPlan::Hits(const FaultRule& rule, long request, const Bytes& asked) {
  if (rule.nth > 0 && request != rule.nth) return false;
  if (rule.every > 0 && request % rule.every != 0) return false;
  if (rule.coil > 0 && !AddressesCoil(asked, rule.coil)) return false;
  if (rule.reg > 0 && !AddressesRegister(asked, rule.reg)) return false;
  // Tested last: a request ruled out above uses up no random number, so moving this line would
  // change the sequence for a given seed.
  if (rule.rate >= 0 && !(prng_.NextUnit() < rule.rate)) return false;
  return true;
}

std::vector<Chunk> FaultPlan::Apply(long request, const Bytes& asked, const Bytes& reply,
                                    std::vector<std::string>* applied, int* workMs) {
  // Decide first which faults hit, then apply them in a fixed order: the
  // frame's content, then what surrounds it, then its timing.
  bool hit[std::size(kKinds)] = {};
  const FaultRule* split = nullptr;
  const FaultRule* stray = nullptr;
  const FaultRule* crc = nullptr;
  int delayMs = 0;
  int work = 0;
  int garbage = 0;
  int cut = 0;
  int code = 0;
  for (const FaultRule& rule : rules_) {
    // The adapter's echo is no fault of the reply (Echoes).
    if (rule.kind == FaultKind::Echo) continue;
    if (!Hits(rule, request, asked)) continue;
    hit[static_cast<int>(rule.kind)] = true;
    // Where several rules of a kind hit, split, stray and crc use the first, while the delay,
    // work, garbage and short amounts add up: two delays of 50 make 100.
    if (rule.kind == FaultKind::Split && !split) split = &rule;
    if (rule.kind == FaultKind::Delay) delayMs += rule.ms;
    if (rule.kind == FaultKind::Queue) work += rule.ms;
    if (rule.kind == FaultKind::Exception && code == 0) code = rule.code;
    if (rule.kind == FaultKind::Garbage) garbage += rule.count;
    if (rule.kind == FaultKind::Short) cut += rule.count;
    if (rule.kind == FaultKind::Stray && !stray) stray = &rule;
    if (rule.kind == FaultKind::Crc && !crc) crc = &rule;
    if (applied) applied->emplace_back(FaultKindName(rule.kind));
  }
  auto is = [&](FaultKind kind) { return hit[static_cast<int>(kind)]; };
  if (workMs) *workMs = work;

  // `applied` and `workMs` are already filled in here, so a dropped reply still reports its faults
  // and its work time. The length test also protects the indexing of reply[0] and reply[1] below.
  if (is(FaultKind::Drop) || reply.size() < 4) return {};

  Bytes frame = reply;
  if (is(FaultKind::Exception)) {
    // The function code with its top bit set marks a Modbus exception: 0x03 becomes 0x83. The
    // frame is rebuilt whole, so it needs a CRC of its own.
    frame = {reply[0], static_cast<std::uint8_t>(reply[1] | 0x80), static_cast<std::uint8_t>(code)};
    AppendCrc(frame);
  }
  if (is(FaultKind::OtherSlave)) {
    // Gives a different address within 1..247: 1 becomes 2, and 247 wraps to 1. The old CRC is cut
    // off and computed anew, leaving the address as the only thing wrong.
    frame[0] = static_cast<std::uint8_t>(frame[0] % 247 + 1);
    frame.resize(frame.size() - 2);
    AppendCrc(frame);
  }
  // Must follow the two steps above, whose fresh CRC would hide the damage.
  if (crc) {
    // One byte changed, so that the CRC no longer holds.
    const auto size = static_cast<int>(frame.size());
    // In an 8-byte frame -1 gives index 7; positions outside the frame go to its nearest end, so
    // 255 also gives 7 and -256 gives 0.
    const int at = std::clamp(crc->byte >= 0 ? crc->byte : size + crc->byte, 0, size - 1);
    frame[static_cast<std::size_t>(at)] ^= 0xFF;
  }
  // At least one byte stays: cutting 20 from 8 leaves 1. The cut comes before the garbage is put
  // in front, so it shortens the reply itself.
  if (cut > 0)
    frame.resize(frame.size() - std::min(frame.size() - 1, static_cast<std::size_t>(cut)));
  if (garbage > 0) {
    Bytes junk(static_cast<std::size_t>(garbage));
    for (auto& b : junk) b = static_cast<std::uint8_t>(prng_.Next() >> 56);
    frame.insert(frame.begin(), junk.begin(), junk.end());
  }

  std::vector<Chunk> chunks;
  if (split) {
    // Halves the frame as it now stands, garbage included; 7 bytes go out as 3 and 4. The summed
    // delay belongs to the first piece and the split's own time to the second.
    const auto half = static_cast<std::ptrdiff_t>(frame.size() / 2);
    chunks.push_back({delayMs, Bytes(frame.begin(), frame.begin() + half)});
    chunks.push_back({split->ms, Bytes(frame.begin() + half, frame.end())});
  } else {
    chunks.push_back({delayMs, std::move(frame)});
  }
  // One random byte in a chunk of its own, after the whole reply, drawn after any garbage bytes.
  if (stray) chunks.push_back({stray->ms, Bytes{static_cast<std::uint8_t>(prng_.Next() >> 56)}});
  return chunks;
}

}  // namespace k9t::sim
