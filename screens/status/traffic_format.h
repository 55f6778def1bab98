// How the traffic monitor and its log to a file put what the tap saw into
// words: one line a frame with its time to the millisecond, its screen, its
// direction, its bytes in hex and what it means; and what a line stands
// for, which the monitor's filters and colours go by.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "link/protocol/function_codes.h"
#include "link/traffic.h"
#include "screens/status/traffic_lines.h"

namespace k9t {

class TrafficFormat {
  // The monitor's words, as they have always been translated.
  Q_DECLARE_TR_FUNCTIONS(k9t::TrafficMonitor)

 public:
  enum Direction { kNoDirection = 0, kOut = 1, kIn = 2 };

  // One frame as a line of the list.
  static QString LineOf(const TrafficLine& line);
  static QString LineOf(const TrafficEntry& entry) { return LineOf(TrafficLine{entry}); }
  // The words the monitor shows for a kind ("应答已接受").
  static QString KindText(TrafficKind kind);
  // Rejected or discarded: shown in red, and kept by the errors-only filter.
  static bool IsError(TrafficKind kind);
  // Shown in grey: an answer to a request no longer waited for.
  static bool IsMuted(TrafficKind kind);

  static Direction DirectionOf(TrafficKind kind);
  // The function code a frame's line stands for; -1 for bytes of no frame
  // and for the lines in words.
  static int FunctionOf(const TrafficLine& line);
  // The function filter's choices, in its order; 0 for every function, -2 for
  // the functions the tool does not speak.
  static constexpr int kFunctions[] = {0,
                                       modbus::kReadHoldingRegisters,
                                       modbus::kWriteSingleCoil,
                                       modbus::kWriteSingleRegister,
                                       modbus::kWriteMultipleRegisters,
                                       -2};
  // One of the functions the tool speaks.
  static bool Spoken(int function);
};

}  // namespace k9t
