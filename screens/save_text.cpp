/*
 * Asks for a path, writes the text there and shows a warning if the write fails.
 */
#include "screens/save_text.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "files/safe_file.h"
#include "screens/notice_box.h"

namespace k9t {

// The context the save dialog's words are translated in.
class SaveTextWords {
  Q_DECLARE_TR_FUNCTIONS(k9t::SaveText)
};

QString ChooseFileToSave(QWidget* parent, const QString& suggestedName) {
  // A cancelled dialog gives an empty string, which SaveTextAs takes as no choice.
  return QFileDialog::getSaveFileName(parent, SaveTextWords::tr("另存为"), suggestedName,
                                      SaveTextWords::tr("文本文件 (*.txt);;所有文件 (*)"));
}

bool WriteTextFile(const QString& path, const QString& text, QString* error) {
  return files::WriteFile(path, text.toUtf8(), error);
}

bool SaveTextAs(QWidget* parent, const FileChooser& choose, const QString& suggestedName,
                const QString& text) {
  // Calling an empty std::function would throw, hence the test first.
  const QString path =
      choose ? choose(parent, suggestedName) : ChooseFileToSave(parent, suggestedName);
  // Cancelling returns false without a notice; a failed write also returns false, but after its
  // warning.
  if (path.isEmpty()) return false;
  QString error;
  if (WriteTextFile(path, text, &error)) return true;
  ShowWarning(parent, SaveTextWords::tr("提示"), error);
  return false;
}

}  // namespace k9t
