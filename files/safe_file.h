// Every file the program writes (backups, saved texts) and every file it
// reads goes through here.
//
// Writing: a target that exists and is no regular file (a device, a FIFO, a
// socket, a folder) is refused before anything is created. Otherwise the
// bytes go to a new temporary file in the target's folder, every write's
// result is checked, the data is synced to the disk and the file closed,
// and only then does it take the target's name. When any step fails the
// temporary goes, the old file stays as it was and the reason is told in
// words (disk full, no permission, read-only, ...).
//
// Reading: only a regular file is read, checked on the open descriptor; the
// open never waits for a FIFO's writer or a device, and no more than a bound
// is read, whatever size the file system reports.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace k9t::files {

// The steps of writing the temporary file, each as the system does it. Each
// returns 0 or the error number (errno values, also on Windows). A test
// puts in steps that fail on purpose.
class WriteSteps {
 public:
  virtual ~WriteSteps() = default;
  // A new file, created exclusively; EEXIST when the name is taken.
  virtual int create(const QString& path, int* fd);
  // Writes some of `size` bytes; `written` tells how many.
  virtual int write(int fd, const char* data, qint64 size, qint64* written);
  // Flushes the file's data to the disk.
  virtual int sync(int fd);
  virtual int close(int fd);
  // Gives `from` the name `to`, replacing a file of that name at once.
  virtual int replace(const QString& from, const QString& to);
};

// Writes `bytes` as the whole content of `path`. On failure returns false
// with the reason in `error`, naming the file and whether the old one is
// still there.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error,
               WriteSteps* steps = nullptr);

// Far larger than any file the program reads.
inline constexpr qint64 kReadLimit = qint64{4} << 20;

// The whole content of a regular file of at most `limit` bytes; nothing
// with the reason in `error`, naming the file, otherwise.
std::optional<QByteArray> ReadFile(const QString& path, QString* error,
                                   qint64 limit = kReadLimit);

// The system's error number in the words the program shows.
QString DescribeError(int error);

}  // namespace k9t::files
