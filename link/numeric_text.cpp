/*
 * Reads numbers from typed text and formats values for display. ReadNumber drops blanks, takes the
 * longest prefix that is a number and gives 0 when there is none, so bad text is not told apart
 * from a zero. ToWhole then rounds and checks a range, and reports failure as an empty optional.
 */
#include "numeric_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace k9t {
namespace {

// Blanks are dropped inside a number too: "1 2.5" reads as 12.5.
bool IsIgnored(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  // A digit too large for the base counts as no digit, so "&O178" stops at the 8 and reads as 15.
  return d < base ? d : -1;
}

// The text without the characters that do not count, as plain ASCII: any
// other character ends a number anyway, so it becomes a stop mark.
std::string Condensed(QStringView text) {
  std::string s;
  s.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    if (IsIgnored(c)) continue;
    s.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x01');
  }
  return s;
}

// Summing in a double cannot wrap round: "&HFFFF" is 65535, not -1. Without digits the result is
// 0.
double ReadRadix(const std::string& s, std::size_t pos, int base) {
  double value = 0;
  for (; pos < s.size(); ++pos) {
    const int d = DigitValue(s[pos], base);
    if (d < 0) break;
    value = value * base + d;
  }
  return value;
}

}  // namespace

double ReadNumber(QStringView text) {
  const std::string s = Condensed(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return ReadRadix(s, 2, 16);
    if (s[1] == 'O' || s[1] == 'o') return ReadRadix(s, 2, 8);
    return 0;
  }
  // Find the longest prefix that is a number: sign, digits, one point, and an
  // exponent only when at least one digit follows it.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  // Text such as "-." or "e5" ends here, and so does empty text, so s[0] below is a real
  // character.
  if (mantissaDigits == 0) return 0;
  bool negativeExponent = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      // The end moves past the exponent only once a digit is found; "1e+" therefore reads as 1.
      i = j;
    }
  }
  // from_chars takes no leading '+'.
  const std::size_t begin = s[0] == '+' ? 1 : 0;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(s.data() + begin, s.data() + i, value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    if (negativeExponent) return 0;
    return s[0] == '-' ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
  }
  return ec == std::errc{} ? value : 0;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
// odd, so the result is -2.
double RoundHalfEven(double x) {
  if (!std::isfinite(x)) return x;
  const double down = std::floor(x);
  const double diff = x - down;
  if (diff > 0.5) return down + 1;
  if (diff < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<std::int64_t> ToWhole(double x, std::int64_t lo, std::int64_t hi) {
  const double r = RoundHalfEven(x);
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

QString ShowInteger(std::int64_t value) {
  return QString::number(value);
}

QString ShowDecimal(double value) {
  if (value == 0) return QStringLiteral("0");  // no "-0"
  // Fifteen significant digits hide binary residue: 0.1 + 0.2 shows as 0.3.
  return QString::number(value, 'g', 15);
}

// A pair of 4294967196 is read as -100 before it is formatted.
QString ShowSignedHundredths(std::uint32_t pairValue) {
  return ShowHundredths(static_cast<double>(SignedPair(pairValue)));
}

}  // namespace k9t
