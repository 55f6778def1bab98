#include "screens/numeric_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "link/protocol/pairs.h"

namespace k9t {
namespace {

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
  return d < base ? d : -1;
}

// The text without the characters that do not count, as plain ASCII. A
// Chinese input method types full-width digits, signs, points and letters;
// compatibility normalisation (NFKC) gives their ASCII forms. Any other
// character ends a number anyway, so it becomes a stop mark.
std::string Condensed(QStringView text) {
  const QString normal = text.toString().normalized(QString::NormalizationForm_KC);
  std::string s;
  s.reserve(static_cast<std::size_t>(normal.size()));
  for (QChar c : normal) {
    if (IsIgnored(c)) continue;
    s.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x01');
  }
  return s;
}

double ReadRadix(const std::string& s, std::size_t pos, int base, std::size_t* end) {
  double value = 0;
  for (; pos < s.size(); ++pos) {
    const int d = DigitValue(s[pos], base);
    if (d < 0) break;
    value = value * base + d;
  }
  *end = pos;
  return value;
}

// Beyond this the value is infinite or 0 whatever the digits are: a double
// reaches only 1.8e308 and down to 4.9e-324. It also keeps the exponent
// arithmetic far from overflowing, however many digits are typed.
constexpr std::int64_t kExponentLimit = 100000;

// A decimal number as its significant digits d1 d2 d3 ... and the power of
// ten of d1: the value is d1.d2d3... x 10^leading.
struct Decimal {
  bool negative = false;
  std::string digits;  // without leading zeros; empty for zero
  std::int64_t leading = 0;
};

// Reads sign, digits with at most one point and an exponent from s; false
// when s does not begin with a number. An exponent counts only when at least
// one digit follows "e" and its sign: "12e-" reads 12.
bool ReadDecimal(const std::string& s, Decimal* out, std::size_t* end) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out->negative = s[i++] == '-';
  std::size_t mantissaDigits = 0;
  std::int64_t integerDigits = 0;    // significant digits before the point
  std::int64_t zerosAfterPoint = 0;  // leading zeros after the point, before any significant digit
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(s[i])) break;
    ++mantissaDigits;
    if (out->digits.empty() && s[i] == '0') {
      if (point) ++zerosAfterPoint;
      continue;
    }
    out->digits.push_back(s[i]);
    if (!point) ++integerDigits;
  }
  if (mantissaDigits == 0) return false;
  if (end) *end = i;

  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
    const std::size_t firstDigit = j;
    for (; j < s.size() && IsDigit(s[j]); ++j)
      exponent = std::min(exponent * 10 + (s[j] - '0'), kExponentLimit);
    if (negativeExponent) exponent = -exponent;
    if (j > firstDigit) i = j;
  }
  *end = i;
  out->leading = integerDigits > 0 ? integerDigits - 1 + exponent : exponent - zerosAfterPoint - 1;
  return true;
}

// The number s begins with, and where it ends (0: none).
double Scan(const std::string& s, std::size_t* end) {
  *end = 0;
  if (s.size() >= 2 && s[0] == '&') {
    const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
    if (base == 0) return 0;
    const double value = ReadRadix(s, 2, base, end);
    if (*end == 2) *end = 0;  // "&H" with no digit
    return value;
  }
  Decimal d;
  if (!ReadDecimal(s, &d, end)) {
    *end = 0;
    return 0;
  }
  if (d.digits.empty()) return 0;
  const double inf = std::numeric_limits<double>::infinity();
  // The magnitude decides between overflow and underflow, never the
  // exponent's sign alone: 1000e-1 is 100.
  if (d.leading > 400) return d.negative ? -inf : inf;
  if (d.leading < -400) return 0;
  // One correctly rounded conversion of d1.d2d3...e<leading>.
  std::string normal;
  normal.reserve(d.digits.size() + 12);
  normal.push_back(d.digits[0]);
  if (d.digits.size() > 1) normal.append(".").append(d.digits, 1);
  normal.append("e").append(std::to_string(d.leading));
  double value = 0;
  const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) value = d.leading > 0 ? inf : 0;
  return d.negative ? -value : value;
}

}  // namespace

double ReadNumber(QStringView text) {
  std::size_t end = 0;
  return Scan(Condensed(text), &end);
}

bool BeginsWithNumber(QStringView text) {
  std::size_t end = 0;
  Scan(Condensed(text), &end);
  return end > 0;
}

std::optional<double> ParseNumber(QStringView text) {
  const std::string s = Condensed(text);
  std::size_t end = 0;
  const double value = Scan(s, &end);
  if (end == 0 || end != s.size()) return std::nullopt;
  return value;
}

bool IsNumberText(QStringView text) {
  return ParseNumber(text).has_value();
}

double RoundHalfEven(double x) {
  if (!std::isfinite(x)) return x;
  const double down = std::floor(x);
  const double diff = x - down;
  if (diff > 0.5) return down + 1;
  if (diff < 0.5) return down;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<std::int64_t> ToWhole(double x, std::int64_t lo, std::int64_t hi) {
  // Converted only inside the int64 range, which is [-2^63, 2^63) exactly
  // in double; the bounds are then compared as integers. (INT64_MAX as a
  // double is 2^63, one past the range, so comparing in double would let
  // 2^63 through to an undefined conversion.)
  constexpr double kTwo63 = 9223372036854775808.0;
  const double r = RoundHalfEven(x);
  if (!(r >= -kTwo63 && r < kTwo63)) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(r);
  if (whole < lo || whole > hi) return std::nullopt;
  return whole;
}

QString ShowInteger(std::int64_t value) {
  return QString::number(value);
}

QString ShowDecimal(double value) {
  if (value == 0) return QStringLiteral("0");  // no "-0"
  return QString::number(value, 'g', 15);
}

QString ShowSignedHundredths(std::uint32_t pairValue) {
  return ShowHundredths(static_cast<double>(SignedPair(pairValue)));
}

}  // namespace k9t
