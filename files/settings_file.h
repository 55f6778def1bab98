// The program's settings file, the one place everything kept between runs
// goes: an INI file in the user's configuration folder
// (~/.config/k9t/k9t-tool.ini on Linux, %APPDATA%\k9t\k9t-tool.ini on
// Windows). It is read through the one bounded reader and written through
// the one writer (safe_file.h), like every other file of the program: a
// FIFO, a device or a folder in its place is refused in words, never waited
// on, and a full disk is a failed write, never a kept one.
//
// Qt's settings class opens the file it is given by itself, and would wait
// on a FIFO for ever; it is given a private copy of the bytes instead.
#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace k9t::files {

// Where the program's settings file is, worked out without opening it: the
// user's configuration folder (XDG_CONFIG_HOME, else ~/.config; %APPDATA%
// on Windows), then k9t/k9t-tool.ini.
QString ProgramSettingsPath();

class SettingsFile {
 public:
  enum class State {
    Read,     // the file's values are in values()
    Missing,  // no file yet: values() is empty and may be filled and saved
    Refused,  // not a regular file, unreadable or too large: why() says so
  };

  // Reads the file at `path` (the program's by default).
  explicit SettingsFile(const QString& path = ProgramSettingsPath());
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  State state() const { return state_; }
  const QString& why() const { return why_; }
  const QString& path() const { return path_; }
  // The file's values, as Qt's INI reading takes them; status() tells a
  // file that is not a settings file. Empty when the file was refused.
  QSettings& values() { return *values_; }
  const QSettings& values() const { return *values_; }

  // Writes values() back as the whole file; false with the reason in
  // `error` (the old file then stays as it was). A refused file is never
  // written over.
  bool Save(QString* error);

 private:
  QString path_;
  State state_ = State::Missing;
  QString why_;
  QTemporaryDir copyDir_;
  std::unique_ptr<QSettings> values_;
};

}  // namespace k9t::files
