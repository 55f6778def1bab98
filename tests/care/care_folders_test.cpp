// Where the care tools propose files, and how they show paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "care/window_parts.h"
#include "files/settings.h"
#include "tests/support/settings_home.h"

namespace k9t::care {
namespace {

// Files are proposed in Documents on Windows (not the profile's root), in
// the home folder elsewhere; a kept folder that is gone does not count, and
// the last file comes back with the system's separators.
TEST(CareFolders, TheDefaultFolderIsTheSystemsAndPathsUseItsSeparators) {
#ifdef Q_OS_WIN
  EXPECT_EQ(parts::DefaultFolder(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
#else
  EXPECT_EQ(parts::DefaultFolder(), QDir::homePath());
#endif
  EXPECT_EQ(parts::StartFolder(nullptr), parts::DefaultFolder());
  testing::WriteSettings(QByteArray());
  QTemporaryDir dir;
  Settings settings;
  settings.setCareFolder(dir.filePath("gone"));
  EXPECT_EQ(parts::StartFolder(&settings), parts::DefaultFolder());
  settings.setCareFolder(dir.path());
  EXPECT_EQ(parts::StartFolder(&settings), dir.path());
  const QString file = dir.filePath("K9T-ID1.json");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  settings.setCareFile(file);
  EXPECT_EQ(parts::LastFile(&settings), QDir::toNativeSeparators(file));
}

}  // namespace
}  // namespace k9t::care
