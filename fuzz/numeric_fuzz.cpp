// The numeric reader against a reference reading: the same normalised text
// (compatibility forms folded to ASCII, blanks, tabs and line feeds taken
// out) cut to its longest leading number and read by strtod, or for "&H" and
// "&O" summed digit by digit in exact integers. Also: rounding against
// nearbyint, the whole-number range check, and the display read back.
#include <QString>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screens/numeric_text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& text, double got, double want) {
  std::fprintf(stderr, "%s: text \"%s\": got %.17g, want %.17g\n", what, text.c_str(), got, want);
  std::abort();
}

std::string Normalised(const QString& text) {
  const QString normal = text.normalized(QString::NormalizationForm_KC);
  std::string s;
  for (QChar c : normal) {
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    s.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x01');
  }
  return s;
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// The longest leading text of the form [sign] digits [. digits] [e [sign]
// digits], with at least one mantissa digit; empty when there is none.
std::string LeadingNumber(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && Digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && Digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && Digit(s[j])) {
      while (j < s.size() && Digit(s[j])) ++j;
      end = j;
    }
  }
  return s.substr(0, end);
}

double Reference(const std::string& s, bool* exact) {
  *exact = true;
  if (s.size() >= 2 && s[0] == '&') {
    const int base = s[1] == 'H' || s[1] == 'h' ? 16 : s[1] == 'O' || s[1] == 'o' ? 8 : 0;
    if (base == 0) return 0;
    // Exact while it fits 2^53; beyond that only close (the reader sums in
    // doubles, and no register takes such a value).
    unsigned __int128 v = 0;
    long double approx = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      int d = Digit(c)                 ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0 || d >= base) break;
      if (v < (static_cast<unsigned __int128>(1) << 100)) v = v * base + d;
      approx = approx * base + d;
    }
    if (v <= (static_cast<unsigned __int128>(1) << 53)) return static_cast<double>(v);
    *exact = false;
    return static_cast<double>(approx);
  }
  const std::string number = LeadingNumber(s);
  if (number.empty()) return 0;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string normal = Normalised(text);
  const double got = k9t::ReadNumber(text);
  bool exact = true;
  const double want = Reference(normal, &exact);
  if (exact ? !(got == want) : !(got == want || std::fabs(got - want) <= 1e-12 * std::fabs(want)))
    Fail("ReadNumber", normal, got, want);

  // Rounding, halves to even: nearbyint in the default rounding mode.
  if (std::isfinite(got)) {
    const double r = k9t::RoundHalfEven(got);
    if (r != std::nearbyint(got)) Fail("RoundHalfEven", normal, r, std::nearbyint(got));
  }
  // The range check of a register of 0..65535 and a pair of 0..2^31 - 1.
  for (const auto& [lo, hi] : {std::pair<std::int64_t, std::int64_t>{0, 65535},
                               {0, 2147483647},
                               {-2147483648LL, 2147483647}}) {
    const auto whole = k9t::ToWhole(got, lo, hi);
    const double n = std::isfinite(got) ? std::nearbyint(got) : got;
    const bool inside = n >= static_cast<double>(lo) && n <= static_cast<double>(hi);
    if (whole.has_value() != inside) Fail("ToWhole range", normal, whole ? 1 : 0, inside);
    if (whole && static_cast<double>(*whole) != n) Fail("ToWhole", normal, double(*whole), n);
  }
  // What the tool shows reads back as the value, to its 15 digits.
  if (std::isfinite(got)) {
    const double back = k9t::ReadNumber(k9t::ShowDecimal(got));
    if (!(std::fabs(back - got) <= 1e-14 * std::fabs(got)))
      Fail("ShowDecimal read back", normal, back, got);
  }
  return 0;
}
