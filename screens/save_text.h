// "另存为…": the operator chooses a file and a text is written to it.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace k9t {

// Where the operator wants a text saved: a file dialog in the program, a
// fixed answer in tests. An empty answer means cancelled.
using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;

// The program's chooser: a save dialog for text files.
QString ChooseFileToSave(QWidget* parent, const QString& suggestedName);

// Writes `text` as UTF-8, all or nothing. On failure returns false with the
// reason in `error`, naming the file.
bool WriteTextFile(const QString& path, const QString& text, QString* error);

// Asks through `choose` (the dialog when empty), then writes. A file that
// cannot be written is told in a message box that does not hold up the
// screen. True when the text was written.
bool SaveTextAs(QWidget* parent, const FileChooser& choose, const QString& suggestedName,
                const QString& text);

}  // namespace k9t
