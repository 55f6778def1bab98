/*
 * Parses the settings from a private copy in a temporary folder and writes them back through the
 * checked writer. The constructor reads the real file, puts its bytes in the copy and lets
 * QSettings work on that; Save() syncs the copy, reads it back and replaces the real file. The
 * state decides what is allowed: once Refused, an object never saves.
 */
#include "files/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/safe_file.h"

namespace k9t::files {

QString ProgramSettingsPath() {
#ifdef Q_OS_WIN
  QString folder = qEnvironmentVariable("APPDATA");
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/AppData/Roaming");
#else
  // The generic location is the shared configuration folder without an application name, so the
  // path does not depend on how the application is named.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
#endif
  return QDir::cleanPath(folder + QStringLiteral("/k9t/k9t-tool.ini"));
}

namespace {

QString CopyName(const QTemporaryDir& dir) {
  return dir.filePath(QStringLiteral("settings.ini"));
}

}  // namespace

SettingsFile::SettingsFile(const QString& path) : path_(path) {
  QByteArray bytes;
  const QFileInfo info(path_);
  // exists() follows links, so a link to nowhere looks missing; isSymLink() sends it to ReadFile()
  // instead of treating it as a file yet to be created.
  if (!info.exists() && !info.isSymLink()) {
    state_ = State::Missing;
  } else if (const auto read = ReadFile(path_, &why_)) {
    state_ = State::Read;
    bytes = *read;
  } else {
    state_ = State::Refused;
  }
  if (copyDir_.isValid()) {
    QFile copy(CopyName(copyDir_));
    // The copy is flushed and closed before QSettings opens it, so a full disk shows here and not
    // as lost settings. Missing and refused files get an empty copy.
    if (copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size() && copy.flush()) {
      copy.close();
      values_ = std::make_unique<QSettings>(CopyName(copyDir_), QSettings::IniFormat);
      return;
    }
  }
  // Nowhere to parse it: no values, and nothing written back.
  if (state_ != State::Refused) {
    state_ = State::Refused;
    why_ = QCoreApplication::translate("k9t::Files", "无法读取文件%1：%2")
               .arg(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path_)),
                    QCoreApplication::translate("k9t::Files", "无法建立临时文件"));
  }
  values_ = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

bool SettingsFile::Save(QString* error) {
  if (state_ == State::Refused) {
    *error = why_;
    return false;
  }
  // Changed values may still be only in memory; without this sync the copy read next could be the
  // old one.
  values_->sync();
  const auto bytes =
      values_->status() == QSettings::NoError ? ReadFile(CopyName(copyDir_), error) : std::nullopt;
  if (!bytes) {
    // ReadFile() gives its own reason, but a bad status gives none, so this fills the gap. It
    // needs `error` to come in empty.
    if (error->isEmpty())
      *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
                   .arg(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path_)),
                        QCoreApplication::translate("k9t::Files", "无法建立临时文件"));
    return false;
  }
  // On a first run the folder may not exist yet; mkpath() also succeeds when it does.
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
                 .arg(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path_)),
                      QCoreApplication::translate("k9t::Files", "无法建立文件夹"));
    return false;
  }
  if (!WriteFile(path_, *bytes, error)) return false;
  state_ = State::Read;
  return true;
}

}  // namespace k9t::files
