// How the tool reads numbers that operators type and how it shows the numbers
// that the controller reports.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace k9t {

// The number a typed text begins with. Blanks, tabs and line feeds are ignored
// wherever they stand (" 1 2" reads 12). Then an optional sign, digits with at
// most one decimal point and an optional exponent ("e" or "E", a sign and at
// least one digit; "12e-" reads 12), or "&H" / "&O" followed by hexadecimal
// or octal digits. Full-width characters, as a Chinese input method types
// them ("５", "－", "．", "＆Ｈ"), read as their ASCII forms. Reading stops at
// the first character that cannot continue the number; a text that starts
// with no number reads 0. A value too large for a double reads +/- infinity,
// which every range check refuses; one too small reads 0.
double ReadNumber(QStringView text);

// The text begins with a number that has at least one digit, as ReadNumber
// reads it ("4", "+4", " 4x", "&H4", ".5"); not "", ".", "-", "&H", "..".
bool BeginsWithNumber(QStringView text);

// The number a typed text is, read as ReadNumber reads it, when the whole
// text is that number and nothing else ("12", " 1 2", "-1.5e3", "&H1F",
// "１２"); nothing for a text with anything left over ("12abc", "1OOO",
// "12e-"), or without a number ("", "abc", "-", "&H").
std::optional<double> ParseNumber(QStringView text);
// The whole text is one number as ParseNumber reads it: "4", " -1.5 ",
// "1 500", "2e3", "&HFF"; not "", "abc", "N/A", "NaN", "15x", "1,5", "12e-".
bool IsNumberText(QStringView text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double x);

// RoundHalfEven(x) as an integer when it lies in [lo, hi], else nothing
// (also for NaN and infinities).
std::optional<std::int64_t> ToWhole(double x, std::int64_t lo, std::int64_t hi);

// The value a box of the tool sends: the typed number, scaled, rounded half
// to even, within [lo, hi]; nothing for a text that is not wholly a number.
inline std::optional<std::int64_t> TypedWhole(QStringView text, double scale, std::int64_t lo,
                                              std::int64_t hi) {
  const std::optional<double> n = ParseNumber(text);
  if (!n) return std::nullopt;
  return ToWhole(*n * scale, lo, hi);
}

// A decimal integer without sign padding ("0", "7", "1200", "-3").
QString ShowInteger(std::int64_t value);

// The shortest decimal text of at most 15 significant digits, '.' as the
// decimal point, no trailing zeros, no point for whole numbers.
QString ShowDecimal(double value);

// A value kept in hundredths: 150 shows 1.5, 100 shows 1, 5 shows 0.05.
inline QString ShowHundredths(double raw) {
  return ShowDecimal(raw / 100.0);
}

// A signed 32-bit pair in hundredths, given as its unsigned value: values
// above 2147483647 are two's-complement negatives (4294967295 shows -0.01).
QString ShowSignedHundredths(std::uint32_t pairValue);

}  // namespace k9t
