// The tool's command line: --help and --version, answered before any
// window opens (they work without a display), and a clear refusal of
// anything else it does not know, Qt's own options (-platform, -style, ...)
// left for Qt.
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

// On Windows the program holds a named mutex (kRunningMark) for as long as
// it runs, the window and the command line alike, so that an installer can
// ask for it to be closed first: files in use cannot be replaced there.
// Does nothing elsewhere.
inline constexpr const wchar_t* kRunningMark = L"k9t-tool.running";
void HoldRunningMark();

// The console form (k9t-tool.com on Windows) opens no window itself: it
// starts the window program beside it (k9t-tool.exe) with the same
// arguments and returns at once. The exit code: 0, or 1 with the reason on
// `err` when it could not be started.
int StartWindowProgram(const QStringList& arguments, QTextStream& err);

// The answers speak the language the application has installed (main
// installs the command line's: --lang, else the locale's); a --lang other
// than zh or en is a usage error.
// --help (-h) or --version (-v) among `arguments`: the answer is written to
// `out` and the exit code returned. So is the refusal, on `err` with exit
// code 2, of an argument that is neither the tool's nor one of Qt's
// documented options, and of a care command's option (--port ...) without
// its command: before any window, so with or without a display. Anything
// else is left for the window's start.
std::optional<int> AnswerCommandLine(const QStringList& arguments, QTextStream& out,
                                     QTextStream& err);

// What is left once QApplication has taken Qt's options: an option or an
// argument the tool does not know is reported on `err`, with a pointer to
// --help, and the exit code returned; nothing when the window may start.
std::optional<int> RefuseUnknownArguments(const QStringList& arguments, QTextStream& err);

// Around the window's start: a window that cannot open (no display, or one
// that cannot be reached) ends the program with a message in words and exit
// code 2 instead of Qt's abort, in the language installed when it is turned
// on. Qt's other messages go on as before.
void RefuseToStartWithoutDisplay(bool on);

}  // namespace k9t
