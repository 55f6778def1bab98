// The program's settings file is read through the one bounded reader and
// written through the one writer: a FIFO, a device node, a socket or a
// folder in its place is refused in words at once (never waited on), the
// settings and the remembered language fall back to their defaults, nothing
// is written over it, and a write that cannot finish (a full disk) keeps
// the old file and says so.
#include "files/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <cstring>
#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/settings.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/settings_home.h"
#include "translations/language.h"

namespace k9t::files {
namespace {

using k9t::testing::ScratchMount;
using k9t::testing::SettingsFile;
using k9t::testing::WriteSettings;

QByteArray Content(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// What stands in the settings file's place.
enum class Odd { Fifo, Socket, Folder, Device };

bool Make(Odd odd, const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray name = QFile::encodeName(path);
  switch (odd) {
    case Odd::Fifo:
      return ::mkfifo(name.constData(), 0600) == 0;
    case Odd::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (name.size() >= qsizetype(sizeof(address.sun_path))) return false;
      std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
      const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      return bound;
    }
    case Odd::Folder:
      return QDir().mkpath(path);
    case Odd::Device:
      // A link to the null device: a device, never a serial port.
      return QFile::link(QStringLiteral("/dev/null"), path);
  }
  return false;
}

void Remove(const QString& path) {
  QFile::remove(path);
  QDir(path).removeRecursively();
  ::unlink(QFile::encodeName(path).constData());
}

class OddSettingsFile : public ::testing::TestWithParam<Odd> {
 protected:
  void SetUp() override {
    WriteSettings(QByteArray());
    ASSERT_TRUE(Make(GetParam(), SettingsFile()));
  }
  void TearDown() override { Remove(SettingsFile()); }
};

TEST_P(OddSettingsFile, IsRefusedInWordsAtOnceAndTheDefaultsStand) {
  QElapsedTimer clock;
  clock.start();
  files::SettingsFile file;
  EXPECT_EQ(file.state(), files::SettingsFile::State::Refused);
  EXPECT_TRUE(file.why().contains(QStringLiteral("不是普通文件"))) << file.why().toStdString();
  EXPECT_TRUE(file.values().allKeys().isEmpty());

  // The program's readers: the remembered language, the connection.
  EXPECT_EQ(RememberedLanguage(), std::nullopt);
  EXPECT_EQ(WindowLanguage({"k9t-tool"}), Language::Chinese);
  Settings settings;
  EXPECT_FALSE(settings.connection());
  EXPECT_EQ(settings.monitorLineLimit(), std::nullopt);
  // Nor is anything written over it.
  QString why;
  EXPECT_FALSE(file.Save(&why));
  EXPECT_FALSE(why.isEmpty());
  settings.setConnection({"5", "7", "19200"});
  RememberLanguage(Language::English);
  EXPECT_LT(clock.elapsed(), 5000);
  const QFileInfo info(SettingsFile());
  EXPECT_FALSE(info.isFile() && !info.isSymLink()) << "the odd file was replaced";
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSettingsFile,
                         ::testing::Values(Odd::Fifo, Odd::Socket, Odd::Folder, Odd::Device),
                         [](const ::testing::TestParamInfo<Odd>& info) {
                           switch (info.param) {
                             case Odd::Fifo:
                               return std::string("Fifo");
                             case Odd::Socket:
                               return std::string("Socket");
                             case Odd::Folder:
                               return std::string("Folder");
                             case Odd::Device:
                               return std::string("Device");
                           }
                           return std::string("Other");
                         });

TEST(SettingsFile, ARegularFileIsReadAndWrittenWholeThroughTheWriter) {
  WriteSettings("version=1\nlanguage=en\n[connection]\nport=\"a,b\"\nid=7\nbaud=19200\n");
  {
    files::SettingsFile file;
    ASSERT_EQ(file.state(), files::SettingsFile::State::Read);
    EXPECT_EQ(file.values().value("connection/port").toString(), "a,b");
    EXPECT_EQ(RememberedLanguage(), Language::English);
    file.values().setValue("connection/id", "8");
    QString why;
    ASSERT_TRUE(file.Save(&why)) << why.toStdString();
  }
  files::SettingsFile again;
  EXPECT_EQ(again.values().value("connection/id").toString(), "8");
  EXPECT_EQ(again.values().value("connection/port").toString(), "a,b");
  EXPECT_EQ(again.values().value("language").toString(), "en");
  // Nothing beside it: the copy Qt parsed lives elsewhere and goes.
  EXPECT_EQ(QDir(QFileInfo(SettingsFile()).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"k9t-tool.ini"});
  WriteSettings(QByteArray());
  // None yet: the first save makes it.
  files::SettingsFile none;
  EXPECT_EQ(none.state(), files::SettingsFile::State::Missing);
  none.values().setValue("language", "zh");
  QString why;
  ASSERT_TRUE(none.Save(&why)) << why.toStdString();
  EXPECT_TRUE(Content(SettingsFile()).contains("language=zh"));
  WriteSettings(QByteArray());
}

TEST(SettingsFile, AFullDiskIsAFailedWriteAndTheOldFileStays) {
  QTemporaryDir dir;
  const QString mountPoint = dir.filePath("disk");
  ScratchMount disk(mountPoint, "size=16k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs of the test's own can be mounted here";
  const QString path = mountPoint + "/k9t/k9t-tool.ini";
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray before = "version=1\nlanguage=en\n";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
  }
  {
    QFile filler(mountPoint + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  files::SettingsFile file(path);
  ASSERT_EQ(file.state(), files::SettingsFile::State::Read);
  file.values().setValue("care/folder", QString(8000, u'x'));
  QString why;
  EXPECT_FALSE(file.Save(&why));
  EXPECT_TRUE(why.contains(QStringLiteral("磁盘已满"))) << why.toStdString();
  EXPECT_EQ(Content(path), before);
}

}  // namespace
}  // namespace k9t::files
