/*
 * Turns a register value into the text of its box, a typed text back into a register value, and a
 * refused text into the words that tell why. The register's kind and unit decide its width, factor
 * and limit. No state is kept between calls, so the same `highest` has to reach both the check and
 * its words.
 */
#include "screens/register_box.h"

#include <QCoreApplication>

#include "link/rtu/modbus.h"
#include "screens/numeric_text.h"

namespace k9t::register_box {

// The context the range words are translated in.
class RegisterBoxWords {
  Q_DECLARE_TR_FUNCTIONS(k9t::RegisterBox)
};

bool IsPair(const HoldingRegister& reg) {
  return reg.kind == RegKind::PairLow;
}

bool InHundredths(const HoldingRegister& reg) {
  return reg.unit == RegUnit::Hundredths;
}

int Count(const HoldingRegister& reg) {
  return IsPair(reg) ? 2 : 1;
}

// The kind is tested first, so a pair keeps its limit whatever the write function.
std::int64_t Highest(const HoldingRegister& reg, int writeFunction) {
  if (IsPair(reg)) return 2147483647;
  return writeFunction == modbus::kWriteSingleRegister ? 32767 : 65535;
}

QString Shown(const HoldingRegister& reg, double value) {
  return InHundredths(reg) ? ShowHundredths(value) : ShowDecimal(value);
}

std::optional<std::int64_t> Typed(const QString& text, const HoldingRegister& reg,
                                  std::int64_t highest) {
  // The limit applies after scaling: in hundredths "12.5" gives 1250, and that is compared with
  // `highest`.
  return TypedWhole(text, InHundredths(reg) ? 100 : 1, 0, highest);
}

QString RangeText(const QString& caption, const HoldingRegister& reg, std::int64_t highest) {
  return RegisterBoxWords::tr("“%1”必须在 0 到 %2 之间").arg(caption, Shown(reg, double(highest)));
}

QString RangeTip(const QString& caption, const HoldingRegister& reg, std::int64_t highest) {
  return RegisterBoxWords::tr("“%1”必须在 0 到 %2 之间，超出范围的值不会写入控制器")
      .arg(caption, Shown(reg, double(highest)));
}

QString Quoted(const QString& text) {
  constexpr int kMost = 24;
  // Works on a copy; a text of 30 characters comes back as 24 and the ellipsis.
  QString shown = text;
  // What cannot be seen is shown as what it is not: a space.
  for (QChar& c : shown)
    if (!c.isPrint()) c = u' ';
  return shown.size() > kMost ? shown.left(kMost) + QStringLiteral("…") : shown;
}

QString WhyNot(const QString& caption, const QString& text, const HoldingRegister& reg,
               std::int64_t highest, Sent sent) {
  // The order matters: blank and non-numeric texts are answered first, so the range words are left
  // for a number that Typed refused, such as 40000 against 32767.
  if (Typed(text, reg, highest)) return {};
  const bool download = sent == Sent::Download;
  if (text.trimmed().isEmpty())
    return download ? RegisterBoxWords::tr("“%1”没有填写数值，没有下载").arg(caption)
                    : RegisterBoxWords::tr("“%1”没有填写数值，不会写入控制器").arg(caption);
  if (!ParseNumber(text))
    return download ? RegisterBoxWords::tr("“%1”的“%2”不是一个数，没有下载").arg(caption, Quoted(text))
                    : RegisterBoxWords::tr("“%1”的“%2”不是一个数，不会写入控制器")
                          .arg(caption, Quoted(text));
  return download ? RangeText(caption, reg, highest) : RangeTip(caption, reg, highest);
}

}  // namespace k9t::register_box
