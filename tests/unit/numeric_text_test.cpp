// Reading typed numbers, rounding, and showing the controller's values.
#include "screens/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "link/protocol/pairs.h"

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
      // An exponent needs a digit after "e" and its sign; else the number
      // ends before the "e".
      {u"e-", 0},
      {u"e5", 0},
      {u"12e-", 12},
      {u"12e+", 12},
      {u"12e-x", 12},
      {u"12E-", 12},
      {u"1e-", 1},
      // Full-width forms, as a Chinese input method types them.
      {u"５", 5},
      {u"－５", -5},
      {u"＋７", 7},
      {u"１２．５", 12.5},
      {u"．５", 0.5},
      {u"１Ｅ３", 1000},
      {u"１ｅ－１", 0.1},
      {u"＆Ｈ１Ｆ", 31},
      {u"＆ｈｆｆ", 255},
      {u"＆Ｏ１７", 15},
      {u"1２3", 123},
      {u"５　６", 56},  // the ideographic space is a blank too
      {u"\u22125", 0},  // MINUS SIGN has no ASCII form
      {u"５度", 5},
  };
  for (const ReadCase& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    EXPECT_DOUBLE_EQ(ReadNumber(text), c.value);
  }
}

// Texts too long to write out: the magnitude of the whole number decides
// between infinity and 0, whatever the exponent's sign.
TEST(ReadNumber, TheValueDecidesOverflowAndUnderflow) {
  const QString zeros(400, u'0');
  const std::pair<QString, double> cases[] = {
      {"1" + zeros + "e-1", INFINITY},  // 1e399
      {"-1" + zeros + "e-1", -INFINITY},
      {"1" + zeros + "e-400", 1},
      {"1" + zeros + "e-401", 0.1},
      {"0." + zeros + "1", 0},  // 1e-401
      {"0." + zeros + "1e400", 0.1},
      {"0." + zeros + "1e-5", 0},
      {"1" + zeros, INFINITY},
      {zeros + "7", 7},
      {"1000e-1", 100},
      {"0.001e3", 1},
      {"1e99999999999999999999", INFINITY},
      {"-1e99999999999999999999", -INFINITY},
      {"1e-99999999999999999999", 0},
      {"0e99999999999999999999", 0},
      {"0.000", 0},
      {"00012.50", 12.5},
      {"1e308", 1e308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.8e308", INFINITY},
      {"4.9e-324", 4.9e-324},
      {"1e-330", 0},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text.left(40).toStdString());
    EXPECT_DOUBLE_EQ(ReadNumber(text), value);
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

// The bounds may lie anywhere in the int64 range; a value at or beyond 2^63
// (which INT64_MAX becomes as a double) is refused, never converted.
TEST(ToWhole, TheWholeInt64RangeAndNotBeyond) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    double x;
    std::int64_t lo, hi;
    std::optional<std::int64_t> whole;
  };
  const Case cases[] = {
      {9223372036854775808.0, 0, kMax, std::nullopt},  // 2^63
      {1e19, 0, kMax, std::nullopt},
      {9223372036854774784.0, 0, kMax, 9223372036854774784},  // the largest double below 2^63
      {-9223372036854775808.0, kMin, kMax, kMin},
      {-1e19, kMin, kMax, std::nullopt},
      {9e18, 0, 8999999999999999999, std::nullopt},
      {9e18, 0, 9000000000000000000, 9000000000000000000},
      {INFINITY, kMin, kMax, std::nullopt},
      {-INFINITY, kMin, kMax, std::nullopt},
      {NAN, kMin, kMax, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ToWhole(c.x, c.lo, c.hi), c.whole);
  }
  EXPECT_EQ(TypedWhole(u"9223372036854775807", 1, 0, kMax), std::nullopt);  // reads 2^63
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
// A text is a number only when nothing is left beside it: what a box holds
// is sent only then.
TEST(ParseNumber, OnlyATextThatIsWhollyANumber) {
  const std::pair<const char16_t*, std::optional<double>> cases[] = {
      {u"12", 12},        {u" 1 2 ", 12},    {u"-1.5e3", -1500}, {u"+4", 4},
      {u".5", 0.5},       {u"&H1F", 31},     {u"&o17", 15},      {u"１２", 12},
      {u"－３", -3},      {u"1e400", std::numeric_limits<double>::infinity()},
      {u"12abc", {}},     {u"1OOO", {}},     {u"l0", {}},        {u"12e-", {}},
      {u"", {}},          {u"   ", {}},      {u"-", {}},         {u".", {}},
      {u"&H", {}},        {u"&HG", {}},      {u"1.2.3", {}},     {u"\u200e12", {}},
      {u"1,5", {}},       {u"12 x", {}},     {u"abc", {}},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(QString::fromUtf16(text).toStdString());
    EXPECT_EQ(ParseNumber(QString::fromUtf16(text)), want);
  }
  // A NUL inside ends nothing: the text is no number.
  EXPECT_FALSE(ParseNumber(QString::fromUtf16(u"1\u00002", 3)));
  // The values a box sends come only from such a text.
  EXPECT_EQ(TypedWhole(u"12", 1, 0, 100), 12);
  EXPECT_EQ(TypedWhole(u"12abc", 1, 0, 100), std::nullopt);
  EXPECT_EQ(TypedWhole(u"", 1, 0, 100), std::nullopt);
}

}  // namespace k9t

namespace k9t {
namespace {

// A text that is one number and nothing more, by the same reading.
TEST(NumericText, AWholeNumberTextIsANumberAndNothingElse) {
  for (const char* yes : {"4", " -1.5 ", "1 500", "2e3", "+.5", "&HFF", "&o17", "５", "1E+2"})
    EXPECT_TRUE(IsNumberText(QString::fromUtf8(yes))) << yes;
  for (const char* no : {"", " ", "abc", "N/A", "NaN", "inf", "15x", "1,5", "12e-", "1e", "&H", "&HG",
                         ".", "-", "1.2.3", "15\xef\xbf\xbd" "00"})
    EXPECT_FALSE(IsNumberText(QString::fromUtf8(no))) << no;
}

}  // namespace
}  // namespace k9t
