// What the program remembers between runs, beside the language: the last
// connection that reached "连接成功！", the care tools' last folder and
// file, the traffic monitor's filter and line limit, how the adapter's
// echo is taken, and how many captures the auto-run monitor keeps. It all goes into
// the program's settings file (ProgramSettingsPath() of settings_file.h), the one
// the language choice is kept in.
//
// A file that cannot be read, is not a settings file, or comes from a later
// version of the program (its "version" is higher than kVersion) is ignored,
// and so is a value of the wrong type: each with a note in the log
// (category "k9t.settings"), never a message in the window. A later
// version's file is not written either, so that the newer program keeps
// what it wrote.
#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace k9t {

class Settings : public QObject {
  Q_OBJECT
 public:
  static constexpr int kVersion = 1;

  struct Connection {
    QString port, id, baud;
  };

  // The last connection remembered; its texts as they were typed. Whether
  // they still make a connection is the main screen's to check.
  std::optional<Connection> connection() const;
  void setConnection(const Connection& connection);

  // The care tools' last file and the folder their file dialogs start in.
  QString careFile() const;
  QString careFolder() const;
  // A file read or written: it and its folder are remembered.
  void setCareFile(const QString& path);
  void setCareFolder(const QString& folder);

  // The traffic monitor's filter (true: only errors) and line limit.
  std::optional<bool> monitorErrorsOnly() const;
  std::optional<int> monitorLineLimit() const;
  void setMonitorErrorsOnly(bool errorsOnly);
  void setMonitorLineLimit(int lines);

  // How the adapter's echo is taken: "detect", "remove" or "keep"
  // (adapter_echo.h); nothing when not chosen.
  std::optional<QString> adapterEcho() const;
  void setAdapterEcho(const QString& choice);

  // How many captures the auto-run monitor keeps (1 to kMostCapturesKept).
  static constexpr int kMostCapturesKept = 100;
  std::optional<int> capturesKept() const;
  void setCapturesKept(int n);

  // Forgets all of the above; the language stays as chosen. forgotten()
  // follows, so that an open window can put its own defaults back.
  void forget();

  // A value that was read but cannot be used: ignored, with a note.
  static void Ignore(const QString& key, const QString& why);

 signals:
  void forgotten();

 private:
  // A text value as the file holds it; nothing when it is missing, of
  // another type or the file is not usable.
  std::optional<QString> text(const QString& key) const;
  std::optional<int> whole(const QString& key) const;
  void store(const QString& key, const QVariant& value);
};

}  // namespace k9t
