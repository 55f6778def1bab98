// The virtual controller's serving loop on a socket pair, with time moved by
// the test: when replies go out under the timing faults, millisecond by
// millisecond.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "sim/faults.h"
#include "sim/frames.h"
#include "sim/model.h"
#include "sim/options.h"
#include "sim/server.h"

namespace k9t::sim {
namespace {

using namespace std::chrono_literals;
using Clock = Server::Clock;

// A one-register read (7 bytes back) or write (8 bytes back) of `number`.
Bytes Read(int number) {
  Bytes frame{1, 0x03, 0, static_cast<std::uint8_t>(number - 40001), 0, 1};
  AppendCrc(frame);
  return frame;
}
Bytes Write(int number, std::uint8_t value) {
  Bytes frame{1, 0x06, 0, static_cast<std::uint8_t>(number - 40001), 0, value};
  AppendCrc(frame);
  return frame;
}

class Rig {
 public:
  explicit Rig(const std::vector<std::string>& faults) {
    for (const std::string& f : faults) {
      std::string error;
      const std::optional<FaultRule> rule = ParseFaultRule(f, &error);
      EXPECT_TRUE(rule) << f << ": " << error;
      if (rule) options_.faults.push_back(*rule);
    }
    config_.warn = [](const std::string&) {};
    model_ = std::make_unique<Model>(config_);
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair_), 0);
    server_ = std::make_unique<Server>(options_, pair_[0], *model_);
    std::string error;
    EXPECT_TRUE(server_->Init(&error)) << error;
    start_ = Clock::now();
  }
  ~Rig() {
    server_.reset();
    ::close(pair_[0]);
    ::close(pair_[1]);
  }

  // The bytes `ms` after the start; then what went out by that time.
  void Send(int ms, const Bytes& bytes) { server_->Receive(bytes, At(ms)); }
  Bytes Until(int ms) {
    server_->Receive({}, At(ms));
    server_->Flush(At(ms));
    Bytes out;
    std::uint8_t buf[1024];
    for (ssize_t n; (n = ::recv(pair_[1], buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // The millisecond at which each reply of `length` bytes was out, moving
  // time on one millisecond at a time up to `endMs`; requests in `sends` go
  // in at their times.
  std::vector<int> ReplyTimes(const std::vector<std::pair<int, Bytes>>& sends, int endMs,
                              std::size_t length = 7) {
    std::vector<int> times;
    std::size_t bytes = 0;
    for (int ms = 0; ms <= endMs; ++ms) {
      for (const auto& [at, frame] : sends)
        if (at == ms) Send(ms, frame);
      bytes += Until(ms).size();
      while (times.size() < bytes / length) times.push_back(ms);
    }
    return times;
  }

  Model& model() { return *model_; }
  Server& server() { return *server_; }

 private:
  Clock::time_point At(int ms) const { return start_ + std::chrono::milliseconds(ms); }

  Options options_;
  ModelConfig config_;
  std::unique_ptr<Model> model_;
  int pair_[2] = {-1, -1};
  std::unique_ptr<Server> server_;
  Clock::time_point start_;
};

TEST(ServerTest, TimingFaultsSetWhenEachReplyGoesOut) {
  const Bytes a = Read(40017), b = Read(40105);
  struct Case {
    std::vector<std::string> faults;
    std::vector<std::pair<int, Bytes>> sends;  // at ms
    std::vector<int> replies;                  // out at ms
  };
  const Case cases[] = {
      {{}, {{0, a}, {0, a}, {5, a}}, {0, 0, 5}},
      // One at a time, each 300 ms from when the controller takes it up.
      {{"queue,ms=300"}, {{0, a}, {0, a}, {0, a}}, {300, 600, 900}},
      {{"queue,ms=300"}, {{0, a}, {100, a}, {1000, a}}, {300, 600, 1300}},
      {{"queue"}, {{0, a}, {0, a}}, {100, 200}},
      {{"queue,ms=0"}, {{0, a}, {0, a}}, {0, 0}},
      // Only requests for 40105 take time; the others wait their turn.
      {{"queue,ms=300,register=40105"}, {{0, b}, {0, a}, {0, b}, {0, a}}, {300, 300, 600, 600}},
      {{"queue,ms=300,register=40105"}, {{0, a}, {0, b}}, {0, 300}},
      {{"queue,ms=300,every=2"}, {{0, a}, {0, a}, {0, a}}, {0, 300, 300}},
      // A delay on the reply does not hold the controller up.
      {{"queue,ms=300", "delay,ms=50"}, {{0, a}, {0, a}}, {350, 650}},
      {{"queue,ms=300", "drop,nth=1"}, {{0, a}, {0, a}}, {600}},
      // A delay alone: each reply its delay after its own request, as a
      // gateway in between answers; a controller that works on one request
      // at a time is the queue's.
      {{"delay,ms=300"}, {{0, a}, {0, a}}, {300, 300}},
      {{"delay,ms=300"}, {{0, a}, {100, a}}, {300, 400}},
      {{"delay,ms=4000"}, {{0, a}}, {4000}},
      {{"delay,ms=300,register=40105"}, {{0, a}, {0, b}}, {0, 300}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.faults) + " " + std::to_string(k.sends.size()) +
                 " requests");
    Rig rig(k.faults);
    EXPECT_EQ(rig.ReplyTimes(k.sends, k.replies.back() + 50), k.replies);
  }
}

TEST(ServerTest, AQueuedRequestActsWhenItsTurnComes) {
  Rig rig({"queue,ms=300"});
  const std::uint16_t before = rig.model().Reg(40009);  // manual speed 1
  ASSERT_NE(before, 77);
  rig.Send(0, Read(40017));
  rig.Send(0, Write(40009, 77));
  rig.Send(0, Read(40009));
  EXPECT_EQ(rig.Until(299), Bytes{});
  EXPECT_EQ(rig.model().Reg(40009), before) << "the write waits behind the read";
  EXPECT_EQ(rig.Until(300).size(), 7u);
  EXPECT_EQ(rig.model().Reg(40009), 77);
  EXPECT_EQ(rig.Until(599), Bytes{});
  EXPECT_EQ(rig.Until(600), Write(40009, 77));  // its echo
  Bytes speed{1, 0x03, 2, 0, 77};
  AppendCrc(speed);
  EXPECT_EQ(rig.Until(900), speed);
}

TEST(ServerTest, AFullQueueLosesTheRequestsBeyondIt) {
  Rig rig({"queue,ms=10"});
  Bytes burst;
  for (int i = 0; i < 70; ++i) {
    const Bytes r = Read(40017);
    burst.insert(burst.end(), r.begin(), r.end());
  }
  rig.Send(0, burst);
  // The first is taken up at once, 64 wait, 5 are lost.
  EXPECT_EQ(rig.server().queueOverflows(), 5);
  EXPECT_EQ(rig.Until(5000).size(), 65u * 7);
  // Room again afterwards.
  rig.Send(5000, Read(40017));
  EXPECT_EQ(rig.Until(5010).size(), 7u);
  EXPECT_EQ(rig.server().queueOverflows(), 5);
}

}  // namespace
}  // namespace k9t::sim
