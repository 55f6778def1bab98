// `k9t-tool commission`: the acceptance run from the command line, its
// report written to a file. The same run as the window's, on a line of its
// own; Ctrl+C, SIGTERM or closing the console stops the machine first.
#pragma once

#include <QStringList>

namespace k9t::care {

// "commission ..." or "help commission", with --lang or Qt's options before it.
bool IsCommissionCommand(const QStringList& arguments);
QString CommissionUsageText();
// Exit status: 0 every step passed, 1 a step failed (or the run was
// stopped, or a register could not be put back), 2 a usage error or input
// refused before anything was sent.
int RunCommissionCommand(int argc, char* argv[]);

}  // namespace k9t::care
