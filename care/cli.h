// The care tools on the command line, for scripts and for many machines in
// a row: `k9t-tool scan|backup|compare|restore|program ...`. The same jobs as the
// windows run on the same kind of line.
#pragma once

#include <QStringList>
#include <vector>

namespace k9t::care {

// Qt's own options, as QGuiApplication and QApplication document them, and
// whether each takes a value (also as "-style=fusion").
struct QtOption {
  const char* name;
  bool takesValue;
};
const std::vector<QtOption>& QtOptions();
// The arguments without Qt's options that stand before the first word that
// is none ("k9t-tool -platform offscreen scan ..."): a care command runs
// without a window, and its own options are its own.
QStringList WithoutLeadingQtOptions(const QStringList& arguments);

// The arguments (the program first) name a care command, with or without
// --lang or Qt's options before it: "scan ...", or "help scan", which is
// "scan --help".
bool IsCareCommand(const QStringList& arguments);

// A care command's usage, as "k9t-tool scan --help" and "k9t-tool help
// scan" print it, in the language installed; every command's without one.
QString UsageText(const QString& command = QString());
// The commands: scan, backup, compare, restore, program.
const QStringList& CareCommands();
// Runs the command the arguments name to its end and returns the exit status:
// 0 done, 1 the work failed (nothing found, a bad file, a register that did
// not verify, a lost line), 2 a usage error; compare: 0 equal, 1 different,
// 2 could not compare. Makes its own application object, which speaks the
// command line's language (--lang, else the locale's); no display needed.
int RunCareCommand(int argc, char* argv[]);

// The same, inside an application that already exists (tests), in the
// language it has installed.
int RunCareArguments(const QStringList& args);

}  // namespace k9t::care
