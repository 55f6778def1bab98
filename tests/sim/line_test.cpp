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

// Builds a frame from readable hex. Spaces are skipped wherever a pair could start, and each pair
// becomes one byte, so "01 83" gives two bytes. Empty text gives an empty frame, which the length
// tests rely on. Text that does not start with a hex digit makes std::stoi throw, which fails the
// test that used it.
Bytes Hex(const std::string& text) {
  Bytes out;
  // The bound keeps a full pair available to substr, so a single digit left at the end is ignored
  // and never becomes a byte.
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
  // Each frame carries its real CRC in the last two bytes. The loop checks both directions against
  // it: CrcValid accepts the frame, and AppendCrc on the frame without those two bytes must give
  // the same bytes back, which also pins the byte order.
  for (const char* frame : {"01 03 00 10 00 01 85 CF", "01 05 00 09 FF 00 5C 38",
                            "01 10 00 09 00 02 04 0B B8 00 00 B1 C4",
                            "01 10 00 57 00 02 04 23 28 00 00 3C F9", "01 83 04 40 F3"}) {
    const Bytes bytes = Hex(frame);
    EXPECT_TRUE(CrcValid(bytes)) << frame;
    Bytes rebuilt(bytes.begin(), bytes.end() - 2);
    AppendCrc(rebuilt);
    EXPECT_EQ(rebuilt, bytes) << frame;
    Bytes broken = bytes;
    // One flipped bit is enough to test detection. Index 2 lies before the CRC even in the
    // shortest frame here, the five-byte exception.
    broken[2] ^= 0x01;
    EXPECT_FALSE(CrcValid(broken)) << frame;
  }
}

// RequestLength works on a partly received frame, and 0 means more bytes are needed to tell.
// Functions with a fixed layout are settled by the second byte. Functions 15, 16 and 23 must wait
// for their byte count.
TEST(FramesTest, RequestLengthIsKnownOnceTheHeaderIsIn) {
  struct Case {
    const char* prefix;
    std::size_t length;
  };
  // For 0F and 10 the byte count is the seventh byte, so the total is 7 + count + 2 for the CRC:
  // 04 gives 13, and F6 (246) gives 255. Function 17 hex has its count in the eleventh byte, so 02
  // gives 11 + 2 + 2 = 15. The length is reported as computed even above the RTU limit of 256. The
  // last two cases count just address, function and CRC.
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
  // A read reply is three header bytes, the data and two CRC bytes: 02 gives 7 and 14 hex (20)
  // gives 25. A function byte with its high bit set marks an exception, five bytes long whatever
  // the function. Replies to writes 05 and 10 have a fixed eight bytes. 0 again means undecided.
  const Case cases[] = {{"01 03 02", 7}, {"01 03 14", 25}, {"01 83", 5}, {"01 90", 5},
                        {"01 05", 8},    {"01 10", 8},     {"01 03", 0}, {"01", 0}};
  for (const Case& k : cases) EXPECT_EQ(ReplyLength(Hex(k.prefix)), k.length) << k.prefix;
}

// --- Fault rules -----------------------------------------------------------------

TEST(FaultRuleTest, ParsesKindsOptionsAndDefaults) {
  // Expected fields of a parsed rule. A value of 0 in nth, every, coil or reg means the option was
  // not given, which works because the parser refuses 0 for all four. The rate needs -1 for that,
  // since rate=0 is a legal rule. The last three members have defaults, so a row that sets coil
  // must also spell out code.
  struct Case {
    const char* text;
    FaultKind kind;
    long nth, every;
    double rate;
    int ms, count;
    int code = 4, coil = 0, reg = 0;
  };
  // The default for ms depends on the kind: 30 for split, 50 for delay, 20 for stray, 100 for
  // queue and 0 for the others. An explicit ms=0 must stay 0 and not fall back to that default.
  // Leading zeros do not mean octal: 00027 is coil 27, not 23. The top numbers, coil 65536 and
  // register 105536 (40000 + 65536), both name the last wire address, 65535.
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
      {"echo", FaultKind::Echo, 0, 0, -1, 0, 1},
      {"echo,coil=4", FaultKind::Echo, 0, 0, -1, 0, 1, 4, 4},
      {"exception,code=2,coil=27", FaultKind::Exception, 0, 0, -1, 0, 1, 2, 27},
      {"exception,code=6,register=40105", FaultKind::Exception, 0, 0, -1, 0, 1, 6, 0, 40105},
      {"exception,register=40001,code=1", FaultKind::Exception, 0, 0, -1, 0, 1, 1, 0, 40001},
      {"exception,code=255,nth=2", FaultKind::Exception, 2, 0, -1, 0, 1, 255},
      {"drop,register=40105", FaultKind::Drop, 0, 0, -1, 0, 1, 4, 0, 40105},
      {"crc,coil=1,every=3", FaultKind::Crc, 0, 3, -1, 0, 1, 4, 1},
      {"short,coil=65536", FaultKind::Short, 0, 0, -1, 0, 1, 4, 65536},
      {"drop,coil=00027", FaultKind::Drop, 0, 0, -1, 0, 1, 4, 27},
      {"garbage,register=105536", FaultKind::Garbage, 0, 0, -1, 0, 1, 4, 0, 105536},
      {"delay,ms=4000", FaultKind::Delay, 0, 0, -1, 4000, 1},
      {"delay,ms=10000,coil=27", FaultKind::Delay, 0, 0, -1, 10000, 1, 4, 27},
      {"queue", FaultKind::Queue, 0, 0, -1, 100, 1},
      {"queue,ms=300", FaultKind::Queue, 0, 0, -1, 300, 1},
      {"queue,ms=0,rate=0.5", FaultKind::Queue, 0, 0, 0.5, 0, 1},
      {"queue,ms=4000,register=40105", FaultKind::Queue, 0, 0, -1, 4000, 1, 4, 0, 40105},
  };
  for (const Case& k : cases) {
    std::string error;
    const std::optional<FaultRule> rule = ParseFaultRule(k.text, &error);
    // ASSERT, not EXPECT, because the checks below dereference the optional.
    ASSERT_TRUE(rule) << k.text << ": " << error;
    EXPECT_EQ(rule->kind, k.kind) << k.text;
    EXPECT_EQ(rule->nth, k.nth) << k.text;
    EXPECT_EQ(rule->every, k.every) << k.text;
    EXPECT_DOUBLE_EQ(rule->rate, k.rate) << k.text;
    EXPECT_EQ(rule->ms, k.ms) << k.text;
    EXPECT_EQ(rule->count, k.count) << k.text;
    EXPECT_EQ(rule->code, k.code) << k.text;
    EXPECT_EQ(rule->coil, k.coil) << k.text;
    EXPECT_EQ(rule->reg, k.reg) << k.text;
  }
}

TEST(FaultRuleTest, RejectsMalformedRules) {
  // Three sorts of error are mixed here: bad syntax, values out of range, and options that do not
  // belong to the kind, such as ms on drop or count on delay. The nan case matters because nan
  // compares false with both limits, so a plain "below 0 or above 1" test would let it through.
  // Registers 40000 and 105537 sit just outside the accepted range, and a rule may not filter on a
  // coil and a register at once.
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
                           "drop,byte=2",
                           "crc,byte=256",
                           "crc,byte=x",
                           "drop,ms=10",
                           "split,ms=-1",
                           "split,ms=999999",
                           "delay,count=2",
                           "stray,count=2",
                           "short,ms=5",
                           "garbage,count=0",
                           "garbage,count=1000",
                           "drop,bogus=1",
                           "drop nth=1",
                           "exception,code=0",
                           "exception,code=256",
                           "exception,code=0x02",
                           "exception,code=",
                           "drop,code=2",
                           "queue,code=2",
                           "queue,count=2",
                           "queue,ms=-1",
                           "queue,ms=60001",
                           "QUEUE",
                           "coil=27",
                           "drop,coil=0",
                           "drop,coil=65537",
                           "drop,coil=00027x",
                           "drop,register=27",
                           "drop,register=40000",
                           "drop,register=105537",
                           "drop,coil=27,register=40105"}) {
    std::string error;
    EXPECT_FALSE(ParseFaultRule(text, &error)) << "'" << text << "'";
    // A refusal has to come with a message, since the caller gets no other hint of what was wrong.
    EXPECT_FALSE(error.empty()) << text;
  }
}

// --- Fault plans -----------------------------------------------------------------

FaultRule Rule(const std::string& text) {
  std::string error;
  // value() throws on an empty optional, so a misspelt rule in a test fails that test instead of
  // yielding a garbage rule.
  return ParseFaultRule(text, &error).value();
}

// Reads one holding register at wire address 0010 hex, which is 16. Register numbers start at
// 40001 for wire address 0, hence 40017.
const Bytes kRead40017 = Hex("01 03 00 10 00 01 85 CF");

// Sends the same request under the numbers 1 to requests and collects those that got no answer. An
// empty chunk list is the only sign of a hit, so this helper suits drop rules alone; a delay or
// crc rule would look like no hit at all.
std::set<long> HitsOver(FaultPlan& plan, long requests, const Bytes& reply) {
  std::set<long> hits;
  for (long i = 1; i <= requests; ++i) {
    const std::vector<Chunk> chunks = plan.Apply(i, kRead40017, reply);
    if (chunks.empty()) hits.insert(i);
  }
  return hits;
}

// The matching answer to kRead40017: two data bytes holding the value 1, then the CRC.
const Bytes kReply = Hex("01 03 02 00 01 79 84");

TEST(FaultPlanTest, SelectsRepliesByNthEveryAndBoth) {
  struct Case {
    const char* rule;
    std::set<long> hits;
  };
  // When nth and every are both given, both must hold: request 6 is the sixth and divisible by 3,
  // while 5 is not, so nth=5,every=3 never fires. Coil 17 has the same wire address, 16, as
  // register 40017, yet must not match because the request reads registers.
  const Case cases[] = {
      {"drop", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"drop,nth=3", {3}},
      {"drop,every=4", {4, 8}},
      {"drop,nth=6,every=3", {6}},
      {"drop,nth=5,every=3", {}},
      {"drop,rate=0", {}},
      {"drop,rate=1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The replies read 40017; nth and every count every request served.
      {"drop,register=40017", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"drop,register=40018", {}},
      {"drop,coil=17", {}},
      {"drop,register=40017,every=3", {3, 6, 9}},
      {"drop,register=40016,nth=2", {}},
  };
  for (const Case& k : cases) {
    FaultPlan plan({Rule(k.rule)});
    EXPECT_EQ(HitsOver(plan, 10, kReply), k.hits) << k.rule;
  }
  FaultPlan none;
  EXPECT_TRUE(HitsOver(none, 10, kReply).empty());
}

TEST(FaultPlanTest, RateIsReproducibleFromTheSeed) {
  // Two plans share seed 7 and must hit exactly the same requests; the third differs only in its
  // seed and must not.
  FaultPlan a({Rule("drop,rate=0.3")}, 7), b({Rule("drop,rate=0.3")}, 7),
      c({Rule("drop,rate=0.3")}, 8);
  const std::set<long> hitsA = HitsOver(a, 2000, kReply);
  EXPECT_EQ(hitsA, HitsOver(b, 2000, kReply));
  EXPECT_NE(hitsA, HitsOver(c, 2000, kReply));
  // At a rate of 0.3, about 600 of 2000 requests should be hit, with a standard deviation near 20.
  // The limits lie 120 either side, so they catch a wrong rate without depending on the exact
  // generator.
  EXPECT_GT(hitsA.size(), 480u);
  EXPECT_LT(hitsA.size(), 720u);
}

TEST(FaultPlanTest, EachKindChangesTheReplyAsDescribed) {
  const Bytes body(kReply.begin(), kReply.end() - 2);
  // Each check receives the chunks Apply returned for one rule. A chunk is a pause in milliseconds
  // followed by the bytes to send after it. An ASSERT inside a check leaves only that lambda,
  // which is enough to protect the indexing after it.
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
      // A data byte changed as noise would: the value is wrong, so is the CRC.
      {"crc,byte=-3",
       [&](const std::vector<Chunk>& c) {
         // A negative byte counts from the end: -3 in this seven-byte reply is index 4, the low
         // data byte. It is inverted, 01 to FE, while the old CRC 79 84 stays and so no longer
         // fits.
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Hex("01 03 02 00 FE 79 84")}}));
         EXPECT_FALSE(CrcValid(c[0].bytes));
       }},
      {"crc,byte=0",
       [&](const std::vector<Chunk>& c) {
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Hex("FE 03 02 00 01 79 84")}}));
       }},
      {"other-slave",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         // The address goes from 01 to 02 and the CRC is computed anew, so only the address tells
         // a client that the frame is not its own.
         EXPECT_EQ(c[0].bytes, Hex("02 03 02 00 01 3D 84"));
       }},
      {"exception",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         // The whole reply is replaced: function 03 with its high bit set is 83, followed by the
         // default code 4 and a fresh CRC.
         EXPECT_EQ(c[0].bytes, Hex("01 83 04 40 F3"));
       }},
      {"exception,code=2",
       [&](const std::vector<Chunk>& c) {
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Hex("01 83 02 C0 F1")}}));
       }},
      {"exception,code=6,register=40017",
       [&](const std::vector<Chunk>& c) {
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Hex("01 83 06 C1 32")}}));
       }},
      {"exception,code=255",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         EXPECT_EQ(Bytes(c[0].bytes.begin(), c[0].bytes.begin() + 3), Hex("01 83 FF"));
         EXPECT_TRUE(CrcValid(c[0].bytes));
       }},
      {"garbage,count=3",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 1u);
         ASSERT_EQ(c[0].bytes.size(), kReply.size() + 3);
         // The extra bytes come ahead of the reply in the same chunk, and the reply after them is
         // intact. Their values are not pinned.
         EXPECT_EQ(Bytes(c[0].bytes.begin() + 3, c[0].bytes.end()), kReply);
       }},
      {"split,ms=40",
       [&](const std::vector<Chunk>& c) {
         // Where the cut falls is left open. What counts is that neither part is empty, that the
         // pause comes before the second part only, and that the two parts join up to the full
         // reply.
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
         // The count is cut from the end. Two bytes are exactly the CRC here, which leaves the
         // five bytes of address, function, count and data.
         EXPECT_EQ(c, (std::vector<Chunk>{{0, Bytes(kReply.begin(), kReply.end() - 2)}}));
       }},
      {"stray,ms=15",
       [&](const std::vector<Chunk>& c) {
         ASSERT_EQ(c.size(), 2u);
         // The reply goes out whole and at once; the single extra byte follows as a chunk of its
         // own after the pause.
         EXPECT_EQ(c[0], (Chunk{0, kReply}));
         EXPECT_EQ(c[1].pauseMs, 15);
         EXPECT_EQ(c[1].bytes.size(), 1u);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    FaultPlan plan({Rule(k.rule)});
    k.check(plan.Apply(1, kRead40017, kReply));
  }
}

TEST(FaultPlanTest, CombinedFaultsStack) {
  // All four rules hit the same reply. The delay ends up before the first chunk and the split
  // pause before the second, while the other two rules change the bytes.
  FaultPlan plan({Rule("delay,ms=20"), Rule("other-slave"), Rule("split,ms=10"), Rule("crc")});
  const Bytes press = Hex("07 05 00 09 FF 00 5D E9");  // answered by its echo
  const std::vector<Chunk> chunks = plan.Apply(1, press, press);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].pauseMs, 20);
  EXPECT_EQ(chunks[1].pauseMs, 10);
  Bytes joined = chunks[0].bytes;
  joined.insert(joined.end(), chunks[1].bytes.begin(), chunks[1].bytes.end());
  Bytes expected = Hex("08 05 00 09 FF 00");
  AppendCrc(expected);
  // The expected bytes show the order of effects: other-slave turns 07 into 08 and renews the CRC,
  // and only then does crc invert the last byte. The other way round, the renewed CRC would hide
  // the crc fault.
  expected.back() ^= 0xFF;
  EXPECT_EQ(joined, expected);
}

TEST(FaultPlanTest, OtherSlaveStaysAValidAddress) {
  FaultPlan plan({Rule("other-slave")});
  // F7 is 247, the highest slave address. Adding one would give 248, outside the valid range, so
  // the address must wrap to 1.
  Bytes reply = Hex("F7 03 02 00 01");
  AppendCrc(reply);
  const Bytes out = plan.Apply(1, kRead40017, reply).at(0).bytes;
  EXPECT_EQ(out[0], 1);
  EXPECT_TRUE(CrcValid(out));
}

// Lets the table below list requests without working out a CRC for each.
Bytes WithCrc(const std::string& hex) {
  Bytes frame = Hex(hex);
  AppendCrc(frame);
  return frame;
}

TEST(FaultPlanTest, CoilAndRegisterFiltersTakeTheOperatorsNumbers) {
  struct Case {
    const char* rule;
    const char* request;  // without its CRC
    bool hits;
  };
  // Operators count from 1 and the wire from 0, so coil 27 is wire address 001A hex (26) and
  // register 40105 is 0068 hex (104). For ranges both ends are tested along with the numbers just
  // outside them. The function 16 request starts at 0067 hex with two registers and so covers
  // 40104 and 40105.
  const Case cases[] = {
      // Function 05 on wire address 26 presses coil 00027.
      {"drop,coil=27", "01 05 00 1A FF 00", true},
      {"drop,coil=26", "01 05 00 1A FF 00", false},
      {"drop,coil=28", "01 05 00 1A FF 00", false},
      {"drop,coil=1", "01 05 00 00 FF 00", true},
      {"drop,register=40027", "01 05 00 1A FF 00", false},
      // 15 and 01 over coils 25..27.
      {"drop,coil=27", "01 0F 00 18 00 03 01 07", true},
      {"drop,coil=25", "01 0F 00 18 00 03 01 07", true},
      {"drop,coil=28", "01 0F 00 18 00 03 01 07", false},
      {"drop,coil=24", "01 0F 00 18 00 03 01 07", false},
      {"drop,coil=27", "01 01 00 18 00 03", true},
      // 03 over 40100..40110 (wire 99, 11 registers).
      {"drop,register=40105", "01 03 00 63 00 0B", true},
      {"drop,register=40100", "01 03 00 63 00 0B", true},
      {"drop,register=40110", "01 03 00 63 00 0B", true},
      {"drop,register=40099", "01 03 00 63 00 0B", false},
      {"drop,register=40111", "01 03 00 63 00 0B", false},
      {"drop,coil=100", "01 03 00 63 00 0B", false},
      {"drop,register=40001", "01 03 00 00 00 01", true},
      // 06, 16 and 22 writing 40105 (wire 104).
      {"drop,register=40105", "01 06 00 68 00 07", true},
      {"drop,register=40106", "01 06 00 68 00 07", false},
      {"drop,register=40105", "01 10 00 67 00 02 04 00 01 00 02", true},
      {"drop,register=40106", "01 10 00 67 00 02 04 00 01 00 02", false},
      {"drop,register=40105", "01 16 00 68 FF 00 00 01", true},
      // 23 reads 40001..40002 and writes 40105: either range counts.
      {"drop,register=40002", "01 17 00 00 00 02 00 68 00 01 02 00 05", true},
      {"drop,register=40105", "01 17 00 00 00 02 00 68 00 01 02 00 05", true},
      {"drop,register=40003", "01 17 00 00 00 02 00 68 00 01 02 00 05", false},
      // Input registers (04) are not holding registers.
      {"drop,register=40105", "01 04 00 68 00 01", false},
      // The filter goes with any kind.
      {"delay,ms=70,register=40105", "01 03 00 68 00 01", true},
      {"delay,ms=70,register=40105", "01 03 00 10 00 01", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.rule) + " on " + k.request);
    FaultPlan plan({Rule(k.rule)});
    std::vector<std::string> applied;
    // The reply is the same for every row, even where it does not answer the request, because the
    // filters look at the request alone.
    const std::vector<Chunk> chunks = plan.Apply(1, WithCrc(k.request), kReply, &applied);
    EXPECT_EQ(applied.size(), k.hits ? 1u : 0u);
    // An unhit reply must come back as one chunk without a pause and with its bytes unchanged.
    // Comparing against that form serves both drop, which leaves no chunks, and delay, which
    // changes only the pause.
    EXPECT_EQ(chunks == (std::vector<Chunk>{{0, kReply}}), !k.hits);
  }
}

TEST(FaultPlanTest, QueueRulesGiveTheWorkTimeAndLeaveTheReply) {
  struct Case {
    std::vector<const char*> rules;
    int workMs;
    std::vector<Chunk> chunks;
  };
  // Work times of all matching queue rules add up: 100 + 50 = 150. A rule whose register does not
  // match contributes 0. A delay goes into the chunk's pause and not into the work time, and a
  // dropped reply still costs its work time.
  const Case cases[] = {
      {{"queue,ms=300"}, 300, {{0, kReply}}},
      {{"queue"}, 100, {{0, kReply}}},
      {{"queue,ms=300,register=40105"}, 0, {{0, kReply}}},
      {{"queue,ms=300,register=40017"}, 300, {{0, kReply}}},
      {{"queue,ms=100", "queue,ms=50,register=40017"}, 150, {{0, kReply}}},
      {{"queue,ms=300", "delay,ms=20"}, 300, {{20, kReply}}},
      {{"queue,ms=300", "drop"}, 300, {}},
      {{"delay,ms=4000"}, 0, {{4000, kReply}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.rules));
    std::vector<FaultRule> rules;
    for (const char* r : k.rules) rules.push_back(Rule(r));
    FaultPlan plan(rules);
    // queues() depends on the plan holding a queue rule, not on whether it matches, as the row
    // with register 40105 shows. The expectation looks at the first rule only, so a new row that
    // mixes kinds must list its queue rule first.
    EXPECT_EQ(plan.queues(), std::string(k.rules[0]).starts_with("queue"));
    // Starting at -1 proves that Apply writes the result even when it is 0.
    int workMs = -1;
    EXPECT_EQ(plan.Apply(1, kRead40017, kReply, nullptr, &workMs), k.chunks);
    EXPECT_EQ(workMs, k.workMs);
  }
}

// The adapter's echo is no fault of the reply: the reply goes as ever, and
// the echo goes back for the requests its filters pick.
TEST(FaultPlanTest, EchoRulesPickRequestsAndLeaveTheReply) {
  // Presses the coil at wire address 3, which is coil 4 in the rules below.
  const Bytes stop = {0x01, 0x05, 0x00, 0x03, 0xFF, 0x00, 0x7C, 0x3A};
  // Both rules pick the same request, yet they act apart: Echoes reports the echo while Apply
  // still drops the reply.
  FaultPlan plan({Rule("echo,coil=4"), Rule("drop,coil=4")});
  EXPECT_FALSE(plan.Echoes(1, kRead40017));
  EXPECT_TRUE(plan.Echoes(2, stop));
  EXPECT_EQ(plan.Apply(1, kRead40017, kReply), (std::vector<Chunk>{{0, kReply}}));
  EXPECT_TRUE(plan.Apply(2, stop, stop).empty());  // the stop's reply dropped
  FaultPlan every({Rule("echo")});
  EXPECT_TRUE(every.Echoes(1, kRead40017));
  // Even when the echo rule matches, Apply returns the reply as one untouched chunk.
  EXPECT_EQ(every.Apply(1, kRead40017, kReply), (std::vector<Chunk>{{0, kReply}}));
  FaultPlan second({Rule("echo,nth=2")});
  EXPECT_FALSE(second.Echoes(1, kRead40017));
  EXPECT_TRUE(second.Echoes(2, kRead40017));
}

// --- Command line ------------------------------------------------------------------

TEST(OptionsTest, ParsesTheFullCommandLine) {
  std::string error;
  // Values are accepted both as the next argument and after an equals sign, and --fault may be
  // repeated, with the rules kept in the order given.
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
  // The digits fill the inputs from the first one on. Only three of five are given, so the last
  // two stay false.
  EXPECT_EQ(o->inputs, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_TRUE(o->verbose);

  // An empty command line is valid and yields the defaults.
  const std::optional<Options> defaults = ParseOptions({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->slave, 1);
  EXPECT_EQ(defaults->baud, "9600");
  EXPECT_TRUE(defaults->faults.empty());
  EXPECT_FALSE(defaults->verbose);
}

TEST(OptionsTest, RejectsBadCommandLines) {
  // Slave addresses run from 1 to 247, so 0 and 248 are the nearest refusals. Inputs take at most
  // five digits, each 0 or 1, and may not be empty. The flag --verbose takes no value, and a bare
  // word is refused like an unknown option.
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
  // Text that is not a number, and 0 as well, falls back to 9600, the same rate ParseOptions uses
  // by default.
  EXPECT_EQ(BaudNumber("fast"), 9600u);
  EXPECT_EQ(BaudNumber("0"), 9600u);
}

}  // namespace
}  // namespace k9t::sim
