// What the two manual debugging screens are made of: their parameter
// registers and captions, their request chains and their coil buttons. The
// screen class reads one of these tables; Form3 and Form7 differ only in the
// table they are given. The texts are translated where they are shown, in
// the context k9t::ManualDebug.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "link/protocol/registers.h"

namespace k9t {

// What a request of a chain reads or writes: the motor's manual-run
// parameters (speed, distance pair, direction in four consecutive
// registers) or the two project signals 40018 and 40019.
enum class ManualPart : std::uint8_t { Parameters, Signals };

// One request of a chain: the tick sends it while CommState is `state`
// (with `tag` as ReplyTag); its reply moves CommState to `next`.
struct ManualBlock {
  std::uint8_t state;
  ManualPart part;
  std::uint8_t tag;
  std::uint8_t next;
};

// A button that writes one coil at once, beside the request chains; how
// often and when it goes stands in the command table.
struct CoilButton {
  const char* name;  // "Command2"
  const char* caption;
  Coil coil;
  int row, column;  // where it stands among the coil buttons
  bool shown = true;
};

struct ManualDebugDesign {
  int number;           // the screen number, what ActiveScreen holds while it is shown
  QString windowTitle;  // " Form7" has its leading blank
  const char* title;    // Label1
  int intervalMs;       // Timer1
  // The first of the four parameter registers: the speed; the distance pair
  // and the direction follow it.
  HoldingRegister speed;
  const char* speedCaption;
  const char* distanceCaption;
  const char* directionCaption;
  bool rpmLabel;                      // "RPM" beside the speed
  bool signalBoxes;                   // Text3 and Text4 for 40018 and 40019
  std::vector<CoilButton> buttons;    // in the order they stand
  std::vector<ManualBlock> readBack;  // in chain order; the last reply leaves the screen idle
  std::vector<ManualBlock> download;  // the first block's words come from the button
};

const ManualDebugDesign& Form3Design();
const ManualDebugDesign& Form7Design();

}  // namespace k9t
