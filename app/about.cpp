#include "app/about.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QWidget>
#include <QtGlobal>

#include "app/manual_window.h"
#include "screens/screen_host.h"

namespace k9t {
namespace {

// What the program says of itself.
struct About {
  Q_DECLARE_TR_FUNCTIONS(k9t::About)
};

// Built with and running on can differ: Qt's libraries are the system's.
QString QtVersions() {
  const QString built = QStringLiteral(QT_VERSION_STR);
  const QString running = QString::fromLatin1(qVersion());
  return running == built ? running : About::tr("%1（编译时为 %2）").arg(running, built);
}

}  // namespace

QString LicenceFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  // Beside the program on Windows; the package's documentation elsewhere.
  for (const QString& candidate :
       {program.filePath(QStringLiteral("licenses")),
        program.filePath(QStringLiteral("../share/doc/k9t-tool"))}) {
    if (QFileInfo(candidate).isDir()) return QDir::toNativeSeparators(QDir::cleanPath(candidate));
  }
  return {};
}

void SetProgramIdentity() {
  QCoreApplication::setApplicationName(QStringLiteral("k9t-tool"));
  QCoreApplication::setApplicationVersion(QStringLiteral(K9T_VERSION));
}

QString VersionText() {
  return About::tr(
             "k9t-tool %1\n"
             "Qt %2\n"
             "许可证：GPL-3.0-or-later。本程序不提供任何担保。\n")
      .arg(QStringLiteral(K9T_VERSION), QtVersions());
}

QString AboutText() {
  return About::tr(
             "K9T 自动换样系统 调试工具\n"
             "版本 %1\n"
             "Qt 版本 %2\n\n"
             "许可证：GNU 通用公共许可证第 3 版或（由您选择）任何更高版本"
             "（GPL-3.0-or-later）。\n"
             "本程序是自由软件，您可以在该许可证的条款下复制、修改和再发布；"
             "本程序不提供任何担保。\n\n"
             "本程序使用 Qt 6（LGPL-3.0）和 Qt Charts（GPL-3.0）。")
             .arg(QStringLiteral(K9T_VERSION), QtVersions()) +
         (LicenceFolder().isEmpty()
              ? QString()
              : QStringLiteral("\n\n") +
                    About::tr("许可证全文、所用程序库的声明和源代码说明在：\n%1").arg(LicenceFolder())) +
         QStringLiteral("\n\n") + About::tr("按 F1 打开使用说明。");
}

void AddAboutEntry(QWidget& window, ScreenHost& host) {
  auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) {
    bar = new QMenuBar(&window);
    bar->setObjectName(QStringLiteral("MenuBar"));
    // In the window, not the desktop's global menu: the screens look the
    // same everywhere.
    bar->setNativeMenuBar(false);
  }
  // The manual, beside "关于", which names F1 for it.
  QAction* manual = bar->addAction(About::tr("使用说明"));
  manual->setObjectName(QStringLiteral("ManualAction"));
  QObject::connect(manual, &QAction::triggered, &window, [] { ShowManual(); });
  QAction* about = bar->addAction(About::tr("关于"));
  about->setObjectName(QStringLiteral("AboutAction"));
  QObject::connect(about, &QAction::triggered, &window,
                   [&host] { host.Inform(About::tr("关于"), AboutText()); });
  // As wide as its entries, at the top left, where the window's own
  // controls leave room.
  bar->adjustSize();
  bar->move(0, 0);
}

}  // namespace k9t
