// What the two motor basic parameter screens are made of: their boxes with
// the labels that name them, their request chains and their looks. The
// screen class reads one of these tables; Form2 and Form6 differ only in
// the table they are given. The texts are translated where they are shown,
// in the context k9t::MotorParams.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

#include "link/protocol/registers.h"
#include "screens/request_chain.h"

namespace k9t {

// Where a box stands: one of the three columns from the top, or the bottom
// row from the left.
enum class Place : std::uint8_t { Left, Middle, Right, Bottom };

struct ParamBox {
  const char* name;     // the text box, "Text1"
  const char* label;    // its caption label
  const char* caption;  // register numbers included
  // The register, or the low word of a pair. Its kind says whether the box
  // covers one register or a pair, its unit whether it is kept in hundredths.
  HoldingRegister reg;
  Place place;
  const char* unitLabel = nullptr;  // the "HZ" label beside the box, if any
};

// One request of a chain: the tick sends it while CommState is `state`
// (with `tag` as ReplyTag); its reply moves CommState to `next`.
using ParamBlock = ChainRow;

struct RunModeLegend {
  const char* label;
  const char* caption;
};

struct MotorParamsDesign {
  int number;         // the screen number, what ActiveScreen holds while it is shown
  QSize sizeTwips;    // the window
  const char* title;  // Label1
  std::vector<ParamBox> boxes;
  std::vector<RunModeLegend> legends;  // beside the run-mode box, top to bottom
  const char* runModeBox;              // the box the legends explain
  std::vector<ParamBlock> readBack;    // in chain order; the last reply leaves the screen idle
  std::vector<ParamBlock> download;    // the first block's words come from the button
};

const MotorParamsDesign& Form2Design();
const MotorParamsDesign& Form6Design();

}  // namespace k9t
