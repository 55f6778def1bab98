// The Debian package as `make package` builds it: CPack is run on this build
// into a folder of the test's own, the package's file list and control
// fields are checked, it is unpacked into a throwaway root where the
// installed tool answers --version, and dpkg installs and removes it in a
// root with a package database of its own. The file list, the control
// fields and the installed tool's answer are kept in build/artifacts/package/.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace {

struct Outcome {
  int code = -1;
  QString out;
  QString err;
};

Outcome Execute(const QString& program, const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  Outcome r;
  if (!p.waitForStarted(10000)) {
    r.err = program + QStringLiteral(": did not start");
    return r;
  }
  p.waitForFinished(120000);
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

void Keep(const QString& name, const QString& text) {
  const QDir dir(QStringLiteral(K9T_ARTIFACT_DIR "/package"));
  QDir().mkpath(dir.path());
  QFile file(dir.filePath(name));
  if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
}

// A start without a display, a session or a runtime directory, as from a
// maintainer's script or over ssh.
QProcessEnvironment Bare() {
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  return env;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg", "dpkg-shlibdeps"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        missing_ += QString::fromLatin1(tool) + u' ';
    if (!missing_.isEmpty()) return;
    dir_.emplace();
    const Outcome r = Execute(
        QStringLiteral("cpack"),
        {"--config", QStringLiteral(K9T_BINARY_DIR "/CPackConfig.cmake"), "-B", dir_->path()});
    cpackLog_ = r.out + r.err;
    deb_ = QDir(dir_->path())
               .filePath(QStringLiteral("k9t-tool_%1_%2.deb")
                             .arg(QStringLiteral(K9T_VERSION),
                                  Execute("dpkg", {"--print-architecture"}).out.trimmed()));
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
    if (!missing_.isEmpty()) GTEST_SKIP() << "not installed: " << missing_.toStdString();
    ASSERT_TRUE(QFile::exists(deb_)) << cpackLog_.toStdString();
  }

  static QString Field(const QString& name) {
    return Execute("dpkg-deb", {"--field", deb_, name}).out.trimmed();
  }

  static inline QString missing_;
  static inline std::optional<QTemporaryDir> dir_;
  static inline QString deb_;
  static inline QString cpackLog_;
};

TEST_F(Package, HoldsTheProgramsTheirDesktopEntryIconsAndDocumentation) {
  const Outcome list = Execute("dpkg-deb", {"--contents", deb_});
  ASSERT_EQ(list.code, 0) << list.err.toStdString();
  Keep(QStringLiteral("contents.txt"), list.out);
  const char* files[] = {
      "./usr/bin/k9t-tool",
      "./usr/bin/k9t-sim",
      "./usr/share/applications/k9t-tool.desktop",
      "./usr/share/icons/hicolor/scalable/apps/k9t-tool.svg",
      "./usr/share/icons/hicolor/16x16/apps/k9t-tool.png",
      "./usr/share/icons/hicolor/32x32/apps/k9t-tool.png",
      "./usr/share/icons/hicolor/48x48/apps/k9t-tool.png",
      "./usr/share/icons/hicolor/256x256/apps/k9t-tool.png",
      "./usr/share/doc/k9t-tool/README.md",
      "./usr/share/doc/k9t-tool/copyright",
      "./usr/share/k9t-tool/manual/zh/index.html",
      "./usr/share/k9t-tool/manual/en/index.html",
  };
  for (const char* file : files)
    EXPECT_TRUE(list.out.contains(QStringLiteral(" %1\n").arg(QString::fromLatin1(file)))) << file;
  // The manual as docs/ holds it: every page and picture in both languages.
  for (const char* language : {"zh", "en"}) {
    const QDir pages(QStringLiteral(K9T_SOURCE_DIR "/docs/") + QLatin1String(language));
    const QStringList files = pages.entryList({"*.html"}, QDir::Files) +
                              QDir(pages.filePath("images"))
                                  .entryList({"*.png"}, QDir::Files)
                                  .replaceInStrings(QRegularExpression("^"), "images/");
    EXPECT_GE(files.size(), 10) << language;
    for (const QString& file : files)
      EXPECT_TRUE(list.out.contains(QStringLiteral(" ./usr/share/k9t-tool/manual/%1/%2\n")
                                        .arg(QLatin1String(language), file)))
          << language << "/" << file.toStdString();
  }
  // Nothing of the build: no libraries, headers, tests or helpers.
  for (const char* stray : {".a\n", ".h\n", "test", "k9t-draw-icon", "/work/"})
    EXPECT_FALSE(list.out.contains(QString::fromLatin1(stray))) << stray;
}

TEST_F(Package, DeclaresTheQtItLinksAndTheseAreMetOnThisSystem) {
  Keep(QStringLiteral("control.txt"), Execute("dpkg-deb", {"--info", deb_}).out);
  EXPECT_EQ(Field("Package"), "k9t-tool");
  EXPECT_EQ(Field("Version"), K9T_VERSION);
  const QString depends = Field("Depends");
  for (const char* lib : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6",
                          "libqt6charts6", "libmodbus5"})
    EXPECT_TRUE(depends.contains(QString::fromLatin1(lib)))
        << lib << " in " << depends.toStdString();
  // Each dependency is a package this system has, in a version that
  // satisfies it: the names are Debian's, not guesses.
  for (const QString& item : depends.split(u',', Qt::SkipEmptyParts)) {
    const QString dep = item.trimmed();
    const QString name = dep.section(u' ', 0, 0);
    const Outcome installed = Execute("dpkg-query", {"--show", "--showformat=${Version}", name});
    ASSERT_EQ(installed.code, 0) << dep.toStdString() << " is not installed here";
    if (dep.contains(u'(')) {
      const QString relation = dep.section(u'(', 1).section(u')', 0, 0);
      const QString op = relation.section(u' ', 0, 0), version = relation.section(u' ', 1);
      const QString dpkgOp = op == ">=" ? "ge" : op == "<=" ? "le" : op == "=" ? "eq" : op;
      EXPECT_EQ(Execute("dpkg", {"--compare-versions", installed.out, dpkgOp, version}).code, 0)
          << dep.toStdString() << " against " << installed.out.toStdString();
    }
  }
}

TEST_F(Package, UnpackedTheInstalledToolAnswersItsVersionAndItsFilesAreSound) {
  QTemporaryDir root;
  ASSERT_EQ(Execute("dpkg-deb", {"--extract", deb_, root.path()}).code, 0);
  const Outcome version = Execute(root.filePath("usr/bin/k9t-tool"), {"--version"}, Bare());
  Keep(QStringLiteral("installed-version.txt"), version.out + version.err);
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("k9t-tool " K9T_VERSION "\n")))
      << version.out.toStdString();
  EXPECT_TRUE(version.out.contains("GPL-3.0-or-later"));
  EXPECT_EQ(version.err, "");
  const Outcome sim = Execute(root.filePath("usr/bin/k9t-sim"), {"--help"}, Bare());
  EXPECT_TRUE(sim.out.contains("usage: k9t-sim") || sim.err.contains("usage: k9t-sim"));

  // The installed programs find their libraries where the system keeps
  // them, not in the build tree.
  for (const char* program : {"usr/bin/k9t-tool", "usr/bin/k9t-sim"}) {
    const Outcome dynamic = Execute("readelf", {"--dynamic", root.filePath(program)});
    if (dynamic.code != 0) continue;  // binutils not installed
    EXPECT_FALSE(dynamic.out.contains("RUNPATH") || dynamic.out.contains("RPATH")) << program;
  }

  // The menu entry: named as the machine, started by the tool's name, with
  // an icon that the package brings.
  QFile desktop(root.filePath("usr/share/applications/k9t-tool.desktop"));
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  const QStringList entry = QString::fromUtf8(desktop.readAll()).split(u'\n');
  EXPECT_TRUE(entry.contains(QStringLiteral("Name=K9T 自动换样系统")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Exec=k9t-tool")));
  EXPECT_TRUE(entry.contains(QStringLiteral("Icon=k9t-tool")));
  if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
    const Outcome valid = Execute("desktop-file-validate", {desktop.fileName()});
    EXPECT_EQ(valid.code, 0) << valid.out.toStdString() << valid.err.toStdString();
    EXPECT_EQ(valid.out + valid.err, "");
  }

  // The copyright file in Debian's format, carrying the licence.
  QFile copyright(root.filePath("usr/share/doc/k9t-tool/copyright"));
  ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(copyright.readAll());
  EXPECT_TRUE(text.startsWith(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  EXPECT_TRUE(text.contains("License: GPL-3.0-or-later\n"));
  EXPECT_TRUE(text.contains(" GNU GENERAL PUBLIC LICENSE\n"));
  EXPECT_TRUE(text.contains(" END OF TERMS AND CONDITIONS\n"));
  // Continuation lines only: a blank line would end the licence paragraph.
  EXPECT_FALSE(text.trimmed().contains("\n\n\n"));
  const QString licence = text.section(QStringLiteral("\n\nLicense: GPL-3.0-or-later\n"), 1);
  for (const QString& line : licence.split(u'\n', Qt::SkipEmptyParts))
    ASSERT_TRUE(line.startsWith(u' ')) << line.toStdString();
}

// dpkg itself installs the package into a root of its own (its own empty
// package database; the libraries come from this system, so dependencies
// are not looked for there), and removes it without a trace.
TEST_F(Package, DpkgInstallsAndRemovesItCleanly) {
  QTemporaryDir root;
  for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/log"})
    ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(dir)));
  for (const char* file : {"var/lib/dpkg/status", "var/lib/dpkg/available"}) {
    QFile f(root.filePath(QString::fromLatin1(file)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", env.value("PATH") + ":/usr/sbin:/sbin");  // dpkg looks for ldconfig
  const QString rootOption = QStringLiteral("--root=") + root.path();
  QStringList force = {"--force-depends"};
  if (Execute("id", {"-u"}).out.trimmed() != "0") force << "--force-not-root";

  const Outcome install =
      Execute("dpkg", QStringList{rootOption} + force + QStringList{"--install", deb_}, env);
  Keep(QStringLiteral("dpkg-install.txt"), install.out + install.err);
  ASSERT_EQ(install.code, 0) << install.out.toStdString() << install.err.toStdString();
  const Outcome status =
      Execute("dpkg-query", {rootOption, "--show", "--showformat=${Status}", "k9t-tool"});
  EXPECT_EQ(status.out, "install ok installed");
  const Outcome version = Execute(root.filePath("usr/bin/k9t-tool"), {"--version"}, Bare());
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("k9t-tool " K9T_VERSION "\n")));

  const Outcome purge =
      Execute("dpkg", QStringList{rootOption} + force + QStringList{"--purge", "k9t-tool"}, env);
  ASSERT_EQ(purge.code, 0) << purge.out.toStdString() << purge.err.toStdString();
  EXPECT_FALSE(QFile::exists(root.filePath("usr/bin/k9t-tool")));
  EXPECT_FALSE(QDir(root.filePath("usr")).exists()) << "left behind under usr/";
  const Outcome gone = Execute("dpkg-query", {rootOption, "--show", "k9t-tool"});
  EXPECT_NE(gone.code, 0);
}

}  // namespace
