// Every screen with the English texts installed: no text a person reads on
// it is left in Chinese. The status strip under each screen has its own
// texts and is looked at by its own tests.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include "link/rtu/modbus.h"
#include "screens/autorun/form5.h"
#include "screens/echo_display.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params.h"
#include "screens/project/form4.h"
#include "screens/status/status_strip.h"
#include "tests/support/screen_rig.h"
#include "tests/support/screen_texts.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::HasChinese;
using testing::InStatusStrip;
using testing::ScreenRig;

// "name: text" for every text of the form a person reads that is still in
// Chinese.
QStringList ChineseTexts(QWidget& form) {
  QStringList found;
  auto note = [&found](const QObject* o, const QString& what, const QString& text) {
    if (HasChinese(text)) found << QStringLiteral("%1 %2: %3").arg(o->objectName(), what, text);
  };
  note(&form, QStringLiteral("title"), form.windowTitle());
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    if (InStatusStrip(w)) continue;
    note(w, QStringLiteral("tooltip"), w->toolTip());
    note(w, QStringLiteral("accessible name"), w->accessibleName());
    if (auto* l = qobject_cast<const QLabel*>(w)) note(w, QStringLiteral("text"), l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
      note(w, QStringLiteral("text"), b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(w)) note(w, QStringLiteral("title"), g->title());
    if (auto* t = qobject_cast<const QLineEdit*>(w)) {
      note(w, QStringLiteral("text"), t->text());
      note(w, QStringLiteral("placeholder"), t->placeholderText());
    }
    if (auto* c = qobject_cast<const QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) note(w, QStringLiteral("item"), c->itemText(i));
    for (const QAction* a : w->actions()) {
      note(a, QStringLiteral("action"), a->text());
      note(a, QStringLiteral("action tooltip"), a->toolTip());
      if (a->menu()) note(a, QStringLiteral("menu"), a->menu()->title());
    }
  }
  return found;
}

class InEnglish : public ::testing::Test, public ScreenRig {
 protected:
  InEnglish() {
    // The screens as this folder makes them, without what the program adds
    // to the main screen's menu.
    RegisterEach<Form1, Form2, Form3, Form4, Form5, Form6, Form7>();
    installed = InstallLanguage(*qApp, Language::English);
  }
  ~InEnglish() override { InstallLanguage(*qApp, Language::Chinese); }

  template <class... Forms>
  void RegisterEach() {
    (host.RegisterForm<Forms>(), ...);
  }

  bool installed = false;
};

TEST_F(InEnglish, NoScreenShowsChinese) {
  ASSERT_TRUE(installed);
  ASSERT_EQ(CurrentLanguage(), Language::English);
  for (int number : {screens::kMain, screens::kMotor1Params, screens::kMotor1Jog, screens::kProject,
                     screens::kAutoRun, screens::kMotor2Params, screens::kMotor2Jog}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(host.CanShow(number));
    host.Show(number);
    Screen* form = host.current();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->number(), number);
    const QStringList chinese = ChineseTexts(*form);
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(u'\n').toStdString();
    // The receive display's own menu.
    if (auto* echo = form->findChild<EchoDisplay*>()) {
      QMenu* menu = echo->createContextMenu();
      for (const QAction* a : menu->actions())
        EXPECT_FALSE(HasChinese(a->text())) << a->text().toStdString();
      delete menu;
    }
    Settle();
  }
}

// The texts the screens tell or ask in, each built when it is needed.
TEST_F(InEnglish, MessagesAreEnglishToo) {
  ASSERT_TRUE(installed);
  const QStringList texts = {
      Screen::NoticeTitle(), Form1::ClearPrompt(), Form1::InitialisePrompt(),
      Form4::StepsBelowCurrent(), Form4::StepsZero(), Form4::CurrentAboveSteps(),
      Form4::CurrentBelowOne(), Form5::RunCountRange(), Form5::WritingHint(),
      ManualDebug::Forward(), ManualDebug::Reverse(), ManualDebug::StartSignalCaption(),
      ManualDebug::StopSignalCaption(),
      // The exception's name is the link's own text.
      RefusedText(QStringLiteral("Home"), 2).remove(modbus::ExceptionName(2)),
      BusyText(QStringLiteral("Home")), NotConfirmedText(QStringLiteral("Home")),
      StillSendingText(QStringLiteral("Home")),
      NotSentText(QStringLiteral("Home"), NotSentWhy::LineAway),
      NotSentText(QStringLiteral("Home"), NotSentWhy::LineClosed),
      NotSentText(QStringLiteral("Home"), NotSentWhy::LineBusy),
      ConfirmedLateText(QStringLiteral("Home"), 1'500'000'000)};
  for (const QString& t : texts) EXPECT_FALSE(HasChinese(t)) << t.toStdString();
  EXPECT_EQ(BusyText(QStringLiteral("Home")).count(QStringLiteral("Home")), 1);
  EXPECT_TRUE(ConfirmedLateText(QStringLiteral("Home"), 1'500'000'000).contains(u"1.5"));

  // Back in Chinese, the same calls give the design's texts again.
  InstallLanguage(*qApp, Language::Chinese);
  EXPECT_EQ(Screen::NoticeTitle(), QStringLiteral("提示"));
  EXPECT_EQ(ManualDebug::Forward(), QStringLiteral("正向"));
}

}  // namespace
}  // namespace k9t
