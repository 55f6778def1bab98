// Reading typed numbers, rounding, and showing the controller's values.
#include "numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace k9t {
namespace {

struct ReadCase {
  const char16_t* text;
  double value;
};

TEST(ReadNumber, LeadingNumberOfTheText) {
  const ReadCase cases[] = {
      {u"12abc", 12},
      {u"abc", 0},
      {u"", 0},
      {u" 1 2", 12},
      {u"1\t2\n3", 123},
      {u"&H1F", 31},
      {u"&h1f", 31},
      {u"&O17", 15},
      {u"&O19", 1},
      {u"&Hzz", 0},
      {u"&", 0},
      {u"&X1", 0},
      {u"1e3", 1000},
      {u"1E3", 1000},
      {u"1e", 1},
      {u"1e+", 1},
      {u"2.5e-1", 0.25},
      {u"1.8", 1.8},
      {u"12.5", 12.5},
      {u"-5", -5},
      {u"+7", 7},
      {u"- 7", -7},
      {u"--5", 0},
      {u"-", 0},
      {u".5", 0.5},
      {u"-.5", -0.5},
      {u"5.", 5},
      {u"1.2.3", 1.2},
      {u"0x10", 0},
      {u"1,000", 1},
      {u"1.8度", 1.8},
      {u"度1", 0},
      {u"\r5", 0},
      {u"3 .1 4", 3.14},
      {u"1e400", INFINITY},
      {u"-1e400", -INFINITY},
      {u"1e-400", 0},
  };
  for (const ReadCase& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_DOUBLE_EQ(ReadNumber(text), c.value);
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {
      {2.5, 2},  {3.5, 4},  {0.5, 0},     {1.5, 2},  {-0.5, 0}, {-1.5, -2},       {-2.5, -2},
      {2.49, 2}, {2.51, 3}, {312.5, 312}, {-0.4, 0}, {7, 7},    {1.8 * 100, 180},
  };
  for (auto [x, want] : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(RoundHalfEven(x), want);
  }
}

TEST(ToWhole, RangeIsCheckedAfterRounding) {
  EXPECT_EQ(ToWhole(65535.4, 0, 65535), 65535);
  EXPECT_EQ(ToWhole(65535.5, 0, 65535), std::nullopt);  // rounds to 65536
  EXPECT_EQ(ToWhole(-0.5, 0, 10), 0);
  EXPECT_EQ(ToWhole(-0.6, 0, 10), std::nullopt);
  EXPECT_EQ(ToWhole(NAN, 0, 10), std::nullopt);
  EXPECT_EQ(ToWhole(INFINITY, 0, 2147483647), std::nullopt);
  EXPECT_EQ(TypedWhole(u"1.8", 100, 0, 65535), 180);
  EXPECT_EQ(TypedWhole(u"3.125", 100, 0, 2147483647), 312);
  EXPECT_EQ(TypedWhole(u"21474836.47", 100, 0, 2147483647), 2147483647);  // the largest pair
  EXPECT_EQ(TypedWhole(u"21474836.48", 100, 0, 2147483647), std::nullopt);
}

TEST(Display, IntegersAndHundredths) {
  EXPECT_EQ(ShowInteger(0), "0");
  EXPECT_EQ(ShowInteger(1200), "1200");
  const std::pair<double, const char*> hundredths[] = {
      {150, "1.5"},     {100, "1"},
      {5, "0.05"},      {180, "1.8"},
      {1250, "12.5"},   {1234, "12.34"},
      {0, "0"},         {100000, "1000"},
      {960000, "9600"}, {4294967295.0, "42949672.95"},
      {1, "0.01"},      {-1, "-0.01"},
  };
  for (auto [raw, shown] : hundredths) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(ShowHundredths(raw), QString::fromLatin1(shown));
  }
  // At most 15 significant digits: binary noise never shows.
  EXPECT_EQ(ShowDecimal(0.1 + 0.2), "0.3");
  EXPECT_EQ(ShowDecimal(-0.0), "0");
}

TEST(Display, SignedPairsInTwosComplement) {
  struct Case {
    std::uint16_t low, high;
    const char* shown;
  };
  const Case cases[] = {
      {65535, 65535, "-0.01"}, {0, 32768, "-21474836.48"},    {34464, 1, "1000"},
      {250, 0, "2.5"},         {65535, 32767, "21474836.47"}, {0, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShowSignedHundredths(PairFromWords(c.low, c.high)), QString::fromLatin1(c.shown));
  }
}

TEST(Pairs, DecodeFromReplyBytesAndSplitForWrites) {
  // Reply bytes of a pair: low word high byte, low word low byte, then the
  // high word's two bytes.
  EXPECT_EQ(PairFromBytes(0x86, 0xA0, 0x00, 0x01), 100000u);
  EXPECT_EQ(PairFromBytes(0x00, 0x00, 0x01, 0x00), 16777216u);  // baud pair 0 / 256
  EXPECT_EQ(PairFromBytes(0xFF, 0xFF, 0xFF, 0xFF), 4294967295u);
  EXPECT_EQ(PairFromWords(34464, 1), 100000u);

  struct Split {
    std::int64_t v;
    std::int32_t low, high;
  };
  const Split splits[] = {
      {100000, 34464, 1},         {115200, 49664, 1}, {9600, 9600, 0}, {1250, 1250, 0},
      {2147483647, 65535, 32767}, {65536, 0, 1},      {0, 0, 0},
  };
  for (const Split& s : splits) {
    SCOPED_TRACE(s.v);
    const WordPair p = SplitPair(s.v);
    EXPECT_EQ(p.low, s.low);
    EXPECT_EQ(p.high, s.high);
    EXPECT_EQ(PairFromWords(static_cast<std::uint16_t>(p.low), static_cast<std::uint16_t>(p.high)),
              static_cast<std::uint32_t>(s.v));
  }
}

}  // namespace
}  // namespace k9t
