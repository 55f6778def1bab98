// What the program remembers between runs, in its settings file (in a
// folder of the test's own): the main screen's boxes start with the last
// connection that reached "连接成功！", a broken file or value leaves the
// design values with a note in the log and no message, "恢复默认设置" brings
// the design values back and keeps the language, and the traffic monitor
// and the care tools start where they were left.
#include "files/settings.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/forms.h"
#include "care/backup_window.h"
#include "care/care_window.h"
#include "care/compare_window.h"
#include "care/restore_window.h"
#include "screens/main/form1.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/frames.h"
#include "tests/support/screen_rig.h"
#include "tests/support/settings_home.h"

namespace k9t {
namespace {

using testing::ScreenRig;
using testing::SettingsFile;
using testing::WriteSettings;

// The notes of the settings' log category.
QStringList g_notes;
void Note(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QByteArrayView(context.category) == "k9t.settings" && type == QtWarningMsg) g_notes << text;
}

// The program as it starts: its forms, keeping its settings.
struct Program : ScreenRig {
  Program() {
    host.KeepSettings(&settings);
    RegisterForms(host);
    host.Show(screens::kMain);
  }
  Form1& main() { return *static_cast<Form1*>(host.current()); }
  QStringList boxes() { return {main().Text5->text(), main().Text2->text(), main().Text1->text()}; }
  Settings settings;
};

const QStringList kDesign = {"4", "1", "9600"};

class Remembered : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSettings(QByteArray());
    g_notes.clear();
    previous_ = qInstallMessageHandler(Note);
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    WriteSettings(QByteArray());
  }
  QtMessageHandler previous_ = nullptr;
};

TEST_F(Remembered, TheConnectionThatConnectedIsInTheBoxesOnTheNextStart) {
  {
    Program first;
    EXPECT_EQ(first.boxes(), kDesign);
    // Refused at "设定": nothing is remembered.
    testing::TypeInto(first.main(), "Text5", "5");
    testing::TypeInto(first.main(), "Text1", "12345");
    first.main().Command4->click();
    EXPECT_FALSE(first.settings.connection());
    // Connected: "连接成功！" shows, and the connection is remembered.
    testing::TypeInto(first.main(), "Text1", "19200");
    first.main().Command4->click();
    first.Tick(first.main());
    EXPECT_FALSE(first.settings.connection());  // not before the controller answered
    first.line().deliver(testing::Frame("0103020001"));
    ASSERT_TRUE(first.main().Label4->isVisible());
  }
  Program second;
  EXPECT_EQ(second.boxes(), (QStringList{"5", "1", "19200"}));
  EXPECT_TRUE(g_notes.isEmpty()) << g_notes.join(u'\n').toStdString();
  // A form without the program's settings keeps the design.
  ScreenRig bare;
  bare.host.RegisterForm<Form1>();
  bare.host.Show(screens::kMain);
  auto& form = *static_cast<Form1*>(bare.host.current());
  EXPECT_EQ((QStringList{form.Text5->text(), form.Text2->text(), form.Text1->text()}), kDesign);
  EXPECT_FALSE(form.ResetAction->isEnabled());
}

TEST_F(Remembered, ABrokenFileOrValueLeavesTheDesignValuesWithANoteInTheLog) {
  const QByteArray good = "[connection]\nport=/dev/ttyUSB3\nid=7\nbaud=19200\n";
  const struct {
    const char* what;
    QByteArray contents;
    bool unreadable = false;
    bool folder = false;
  } cases[] = {
      {"a folder in its place", QByteArray(), false, true},
      {"garbage", QByteArray("\x01\x02\xff\xfe [[[ ==== \n\x7f", 16)},
      {"more garbage", "\x01\x02\xff\xfe garbage [[[ ==== \n\x7f"},
      {"a text file", "port 5, ID 7, 19200 baud\n"},
      {"a broken group", "[connection\nport=5\nid=7\nbaud=19200\n"},
      {"unreadable", good, true},
      {"a list for the port", "[connection]\nport=5, 6\nid=7\nbaud=19200\n"},
      {"a number for the port",
       "[connection]\nport=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nid=7\n"
       "baud=19200\n"},
      {"an empty port", "[connection]\nport=\nid=7\nbaud=19200\n"},
      {"port 256", "[connection]\nport=256\nid=7\nbaud=19200\n"},
      {"ID 0", "[connection]\nport=5\nid=0\nbaud=19200\n"},
      {"ID 248", "[connection]\nport=5\nid=248\nbaud=19200\n"},
      {"ID seven", "[connection]\nport=5\nid=seven\nbaud=19200\n"},
      {"baud 12345", "[connection]\nport=5\nid=7\nbaud=12345\n"},
      {"baud fast", "[connection]\nport=5\nid=7\nbaud=fast\n"},
      {"a later version", "version=2\n" + good},
      {"a version that is no number", "version=one\n" + good},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef Q_OS_UNIX
    if (c.unreadable && geteuid() == 0) continue;  // root reads any file
#else
    if (c.unreadable) continue;  // no permission takes reading away from its owner
#endif
    WriteSettings(c.contents);
    if (c.unreadable) QFile::setPermissions(SettingsFile(), QFileDevice::Permissions());
    if (c.folder) QDir().mkpath(SettingsFile());
    g_notes.clear();
    {
      Program program;
      EXPECT_EQ(program.boxes(), kDesign);
      EXPECT_FALSE(g_notes.isEmpty());
      // Never a message, and the program runs on.
      EXPECT_TRUE(program.dialogs.told.isEmpty()) << program.dialogs.told.join(u'\n').toStdString();
      EXPECT_TRUE(program.main().isVisible());
    }
  }
  // A later version's file is left as that version wrote it.
  WriteSettings("version=2\n" + good);
  {
    Program program;
    program.settings.setConnection({"5", "7", "19200"});
  }
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "version=2\n" + good);

  // The same file well formed: taken, with or without its version.
  for (const QByteArray& contents : {good, "version=1\n" + good}) {
    WriteSettings(contents);
    g_notes.clear();
    Program program;
    EXPECT_EQ(program.boxes(), (QStringList{"/dev/ttyUSB3", "7", "19200"}));
    EXPECT_TRUE(g_notes.isEmpty()) << g_notes.join(u'\n').toStdString();
  }
}

TEST_F(Remembered, RestoringTheDefaultsAsksAndKeepsTheLanguage) {
  WriteSettings(
      "version=1\nlanguage=en\n[connection]\nport=5\nid=7\nbaud=19200\n[monitor]\nfilter=errors\n"
      "[care]\nfile=/tmp/a.json\nfolder=/tmp\n");
  Program program;
  ASSERT_EQ(program.boxes(), (QStringList{"5", "7", "19200"}));
  ASSERT_TRUE(program.main().ResetAction->isEnabled());
  program.host.ShowMonitor();
  ASSERT_EQ(program.host.monitor()->Filter->currentIndex(), 1);

  // "否": nothing changes.
  program.dialogs.answer = false;
  program.main().ResetAction->trigger();
  ASSERT_EQ(program.dialogs.asked.size(), 1);
  EXPECT_TRUE(program.dialogs.asked[0].contains(QStringLiteral("恢复默认设置")));
  EXPECT_EQ(program.boxes(), (QStringList{"5", "7", "19200"}));
  EXPECT_TRUE(program.settings.connection());

  // "是": the design values, and nothing remembered but the language.
  program.dialogs.answer = true;
  program.main().ResetAction->trigger();
  EXPECT_EQ(program.boxes(), kDesign);
  EXPECT_EQ(program.host.monitor()->Filter->currentIndex(), 0);
  QSettings file(SettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(file.allKeys(), (QStringList{"language", "version"}));
  EXPECT_EQ(file.value("language").toString(), "en");
  Program again;
  EXPECT_EQ(again.boxes(), kDesign);
}

TEST_F(Remembered, TheMonitorStartsWithItsLastFilterAndLineLimit) {
  {
    Program program;
    program.host.ShowMonitor();
    TrafficMonitor& monitor = *program.host.monitor();
    EXPECT_EQ(monitor.Filter->currentIndex(), 0);
    EXPECT_EQ(monitor.lineLimit(), TrafficMonitor::kDefaultLineLimit);
    monitor.Filter->setCurrentIndex(1);
    monitor.Limit->setValue(300);
  }
  {
    Program program;
    program.host.ShowMonitor();
    EXPECT_EQ(program.host.monitor()->Filter->currentIndex(), 1);
    EXPECT_EQ(program.host.monitor()->lineLimit(), 300);
  }
  // Values it cannot take: the defaults, each with a note.
  const QByteArray broken[] = {"[monitor]\nfilter=some\nlineLimit=5\n",
                               "[monitor]\nfilter=1\nlineLimit=many\n",
                               "[monitor]\nfilter=errors, all\nlineLimit=99999999\n"};
  for (const QByteArray& contents : broken) {
    SCOPED_TRACE(contents.toStdString());
    WriteSettings(contents);
    g_notes.clear();
    Program program;
    program.host.ShowMonitor();
    EXPECT_EQ(program.host.monitor()->Filter->currentIndex(), 0);
    EXPECT_EQ(program.host.monitor()->lineLimit(), TrafficMonitor::kDefaultLineLimit);
    EXPECT_EQ(g_notes.size(), 2) << g_notes.join(u'\n').toStdString();
  }
}

TEST_F(Remembered, TheCareToolsOpenTheLastFileAndNeverOfferToOverwriteIt) {
  QTemporaryDir dir;
  const QString backup = dir.filePath("backup.json");
  {
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Program program;
  program.settings.setCareFile(backup);
  EXPECT_EQ(program.settings.careFolder(), dir.path());
  Form1& main = program.main();
  const auto open = [&](QAction* action) -> care::CareWindow* {
    action->trigger();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* tool = qobject_cast<care::CareWindow*>(w); tool && tool->isVisible()) return tool;
    return nullptr;
  };
  const QString last = QRegularExpression::escape(QDir::toNativeSeparators(backup));
  const struct {
    QAction* action;
    QString file;  // a pattern
  } cases[] = {{main.RestoreAction, "^" + last + "$"},
               {main.CompareAction, "^" + last + "$"},
               // A backup goes to a new file named by the device ID and the
               // time, in the last folder: the last one is not written over.
               {main.BackupAction,
                "^" + QRegularExpression::escape(QDir::toNativeSeparators(dir.path())) +
                    "[/\\\\]K9T-ID1-\\d{8}-\\d{4}\\.json$"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action->objectName().toStdString());
    QPointer<care::CareWindow> tool = open(c.action);
    ASSERT_NE(tool, nullptr);
    const QString file = QDir::toNativeSeparators(tool->findChild<QLineEdit*>("FileBox")->text());
    EXPECT_TRUE(QRegularExpression(c.file).match(file).hasMatch())
        << file.toStdString() << " against " << c.file.toStdString();
    tool->close();
    ScreenRig::Settle();
  }
  // A file that is gone is not offered.
  QFile::remove(backup);
  QPointer<care::CareWindow> tool = open(main.RestoreAction);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->findChild<QLineEdit*>("FileBox")->text(), QString());
  tool->close();
}

}  // namespace
}  // namespace k9t
