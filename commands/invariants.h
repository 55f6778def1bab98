// The invariants every press keeps, one list. They are judged from outside
// the ledger, from what the line recorded, the replies delivered and the
// words the operator was told: by a property test of the ledger alone on a
// manual clock, and by the screens' fuzz targets on the real screens.
#pragma once

#include <cstdint>

namespace k9t {

enum class Invariant : std::uint8_t {
  // I1: every press ends in exactly one told outcome, or its confirmation
  // (the echo of its last step); a press pressed again before it went out,
  // or a stop pressed again while it has no outcome, shares the outcome of
  // the press it joins.
  OneOutcome = 1,
  // I2: a stop press is written within 1 s of the press whenever the line
  // is free (within kStopWaitNs and two ticks of free line).
  StopWithinASecond,
  // I3: nothing is replaced, dropped or ended in silence; nothing is written
  // for a press that has its outcome, or without a press.
  NothingInSilence,
  // I4: no request goes on the line while an earlier one is unanswered and
  // younger than the link's RTO (no flood), except a stop's first write
  // after it waited kStopWaitNs for the line.
  NoFlood,
  // I5: a button shows its pressed colour only while its command lives.
  ColourWhileLive,
  // I6: no write reaches another device ID than the one it was pressed for.
  OwnDevice,
  // I7: a once-command is written at most once per press.
  OncePerPress,
  // I8: no notice and no question takes the window's input: every stop,
  // F1 and F12 work while any stands.
  NoticeNeverBlocks,
  // I9: a box's value is written only as the operator edited it (a key, a
  // paste, a cut, an undo); a text the program put into a box never is.
  OperatorEditsOnly,
  // I10: a notice that a command is still under way ("仍在发送", held for
  // the line) goes, or says what came, once the command is confirmed.
  NoticeOutlived,
};

inline constexpr const char* InvariantName(Invariant i) {
  switch (i) {
    case Invariant::OneOutcome:
      return "I1 one told outcome per press";
    case Invariant::StopWithinASecond:
      return "I2 a stop written within 1 s of free line";
    case Invariant::NothingInSilence:
      return "I3 nothing replaced, dropped or ended in silence";
    case Invariant::NoFlood:
      return "I4 no flood";
    case Invariant::ColourWhileLive:
      return "I5 pressed colour only while the command lives";
    case Invariant::OwnDevice:
      return "I6 no write to another device ID";
    case Invariant::OncePerPress:
      return "I7 a once-command at most once per press";
    case Invariant::NoticeNeverBlocks:
      return "I8 no notice takes the window's input";
    case Invariant::OperatorEditsOnly:
      return "I9 only the operator's edits are written";
    case Invariant::NoticeOutlived:
      return "I10 no notice outlives its command";
  }
  return "?";
}

}  // namespace k9t
