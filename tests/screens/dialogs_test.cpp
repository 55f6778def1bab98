// The program's message boxes under Qt's own Chinese translation: the
// standard buttons read "是", "否" and "确定", and a question defaults to "否".
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/forms.h"
#include "app/host.h"
#include "lines/lines.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/screen_numbers.h"
#include "tests/support/network_controller.h"
#include "tests/support/screen_rig.h"
#include "translations/language.h"

namespace k9t {
namespace {

// A button's caption as the operator reads it: without the keyboard
// shortcut Qt's translation appends ("是(&Y)" reads "是", Alt+Y presses it).
QString Caption(const QAbstractButton* button) {
  static const QRegularExpression shortcut(QStringLiteral("\\(&.\\)$"));
  return QString(button->text()).remove(shortcut).remove(u'&');
}

bool HaveQtChinese() {
  for (const QString& folder : QtTranslationFolders())
    if (QFileInfo::exists(folder + u'/' + kQtChineseFile)) return true;
  return false;
}

class ChineseDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveQtChinese())
      GTEST_SKIP() << kQtChineseFile.toStdString() << " is in none of "
                   << QtTranslationFolders().join(", ").toStdString()
                   << " (Debian: qt6-translations-l10n)";
    translator_ = InstallQtChinese(*qApp);
    ASSERT_NE(translator_, nullptr);
  }
  void TearDown() override {
    if (translator_) QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }
  QTranslator* translator_ = nullptr;
};

TEST_F(ChineseDialogs, StandardButtonsReadInChinese) {
  const std::pair<QMessageBox::StandardButton, const char16_t*> cases[] = {
      {QMessageBox::Yes, u"是"}, {QMessageBox::No, u"否"}, {QMessageBox::Ok, u"确定"}};
  QMessageBox box(QMessageBox::Question, "提示", "?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
  for (auto [which, caption] : cases) {
    SCOPED_TRACE(QString::fromUtf16(caption).toStdString());
    ASSERT_NE(box.button(which), nullptr);
    EXPECT_EQ(Caption(box.button(which)), QString::fromUtf16(caption));
  }
}

// The program's question, answered by the keyboard: Return takes the
// default, which is "否"; only "是" answers yes.
TEST_F(ChineseDialogs, AQuestionOffersYesAndNoWithNoTheDefault) {
  struct Case {
    const char* what;
    std::function<void(QMessageBox*)> answer;
    bool yes;
  };
  const Case cases[] = {
      {"Return", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, false},
      {"否", [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, false},
      {"是", [](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList seen;
    bool sawNoAsDefault = false;
    // Answers once the question is up (Ask runs its own modal loop).
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      answerer.stop();
      for (QAbstractButton* b : box->buttons()) seen.append(Caption(b));
      const QAbstractButton* defaultButton = box->defaultButton();
      sawNoAsDefault = defaultButton && defaultButton == box->button(QMessageBox::No);
      c.answer(box);
    });
    answerer.start();
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.Ask(nullptr, "提示", "确定要参数清零吗 ?"), c.yes);
    seen.sort();
    EXPECT_EQ(seen, QStringList({"否", "是"}));
    EXPECT_TRUE(sawNoAsDefault);
  }
}

TEST_F(ChineseDialogs, AMessageHasOneOkButtonInChinese) {
  QWidget parent;
  QtDialogs dialogs;
  dialogs.Tell(&parent, "提示", "设备ID号必须在 1 到 247 之间");
  auto* box = parent.findChild<QMessageBox*>("MessageBox");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(Caption(box->buttons().front()), "确定");
  box->close();
}

// The buttons follow the program's language, whichever was chosen first.
TEST(DialogButtons, FollowTheLanguageTheProgramSpeaks) {
  if (!HaveQtChinese()) GTEST_SKIP() << kQtChineseFile.toStdString() << " is not installed";
  const std::pair<Language, QStringList> cases[] = {{Language::English, {"No", "Yes"}},
                                                    {Language::Chinese, {"否", "是"}},
                                                    {Language::English, {"No", "Yes"}}};
  for (const auto& [language, want] : cases) {
    SCOPED_TRACE(LanguageCode(language).toStdString());
    ASSERT_TRUE(InstallLanguage(*qApp, language));
    QMessageBox box(QMessageBox::Question, "?", "?", QMessageBox::Yes | QMessageBox::No);
    QStringList seen;
    for (QAbstractButton* b : box.buttons()) seen.append(Caption(b));
    seen.sort();
    EXPECT_EQ(seen, want);
  }
  InstallLanguage(*qApp, Language::Chinese);
}


// The boxes of the program's messages that stand under `parent`.
QList<QMessageBox*> Standing(QWidget& parent) {
  QList<QMessageBox*> out;
  for (QMessageBox* b : parent.findChildren<QMessageBox*>("MessageBox"))
    if (b->isVisible()) out << b;
  return out;
}

TEST(Notices, ACauseToldAgainWhileItStandsIsOneMessageWithACount) {
  QWidget parent;
  parent.show();
  QtDialogs dialogs;
  for (int i = 0; i < 5; ++i) dialogs.Tell(&parent, "通信错误", "连接已断开");
  ASSERT_EQ(Standing(parent).size(), 1);
  EXPECT_EQ(Standing(parent)[0]->text(), QtDialogs::Repeated("连接已断开", 5));
  EXPECT_TRUE(Standing(parent)[0]->text().contains(QStringLiteral("5 次")));
  // Another cause is a message of its own.
  dialogs.Tell(&parent, "通信错误", "主机没有应答");
  EXPECT_EQ(Standing(parent).size(), 2);
  // Once clicked away, the next one is new, counted from one.
  Standing(parent)[0]->close();
  QApplication::processEvents();
  dialogs.Tell(&parent, "通信错误", "连接已断开");
  ASSERT_EQ(Standing(parent).size(), 2);
  for (QMessageBox* b : Standing(parent)) {
    EXPECT_FALSE(b->text().contains(QStringLiteral("次"))) << b->text().toStdString();
    b->close();
  }
}

// A Modbus TCP line aimed at a peer that answers garbage drops at every
// reconnect: one message, counting, not one box a reconnect.
TEST(Notices, AGatewayThatSendsGarbageAtEveryReconnectIsOneMessage) {
  testing::NetworkController peer(testing::NetworkController::Protocol::ModbusTcp,
                                  {0, 0, true, true});
  Module1 link;
  QtDialogs dialogs;
  const Lines lines{QString()};
  Host host(link, dialogs, [&lines] { return lines.New(); });
  RegisterForms(host);
  host.Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host.current());
  main.Text5->setText(peer.Address());
  main.Command4->click();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 4500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(peer.connections(), 3);
  const QList<QMessageBox*> boxes = Standing(main);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("次"))) << boxes[0]->text().toStdString();
  EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("Modbus TCP"))) << boxes[0]->text().toStdString();
}


// The built-in controller's state file cannot be written (a folder stands
// in its place): "参数保存00001" on a parameter screen is never "已保存"; the
// refusal and why the save failed are told.
TEST(Notices, ASaveTheBuiltInControllerCannotKeepIsToldAsAFailedSave) {
  QTemporaryDir dir;
  const QString state = dir.filePath("virtual-controller.txt");
  ASSERT_TRUE(QDir().mkpath(state));
  Module1 link;
  testing::ScriptedDialogs dialogs;
  const Lines lines{state};
  Host host(link, dialogs, [&lines] { return lines.New(); });
  lines.setBuiltinTrouble([&host](const QString& why) { host.Tell(Screen::NoticeTitle(), why); });
  RegisterForms(host);
  host.Show(screens::kMain);
  auto& main = *static_cast<Form1*>(host.current());
  main.Text5->setText("sim");
  main.Command4->click();
  const auto settle = [](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  settle(600);
  // As the main screen's button goes there.
  link.ActiveScreen = screens::kMotor1Params;
  host.Show(screens::kMotor1Params);
  settle(1500);
  Screen& params = *host.current();
  auto* save = params.findChild<QPushButton*>("Command3");
  ASSERT_NE(save, nullptr);
  save->click();
  settle(3000);
  const QString told = dialogs.told.join(u'\n');
  EXPECT_TRUE(told.contains(QStringLiteral("参数保存失败"))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("文件夹"))) << told.toStdString();
  EXPECT_TRUE(told.contains(QStringLiteral("04"))) << told.toStdString();  // the refusal, named
  auto* strip = params.findChild<QLabel*>("StatusState");
  ASSERT_NE(strip, nullptr);
  EXPECT_NE(strip->text(), QStringLiteral("已保存"));
  EXPECT_TRUE(QFileInfo(state).isDir());
}

}  // namespace
}  // namespace k9t
