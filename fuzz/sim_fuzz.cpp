// The virtual controller's request handling: arbitrary bytes in arbitrary
// pieces and pauses, through its framer, libmodbus and the machine model, as
// its serving loop does. Every reply that comes out is a well-formed frame
// from its slave address answering the function asked, at most one per
// request; nothing crashes, leaks or hangs. Its command line is read too.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/frames.h"
#include "sim/model.h"
#include "sim/options.h"
#include "sim/server.h"

namespace {

using namespace k9t::sim;
using namespace std::chrono_literals;

[[noreturn]] void Fail(const char* what, const Bytes& bytes) {
  std::fprintf(stderr, "k9t-sim: %s:", what);
  for (auto b : bytes) std::fprintf(stderr, " %02X", b);
  std::fprintf(stderr, "\n");
  std::abort();
}

// This test's own CRC, bit by bit.
bool CrcHolds(const Bytes& f) {
  if (f.size() < 3) return false;
  unsigned crc = 0xFFFF;
  for (std::size_t i = 0; i + 2 < f.size(); ++i) {
    crc ^= f[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return f[f.size() - 2] == (crc & 0xFF) && f[f.size() - 1] == (crc >> 8);
}

Bytes ReadAll(int fd) {
  Bytes out;
  std::uint8_t buf[1024];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return out;
    out.insert(out.end(), buf, buf + n);
  }
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size, pos = 0;
  bool more() const { return pos < size; }
  std::uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int mode = in.Byte();

  if (mode % 8 == 7) {
    // The command line: NUL-separated arguments.
    std::vector<std::string> args(1);
    while (in.more()) {
      const char c = static_cast<char>(in.Byte());
      if (c == '\0')
        args.emplace_back();
      else
        args.back().push_back(c);
    }
    std::string error;
    const auto options = ParseOptions(args, &error);
    if (!options && error.empty()) Fail("a refused command line without a reason", {});
    if (options)
      for (const FaultRule& rule : options->faults) {
        FaultPlan plan({rule}, options->seed);
        for (long r = 1; r <= 4; ++r)
          plan.Apply(r, {1, 3, 0, 0x10, 0, 1, 0x85, 0xCF}, {1, 3, 2, 0, 5, 0x78, 0x47});
      }
    return 0;
  }

  Options options;
  options.wireTiming = mode & 1;
  options.baud = (mode & 2) ? "1200" : "115200";
  // A controller that takes requests one at a time, 20 ms each.
  if (mode & 4) options.faults = {*ParseFaultRule("queue,ms=20", nullptr)};
  ModelConfig config;
  config.warn = [](const std::string&) {};
  Model model(config);
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) return 0;
  {
    Server server(options, pair[0], model);
    std::string error;
    if (!server.Init(&error)) Fail(error.c_str(), {});
    auto now = Server::Clock::now();
    Bytes sent;
    long requests = 0;  // frames this slave could answer: at most one reply each
    Bytes out;
    while (in.more()) {
      const int op = in.Byte();
      if (op < 200) {
        // 1..16 bytes, a request in the making.
        Bytes piece;
        const int n = 1 + op % 16;
        for (int i = 0; i < n && in.more(); ++i) piece.push_back(in.Byte());
        sent.insert(sent.end(), piece.begin(), piece.end());
        for (std::uint8_t b : piece) requests += b == 1;  // every request starts with its slave
        server.Receive(piece, now);
      } else {
        now += std::chrono::milliseconds((op - 200) * 20);  // up to 1.1 s
        server.Receive({}, now);
      }
      server.Flush(now);
      const Bytes got = ReadAll(pair[1]);
      out.insert(out.end(), got.begin(), got.end());
    }
    now += 5s;
    server.Receive({}, now);
    server.Flush(now);
    const Bytes got = ReadAll(pair[1]);
    out.insert(out.end(), got.begin(), got.end());

    // Every reply a whole frame from slave 1.
    long replies = 0;
    std::size_t at = 0;
    while (at < out.size()) {
      const std::span<const std::uint8_t> rest(out.data() + at, out.size() - at);
      std::size_t length = ReplyLength(rest);
      if (rest.size() >= 2 && rest[1] != 0x03 && !(rest[1] & 0x80)) {
        // Functions other than a read echo 8 bytes except the few libmodbus
        // answers with data of its own (report slave ID, read coils ...).
        const std::uint8_t f = rest[1];
        if (f == 0x01 || f == 0x02 || f == 0x04 || f == 0x11 || f == 0x17)
          length = rest.size() >= 3 ? 5u + rest[2] : 0;
      }
      if (length == 0 || length > rest.size())
        Fail("a reply cut short", Bytes(rest.begin(), rest.end()));
      const Bytes frame(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
      if (!CrcHolds(frame)) Fail("a reply with a bad CRC", frame);
      if (frame[0] != 1) Fail("a reply from another slave", frame);
      ++replies;
      at += length;
    }
    if (replies > requests) Fail("more replies than requests", out);
  }
  ::close(pair[0]);
  ::close(pair[1]);
  return 0;
}
