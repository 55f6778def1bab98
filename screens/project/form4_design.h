// What the project screen is made of: its 21 fields with the registers they
// show and the request states they own, the four blocks the window is read
// in, and where everything stands. Form4 reads these tables.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "link/protocol/registers.h"

namespace k9t {

// A text beside a box, to its right: a unit, the rest of a sentence or a
// note. Width in pixels.
struct ProjectBeside {
  const char* label;
  const char* text;  // translated in the context k9t::Form4
  int width;
  bool note = false;  // on light blue
};

struct ProjectField {
  const char* name;  // "Text1"
  // The register, or the low word of a pair; its unit says whether the box
  // is kept in hundredths.
  HoldingRegister reg;
  std::uint8_t armed;  // CommState after a click into the box
  std::uint8_t write;  // CommState while the box is written on every tick
  int leftTwips, topTwips;
  QString initial;  // the text before the first reply
  const char* captionLabel;
  const char* caption;                // to the left of the box, register numbers included;
                                      // translated in the context k9t::Form4
  int captionLeft;                    // pixels; the caption ends just before the box
  bool motor2;                        // the caption on green
  std::vector<ProjectBeside> beside;  // left to right after the box
};

// One read block: sent while CommState is `state`, with `tag` as ReplyTag;
// its reply moves CommState on by one.
struct ProjectBlock {
  std::uint8_t state;
  std::uint8_t tag;
  HoldingRegister first;
  int quantity;
};

const std::vector<ProjectField>& ProjectFields();
const std::vector<ProjectBlock>& ProjectBlocks();

}  // namespace k9t
