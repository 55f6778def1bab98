/*
 * Reads and writes the remembered choices as texts in one settings file. Nothing is cached: a
 * getter builds its own SettingsFile, lets Usable() judge it, and takes the text through TextIn();
 * whole() and the getters with fixed choices then narrow that text down. Setters go through
 * store(), which reads the file again, changes one key and saves the whole file. A value that does
 * not fit ends as "nothing" plus a note in the log, so callers bring their own defaults.
 */
#include "files/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "files/settings_file.h"

Q_LOGGING_CATEGORY(lcSettings, "k9t.settings")

namespace k9t {
namespace {

const QString kVersionKey = QStringLiteral("version");
const QString kPortKey = QStringLiteral("connection/port");
const QString kIdKey = QStringLiteral("connection/id");
const QString kBaudKey = QStringLiteral("connection/baud");
const QString kCareFileKey = QStringLiteral("care/file");
const QString kCareFolderKey = QStringLiteral("care/folder");
const QString kFilterKey = QStringLiteral("monitor/filter");
const QString kLineLimitKey = QStringLiteral("monitor/lineLimit");
const QString kEchoKey = QStringLiteral("link/adapterEcho");
const QString kCapturesKey = QStringLiteral("autorun/capturesKept");
const QString kLanguageKey = QStringLiteral("language");  // language.cpp's
const QString kErrorsOnly = QStringLiteral("errors");
const QString kAll = QStringLiteral("all");

// What this version writes; anything else in a file of this version is
// noted (and not used): a file that holds only such keys is not one of ours.
bool known(const files::SettingsFile& settings) {
  // A key added above must be added here too, or the program's own value is logged as unknown at
  // each use. The list only steers the log: an unknown key does not make the file unusable.
  static const QStringList keys = {kVersionKey,   kLanguageKey, kPortKey,      kIdKey,
                                   kBaudKey,      kCareFileKey, kCareFolderKey, kFilterKey,
                                   kLineLimitKey, kEchoKey,     kCapturesKey};
  const QSettings& file = settings.values();
  const QStringList held = file.allKeys();
  // Text that Qt's reader finds no key in yields an empty list without an error status; the size
  // tells that case from an empty or missing file. The name here is the private copy's, which is
  // why the message gives settings.path() instead.
  if (held.isEmpty() && QFileInfo(file.fileName()).size() > 0)
    qCWarning(lcSettings) << "the settings file" << settings.path()
                          << "holds no setting; it is not used";
  for (const QString& key : held)
    if (!keys.contains(key))
      qCWarning(lcSettings) << "the settings file" << settings.path() << "holds" << key
                            << ", which this program does not know; it is not used";
  return true;
}

// Whether `file` can be taken as this program's settings: readable, well
// formed, and of this version or an earlier one. Why not, in the log.
bool Usable(const files::SettingsFile& settings) {
  // This comes before status() because a refused file still has a values object, an empty one,
  // whose status can be NoError. Without this check it would pass as a file without settings.
  if (settings.state() == files::SettingsFile::State::Refused) {
    // A FIFO, a device, a folder, no permission: said in words, never waited on.
    qCWarning(lcSettings).noquote()
        << QStringLiteral("%1; the settings are not used").arg(settings.why());
    return false;
  }
  const QSettings& file = settings.values();
  const QString fileName = settings.path();
  switch (file.status()) {
    case QSettings::NoError:
      break;
    case QSettings::AccessError:
      qCWarning(lcSettings) << "the settings file" << fileName
                            << "cannot be read; the settings are not used";
      return false;
    case QSettings::FormatError:
      qCWarning(lcSettings) << "the settings file" << fileName
                            << "is not a settings file; the settings are not used";
      return false;
  }
  const QVariant version = file.value(kVersionKey);
  // A missing file also ends here, with no keys at all, and counts as usable; that is how store()
  // can create the first one.
  if (!version.isValid()) return known(settings);  // written before there was a version: this one
  bool whole = false;
  // The type is checked before converting, since toInt() would also take other types, such as a
  // byte array holding digits. An entry like version=1,2 is read by Qt as a list, so `whole` stays
  // false and the file is turned down.
  const bool textOrNumber =
      version.typeId() == QMetaType::QString || version.typeId() == QMetaType::Int;
  const int number = textOrNumber ? version.toInt(&whole) : 0;
  if (!whole) {
    qCWarning(lcSettings) << "the settings file" << fileName << "has the version" << version
                          << "; the settings are not used";
    return false;
  }
  // With kVersion at 1, a file of version 2 is refused, while 1 and 0 go on. Raising kVersion
  // makes older programs leave the files alone that this one writes.
  if (number > Settings::kVersion) {
    qCWarning(lcSettings) << "the settings file" << fileName << "is of version" << number
                          << ", later than this program's" << Settings::kVersion
                          << "; the settings are not used";
    return false;
  }
  return known(settings);
}

}  // namespace

void Settings::Ignore(const QString& key, const QString& why) {
  qCWarning(lcSettings).noquote() << "the setting" << key << "is not used:" << why;
}

namespace {

// A text value of `file`: nothing when it is missing or of another type.
std::optional<QString> TextIn(const QSettings& file, const QString& key) {
  const QVariant value = file.value(key);
  if (!value.isValid()) return std::nullopt;
  // Qt's INI reading turns an unquoted value with a comma into a string list, so a hand-edited a,b
  // is noted here and not returned as text.
  if (value.typeId() != QMetaType::QString) {
    Settings::Ignore(key, QStringLiteral("a text was expected, the file holds a %1")
                              .arg(QString::fromLatin1(value.typeName())));
    return std::nullopt;
  }
  return value.toString();
}

}  // namespace

// Each call reads the file from disk again, so an edit made meanwhile is seen, and the notes
// Usable() logs are repeated with each call.
std::optional<QString> Settings::text(const QString& key) const {
  const files::SettingsFile file;
  if (!Usable(file)) return std::nullopt;
  return TextIn(file.values(), key);
}

std::optional<int> Settings::whole(const QString& key) const {
  const auto t = text(key);
  if (!t) return std::nullopt;
  bool ok = false;
  // The text has to be a number as a whole and fit an int: "12" gives 12, while "12.5", "" and
  // "3000000000" are noted and give nothing.
  const int n = t->toInt(&ok);
  if (!ok) {
    Ignore(key, QStringLiteral("\"%1\" is not a whole number").arg(*t));
    return std::nullopt;
  }
  return n;
}

// A file that Usable() turns down is left untouched and the new value is dropped; the reason is
// already in the log. Otherwise the other keys, unknown ones included, stay in the file, because
// the whole set is read, changed and saved. The version is stamped on each save, which also marks
// a file that had none.
void Settings::store(const QString& key, const QVariant& value) {
  files::SettingsFile file;
  if (!Usable(file)) return;
  file.values().setValue(kVersionKey, QString::number(kVersion));
  // An invalid QVariant means "remove the key"; forget() relies on this.
  if (value.isValid())
    file.values().setValue(key, value);
  else
    file.values().remove(key);
  if (QString why; !file.Save(&why))
    qCWarning(lcSettings).noquote() << "the settings could not be kept:" << why;
}

// All three texts come from one reading of the file, so they belong to the same state of it. One
// missing or of the wrong type gives no connection at all, but an empty text counts as present.
std::optional<Settings::Connection> Settings::connection() const {
  const files::SettingsFile file;
  if (!Usable(file)) return std::nullopt;
  const auto port = TextIn(file.values(), kPortKey);
  const auto id = TextIn(file.values(), kIdKey);
  const auto baud = TextIn(file.values(), kBaudKey);
  if (!port || !id || !baud) return std::nullopt;
  return Connection{*port, *id, *baud};
}

void Settings::setConnection(const Connection& connection) {
  store(kPortKey, connection.port);
  store(kIdKey, connection.id);
  store(kBaudKey, connection.baud);
}

QString Settings::careFile() const {
  return text(kCareFileKey).value_or(QString());
}

QString Settings::careFolder() const {
  return text(kCareFolderKey).value_or(QString());
}

void Settings::setCareFile(const QString& path) {
  // An empty path would otherwise resolve against the current folder and be remembered as if it
  // had been chosen.
  if (path.isEmpty()) return;
  const QFileInfo info(path);
  // Stored absolute, since the next run may start in another folder: "a/b.txt" chosen while in
  // /home/x is kept as /home/x/a/b.txt, with the folder /home/x/a.
  store(kCareFileKey, info.absoluteFilePath());
  store(kCareFolderKey, info.absolutePath());
}

void Settings::setCareFolder(const QString& folder) {
  if (!folder.isEmpty()) store(kCareFolderKey, QDir(folder).absolutePath());
}

// Nothing means not chosen or not usable, which differs from false, a stored "all". The comparison
// is exact, so "Errors" is noted and ignored.
std::optional<bool> Settings::monitorErrorsOnly() const {
  const auto t = text(kFilterKey);
  if (!t) return std::nullopt;
  if (*t == kErrorsOnly) return true;
  if (*t == kAll) return false;
  Ignore(kFilterKey,
         QStringLiteral("\"%1\" is neither \"%2\" nor \"%3\"").arg(*t, kAll, kErrorsOnly));
  return std::nullopt;
}

// Only the number's form is checked here, not its range: 0 or a negative number reaches the
// caller.
std::optional<int> Settings::monitorLineLimit() const {
  return whole(kLineLimitKey);
}

void Settings::setMonitorErrorsOnly(bool errorsOnly) {
  store(kFilterKey, errorsOnly ? kErrorsOnly : kAll);
}

void Settings::setMonitorLineLimit(int lines) {
  store(kLineLimitKey, QString::number(lines));
}

std::optional<QString> Settings::adapterEcho() const {
  static const QStringList choices = {QStringLiteral("detect"), QStringLiteral("remove"),
                                      QStringLiteral("keep")};
  const auto t = text(kEchoKey);
  if (!t) return std::nullopt;
  if (choices.contains(*t)) return t;
  Ignore(kEchoKey, QStringLiteral("\"%1\" is none of %2").arg(*t, choices.join(u',')));
  return std::nullopt;
}

// The choice is stored unchecked; adapterEcho() checks it when reading.
void Settings::setAdapterEcho(const QString& choice) {
  store(kEchoKey, choice);
}

std::optional<int> Settings::capturesKept() const {
  const auto n = whole(kCapturesKey);
  // A missing value passes straight through, whole() having noted whatever was wrong with it. 1
  // and 100 are returned; 0 and 101 get the note below.
  if (!n || (*n >= 1 && *n <= kMostCapturesKept)) return n;
  Ignore(kCapturesKey, QStringLiteral("%1 is not between 1 and %2").arg(*n).arg(kMostCapturesKept));
  return std::nullopt;
}

void Settings::setCapturesKept(int n) {
  store(kCapturesKey, QString::number(n));
}

void Settings::forget() {
  // The version and language keys are left out on purpose of the list, so they survive. A new
  // setting must be added here to be forgotten. Each key is a separate save, and the signal
  // follows even when a save failed.
  for (const QString& key : {kPortKey, kIdKey, kBaudKey, kCareFileKey, kCareFolderKey, kFilterKey,
                             kLineLimitKey, kEchoKey, kCapturesKey})
    store(key, QVariant());
  emit forgotten();
}

}  // namespace k9t
