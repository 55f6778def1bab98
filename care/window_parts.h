// The small pieces the care tools' windows are built of.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <initializer_list>
#include <optional>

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
// The file box with "浏览…" beside it.
inline QHBoxLayout* FileRow(QWidget* parent, QLineEdit* box, bool save,
                            QPushButton** browse = nullptr) {
  QPushButton* b = Button(parent, "BrowseButton",
                          Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "浏览…")));
  QObject::connect(b, &QPushButton::clicked, parent, [parent, box, save] {
    const QString path =
        save ? QFileDialog::getSaveFileName(
                   parent, Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "保存备份")),
                   box->text(), FileFilter())
             : QFileDialog::getOpenFileName(
                   parent, Text(QT_TRANSLATE_NOOP("k9t::care::CareWindow", "打开备份")),
                   box->text(), FileFilter());
    if (!path.isEmpty()) box->setText(path);
  });
  if (browse) *browse = b;
  return Row({box, b});
}
inline QString Shown(const std::optional<quint16>& v) {
  return v ? QString::number(*v) : QStringLiteral("—");
}

}  // namespace k9t::care::parts
