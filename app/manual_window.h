// The operator's manual: HTML pages in Chinese (zh/) and English (en/),
// shown in one window for the whole program. F1 on a screen opens it at that
// screen's page, in the language the program speaks.
//
// The pages are looked for, in this order: in the folder K9T_MANUAL names
// (alone, when it is set), in a "manual" folder beside the executable (a
// Windows installation), in share/k9t-tool/manual of the installation the
// executable belongs to, and in the source tree's docs/ folder (a developer's
// build). Each holds zh/ and en/ with index.html.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "translations/language.h"

class QLabel;
class QTextBrowser;
class QToolButton;

namespace k9t {

// The folders the manual is looked for in, each holding zh/ and en/.
QStringList ManualFolders();
// The folder with the pages in `language` (the one holding index.html), or
// empty when there is none.
QString ManualFolder(Language language);

// The page F1 opens on screen `number`: the main screen's is the start page.
QString ManualPageOf(int number);

class ManualWindow : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kStartPage = QStringLiteral("index.html");
  // The narrowest it opens; wider when a picture of the pages needs it.
  static constexpr int kMinimumWidth = 900;

  // The pages of `folder` (empty: none found).
  explicit ManualWindow(const QString& folder, QWidget* parent = nullptr);

  // Shows `page` ("screens.html#form2"), or the start page when empty. Says
  // so in the window when the manual is missing.
  void open(const QString& page);

  QTextBrowser* browser() const { return browser_; }
  QLabel* missing() const { return missing_; }
  const QString& folder() const { return folder_; }
  // As wide as the widest picture of the pages needs, with what is around
  // it (the page's margins, the frame, the scroll bar), at least
  // kMinimumWidth.
  int WidthForPictures() const;

 private:
  QString folder_;
  QTextBrowser* browser_ = nullptr;
  QLabel* missing_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QToolButton* home_ = nullptr;
};

// Opens the program's one manual window at `page` (the start page when
// empty), in the language the program speaks, and brings it to the front.
ManualWindow* ShowManual(const QString& page = QString());
// The manual window if it is open.
ManualWindow* OpenManual();

// F1 on `screen` (screen number `number`) opens the manual at its page.
void AddManualKey(QWidget& screen, int number);

}  // namespace k9t
