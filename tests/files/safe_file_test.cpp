// The one writer and the one reader, on real files, folders, FIFOs,
// sockets and device nodes in the test's own folder: a write that cannot
// finish leaves the old file byte for byte as it was, no temporary behind
// and the reason in words; a read takes only a regular file up to its
// bound and never waits.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/safe_file.h"
#include "tests/support/scratch_mount.h"

namespace k9t::files {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPeakAllowanceKb = 32 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Asked in an #if of its own: a preprocessor without __has_feature cannot parse the call, not even
// behind a defined() test in the same condition.
constexpr qint64 kPeakAllowanceKb = 32 * 1024;
#else
constexpr qint64 kPeakAllowanceKb = 8 * 1024;
#endif
#else
// In kB, the unit PeakKb() returns, so 8 * 1024 lets the peak grow by just under 8 MB during one
// read.
constexpr qint64 kPeakAllowanceKb = 8 * 1024;
#endif


using k9t::testing::ScratchMount;

// Repeats one 35-byte line and cuts it to the exact size: 700 bytes are 20 whole lines, 101 bytes
// are three lines short of their last 4 bytes, and 0 gives an empty array. Equal sizes give equal
// bytes, so a test can call it again for the expected content. A shorter payload is a prefix of a
// longer one, so two of them differ in length alone.
QByteArray Payload(qsizetype size) {
  QByteArray b;
  b.reserve(size);
  while (b.size() < size) b.append("{\"number\": 40001, \"value\": 12345},\n");
  b.truncate(size);
  return b;
}

// Uses plain QFile, so preparing a case does not depend on the writer under test. A failed ASSERT
// leaves this function only; the calling test goes on with the failure recorded.
void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The marker text keeps a missing or locked file from passing for an empty one when the result is
// compared.
QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The writer's temporaries anywhere below `dir`.
QStringList Temporaries(const QString& dir) {
  QStringList found;
  // Hidden is needed for names that begin with a dot, and System for FIFOs, sockets, device nodes
  // and broken links; without them a leftover could go unlisted.
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    // The whole path is searched, not just the name, so a file inside a folder with such a name
    // counts too.
    if (p.contains(".k9t-")) found.append(p);
  }
  return found;
}

bool IsCharDevice(const QString& path) {
  // lstat does not follow links, so a link put in the node's place gives false even if it leads to
  // a device. A path that is gone gives false as well.
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The system's steps, failing where a test says: a write once `failAt`
// bytes have gone (the disk full at that byte), the sync, or the close.
class FailingSteps : public WriteSteps {
 public:
  // Negative means no write is made to fail; 0 refuses the very first byte.
  qint64 failAt = -1;
  // An errno value to report in place of the sync; 0 lets the real step run. closeError below
  // works the same way for its result.
  int syncError = 0;
  int closeError = 0;

  // A request that crosses the limit is shortened, not refused. With failAt 4096 and one request
  // for 49152 bytes, the first call passes on 4096 and succeeds, and the following call returns
  // ENOSPC. The caller therefore meets a short write before the error and has to carry on from
  // `written`.
  int write(int fd, const char* data, qint64 size, qint64* written) override {
    if (failAt >= 0) {
      if (done_ >= failAt) return ENOSPC;
      size = std::min(size, failAt - done_);
    }
    const int error = WriteSteps::write(fd, data, size, written);
    if (error == 0) done_ += *written;
    return error;
  }
  int sync(int fd) override { return syncError ? syncError : WriteSteps::sync(fd); }
  int close(int fd) override {
    // The real close comes first even when an error is to be reported, otherwise the descriptor
    // would stay open for the rest of the run.
    const int error = WriteSteps::close(fd);
    return closeError ? closeError : error;
  }

 private:
  // Bytes that really went out, added up over the object's whole life and not reset between files;
  // one object therefore serves one WriteFile call.
  qint64 done_ = 0;
};

// Where a case writes, made ready in the test's folder; `skip` set when
// this machine cannot make it.
struct Arranged {
  QString target;
  QString skip;
};

// GoogleTest builds a new fixture for each TEST_F, so every test has its own folder. The cases of
// one table share it and have to tidy up after themselves.
class Writer : public ::testing::Test {
 public:
  QTemporaryDir dir;
  const QByteArray old = Payload(700);
  // 49152 bytes: well past the 4096-byte failure point, and of a different length from `old`, so a
  // partly replaced file cannot equal either.
  const QByteArray fresh = Payload(48 * 1024);
};

TEST_F(Writer, WhatCannotBeWrittenWholeLeavesTheOldFileAndSaysWhy) {
  std::unique_ptr<ScratchMount> mount;
  const struct Case {
    const char* name;
    // The mount is handed in by reference because it must outlive the arranging function: the
    // target lies inside it while the write and the checks run.
    std::function<Arranged(Writer&, std::unique_ptr<ScratchMount>&)> arrange;
    FailingSteps steps;
    const char16_t* reason;
    bool oldFile;  // the target held the old file
    bool device;   // the target is a device node and must stay one
  } cases[] = {
      {"a full file system",
       [](Writer& t, std::unique_ptr<ScratchMount>& m) -> Arranged {
         const QString root = t.dir.filePath("full");
         // The new text of 48 kB would fit into an empty 64 kB file system, which is why the
         // filler has to take the remaining room.
         m = std::make_unique<ScratchMount>(root, "size=64k");
         if (!m->mounted()) return {{}, "no tmpfs may be mounted here"};
         Put(root + "/prev.json", t.old);
         // The rest of the disk filled up.
         const int fd = ::open(QFile::encodeName(root + "/filler").constData(),
                               O_WRONLY | O_CREAT, 0644);
         const QByteArray block(4096, 'x');
         while (::write(fd, block.constData(), block.size()) > 0) {
         }
         ::close(fd);
         return {root + "/prev.json", {}};
       },
       {},
       u"磁盘已满",
       true,
       false},
      {"the disk full at the first byte",
       [](Writer& t, auto&) -> Arranged {
         Put(t.dir.filePath("prev.json"), t.old);
         return {t.dir.filePath("prev.json"), {}};
       },
       [] {
         // Built by a function called on the spot: a class with virtual methods and a private
         // member is no aggregate, so its fields cannot be set in braces.
         FailingSteps s;
         s.failAt = 0;
         return s;
       }(),
       u"磁盘已满",
       true,
       false},
      {"the disk full at byte 4096",
       [](Writer& t, auto&) -> Arranged {
         Put(t.dir.filePath("prev.json"), t.old);
         return {t.dir.filePath("prev.json"), {}};
       },
       [] {
         FailingSteps s;
         // Falls inside the 49152 bytes, so part of the new text is already out when the failure
         // comes.
         s.failAt = 4096;
         return s;
       }(),
       u"磁盘已满",
       true,
       false},
      {"the disk full at the flush",
       [](Writer& t, auto&) -> Arranged {
         Put(t.dir.filePath("prev.json"), t.old);
         return {t.dir.filePath("prev.json"), {}};
       },
       [] {
         FailingSteps s;
         // Here every write succeeds and only the sync reports the full disk, so a writer that
         // looked at the writes alone would take the file for finished.
         s.syncError = ENOSPC;
         return s;
       }(),
       u"磁盘已满",
       true,
       false},
      {"a new file on a disk full at the flush",
       [](Writer& t, auto&) -> Arranged { return {t.dir.filePath("new.json"), {}}; },
       [] {
         FailingSteps s;
         // With no earlier file there is nothing to preserve; the loop checks instead that no
         // regular file appears at the target.
         s.syncError = ENOSPC;
         return s;
       }(),
       u"磁盘已满",
       false,
       false},
      {"an error at the close",
       [](Writer& t, auto&) -> Arranged {
         Put(t.dir.filePath("prev.json"), t.old);
         return {t.dir.filePath("prev.json"), {}};
       },
       [] {
         FailingSteps s;
         s.closeError = EIO;
         return s;
       }(),
       u"磁盘读写出错",
       true,
       false},
      {"a device node",
       [](Writer& t, auto&) -> Arranged {
         // A node in the test's folder stands in for the one under /dev, so a writer that replaced
         // its target would damage only this copy.
         const QString node = t.dir.filePath("full-device");
         // The numbers of the system's "full" device, made here.
         if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
           return {{}, "device nodes can be made by root only"};
         return {node, {}};
       },
       {},
       u"设备",
       false,
       true},
      {"a FIFO",
       [](Writer& t, auto&) -> Arranged {
         const QString fifo = t.dir.filePath("fifo");
         // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
         // return one. Nothing reads the FIFO, so a plain blocking open for writing would hang
         // here.
         EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
         return {fifo, {}};
       },
       {},
       u"FIFO",
       false,
       false},
      {"a read-only folder",
       [](Writer& t, std::unique_ptr<ScratchMount>& m) -> Arranged {
         const QString root = t.dir.filePath("readonly");
         m = std::make_unique<ScratchMount>(root, "size=64k");
         if (m->mounted()) {
           // The old file has to go in before the mount turns read-only.
           Put(root + "/prev.json", t.old);
           if (!m->makeReadOnly()) return {{}, "the tmpfs cannot be made read-only"};
           return {root + "/prev.json", {}};
         }
         // Permission bits do not hold root back, so without a mount the case can only be tried as
         // an ordinary user.
         if (::geteuid() == 0) return {{}, "root writes into any folder and may not mount"};
         Put(root + "/prev.json", t.old);
         QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner);
         return {root + "/prev.json", {}};
       },
       {},
       u"只读",
       true,
       false},
      {"a missing folder",
       [](Writer& t, auto&) -> Arranged { return {t.dir.filePath("no/such/new.json"), {}}; },
       {},
       u"不存在",
       false,
       false},
      {"a folder",
       [](Writer& t, auto&) -> Arranged {
         QDir(t.dir.path()).mkdir("folder");
         return {t.dir.filePath("folder"), {}};
       },
       {},
       u"文件夹",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets go of the previous case's mount before the next is arranged; assigning a new one over
    // it would build the new before destroying the old.
    mount.reset();
    const Arranged a = c.arrange(*this, mount);
    if (!a.skip.isEmpty()) {
      std::cout << "[ skipped  ] " << c.name << ": " << a.skip.toStdString() << "\n";
      continue;
    }
    // A copy, since the table is const and the steps count bytes as they run.
    FailingSteps steps = c.steps;
    QString error;
    EXPECT_FALSE(WriteFile(a.target, fresh, &error, &steps));
    EXPECT_TRUE(error.contains(QString::fromUtf16(c.reason))) << error.toStdString();
    EXPECT_TRUE(error.contains(QFileInfo(a.target).fileName())) << error.toStdString();
    if (c.oldFile) {
      EXPECT_EQ(Content(a.target), old);
      EXPECT_TRUE(error.contains(u"原有文件保持不变")) << error.toStdString();
    } else if (!c.device) {
      EXPECT_FALSE(QFileInfo(a.target).isFile()) << "a file was left at the target";
    }
    if (c.device) {
      EXPECT_TRUE(IsCharDevice(a.target));
    }
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
    // Gives back the write permission the read-only case may have taken away; without it the
    // folder's contents could not be removed at the end. The result is ignored, as some cases have
    // no such folder.
    QFile::setPermissions(QFileInfo(a.target).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Several cases put their old file under this one name; the next case must not find it there.
    QFile::remove(dir.filePath("prev.json"));
  }
}

// A link to a file not there yet: the file is made where it points, the
// link stays a link; a link into a folder that does not exist replaces
// nothing.
TEST_F(Writer, ALinkToNothingYetIsWrittenThroughAndStaysALink) {
  const QString target = dir.filePath("made.json"), link = dir.filePath("dangling.json");
  ASSERT_TRUE(QFile::link(target, link));
  QString error;
  ASSERT_TRUE(WriteFile(link, fresh, &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Content(target), fresh);
  // A relative link, and one through another link.
  const QString relative = dir.filePath("relative.json"), chain = dir.filePath("chain.json");
  // Made with symlink() to store the bare name. A relative target counts from the link's own
  // folder, so a writer that resolved it from the working directory would create the file
  // elsewhere and the check of rel-made.json would fail.
  ASSERT_EQ(::symlink("rel-made.json", QFile::encodeName(relative).constData()), 0);
  ASSERT_TRUE(QFile::link(relative, chain));
  ASSERT_TRUE(WriteFile(chain, fresh, &error)) << error.toStdString();
  EXPECT_TRUE(QFileInfo(chain).isSymLink());
  EXPECT_TRUE(QFileInfo(relative).isSymLink());
  EXPECT_EQ(Content(dir.filePath("rel-made.json")), fresh);
  const QString nowhere = dir.filePath("nowhere.json");
  ASSERT_TRUE(QFile::link(dir.filePath("missing/folder/x.json"), nowhere));
  EXPECT_FALSE(WriteFile(nowhere, fresh, &error));
  EXPECT_TRUE(QFileInfo(nowhere).isSymLink());
  EXPECT_EQ(Temporaries(dir.path()), QStringList());
}

TEST_F(Writer, AWholeWriteReplacesTheFileThroughALinkAndKeepsItsMode) {
  const QString file = dir.filePath("prev.json"), link = dir.filePath("link.json");
  Put(file, old);
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::link(file, link));
  QString error;
  ASSERT_TRUE(WriteFile(link, fresh, &error)) << error.toStdString();
  EXPECT_EQ(Content(file), fresh);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  // ReadOther is in the mask though it is not expected: a replacement file with a common default
  // mode such as 0644 would otherwise pass for the 0640 set above.
  EXPECT_EQ(QFileInfo(file).permissions() &
                (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  // An empty text is a whole file too.
  ASSERT_TRUE(WriteFile(file, QByteArray(), &error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(file).size(), 0);
  EXPECT_EQ(Temporaries(dir.path()), QStringList());
}

// --- The reader --------------------------------------------------------------

// The process's peak resident memory, in kB.
qint64 PeakKb() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  // A line such as "VmHWM:   12345 kB" loses its six-character label and the blanks around it, and
  // the first word left, 12345, is the number.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

TEST(Reader, RefusesAtOnceWhatIsNoRegularFileOrTooLarge) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo"), socketPath = dir.filePath("socket"),
                large = dir.filePath("large.json"), folder = dir.filePath("folder");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketName = QFile::encodeName(socketPath);
  // Strictly less leaves room for the terminating zero, which is already there because the address
  // starts zeroed. A very long temporary folder path would stop the test here.
  ASSERT_LT(socketName.size(), static_cast<qsizetype>(sizeof address.sun_path));
  std::copy(socketName.begin(), socketName.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  // 5 << 20 is 5242880 bytes, above the 4194304 of a 4 MB bound.
  Put(large, Payload(5 << 20));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

  const struct {
    const char* name;
    QString path;
    const char16_t* reason;
  } targets[] = {
      {"/dev/zero", "/dev/zero", u"设备"},
      {"a FIFO without a writer", fifo, u"FIFO"},
      {"a folder", folder, u"文件夹"},
      {"a socket", socketPath, u"套接字"},
      {"a file of 5 MB", large, u"超过 4 MB"},
  };
  for (const auto& t : targets) {
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(t.name) + (throughLink ? " through a link" : ""));
      QString path = t.path;
      if (throughLink) {
        path = dir.filePath(QStringLiteral("link-%1").arg(QFileInfo(t.path).fileName()));
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(t.path, path));
      }
      // Read anew for each target because the peak never falls; what earlier steps used, the 5 MB
      // payload among them, is in both readings and cancels out.
      const qint64 peakBefore = PeakKb();
      QString error;
      // Runs on a thread of its own so a blocked read shows up as a timeout. The explicit policy
      // matters: a deferred call would not start until waited for. The future's destructor also
      // waits for the thread, so a stuck reader has to be released before leaving the loop body.
      auto reading = std::async(std::launch::async, [&] { return ReadFile(path, &error); });
      if (reading.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocked for a second";
        // Let a reader waiting on the FIFO go.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        reading.wait();
        ::close(writer);
        continue;
      }
      EXPECT_FALSE(reading.get());
      EXPECT_TRUE(error.contains(QString::fromUtf16(t.reason))) << error.toStdString();
      // The message must name the path the caller gave: for the FIFO through its link that is
      // "link-fifo", not just the name it leads to.
      EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
      // At most the bound and its buffers, never the whole of what is there
      // (AddressSanitizer keeps freed buffers a while and pads every one).
      EXPECT_LT(PeakKb() - peakBefore, kPeakAllowanceKb);
    }
  }
  ::close(listener);
}

TEST(Reader, ReadsARegularFileUpToTheBoundExactly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("b.json");
  QString error;
  // The bound itself is still accepted. Size 0 must give a result that holds no bytes, which is
  // different from the empty result of a failed read.
  for (const qint64 size : {qint64{0}, qint64{1}, kReadLimit}) {
    SCOPED_TRACE(size);
    Put(path, Payload(size));
    const auto bytes = ReadFile(path, &error);
    ASSERT_TRUE(bytes) << error.toStdString();
    EXPECT_EQ(*bytes, Payload(size));
  }
  // One byte over a bound of 100 given by the caller; the message then states that bound in bytes
  // instead of MB.
  Put(path, Payload(101));
  EXPECT_FALSE(ReadFile(path, &error, 100));
  EXPECT_TRUE(error.contains(u"超过 100 字节")) << error.toStdString();
  EXPECT_FALSE(ReadFile(dir.filePath("missing.json"), &error));
  EXPECT_TRUE(error.contains(u"不存在")) << error.toStdString();
}

}  // namespace
}  // namespace k9t::files
