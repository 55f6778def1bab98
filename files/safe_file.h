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
  // Opens `path` to add to its end, creating it when missing; never cuts
  // it short and never waits for a FIFO's reader.
  virtual int openToAppend(const QString& path, int* fd);
};

// Writes `bytes` as the whole content of `path`. On failure returns false
// with the reason in `error`, naming the file and whether the old one is
// still there.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error,
               WriteSteps* steps = nullptr);

// A log that grows while the program runs: every write goes to the end of
// the file (an existing file keeps what it had), every write's result is
// checked, and the file never grows past a bound. Only a regular file is
// written: a device, a FIFO or a folder is refused before anything is
// written or created.
class AppendFile {
 public:
  enum class Result {
    Written,  // all of it
    AtBound,  // the whole lines that fit went in; the rest would pass the bound
    Failed,   // the system refused a write (disk full, ...): the file has what went before
  };

  explicit AppendFile(WriteSteps* steps = nullptr);
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // At most `limit` bytes, counting what the file already holds.
  bool Open(const QString& path, qint64 limit, QString* error);
  // Appends `bytes`, lines ending in '\n'. At the bound only the lines that
  // fit whole are written; after a failure the file is closed.
  Result Append(const QByteArray& bytes, QString* error);
  // Syncs and closes; false with the reason when the last data may be lost.
  bool Close(QString* error);

  bool isOpen() const { return fd_ >= 0; }
  qint64 size() const { return size_; }
  qint64 limit() const { return limit_; }
  const QString& path() const { return path_; }

 private:
  WriteSteps system_;
  WriteSteps* steps_;
  int fd_ = -1;
  qint64 size_ = 0;
  qint64 limit_ = 0;
  QString path_;
};

// Far larger than any file the program reads.
inline constexpr qint64 kReadLimit = qint64{4} << 20;

// The whole content of a regular file of at most `limit` bytes; nothing
// with the reason in `error`, naming the file, otherwise.
std::optional<QByteArray> ReadFile(const QString& path, QString* error, qint64 limit = kReadLimit);

// The system's error number in the words the program shows.
QString DescribeError(int error);

}  // namespace k9t::files
