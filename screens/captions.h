// The caption and the short name of every register and coil the program
// speaks of, in one table that the care tools, the traffic monitor and the
// editors share.
// The captions are translated when asked for, so they follow the language
// the program speaks.
#pragma once

#include <QString>
#include <vector>

namespace k9t {

// "电机1步距角", "电机1螺距（低16位）", "设备ID号"; empty for a number the
// controller does not use.
QString RegisterCaption(int number);
// The caption of the 32-bit pair that starts at `low`, without the half:
// "电机1运行距离".
QString PairCaption(int low);
// "参数保存", "电机1正转"; empty for a coil the controller does not use.
QString CoilCaption(int coil);

// The short name shown beside the number where room is scarce (the traffic
// monitor's lines, a step editor's columns): coil 00027 "停止", coil 00010
// "回机械零", register 40040 "设定步号". A pair's high word alone is
// "坐标高位"; a motor-2 name ends in 2. Empty for a number the controller
// does not use.
QString RegisterShortName(int number);
QString CoilShortName(int coil);

// Every number the table names, in the table's order.
std::vector<int> CaptionedRegisters();
std::vector<int> CaptionedCoils();

}  // namespace k9t
