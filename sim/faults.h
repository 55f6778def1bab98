// Line faults the virtual controller can put on its replies, so that the
// tool's retry and error handling can be tried without a bad cable.
//
// A fault is given as KIND[,nth=N][,every=N][,rate=P][,coil=C|register=R]
// [,ms=M][,count=C][,code=X]:
//   drop         no reply
//   crc          the reply with its last CRC byte inverted
//   split        the reply in two parts, ms (default 30) apart
//   delay        the reply ms (default 50) after its request, whatever else is
//                being answered meanwhile (a gateway); see queue for a controller
//                that works on one request at a time
//   garbage      count (default 1) junk bytes before the reply
//   exception    exception code (1..255, default 4: server failure) instead
//                of the reply; a write is still carried out
//   other-slave  the reply from another slave address, CRC valid
//   short        the reply without its last count (default 1) bytes
//   stray        one junk byte ms (default 20) after the reply, on its own
//   queue        the controller works ms (default 100) on each request before
//                it answers, one request at a time; requests that come
//                meanwhile wait their turn in order (up to 64, more are lost).
//                With a filter, the requests it does not hit are answered at
//                once, but still in their turn
//   echo         the adapter's: every request comes back to the master byte
//                for byte as it is heard, before any reply (a two-wire
//                adapter whose receiver stays on while it sends); the
//                request is served as ever
// nth=N picks only the reply to the N-th request served (for echo: the N-th
// request heard), every=N every N-th,
// rate=P each reply with probability P; coil=C only requests that address
// coil C (functions 01, 05, 15), register=R only those whose range takes in
// holding register R (functions 03, 06, 16, 22, 23; both ranges of a 23).
// Coils and registers are numbered as the operator sees them: coil 00001 and
// register 40001 are address 0 on the wire (coil=27 is a press of 00027, wire
// address 26; register=40105 is wire address 104). Given together, all must hold;
// nth and every still count every request served. Without any of them the
// fault hits every reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/frames.h"

namespace k9t::sim {

enum class FaultKind {
  Drop,
  Crc,
  Split,
  Delay,
  Garbage,
  Exception,
  OtherSlave,
  Short,
  Stray,
  Queue,
  Echo,
};

struct FaultRule {
  FaultKind kind = FaultKind::Drop;
  long nth = 0;      // 0: not restricted to one request
  long every = 0;    // 0: not restricted to every N-th
  double rate = -1;  // < 0: no random selection
  int coil = 0;      // 0: any request; else only those addressing this coil (1-based)
  int reg = 0;       // 0: any request; else only those taking in this register (40001..)
  int ms = 0;        // split pause / delay / stray byte after / work on a request
  int count = 1;     // garbage bytes, bytes cut off
  int code = 4;      // exception code
  // The byte crc changes: from the start (0 is the slave), or from the end
  // when negative (-1, the default, is the CRC's last byte; -3 the last data
  // byte, as line noise would change it).
  int byte = -1;
};

// Parses one --fault value. On failure returns nullopt and a message in `error`.
std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error);

std::string_view FaultKindName(FaultKind kind);

// A small reproducible generator (SplitMix64), so that rate= faults hit the
// same replies in every run with the same seed.
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double NextUnit();  // uniform in [0, 1)

 private:
  std::uint64_t state_;
};

// Bytes to put on the line after a pause (milliseconds after the previous
// chunk of the same reply was sent, or after the request for the first).
struct Chunk {
  int pauseMs = 0;
  Bytes bytes;
  bool operator==(const Chunk&) const = default;
};

inline constexpr std::uint64_t kDefaultSeed = 0x6b39742d73696dULL;

class FaultPlan {
 public:
  explicit FaultPlan(std::vector<FaultRule> rules = {}, std::uint64_t seed = kDefaultSeed);

  // The chunks that carry `reply`, the answer to `asked`, the `request`-th
  // request served (1-based). An empty result means no reply at all. When
  // `applied` is given it receives the names of the faults that hit; when
  // `workMs` is, how long the controller works on the request (queue) before
  // the first chunk's pause starts.
  std::vector<Chunk> Apply(long request, const Bytes& asked, const Bytes& reply,
                           std::vector<std::string>* applied = nullptr, int* workMs = nullptr);

  bool empty() const { return rules_.empty(); }
  // True when a queue rule makes the controller take requests one at a time.
  bool queues() const;
  // Whether the `heard`-th request heard (1-based), `asked`, comes back as
  // the adapter's echo.
  bool Echoes(long heard, const Bytes& asked);

 private:
  bool Hits(const FaultRule& rule, long request, const Bytes& asked);

  std::vector<FaultRule> rules_;
  Prng prng_;
};

}  // namespace k9t::sim
