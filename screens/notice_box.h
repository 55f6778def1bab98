#pragma once

#include <QMessageBox>
#include <vector>

namespace k9t {

// A message box shown beside its window, never over the window's input: the
// stops stay within reach while it is up, and the window's keys work, the
// notice active or not. It deletes itself when closed.
QMessageBox* NewNoticeBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                          const QString& text,
                          QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// Puts `box`, shown (its size is then its own), beside `window`, where it
// covers none of the window's buttons: below it (below the boxes `placed`
// there already), else above, else at its side; on a screen too small for
// any of these, at the foot of the screen.
void PlaceBeside(QWidget* box, const QWidget* window, const std::vector<const QWidget*>& placed);

// A warning in such a box, placed beside its window and shown at once.
void ShowWarning(QWidget* parent, const QString& title, const QString& text);

}  // namespace k9t
