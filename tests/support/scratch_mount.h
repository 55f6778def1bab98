// A small tmpfs of a test's own, mounted in its temporary folder: a disk
// that really fills up or is really read-only, where the test may mount one
// (root with the right to mount); otherwise the test skips that case.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>

namespace k9t::testing {

class ScratchMount {
 public:
  // `options` as mount(8) takes them for tmpfs, e.g. "size=64k".
  ScratchMount(const QString& path, const char* options) : path_(path) {
    QDir().mkpath(path);
    mounted_ = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) == 0;
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  // From now on nothing on it can be written, not even by root.
  bool makeReadOnly() {
    return mounted_ && ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QString path_;
  bool mounted_ = false;
};

}  // namespace k9t::testing
