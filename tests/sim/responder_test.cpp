// The built-in controller's responder against k9t-sim's libmodbus server:
// the same requests to two controllers powered up alike, at the same
// moments, give byte-identical replies (or silence from both), and leave
// the two machines in the same state.
#include "sim/responder.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/frames.h"
#include "sim/model.h"
#include "sim/options.h"
#include "sim/server.h"

namespace k9t::sim {
namespace {

using Clock = Server::Clock;

Bytes Frame(Bytes body) {
  AppendCrc(body);
  return body;
}

std::string Hex(const Bytes& bytes) {
  std::string out;
  char buf[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

// k9t-sim's serving loop on a socket pair beside a responder over a model
// of its own; time moves for both alike.
class Pair {
 public:
  Pair() {
    config_.warn = [](const std::string&) {};
    served_ = std::make_unique<Model>(config_);
    answered_ = std::make_unique<Model>(config_);
    responder_ = std::make_unique<Responder>(*answered_);
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair_), 0);
    server_ = std::make_unique<Server>(options_, pair_[0], *served_);
    std::string error;
    EXPECT_TRUE(server_->Init(&error)) << error;
    start_ = Clock::now();
  }
  ~Pair() {
    server_.reset();
    ::close(pair_[0]);
    ::close(pair_[1]);
  }

  // The request at `ms` after the start to both: k9t-sim's reply and the
  // responder's.
  std::pair<Bytes, Bytes> Ask(int ms, const Bytes& request) {
    const auto at = start_ + std::chrono::milliseconds(ms);
    server_->Receive(request, at);
    server_->Flush(at);
    Bytes served;
    std::uint8_t buf[512];
    for (ssize_t n; (n = ::recv(pair_[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;)
      served.insert(served.end(), buf, buf + n);
    answered_->Advance(ms - nowMs_);
    nowMs_ = ms;
    return {served, responder_->Answer(request)};
  }

  const Model& served() const { return *served_; }
  const Model& answered() const { return *answered_; }

 private:
  Options options_;
  ModelConfig config_;
  std::unique_ptr<Model> served_, answered_;
  std::unique_ptr<Responder> responder_;
  int pair_[2] = {-1, -1};
  std::unique_ptr<Server> server_;
  Clock::time_point start_;
  int nowMs_ = 0;
};

TEST(Responder, AnswersEveryRequestAsTheLibmodbusServerDoes) {
  struct Case {
    const char* what;
    Bytes request;
  };
  const Case cases[] = {
      {"read one register", Frame({1, 0x03, 0x00, 0x10, 0x00, 0x01})},
      {"read the whole block", Frame({1, 0x03, 0x00, 0x00, 0x00, 107})},
      {"read past the block", Frame({1, 0x03, 0x00, 0x64, 0x00, 0x08})},
      {"read no register", Frame({1, 0x03, 0x00, 0x00, 0x00, 0x00})},
      {"read 126 registers", Frame({1, 0x03, 0x00, 0x00, 0x00, 126})},
      {"read input registers", Frame({1, 0x04, 0x00, 0x00, 0x00, 0x01})},
      {"read coils", Frame({1, 0x01, 0x00, 0x00, 0x00, 37})},
      {"read coils past the block", Frame({1, 0x01, 0x00, 0x20, 0x00, 0x08})},
      {"read discrete inputs", Frame({1, 0x02, 0x00, 0x00, 0x00, 0x01})},
      {"write a register", Frame({1, 0x06, 0x00, 0x10, 0x00, 0x02})},
      {"write a register past the block", Frame({1, 0x06, 0x00, 0x6B, 0x00, 0x01})},
      {"write registers", Frame({1, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x00, 0xB4, 0x00, 0x10})},
      {"write registers, wrong byte count",
       Frame({1, 0x10, 0x00, 0x00, 0x00, 0x02, 0x03, 0x00, 0xB4, 0x00})},
      {"write registers past the block",
       Frame({1, 0x10, 0x00, 0x6A, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02})},
      {"press a coil", Frame({1, 0x05, 0x00, 0x0B, 0xFF, 0x00})},
      {"release a coil", Frame({1, 0x05, 0x00, 0x0B, 0x00, 0x00})},
      {"a coil value that is neither", Frame({1, 0x05, 0x00, 0x0B, 0x12, 0x34})},
      {"a coil past the block", Frame({1, 0x05, 0x00, 0x25, 0xFF, 0x00})},
      {"write coils", Frame({1, 0x0F, 0x00, 0x0B, 0x00, 0x03, 0x01, 0x01})},
      {"write coils, too few bytes", Frame({1, 0x0F, 0x00, 0x00, 0x00, 0x10, 0x01, 0x00})},
      {"mask write", Frame({1, 0x16, 0x00, 0x10, 0x00, 0xF0, 0x00, 0x05})},
      {"write and read",
       Frame({1, 0x17, 0x00, 0x0F, 0x00, 0x03, 0x00, 0x10, 0x00, 0x01, 0x02, 0x00, 0x03})},
      {"write and read past the block",
       Frame({1, 0x17, 0x00, 0x0F, 0x00, 0x03, 0x00, 0x6B, 0x00, 0x01, 0x02, 0x00, 0x03})},
      {"read exception status", Frame({1, 0x07})},
      {"an unknown function", Frame({1, 0x2B})},
      {"another slave", Frame({2, 0x03, 0x00, 0x10, 0x00, 0x01})},
      {"a broadcast write", Frame({0, 0x06, 0x00, 0x10, 0x00, 0x01})},
  };
  Pair pair;
  int ms = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [served, answered] = pair.Ask(ms += 5, c.request);
    EXPECT_EQ(Hex(answered), Hex(served));
    const bool silent = c.request[0] != 1 || c.request[1] == 0x07;
    EXPECT_EQ(served.empty(), silent);
  }
  Bytes bad = Frame({1, 0x03, 0x00, 0x10, 0x00, 0x01});
  bad.back() ^= 0xFF;
  const auto [served, answered] = pair.Ask(ms += 5, bad);
  EXPECT_TRUE(served.empty());
  EXPECT_TRUE(answered.empty()) << "a bad CRC is not answered";
  EXPECT_EQ(pair.answered().registers(), pair.served().registers());
}

TEST(Responder, RunsTheMachineAsK9tSimDoes) {
  // Motor 1 homed, run 30.00 degrees, jogged; the project started: at each
  // moment both controllers read the same coordinates and states.
  const Bytes readAll = Frame({1, 0x03, 0x00, 0x00, 0x00, 107});
  const std::vector<std::pair<int, Bytes>> script = {
      {0, Frame({1, 0x05, 0x00, 0x09, 0xFF, 0x00})},  // mechanical zero 1
      {10, Frame({1, 0x10, 0x00, 0x08, 0x00, 0x02, 0x04, 0x0B, 0xB8, 0x00, 0x00})},  // distance
      {20, Frame({1, 0x05, 0x00, 0x07, 0xFF, 0x00})},                                // single run 1
      {900, Frame({1, 0x05, 0x00, 0x04, 0xFF, 0x00})},                               // forward 1
      {1500, Frame({1, 0x05, 0x00, 0x16, 0xFF, 0x00})},                              // stop 2
      {1600, Frame({1, 0x05, 0x00, 0x03, 0xFF, 0x00})},                              // project stop
      {1700, Frame({1, 0x05, 0x00, 0x08, 0xFF, 0x00})},  // project start
      {2500, Frame({1, 0x05, 0x00, 0x0C, 0xFF, 0x00})},  // output 1 off
  };
  Pair pair;
  std::size_t next = 0;
  for (int ms = 0; ms <= 3000; ms += 50) {
    while (next < script.size() && script[next].first <= ms) {
      const auto [served, answered] = pair.Ask(ms, script[next++].second);
      EXPECT_EQ(Hex(answered), Hex(served)) << "at " << ms << " ms";
    }
    const auto [served, answered] = pair.Ask(ms, readAll);
    ASSERT_FALSE(served.empty());
    EXPECT_EQ(Hex(answered), Hex(served)) << "at " << ms << " ms";
  }
  EXPECT_EQ(pair.answered().Coordinate(1), pair.served().Coordinate(1));
}

}  // namespace
}  // namespace k9t::sim
