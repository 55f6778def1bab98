#include "save_text.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace k9t {

QString ChooseFileToSave(QWidget* parent, const QString& suggestedName) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("另存为"), suggestedName,
                                      QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
}

bool WriteTextFile(const QString& path, const QString& text, QString* error) {
  QSaveFile file(path);
  const QByteArray bytes = text.toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("无法保存到文件 %1：%2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool SaveTextAs(QWidget* parent, const FileChooser& choose, const QString& suggestedName,
                const QString& text) {
  const QString path =
      choose ? choose(parent, suggestedName) : ChooseFileToSave(parent, suggestedName);
  if (path.isEmpty()) return false;
  QString error;
  if (WriteTextFile(path, text, &error)) return true;
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"), error, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("MessageBox"));
  box->open();
  return false;
}

}  // namespace k9t
