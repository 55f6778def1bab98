#include "app/manual_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace k9t {
namespace {

// A QPointer turns null by itself when the window is deleted, so closing the manual needs no code
// here to reset it.
QPointer<ManualWindow> g_window;

QString LanguageFolder(Language language) {
  return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

}  // namespace

QStringList ManualFolders() {
  const QString named = qEnvironmentVariable("K9T_MANUAL");
  // A set variable replaces the whole list: if its folder lacks the pages, the folders below are
  // not tried. An empty value counts as unset.
  if (!named.isEmpty()) return {named};
  const QDir beside(QCoreApplication::applicationDirPath());
  // cleanPath folds the ".." away, so a program in /usr/bin gets /usr/share/k9t-tool/manual, which
  // also reads better in the message of open().
  QStringList folders = {
      beside.filePath(QStringLiteral("manual")),
      QDir::cleanPath(beside.filePath(QStringLiteral("../share/k9t-tool/manual")))};
#ifdef K9T_SOURCE_DOCS
  folders << QStringLiteral(K9T_SOURCE_DOCS);
#endif
  return folders;
}

QString ManualFolder(Language language) {
  for (const QString& folder : ManualFolders()) {
    const QString pages = QDir(folder).filePath(LanguageFolder(language));
    // Looks for the start page itself, so a folder holding just the other language is passed over
    // and the search goes on.
    if (QFileInfo(QDir(pages).filePath(ManualWindow::kStartPage)).isFile()) return pages;
  }
  return {};
}

QString ManualPageOf(int number) {
  // Number 1 and anything below give the start page, while 2 gives "screens.html#form2".
  if (number <= 1) return ManualWindow::kStartPage;
  return QStringLiteral("screens.html#form%1").arg(number);
}

int ManualWindow::WidthForPictures() const {
  int widest = 0;
  const QDir images(QDir(folder_).filePath(QStringLiteral("images")));
  for (const QFileInfo& picture : images.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
    widest = std::max(widest, QImageReader(picture.filePath()).size().width());
  // The page's margins, the browser's frame, its scroll bar and the
  // window's margins around the picture.
  const int around = 2 * static_cast<int>(browser_->document()->documentMargin()) +
                     2 * browser_->frameWidth() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, browser_) + 2 * 4 +
                     8;
  return std::max(kMinimumWidth, widest + around);
}

ManualWindow::ManualWindow(const QString& folder, QWidget* parent)
    : QWidget(parent), folder_(folder) {
  setObjectName(QStringLiteral("ManualWindow"));
  setWindowTitle(tr("使用手册"));
  // Beside the screens, not one of them: closing it leaves the program
  // running, and the last screen closed does not wait for it.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto make = [this](const char* name, const QString& text) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    return button;
  };
  back_ = make("ManualBack", tr("后退"));
  forward_ = make("ManualForward", tr("前进"));
  home_ = make("ManualHome", tr("目录"));
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("ManualPages"));
  missing_ = new QLabel(this);
  missing_->setObjectName(QStringLiteral("ManualMissing"));
  missing_->setWordWrap(true);
  missing_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  missing_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  missing_->setMargin(12);
  missing_->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addWidget(home_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  layout->addWidget(missing_, 1);

  // Wide enough for the widest picture of the pages, as the screen allows.
  resize(WidthForPictures(), 720);
  if (QScreen* shown = screen()) resize(size().boundedTo(shown->availableGeometry().size()));

  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(home_, &QToolButton::clicked, this, [this] { open(kStartPage); });
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close, &QShortcut::activated, this, &QWidget::close);
}

void ManualWindow::open(const QString& page) {
  // The folder was settled at construction, so an empty one means the search had already failed.
  const bool found = !folder_.isEmpty();
  browser_->setVisible(found);
  missing_->setVisible(!found);
  home_->setEnabled(found);
  if (!found) {
    QStringList looked;
    for (const QString& folder : ManualFolders())
      looked << QDir::toNativeSeparators(QDir(folder).filePath(LanguageFolder(CurrentLanguage())));
    missing_->setText(tr("找不到使用手册。程序在以下文件夹中查找过：\n%1\n\n"
                         "请重新安装本程序，或把手册所在的文件夹告诉环境变量 K9T_MANUAL。")
                          .arg(looked.join(u'\n')));
    return;
  }
  const QString wanted = page.isEmpty() ? kStartPage : page;
  const qsizetype hash = wanted.indexOf(u'#');
  // The fragment is split off first, because fromLocalFile would take "#" as part of the file
  // name. For "screens.html#form2" hash is 12, giving "screens.html" and "form2". Without a "#"
  // hash is -1, and left(-1) returns the whole text.
  QUrl url = QUrl::fromLocalFile(QDir(folder_).filePath(wanted.left(hash)));
  if (hash >= 0) url.setFragment(wanted.mid(hash + 1));
  browser_->setSource(url);
}

ManualWindow* ShowManual(const QString& page) {
  const QString folder = ManualFolder(CurrentLanguage());
  // The language's pages: a window on the other language's goes.
  if (g_window && g_window->folder() != folder) delete g_window.data();
  if (!g_window) {
    g_window = new ManualWindow(folder);
    // Closing then destroys the window, and the next call builds a new one.
    g_window->setAttribute(Qt::WA_DeleteOnClose);
    // A window without a parent is not deleted with the program: it goes
    // as the event loop ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window.data(), &QObject::deleteLater);
  }
  g_window->open(page);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return g_window.data();
}

ManualWindow* OpenManual() {
  return g_window.data();
}

void AddManualKey(QWidget& screen, int number) {
  // The screen owns the shortcut, so both go together; the number is copied into the handler.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &screen);
  f1->setObjectName(QStringLiteral("ManualShortcut"));
  QObject::connect(f1, &QShortcut::activated, &screen,
                   [number] { ShowManual(ManualPageOf(number)); });
}

}  // namespace k9t
