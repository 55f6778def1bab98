// The tool's command line: --help and --version, answered before any
// window opens (they work without a display), and a clear refusal of
// anything else it does not know once Qt has taken its own options
// (-platform, -style, ...).
#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

namespace k9t {

// On Windows the tool is a window program without a console of its own:
// started with arguments from a console, what it prints goes to that
// console (unless already redirected). Does nothing elsewhere.
void UseParentConsole(int argc);

// argv as a list of strings, the program first.
QStringList Arguments(int argc, char* argv[]);

// --help (-h) or --version (-v) among `arguments`: the answer is written to
// `out` and the exit code returned. So is the refusal of an argument the
// tool does not know, on `err`, when nothing else is on the line (no
// option of Qt's can have brought it). Anything else is left for the
// window's start.
std::optional<int> AnswerCommandLine(const QStringList& arguments, QTextStream& out,
                                     QTextStream& err);

// What is left once QApplication has taken Qt's options: an option or an
// argument the tool does not know is reported on `err`, with a pointer to
// --help, and the exit code returned; nothing when the window may start.
std::optional<int> RefuseUnknownArguments(const QStringList& arguments, QTextStream& err);

}  // namespace k9t
