/*
 * Replaces, extends and reads files without waiting on things that are not regular files, and
 * words each failure for the operator. WriteFile fills a temporary file beside the target, syncs
 * and closes it, and only then renames it over the target, which stays untouched until that step.
 * AppendFile holds one descriptor from Open to Close and counts the size against a bound. ReadFile
 * judges the descriptor it opened before reading. The system calls exist once for Windows and once
 * for POSIX; their failures are brought to errno values, which DescribeError puts into words.
 */
#include "files/safe_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace k9t::files {
namespace {

// Missing means that nothing has the name, Unknown that looking at it failed. Both write paths go
// on with either and leave it to the open to give the reason.
enum class Kind { Missing, Regular, Folder, Device, Fifo, Socket, Other, Unknown };

QString Quoted(const QString& path) {
  return QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
}

QString KindWords(Kind kind) {
  switch (kind) {
    case Kind::Folder:
      return QCoreApplication::translate("k9t::Files", "这是一个文件夹，不是普通文件");
    case Kind::Device:
      return QCoreApplication::translate("k9t::Files", "这是一个设备，不是普通文件");
    case Kind::Fifo:
      return QCoreApplication::translate("k9t::Files", "这是一个 FIFO（命名管道），不是普通文件");
    case Kind::Socket:
      return QCoreApplication::translate("k9t::Files", "这是一个套接字，不是普通文件");
    // Also serves Unknown, which ReadFile passes on when the opened descriptor cannot be examined.
    default:
      return QCoreApplication::translate("k9t::Files", "这不是普通文件");
  }
}

#ifdef Q_OS_WIN

std::wstring Native(const QString& path) {
  return QDir::toNativeSeparators(path).toStdWString();
}

// Folds Windows errors into the errno values DescribeError knows. A file locked by another program
// comes out as EACCES and so reads as missing permission; an error not listed here becomes EIO.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      return EIO;
  }
}

Kind KindOfHandle(HANDLE h) {
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK: {
      // The disk type covers folders as well as files, so the attributes have to tell them apart.
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(h, &info)) return Kind::Unknown;
      return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Regular;
    }
    case FILE_TYPE_CHAR:
      return Kind::Device;
    case FILE_TYPE_PIPE:
      return Kind::Fifo;
    default:
      return Kind::Other;
  }
}

// What the name stands for, looked at without reading or waiting: a handle
// that may neither read nor write.
Kind KindOf(const QString& path, int* error) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it a folder would
  // end as Unknown and not be named as one.
  const HANDLE h =
      CreateFileW(Native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(GetLastError());
    return *error == ENOENT ? Kind::Missing : Kind::Unknown;
  }
  const Kind kind = KindOfHandle(h);
  CloseHandle(h);
  return kind;
}

Kind KindOfOpen(int fd) {
  // The handle still belongs to the descriptor and must not be closed on its own.
  return KindOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

int OpenForReading(const QString& path, int* fd) {
  // _O_BINARY keeps line ends and Ctrl-Z bytes as they are in the file, and _SH_DENYNO lets other
  // programs go on using it. The call returns the errno value itself, 0 for success.
  return _wsopen_s(fd, Native(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
}

qint64 ReadSome(int fd, char* into, qint64 size) {
  // _read counts in 32 bits, so one request is capped at 1 GiB. ReadFile loops, so a short read
  // does no harm.
  return _read(fd, into, static_cast<unsigned int>(std::min<qint64>(size, 1 << 30)));
}

void CloseQuietly(int fd) {
  _close(fd);
}

void SyncFolder(const QString&) {}  // NTFS records the rename with the data

qint64 SizeOfOpen(int fd) {
  return _filelengthi64(fd);
}

void KeepMode(int, const QString&) {}

#else

Kind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::Regular;
  if (S_ISDIR(mode)) return Kind::Folder;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return Kind::Device;
  if (S_ISFIFO(mode)) return Kind::Fifo;
  if (S_ISSOCK(mode)) return Kind::Socket;
  return Kind::Other;
}

// What the name stands for, symbolic links followed.
Kind KindOf(const QString& path, int* error) {
  struct stat st {};
  // `error` is set only on failure. A path that runs through something that is no folder gives
  // ENOTDIR, which counts as Unknown and not as Missing.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    *error = errno;
    return errno == ENOENT ? Kind::Missing : Kind::Unknown;
  }
  return KindOfMode(st.st_mode);
}

Kind KindOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Kind::Unknown;
  return KindOfMode(st.st_mode);
}

// Without O_NONBLOCK opening a FIFO waits for a writer, and some devices
// wait for a carrier; a regular file reads the same either way.
int OpenForReading(const QString& path, int* fd) {
  *fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return *fd < 0 ? errno : 0;
}

qint64 ReadSome(int fd, char* into, qint64 size) {
  qint64 n = 0;
  // A signal can interrupt the call before any byte has moved; that is no failure, so the call is
  // repeated.
  do {
    n = ::read(fd, into, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  return n;
}

void CloseQuietly(int fd) {
  ::close(fd);
}

qint64 SizeOfOpen(int fd) {
  struct stat st {};
  // -1 stands for a size that could not be read; AppendFile::Open tests for it.
  return ::fstat(fd, &st) == 0 ? static_cast<qint64>(st.st_size) : -1;
}

// The rename itself on the disk, not only the data: best effort.
void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Nothing is reported, because the rename has already taken place by now.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A replaced file keeps who may read it.
void KeepMode(int fd, const QString& old) {
  struct stat st {};
  // The mask keeps the permission bits and drops the file type. fchmod is not cut by the umask,
  // unlike the mode given at creation. The owner is not carried over.
  if (::stat(QFile::encodeName(old).constData(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
}

#endif

// A name beside the target that no one else uses: "./.name.k9t-1a2b3c4d".
QString TemporaryName(const QFileInfo& target) {
  // The name lies in the target's own folder because a rename cannot cross file systems. The
  // number is padded to eight digits, 2f becoming 0000002f; a clash is still possible and is
  // handled where the file is created.
  return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
         QStringLiteral(".k9t-") +
         QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
}

// The file a name finally stands for: a link to a file is written through,
// so that the link stays.
QString Resolved(const QString& path) {
  QFileInfo info(path);
  if (info.isSymLink()) {
    // This is empty when the chain of links ends at nothing. With a -> b -> c and c missing, the
    // loop below takes two hops and the result is c. The hop limit ends a circle of links.
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty()) return target;
    // A link to nothing yet: the file is made where it points, and the
    // link stays a link. Followed as the system follows links, so far.
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
      info = QFileInfo(info.symLinkTarget());
    if (!info.isSymLink()) return info.absoluteFilePath();
  }
  return info.absoluteFilePath();
}

}  // namespace

#ifdef Q_OS_WIN

int WriteSteps::create(const QString& path, int* fd) {
  // _O_EXCL makes an existing name fail with EEXIST, which WriteFile answers with another name.
  return _wsopen_s(fd, Native(path).c_str(),
                   _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO,
                   _S_IREAD | _S_IWRITE);
}

int WriteSteps::write(int fd, const char* data, qint64 size, qint64* written) {
  const int n = _write(fd, data, static_cast<unsigned int>(std::min<qint64>(size, 1 << 30)));
  if (n < 0) return errno;
  *written = n;
  return 0;
}

int WriteSteps::sync(int fd) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) ? 0
                                                                        : ErrnoOf(GetLastError());
}

int WriteSteps::close(int fd) {
  return _close(fd) == 0 ? 0 : errno;
}

int WriteSteps::openToAppend(const QString& path, int* fd) {
  // _SH_DENYWR lets other programs read the record while it grows but keeps them from opening it
  // for writing.
  return _wsopen_s(fd, Native(path).c_str(),
                   _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _SH_DENYWR,
                   _S_IREAD | _S_IWRITE);
}

int WriteSteps::replace(const QString& from, const QString& to) {
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on the disk. As copying is
  // not allowed by the flags, a move to another volume fails.
  return MoveFileExW(Native(from).c_str(), Native(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : ErrnoOf(GetLastError());
}

#else

// O_EXCL refuses a name that exists, even as a link, so no other file is opened by mistake. The
// umask still cuts the mode 0666.
int WriteSteps::create(const QString& path, int* fd) {
  *fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return *fd < 0 ? errno : 0;
}

// May take fewer bytes than offered, so callers loop on `written`, which is left alone on failure.
int WriteSteps::write(int fd, const char* data, qint64 size, qint64* written) {
  qint64 n = 0;
  do {
    n = ::write(fd, data, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  *written = n;
  return 0;
}

int WriteSteps::sync(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

int WriteSteps::close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

// O_NONBLOCK makes opening a FIFO without a reader fail at once where it would otherwise wait.
// O_APPEND puts each write at the current end of the file.
int WriteSteps::openToAppend(const QString& path, int* fd) {
  *fd = ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  return *fd < 0 ? errno : 0;
}

int WriteSteps::replace(const QString& from, const QString& to) {
  // rename swaps the name in one step: whoever opens the target gets either the old file or the
  // new one.
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
             ? 0
             : errno;
}

#endif

QString DescribeError(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return QCoreApplication::translate("k9t::Files", "磁盘已满");
    case EACCES:
    case EPERM:
      return QCoreApplication::translate("k9t::Files", "没有权限");
    case EROFS:
      return QCoreApplication::translate("k9t::Files", "磁盘或文件夹是只读的");
    case ENOENT:
      return QCoreApplication::translate("k9t::Files", "文件或文件夹不存在");
    case EISDIR:
      return KindWords(Kind::Folder);
    case EIO:
      return QCoreApplication::translate("k9t::Files", "磁盘读写出错");
    default:
      return qt_error_string(error);
  }
}

// `error` is written only on failure and must then point to a string. Null `steps` selects the
// system's own calls. Messages name the path as given, not the file a link led to.
bool WriteFile(const QString& path, const QByteArray& bytes, QString* error, WriteSteps* steps) {
  WriteSteps system;
  if (!steps) steps = &system;
  const QString target = Resolved(path);
  const auto fail = [&](const QString& why, bool oldKept) {
    *error = oldKept
                 ? QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2。原有文件保持不变")
                       .arg(Quoted(path), why)
                 : QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
                       .arg(Quoted(path), why);
    return false;
  };

  int err = 0;
  const Kind kind = KindOf(target, &err);
  const bool existed = kind != Kind::Missing;
  if (kind != Kind::Missing && kind != Kind::Regular && kind != Kind::Unknown)
    return fail(
        QCoreApplication::translate("k9t::Files", "%1，未写入任何内容").arg(KindWords(kind)),
        false);
  const QFileInfo info(target);
  if (!QFileInfo(info.absolutePath()).isDir())
    return fail(QCoreApplication::translate("k9t::Files", "文件夹%1不存在")
                    .arg(Quoted(info.absolutePath())),
                false);

  QString temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(info);
    err = steps->create(temporary, &fd);
    // Only a name already taken is worth another try. After 100 of them EEXIST is reported like
    // any other error.
    if (err != EEXIST) break;
  }
  if (err != 0) return fail(DescribeError(err), existed);
  // Done before the rename, so that the new file never stands under the target's name with other
  // permissions.
  if (existed) KeepMode(fd, target);

  const auto abandon = [&](int why) {
    // Closed before the removal, since Windows does not delete a file held open this way. After
    // the regular close below fd is -1, which prevents a second close.
    if (fd >= 0) CloseQuietly(fd);
    QFile::remove(temporary);
    return fail(DescribeError(why), existed);
  };
  // Goes on after a partial write: if 6 of 10 bytes are taken, the next call offers 4 from offset
  // 6. Empty input skips the loop and leaves an empty file.
  for (qint64 done = 0; done < bytes.size();) {
    qint64 written = 0;
    err = steps->write(fd, bytes.constData() + done, bytes.size() - done, &written);
    if (err == 0 && written <= 0) err = EIO;  // the system took nothing and said nothing
    if (err != 0) return abandon(err);
    done += written;
  }
  // The data must be on the disk before the rename; otherwise a power loss could leave the
  // target's name on a file with missing content.
  if ((err = steps->sync(fd)) != 0) return abandon(err);
  // Some file systems, network ones above all, report a failed write only here, so the result
  // counts as much as that of the writes.
  err = steps->close(fd);
  fd = -1;
  if (err != 0) return abandon(err);
  if ((err = steps->replace(temporary, target)) != 0) return abandon(err);
  SyncFolder(info.absolutePath());
  return true;
}

// Without given steps the pointer leads into this same object. Given ones have to outlive it,
// because the destructor uses them.
AppendFile::AppendFile(WriteSteps* steps) : steps_(steps ? steps : &system_) {}

AppendFile::~AppendFile() {
  if (fd_ >= 0) {
    // Errors are lost here; only Close() can report that the last data did not reach the disk.
    steps_->sync(fd_);
    steps_->close(fd_);
  }
}

bool AppendFile::Open(const QString& path, qint64 limit, QString* error) {
  const auto fail = [&](const QString& why) {
    *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2").arg(Quoted(path), why);
    return false;
  };
  // Refused before any member changes, so the record under way is not disturbed.
  if (fd_ >= 0) return fail(QCoreApplication::translate("k9t::Files", "记录已在进行"));
  const QString target = Resolved(path);
  int err = 0;
  const Kind kind = KindOf(target, &err);
  if (kind != Kind::Missing && kind != Kind::Regular && kind != Kind::Unknown)
    return fail(
        QCoreApplication::translate("k9t::Files", "%1，未写入任何内容").arg(KindWords(kind)));
  if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
    return fail(QCoreApplication::translate("k9t::Files", "文件夹%1不存在")
                    .arg(Quoted(QFileInfo(target).absolutePath())));
  int fd = -1;
  if ((err = steps_->openToAppend(target, &fd)) != 0) return fail(DescribeError(err));
  // What was opened, not what the name stood for a moment ago.
  if (const Kind opened = KindOfOpen(fd); opened != Kind::Regular) {
    // Unknown, let through before the open, is refused here: only a descriptor known to be a
    // regular file is kept.
    steps_->close(fd);
    return fail(
        QCoreApplication::translate("k9t::Files", "%1，未写入任何内容").arg(KindWords(opened)));
  }
  const qint64 size = SizeOfOpen(fd);
  // A file exactly at the limit is refused too, as not one more byte would fit.
  if (size < 0 || size >= limit) {
    steps_->close(fd);
    return fail(
        size < 0
            ? DescribeError(EIO)
            : QCoreApplication::translate("k9t::Files", "文件已有 %1 字节，达到上限").arg(size));
  }
  // Members are set only after every check has passed, so a failed Open leaves the object closed.
  fd_ = fd;
  size_ = size;
  limit_ = limit;
  path_ = path;
  return true;
}

AppendFile::Result AppendFile::Append(const QByteArray& bytes, QString* error) {
  if (fd_ < 0) {
    *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
                 .arg(Quoted(path_), QCoreApplication::translate("k9t::Files", "文件未打开"));
    return Result::Failed;
  }
  qsizetype length = bytes.size();
  const bool fits = size_ + length <= limit_;
  if (!fits) {
    // The whole lines that fit under the bound.
    const qsizetype room = static_cast<qsizetype>(limit_ - size_);
    // With limit 100, size 92 and 15 bytes whose line ends are at 4, 9 and 14, room is 8; the
    // search back from index 7 finds 4, so 5 bytes are written. Without a line end the result is
    // -1 + 1, nothing. Room 0 must not reach the search, because position -1 means the last byte
    // there.
    length = room > 0 ? bytes.lastIndexOf('\n', room - 1) + 1 : 0;
  }
  for (qsizetype done = 0; done < length;) {
    qint64 written = 0;
    int err = steps_->write(fd_, bytes.constData() + done, length - done, &written);
    if (err == 0 && written <= 0) err = EIO;
    if (err != 0) {
      // A failed write ends the record: later calls find the file not open. What was already
      // written stays in it.
      CloseQuietly(fd_);
      fd_ = -1;
      *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
                   .arg(Quoted(path_), DescribeError(err));
      return Result::Failed;
    }
    done += written;
    // Counted after each partial write, so that the bound stays right for the next block.
    size_ += written;
  }
  // At the bound the file stays open; closing it is left to the caller.
  return fits ? Result::Written : Result::AtBound;
}

bool AppendFile::Close(QString* error) {
  // Closing twice is no error, and neither is closing after a failed Append, which has already
  // reported its reason.
  if (fd_ < 0) return true;
  int err = steps_->sync(fd_);
  // Closed even when the sync failed, so the descriptor is not leaked. If both fail, the sync
  // error is the one told.
  const int closed = steps_->close(fd_);
  fd_ = -1;
  if (err == 0) err = closed;
  if (err == 0) return true;
  *error = QCoreApplication::translate("k9t::Files", "无法写入文件%1：%2")
               .arg(Quoted(path_), DescribeError(err));
  return false;
}

std::optional<QByteArray> ReadFile(const QString& path, QString* error, qint64 limit) {
  const auto fail = [&](const QString& why) {
    *error = QCoreApplication::translate("k9t::Files", "无法读取文件%1：%2").arg(Quoted(path), why);
    return std::nullopt;
  };
  int fd = -1;
  if (const int err = OpenForReading(path, &fd); err != 0) {
    // A socket cannot be opened at all, and on Windows neither a folder:
    // told by what it is rather than by the error of the open.
    int ignored = 0;
    const Kind kind = KindOf(path, &ignored);
    if (kind != Kind::Regular && kind != Kind::Missing && kind != Kind::Unknown)
      return fail(KindWords(kind));
    return fail(DescribeError(err));
  }
  const Kind kind = KindOfOpen(fd);
  // Checked on the open descriptor, so the answer holds for what is about to be read even if the
  // name has changed hands.
  if (kind != Kind::Regular) {
    CloseQuietly(fd);
    return fail(KindWords(kind));
  }
  QByteArray content;
  constexpr qint64 kChunk = 64 * 1024;
  for (;;) {
    // At most one byte past the limit is asked for: enough to know.
    const qint64 room = std::min(kChunk, limit + 1 - content.size());
    // With limit 100 the first request is for 101 bytes. A file of 100 bytes gives 100, then a
    // request for 1 gives 0 and the content is complete; a file of 101 bytes is over the limit at
    // once.
    const qsizetype before = content.size();
    content.resize(before + room);
    const qint64 n = ReadSome(fd, content.data() + before, room);
    if (n < 0) {
      // Saved first, because closing may overwrite errno.
      const int err = errno;
      CloseQuietly(fd);
      return fail(DescribeError(err));
    }
    // Cuts off the part of the chunk that was not filled, since a read may return less than asked.
    // Only a read of 0 bytes ends the file.
    content.resize(before + n);
    if (n == 0) break;
    if (content.size() > limit) {
      CloseQuietly(fd);
      // A limit of whole mebibytes is told in MB: 5242880 reads as 5 MB, while 1500 is told in
      // bytes.
      const bool mb = limit % (1 << 20) == 0;
      return fail(
          mb ? QCoreApplication::translate("k9t::Files", "文件太大：超过 %1 MB").arg(limit >> 20)
             : QCoreApplication::translate("k9t::Files", "文件太大：超过 %1 字节").arg(limit));
    }
  }
  CloseQuietly(fd);
  return content;
}

}  // namespace k9t::files
