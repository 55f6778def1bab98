// A register value in a box: how it is shown, what a typed text gives it,
// and the words for its range. Every screen with register boxes uses these.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "link/protocol/registers.h"

namespace k9t::register_box {

bool IsPair(const HoldingRegister& reg);
bool InHundredths(const HoldingRegister& reg);
// 2 for a pair, else 1.
int Count(const HoldingRegister& reg);

// The largest register value a box can be given: a pair holds 0 to
// 2147483647, a register written with function 16 0 to 65535, and one
// written with function 06 0 to 32767 (the frame carries no more).
std::int64_t Highest(const HoldingRegister& reg, int writeFunction);

// What a register value looks like in its box.
QString Shown(const HoldingRegister& reg, double value);
// The register value a typed text gives, when it lies from 0 to `highest`
// (a box in hundredths takes the text times 100).
std::optional<std::int64_t> Typed(const QString& text, const HoldingRegister& reg,
                                  std::int64_t highest);
// "“<caption>”必须在 0 到 <highest as the box shows it> 之间"
QString RangeText(const QString& caption, const HoldingRegister& reg, std::int64_t highest);
// The same for a box's tooltip, which adds that such a value is not written.
QString RangeTip(const QString& caption, const HoldingRegister& reg, std::int64_t highest);

// Why the text typed in the box of `caption` cannot go to its register:
// not a number (empty, or with anything beside the number: "1OOO", "12abc"),
// or out of its range; empty when it can. For a download ("没有下载") or, at
// a field written as it is typed, for its tooltip ("不会写入控制器").
enum class Sent { Download, Field };
QString WhyNot(const QString& caption, const QString& text, const HoldingRegister& reg,
               std::int64_t highest, Sent sent);
// The typed text as the words quote it: at most a few dozen characters.
QString Quoted(const QString& text);

}  // namespace k9t::register_box
