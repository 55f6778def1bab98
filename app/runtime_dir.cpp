#include "app/runtime_dir.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace k9t {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

QString UserName() {
  // Goes by the effective user, as OursAlone does, and uses the number when the account has no
  // entry.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
    return QFile::decodeName(pw->pw_name);
  return QString::number(geteuid());
}

// Qt takes a runtime directory that is this user's and 0700, nothing else.
bool OursAlone(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == geteuid() && (st.st_mode & 0777) == 0700;
}

}  // namespace
#endif

std::unique_ptr<QTemporaryDir> ProvideRuntimeDir() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  const QString shared = QDir::temp().filePath(QStringLiteral("runtime-") + UserName());
  ::mkdir(QFile::encodeName(shared).constData(), 0700);  // may exist already
  if (OursAlone(shared)) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    return nullptr;
  }
  auto own =
      std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("k9t-runtime-XXXXXX")));
  // Returning here destroys the temporary folder and leaves the environment untouched.
  if (!own->isValid() || !OursAlone(own->path())) return nullptr;  // Qt warns as before
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own->path()));
  return own;
#else
  return nullptr;
#endif
}

}  // namespace k9t
