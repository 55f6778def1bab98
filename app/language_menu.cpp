#include "app/language_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "screens/screen_host.h"
#include "translations/language.h"

namespace k9t {

void AddLanguageEntry(QWidget& window, ScreenHost& host) {
  auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar) {
    bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
  }
  // The one text in both languages: whoever reads neither finds it.
  QMenu* menu = bar->addMenu(QStringLiteral("语言 / Language"));
  menu->setObjectName(QStringLiteral("MenuLanguage"));
  // The group is exclusive, so checking one entry unchecks the other.
  auto* group = new QActionGroup(menu);
  const struct {
    Language language;
    const char* name;
    QString caption;
  } choices[] = {{Language::Chinese, "LanguageChinese", QStringLiteral("中文")},
                 {Language::English, "LanguageEnglish", QStringLiteral("English")}};
  for (const auto& choice : choices) {
    QAction* action = menu->addAction(choice.caption);
    action->setObjectName(QString::fromLatin1(choice.name));
    action->setCheckable(true);
    action->setChecked(CurrentLanguage() == choice.language);
    group->addAction(action);
    // Copied because `choices` is gone when a click comes; `host` is held by reference and must
    // outlive the window's connections.
    const Language language = choice.language;
    QObject::connect(action, &QAction::triggered, &window, [&host, language] {
      // What the next start would speak before this choice.
      const Language shown = CurrentLanguage();
      // Read before the store overwrites it. With Chinese shown and English remembered, picking
      // Chinese differs from `before` but equals `shown`, so the first text appears; picking it
      // again says nothing.
      const Language before = RememberedLanguage().value_or(shown);
      RememberLanguage(language);
      if (language == before) return;
      host.Tell(QStringLiteral("语言 / Language"),
                language == shown
                    ? QStringLiteral("界面将继续使用当前语言。\n"
                                     "The interface stays in the language it shows now.")
                : language == Language::English
                    ? QStringLiteral("重新启动本程序后，界面将使用英文。\n"
                                     "The interface will be in English after the program "
                                     "is restarted.")
                    : QStringLiteral("重新启动本程序后，界面将使用中文。\n"
                                     "The interface will be in Chinese after the program "
                                     "is restarted."));
    });
  }
  // The new menu widens the bar, so its size is taken afterwards.
  bar->adjustSize();
}

}  // namespace k9t
