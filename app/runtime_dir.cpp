#include "runtime_dir.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace k9t {

std::unique_ptr<QTemporaryDir> ProvideRuntimeDir() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  auto dir =
      std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("k9t-runtime-XXXXXX")));
  if (!dir->isValid()) return nullptr;  // Qt falls back to its own, and says so
  // QTemporaryDir creates it for its owner only; Qt insists on exactly 0700.
  QFile::setPermissions(dir->path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
  return dir;
#else
  return nullptr;
#endif
}

}  // namespace k9t
