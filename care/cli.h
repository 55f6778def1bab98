// The care tools on the command line, for scripts and for many machines in
// a row: `k9t-tool scan|backup|compare|restore ...`. The same jobs as the
// windows run on the same kind of line.
#pragma once

#include <QStringList>

namespace k9t::care {

bool IsCareCommand(const char* word);
// Runs the command named by argv[1] to its end and returns the exit status:
// 0 done, 1 the work failed (nothing found, a bad file, a register that did
// not verify, a lost line), 2 a usage error; compare: 0 equal, 1 different,
// 2 could not compare. Makes its own application object; no display needed.
int RunCareCommand(int argc, char* argv[]);

// The same, inside an application that already exists (tests).
int RunCareArguments(const QStringList& args);

}  // namespace k9t::care
