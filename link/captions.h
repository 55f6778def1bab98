// The caption of every register and coil the program speaks of, in one
// table that the care tools, the traffic monitor and the editors share.
// The captions are translated when asked for, so they follow the language
// the program speaks.
#pragma once

#include <QString>

namespace k9t {

// "电机1步距角", "电机1螺距（低16位）", "设备ID号"; empty for a number the
// controller does not use.
QString RegisterCaption(int number);
// The caption of the 32-bit pair that starts at `low`, without the half:
// "电机1运行距离".
QString PairCaption(int low);
// "参数保存", "电机1正转"; empty for a coil the controller does not use.
QString CoilCaption(int coil);

}  // namespace k9t
