// The small pieces the care tools' windows are built of.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <initializer_list>
#include <optional>

#include "files/settings.h"

namespace k9t::care::parts {

// The pieces' texts, with the windows'.
inline QString Text(const char* text) {
  return QCoreApplication::translate("k9t::care::CareWindow", text);
}
inline QString FileFilter() {
  return Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "参数备份 (*.json);;所有文件 (*)"));
}
inline const QColor kDiffers(255, 220, 160);

inline QLineEdit* Box(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QLineEdit(text, parent);
  b->setObjectName(name);
  return b;
}
inline QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}
inline QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  return row;
}
// Where files are proposed before one was used: Documents on Windows, where
// its users keep their files (not the profile's root), the home folder
// elsewhere.
inline QString DefaultFolder() {
#ifdef Q_OS_WIN
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
#endif
  return QDir::homePath();
}
// The folder a file dialog starts in: the one last used (with `settings`),
// else the default one.
inline QString StartFolder(Settings* settings) {
  const QString kept = settings ? settings->careFolder() : QString();
  return !kept.isEmpty() && QFileInfo(kept).isDir() ? kept : DefaultFolder();
}
// The file box with "浏览…" beside it. The dialog starts at the box's file,
// or else in the folder last used (with `settings`), which the choice
// becomes. A path is shown with the system's separators.
inline QHBoxLayout* FileRow(QWidget* parent, QLineEdit* box, bool save, Settings* settings,
                            QPushButton** browse = nullptr) {
  QPushButton* b =
      Button(parent, "BrowseButton", Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "浏览…")));
  QObject::connect(b, &QPushButton::clicked, parent, [parent, box, save, settings] {
    const QString start =
        !box->text().trimmed().isEmpty() ? box->text().trimmed() : StartFolder(settings);
    const QString path =
        save ? QFileDialog::getSaveFileName(
                   parent, Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "保存备份")), start,
                   FileFilter())
             : QFileDialog::getOpenFileName(
                   parent, Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "打开备份")), start,
                   FileFilter());
    if (path.isEmpty()) return;
    box->setText(QDir::toNativeSeparators(path));
    if (settings) settings->setCareFolder(QFileInfo(path).absolutePath());
  });
  if (browse) *browse = b;
  return Row({box, b});
}
// The file last read or written, for a box that opens one, with the
// system's separators: empty when it is gone.
inline QString LastFile(Settings* settings) {
  const QString file = settings ? settings->careFile() : QString();
  return !file.isEmpty() && QFileInfo(file).isFile() ? QDir::toNativeSeparators(file) : QString();
}
inline QString Shown(const std::optional<quint16>& v) {
  return v ? QString::number(*v) : QStringLiteral("—");
}

}  // namespace k9t::care::parts
