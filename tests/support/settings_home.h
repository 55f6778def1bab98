// The program's settings file for a test: in a folder of the test's own
// (XDG_CONFIG_HOME, or APPDATA on Windows), never the user's.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/settings_file.h"

namespace k9t::testing {

// The file's path; the first call points the settings at a temporary folder.
inline QString SettingsFile() {
  static QTemporaryDir home;
  static const bool set = [] {
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
#ifdef Q_OS_WIN
    // Windows keeps the user's settings under %APPDATA%, not XDG_CONFIG_HOME.
    qputenv("APPDATA", home.path().toUtf8());
#endif
    return true;
  }();
  (void)set;
  return files::ProgramSettingsPath();
}

// Starts from no settings file, or from one with `contents`.
inline void WriteSettings(const QByteArray& contents) {
  const QString path = SettingsFile();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  QFile::remove(path);
  QDir(path).removeRecursively();  // a folder in its place
  if (contents.isNull()) return;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(contents);
}

}  // namespace k9t::testing
