// Who the program is: its name and version for the command line, and the
// "关于" entry of the main screen with the version, the licence and the Qt
// it runs on.
#pragma once

#include <QString>

class QWidget;

namespace k9t {

class ScreenHost;

// The program's name and version as the package and the command line give
// them, set on QCoreApplication (no instance needed).
void SetProgramIdentity();

// "k9t-tool 0.1", then the Qt it was built with and runs on, then the licence.
QString VersionText();

// The text of the "关于" box, with where the manual is (F1).
QString AboutText();
// The folder with the licence texts, the libraries' notices and the note on
// the sources as the installation holds it (licenses beside the program on
// Windows, the package's documentation elsewhere), in the system's
// separators; empty when there is none (a run from the build tree).
QString LicenceFolder();

// Puts the "关于" entry in the menu bar at the top left corner of `window`
// (creating the bar when the window has none), away from the window's own
// controls; choosing it tells AboutText() through `host`, with the
// program's icon.
void AddAboutEntry(QWidget& window, ScreenHost& host);

}  // namespace k9t
