// The care tools' windows, reached from the main screen's menu "工具": find
// a controller, back up, compare and restore its parameters, one window a
// file. Each runs the same jobs as the command line, on a line the main
// screen lends it for the run (LineOwner).
#pragma once

#include "care/backup_window.h"
#include "care/commission_window.h"
#include "care/compare_window.h"
#include "care/comparison_table.h"
#include "care/line_test_window.h"
#include "care/listen_window.h"
#include "care/program_window.h"
#include "care/restore_window.h"
#include "care/scan_window.h"

namespace k9t {
class Form1;
class ScreenHost;
}  // namespace k9t

namespace k9t::care {

// Wires the main screen's menu "工具" to the windows.
void AttachCareTools(Form1& main, ScreenHost& host);

}  // namespace k9t::care
