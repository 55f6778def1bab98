// Qt's own Chinese texts for the standard buttons of its dialogs, so that a
// question reads "是" / "否" and a message "确定" like every caption of the
// tool.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace k9t {

// The file Qt ships its Chinese texts in.
inline const QString kQtChineseFile = QStringLiteral("qtbase_zh_CN.qm");

// Where the file is looked for, in this order: Qt's translations folder on
// this system, then a "translations" folder beside the executable, where
// the file can be shipped with the tool for a system that has none.
QStringList QtTranslationFolders();

// Loads the file from the first folder that has it and installs it in `app`,
// which owns the translator. Returns the translator, or nullptr when no
// folder has the file: the dialogs then keep Qt's English texts.
QTranslator* InstallQtChinese(QCoreApplication& app);

}  // namespace k9t
