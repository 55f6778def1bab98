// Frame helpers, fault plans and the command line of the virtual controller.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/faults.h"
#include "sim/frames.h"
#include "sim/options.h"

namespace k9t::sim {
namespace {

Bytes Hex(const std::string& text) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// --- Frames --------------------------------------------------------------------

TEST(FramesTest, CrcMatchesKnownFrames) {
  for (const char* frame : {"01 03 00 10 00 01 85 CF", "01 05 00 09 FF 00 5C 38",
                            "01 10 00 09 00 02 04 0B B8 00 00 B1 C4",
                            "01 10 00 57 00 02 04 23 28 00 00 3C F9", "01 83 04 40 F3"}) {
    const Bytes bytes = Hex(frame);
    EXPECT_TRUE(CrcValid(bytes)) << frame;
    Bytes rebuilt(bytes.begin(), bytes.end() - 2);
    AppendCrc(rebuilt);
    EXPECT_EQ(rebuilt, bytes) << frame;
    Bytes broken = bytes;
    broken[2] ^= 0x01;
    EXPECT_FALSE(CrcValid(broken)) << frame;
  }
}

TEST(FramesTest, RequestLengthIsKnownOnceTheHeaderIsIn) {
  struct Case {
    const char* prefix;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"01", 0},
      {"01 03", 8},
      {"01 05", 8},
      {"01 06", 8},
      {"01 10 00 09 00 02", 0},
      {"01 10 00 09 00 02 04", 13},
      {"01 0F 00 00 00 0A 02", 11},
      {"01 10 00 00 00 7B F6", 255},
      {"01 10 00 00 00 7D FA", 259},  // longer than RTU allows
      {"01 16", 10},
      {"01 17 00 00 00 01 00 00 00 01", 0},
      {"01 17 00 00 00 01 00 00 00 01 02", 15},
      {"01 2B", 4},
      {"01 11", 4},
  };
  for (const Case& k : cases) EXPECT_EQ(RequestLength(Hex(k.prefix)), k.length) << k.prefix;
}

TEST(FramesTest, ReplyLength) {
  struct Case {
    const char* prefix;
    std::size_t length;
  };
  const Case cases[] = {{"01 03 02", 7}, {"01 03 14", 25}, {"01 83", 5}, {"01 90", 5},
                        {"01 05", 8},    {"01 10", 8},     {"01 03", 0}, {"01", 0}};
  for (const Case& k : cases) EXPECT_EQ(ReplyLength(Hex(k.prefix)), k.length) << k.prefix;
}

// --- Fault rules -----------------------------------------------------------------

TEST(FaultRuleTest, ParsesKindsOptionsAndDefaults) {
  struct Case {
    const char* text;
    FaultKind kind;
    long nth, every;
    double rate;
    int ms, count;
  };
  const Case cases[] = {
      {"drop", FaultKind::Drop, 0, 0, -1, 0, 1},
      {"crc,nth=3", FaultKind::Crc, 3, 0, -1, 0, 1},
      {"split", FaultKind::Split, 0, 0, -1, 30, 1},
      {"split,ms=5,every=2", FaultKind::Split, 0, 2, -1, 5, 1},
      {"delay", FaultKind::Delay, 0, 0, -1, 50, 1},
      {"delay,ms=0", FaultKind::Delay, 0, 0, -1, 0, 1},
      {"garbage", FaultKind::Garbage, 0, 0, -1, 0, 1},
      {"garbage,count=7,rate=0.25", FaultKind::Garbage, 0, 0, 0.25, 0, 7},
      {"exception,rate=1", FaultKind::Exception, 0, 0, 1, 0, 1},
      {"other-slave,nth=1,every=1,rate=0", FaultKind::OtherSlave, 1, 1, 0, 0, 1},
      {"short", FaultKind::Short, 0, 0, -1, 0, 1},
      {"short,count=3", FaultKind::Short, 0, 0, -1, 0, 3},
      {"stray", FaultKind::Stray, 0, 0, -1, 20, 1},
      {"stray,ms=5,every=2", FaultKind::Stray, 0, 2, -1, 5, 1},
  };
  for (const Case& k : cases) {
    std::string error;
    const std::optional<FaultRule> rule = ParseFaultRule(k.text, &error);
    ASSERT_TRUE(rule) << k.text << ": " << error;
    EXPECT_EQ(rule->kind, k.kind) << k.text;
    EXPECT_EQ(rule->nth, k.nth) << k.text;
    EXPECT_EQ(rule->every, k.every) << k.text;
    EXPECT_DOUBLE_EQ(rule->rate, k.rate) << k.text;
    EXPECT_EQ(rule->ms, k.ms) << k.text;
    EXPECT_EQ(rule->count, k.count) << k.text;
  }
}

TEST(FaultRuleTest, RejectsMalformedRules) {
  for (const char* text : {"",
                           "dropp",
                           "DROP",
                           "drop,",
                           "drop,nth",
                           "drop,nth=",
                           "drop,nth=0",
                           "drop,nth=-1",
                           "drop,nth=1x",
                           "drop,every=0",
                           "crc,rate=1.5",
                           "crc,rate=-0.1",
                           "crc,rate=abc",
                           "crc,rate=nan",
                           "drop,ms=10",
                           "split,ms=-1",
                           "split,ms=999999",
                           "delay,count=2",
                           "stray,count=2",
                           "short,ms=5",
                           "garbage,count=0",
                           "garbage,count=1000",
                           "drop,bogus=1",
                           "drop nth=1"}) {
    std::string error;
    EXPECT_FALSE(ParseFaultRule(text, &error)) << "'" << text << "'";
    EXPECT_FALSE(error.empty()) << text;
  }
}

// --- Fault plans -----------------------------------------------------------------

FaultRule Rule(const std::string& text) {
  std::string error;
  return ParseFaultRule(text, &error).value();
}

std::set<long> HitsOver(FaultPlan& plan, long requests, const Bytes& reply) {
  std::set<long> hits;
  for (long i = 1; i <= requests; ++i) {
    const std::vector<Chunk> chunks = plan.Apply(i, reply);
    if (chunks.empty()) hits.insert(i);
  }
  return hits;
}

const Bytes kReply = Hex("01 03 02 00 01 79 84");

TEST(FaultPlanTest, SelectsRepliesByNthEveryAndBoth) {
  struct Case {
    const char* rule;
    std::set<long> hits;
  };
  const Case cases[] = {
      {"drop", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"drop,nth=3", {3}},
      {"drop,every=4", {4, 8}},
      {"drop,nth=6,every=3", {6}},
      {"drop,nth=5,every=3", {}},
      {"drop,rate=0", {}},
      {"drop,rate=1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& k : cases) {
    FaultPlan plan({Rule(k.rule)});
    EXPECT_EQ(HitsOver(plan, 10, kReply), k.hits) << k.rule;
  }
  FaultPlan none;
  EXPECT_TRUE(HitsOver(none, 10, kReply).empty());
}

TEST(FaultPlanTest, RateIsReproducibleFromTheSeed) {
  FaultPlan a({Rule("drop,rate=0.3")}, 7), b({Rule("drop,rate=0.3")}, 7),
      c({Rule("drop,rate=0.3")}, 8);
  const std::set<long> hitsA = HitsOver(a, 2000, kReply);
  EXPECT_EQ(hitsA, HitsOver(b, 2000, kReply));
  EXPECT_NE(hitsA, HitsOver(c, 2000, kReply));
  EXPECT_GT(hitsA.size(), 480u);
  EXPECT_LT(hitsA.size(), 720u);
}

TEST(FaultPlanTest, EachKindChangesTheReplyAsDescribed) {
  const Bytes body(kReply.begin(), kReply.end() - 2);
  struct Case {
    const char* rule;
    std::function<void(const std::vector<Chunk>&)> check;
  };
  const Case cases[] = {
      {"crc",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         ASSERT_EQ(c[0].bytes.size(), kReply.size());
         EXPECT_TRUE(std::equal(body.begin(), body.end(), c[0].bytes.begin()));
         EXPECT_FALSE(CrcValid(c[0].bytes));
       }},
      {"other-slave",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         EXPECT_EQ(c[0].bytes, Hex("02 03 02 00 01 3D 84"));
       }},
      {"exception",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         EXPECT_EQ(c[0].bytes, Hex("01 83 04 40 F3"));
       }},
      {"garbage,count=3",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         ASSERT_EQ(c[0].bytes.size(), kReply.size() + 3);
         EXPECT_EQ(Bytes(c[0].bytes.begin() + 3, c[0].bytes.end()), kReply);
       }},
      {"split,ms=40",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 2u);
         EXPECT_EQ(c[0].pauseMs, 0);
         EXPECT_EQ(c[1].pauseMs, 40);
         EXPECT_FALSE(c[0].bytes.empty());
         EXPECT_FALSE(c[1].bytes.empty());
         Bytes joined = c[0].bytes;
         joined.insert(joined.end(), c[1].bytes.begin(), c[1].bytes.end());
         EXPECT_EQ(joined, kReply);
       }},
      {"delay,ms=70",
       [&](const std::vector<Chunk>& c) {
         EXPECT_EQ(c, (std::vector<Chunk>{{70, kReply}}));
       }},
      {"drop", [&](const std::vector<Chunk>& c) { EXPECT_TRUE(c.empty()); }},
      {"short,count=2",
       [&](const std::vector<Chunk>& c) {
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Bytes(kReply.begin(), kReply.end() - 2)}}));
       }},
      {"stray,ms=15",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 2u);
         EXPECT_EQ(c[0], (Chunk{0, kReply}));
         EXPECT_EQ(c[1].pauseMs, 15);
         EXPECT_EQ(c[1].bytes.size(), 1u);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    FaultPlan plan({Rule(k.rule)});
    k.check(plan.Apply(1, kReply));
  }
}

TEST(FaultPlanTest, CombinedFaultsStack) {
  FaultPlan plan({Rule("delay,ms=20"), Rule("other-slave"), Rule("split,ms=10"), Rule("crc")});
  const std::vector<Chunk> chunks = plan.Apply(1, Hex("07 05 00 09 FF 00 5D E9"));
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].pauseMs, 20);
  EXPECT_EQ(chunks[1].pauseMs, 10);
  Bytes joined = chunks[0].bytes;
  joined.insert(joined.end(), chunks[1].bytes.begin(), chunks[1].bytes.end());
  Bytes expected = Hex("08 05 00 09 FF 00");
  AppendCrc(expected);
  expected.back() ^= 0xFF;
  EXPECT_EQ(joined, expected);
}

TEST(FaultPlanTest, OtherSlaveStaysAValidAddress) {
  FaultPlan plan({Rule("other-slave")});
  Bytes reply = Hex("F7 03 02 00 01");
  AppendCrc(reply);
  const Bytes out = plan.Apply(1, reply).at(0).bytes;
  EXPECT_EQ(out[0], 1);
  EXPECT_TRUE(CrcValid(out));
}

// --- Command line ------------------------------------------------------------------

TEST(OptionsTest, ParsesTheFullCommandLine) {
  std::string error;
  const std::optional<Options> o = ParseOptions(
      {"--slave", "17", "--baud=19200", "--state", "s.txt", "--link", "l", "--dump=d.txt",
       "--fault", "drop,nth=2", "--fault=crc", "--seed", "99", "--inputs", "101", "--verbose"},
      &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->slave, 17);
  EXPECT_EQ(o->baud, "19200");
  EXPECT_EQ(o->statePath, "s.txt");
  EXPECT_EQ(o->linkPath, "l");
  EXPECT_EQ(o->dumpPath, "d.txt");
  ASSERT_EQ(o->faults.size(), 2u);
  EXPECT_EQ(o->faults[0].nth, 2);
  EXPECT_EQ(o->faults[1].kind, FaultKind::Crc);
  EXPECT_EQ(o->seed, 99u);
  EXPECT_EQ(o->inputs, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_TRUE(o->verbose);

  const std::optional<Options> defaults = ParseOptions({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->slave, 1);
  EXPECT_EQ(defaults->baud, "9600");
  EXPECT_TRUE(defaults->faults.empty());
  EXPECT_FALSE(defaults->verbose);
}

TEST(OptionsTest, RejectsBadCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {"--slave", "0"}, {"--slave", "248"},  {"--slave", "x"},
      {"--slave"},      {"--slave="},        {"--fault", "bogus"},
      {"--fault"},      {"--inputs", "102"}, {"--inputs", "111111"},
      {"--inputs", ""}, {"--seed", "-1"},    {"--state", ""},
      {"--frobnicate"}, {"extra"},           {"--verbose=1"},
  };
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(ParseOptions(args, &error)) << testing::PrintToString(args);
    EXPECT_FALSE(error.empty()) << testing::PrintToString(args);
  }
}

TEST(OptionsTest, BaudNumberForTheRegisterPair) {
  EXPECT_EQ(BaudNumber("9600"), 9600u);
  EXPECT_EQ(BaudNumber("115200"), 115200u);
  EXPECT_EQ(BaudNumber("fast"), 9600u);
  EXPECT_EQ(BaudNumber("0"), 9600u);
}

}  // namespace
}  // namespace k9t::sim
