/*
 * Loads Qt's Chinese texts from the first folder where both loading and installing succeed.
 */
#include "translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace k9t {

QStringList QtTranslationFolders() {
  return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
}

QTranslator* InstallQtChinese(QCoreApplication& app) {
  for (const QString& folder : QtTranslationFolders()) {
    auto* translator = new QTranslator(&app);
    if (translator->load(kQtChineseFile, folder) && app.installTranslator(translator))
      return translator;
    // Frees the failed attempt now; as a child of app it would otherwise stay until exit.
    delete translator;
  }
  return nullptr;
}

}  // namespace k9t
