// The status strip under every screen: its place below the design area,
// and the state word and figures it shows after known sequences on the line.
#include "screens/status/status_strip.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "app/forms.h"
#include "link/comm_control.h"
#include "link/line/adapter_echo.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params.h"
#include "screens/project/form4.h"
#include "screens/status/traffic_monitor.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::Hex;
using testing::PairReply;
using testing::ProbeForm;
using testing::ReadReply;
using testing::ScreenRig;
using testing::SetUpProbeForms;
using testing::ShowProbe;

StatusStrip* StripOf(QWidget* form) {
  return form->findChild<StatusStrip*>(QStringLiteral("StatusStrip"));
}

struct Shown {
  QString port, settings, state, counts, times;
};

Shown Read(QWidget* form) {
  StatusStrip* s = StripOf(form);
  s->refresh();
  // What a field says whole: its tooltip where the text had to be cut.
  const auto whole = [](QLabel* l) { return l->toolTip().isEmpty() ? l->text() : l->toolTip(); };
  return {whole(s->port()), s->settings()->text(), whole(s->state()), s->counts()->text(),
          s->times()->text()};
}

// A program of probe forms on in-memory lines.
struct ProbeRig : ScreenRig {
  ProbeRig() { SetUpProbeForms(host, link); }
  ProbeForm& Show(int n) { return ShowProbe(host, link, n); }
};

class Strip : public ::testing::Test, public ProbeRig {};

TEST_F(Strip, EveryScreenHasItUnderItsDesignAreaAndNoControlMoves) {
  using Make = std::function<std::unique_ptr<Screen>()>;
  const std::pair<int, Make> forms[] = {
      {1, [&] { return std::make_unique<Form1>(link, host); }},
      {2, [&] { return std::make_unique<Form2>(link, host); }},
      {3, [&] { return std::make_unique<Form3>(link, host); }},
      {4, [&] { return std::make_unique<Form4>(link, host); }},
      {5, [&] { return std::make_unique<Form5>(link, host); }},
      {6, [&] { return std::make_unique<Form6>(link, host); }},
      {7, [&] { return std::make_unique<Form7>(link, host); }},
  };
  RegisterForms(host);
  for (const auto& [number, make] : forms) {
    SCOPED_TRACE(number);
    // The form as designed, without a strip.
    const std::unique_ptr<Screen> bare = make();
    QMap<QString, QRect> designed;
    // The menu bar is the program's, not the design's: the program adds its
    // entries to it.
    for (QWidget* w : bare->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!qobject_cast<QMenuBar*>(w)) designed[w->objectName()] = w->geometry();

    host.Show(number);
    Settle();
    Screen* form = host.current();
    StatusStrip* strip = StripOf(form);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(form->size(), bare->size() + QSize(0, StatusStrip::kHeight));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(strip->geometry(), QRect(0, bare->height(), bare->width(), StatusStrip::kHeight));
    int others = 0;
    for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w == strip || qobject_cast<QMenuBar*>(w)) continue;
      ++others;
      EXPECT_EQ(w->geometry(), designed.value(w->objectName())) << w->objectName().toStdString();
    }
    EXPECT_EQ(others, designed.size());
    // Everything it shows fits the narrowest window.
    form->show();
    for (QLabel* label : strip->findChildren<QLabel*>()) {
      EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
    }
  }
}

TEST_F(Strip, FiguresAndStateWordAfterKnownSequences) {
  struct Case {
    const char* what;
    std::function<void(ProbeRig&, ProbeForm&)> run;
    const char16_t* state;
    const char16_t* counts;
    const char16_t* times;
  };
  QByteArray badCrc = ReadReply({1});
  badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 0x55);
  const Case cases[] = {
      {"opened, nothing sent yet", [](ProbeRig&, ProbeForm&) {}, u"等待应答",
       u"请求 0   应答 0   CRC 错误 0   长度错误 0", u"响应 — ms   平均 — ms"},
      {"two replies accepted, 7 ms and 3 ms after their requests",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.Advance(7);
         t.line().deliver(ReadReply({1}));
         t.Tick(f);
         t.Advance(3);
         t.line().deliver(PairReply(3000, 0));
       },
       u"通信正常", u"请求 2   应答 2   CRC 错误 0   长度错误 0", u"响应 3.0 ms   平均 5.0 ms"},
      // The sound reply answers the oldest request it fits, the first copy.
      {"a reply with a bad CRC, then the repeat answered",
       [&badCrc](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().deliver(badCrc);
         t.Tick(f);
         t.Advance(4);
         t.line().deliver(ReadReply({1}));
       },
       u"通信正常", u"请求 2   应答 1   CRC 错误 1   长度错误 0", u"响应 124.0 ms   平均 124.0 ms"},
      {"a reply cut short that never ends",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().deliver(ReadReply({1}).left(4));
         t.Advance(1500);
         f.Tick();
       },
       u"无应答 1 秒", u"请求 2   应答 0   CRC 错误 0   长度错误 1", u"响应 — ms   平均 — ms"},
      {"silence for two and a half seconds while the request repeats",
       [](ProbeRig& t, ProbeForm& f) {
         // Ticks 120 ms apart; copies at 0.12, 0.24, 0.48, 0.96 and 1.92 s,
         // as the link's pace backs off.
         for (int i = 0; i < 21; ++i) t.Tick(f);
       },
       u"无应答 2 秒", u"请求 5   应答 0   CRC 错误 0   长度错误 0", u"响应 — ms   平均 — ms"},
      {"answered, then silence for less than a second",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().deliver(ReadReply({1}));
         for (int i = 0; i < 7; ++i) t.Tick(f);
       },
       u"通信正常", u"请求 4   应答 1   CRC 错误 0   长度错误 0", u"响应 0.0 ms   平均 0.0 ms"},
      {"answered, then silence for more than a second",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().deliver(ReadReply({1}));
         for (int i = 0; i < 10; ++i) t.Tick(f);
       },
       u"无应答 1 秒", u"请求 5   应答 1   CRC 错误 0   长度错误 0", u"响应 0.0 ms   平均 0.0 ms"},
      {"a read the controller refuses by exception",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().deliver(testing::ExceptionReply(3, 2));
       },
       u"通信正常", u"请求 1   应答 1   CRC 错误 0   长度错误 0   拒绝 1",
       u"响应 — ms   平均 — ms"},
      {"the line refuses a write",
       [](ProbeRig& t, ProbeForm& f) {
         t.line().refuseWrites(true);
         t.Tick(f);
       },
       u"等待应答", u"请求 0   应答 0   CRC 错误 0   长度错误 0   发送失败 1",
       u"响应 — ms   平均 — ms"},
      {"the line is lost",
       [](ProbeRig& t, ProbeForm& f) {
         t.Tick(f);
         t.line().pull("设备已不可用");
       },
       u"串口已断开", u"请求 1   应答 0   CRC 错误 0   长度错误 0", u"响应 — ms   平均 — ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh program for each: the tap's figures count over the whole run.
    ProbeRig t;
    ProbeForm& form = t.Show(2);
    c.run(t, form);
    const Shown s = Read(&form);
    EXPECT_EQ(s.port.toStdString(), "串口 4  /dev/test-line");
    EXPECT_EQ(s.settings.toStdString(), "9600,N,8,1");
    EXPECT_EQ(s.state.toStdString(), QString::fromUtf16(c.state).toStdString());
    EXPECT_EQ(s.counts.toStdString(), QString::fromUtf16(c.counts).toStdString());
    EXPECT_EQ(s.times.toStdString(), QString::fromUtf16(c.times).toStdString());
  }
}

TEST_F(Strip, TheMainScreenBeforeAnyConnectionAndAPortThatDoesNotOpen) {
  RegisterForms(host);
  link.PortSettings.clear();  // as the program starts
  host.Show(1);
  Shown s = Read(host.current());
  EXPECT_EQ(s.port.toStdString(), "串口：未设定");
  EXPECT_EQ(s.state.toStdString(), "串口未打开");

  link.PortSettings = "9600,N,8,1";
  refuseNext = "设备不存在";
  host.Show(2);
  s = Read(host.current());
  EXPECT_EQ(s.port.toStdString(), "串口 4  /dev/test-line");
  EXPECT_EQ(s.state.toStdString(), "串口未打开");
}

// A serial port and a device server show the framing the tool keeps to;
// Modbus TCP and the built-in controller have none to show.
TEST_F(Strip, TheFramingIsShownOnlyForALineThatHasOne) {
  struct Case {
    const char* name;
    const char* port;
    const char* settings;
  };
  const Case cases[] = {
      {"/dev/test-line", "串口 /dev/test-line", "9600,N,8,1"},
      {"tcp://127.0.0.1:4001", "线路 tcp://127.0.0.1:4001", "9600,N,8,1"},
      {"mbtcp://127.0.0.1:1502", "线路 mbtcp://127.0.0.1:1502", "Modbus TCP"},
      {"sim", "线路 虚拟控制器", "—"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.PortName = QString::fromUtf8(c.name);
    link.PortSettings = "9600,N,8,1";
    ProbeForm& form = Show(2);
    const Shown s = Read(&form);
    EXPECT_EQ(s.port.toStdString(), c.port);
    EXPECT_EQ(s.settings.toStdString(), c.settings);
  }
}

// An adapter that hands the probe back: the strip says its echo is taken
// off, and its context menu chooses how the echo is taken, for the whole
// program and the next run.
TEST_F(Strip, AnEchoTakenOffIsShownAndTheMenuChoosesHowTheEchoIsTaken) {
  link.PortName = QStringLiteral("/dev/test-line");
  link.PortSettings = "9600,N,8,1";
  ProbeForm& form = Show(2);
  EXPECT_EQ(Read(&form).settings.toStdString(), "9600,N,8,1");
  Tick(form);
  line().deliver(line().lastWritten());  // the adapter's echo
  line().deliver(ReadReply({1}));
  EXPECT_EQ(Read(&form).settings, QStringLiteral("9600,N,8,1  适配器回显：已去除"));
  EXPECT_EQ(Read(&form).state, QStringLiteral("通信正常"));

  StatusStrip* strip = StripOf(&form);
  QMenu* menu = strip->echoMenu();
  ASSERT_NE(menu, nullptr);
  QAction* keep = menu->findChild<QAction*>(QStringLiteral("Echo_keep"));
  ASSERT_NE(keep, nullptr);
  keep->trigger();
  EXPECT_EQ(form.MSComm1.Echo().choice(), EchoChoice::Keep);
  EXPECT_EQ(Read(&form).settings.toStdString(), "9600,N,8,1");
  menu->findChild<QAction*>(QStringLiteral("Echo_remove"))->trigger();
  EXPECT_EQ(form.MSComm1.Echo().choice(), EchoChoice::Remove);
  EXPECT_EQ(Read(&form).settings, QStringLiteral("9600,N,8,1  适配器回显：已去除"));
}

TEST_F(Strip, ALostLineIsShownUntilItIsBackAndTheFiguresGoOnAcrossScreens) {
  ProbeForm& first = Show(2);
  Tick(first);
  line().deliver(ReadReply({1}));
  ProbeForm& form = Show(3);
  Settle();
  form.MSComm1.setReopenInterval(10);
  Tick(form);
  line().pull("设备已不可用");
  EXPECT_EQ(Read(&form).state.toStdString(), "串口已断开");
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.MSComm1.PortOpen(); }, 2000));
  EXPECT_EQ(Read(&form).state.toStdString(), "通信正常");
  Tick(form);
  line().deliver(ReadReply({1}));
  EXPECT_EQ(Read(&form).counts.toStdString(), "请求 3   应答 2   CRC 错误 0   长度错误 0");
}

TEST_F(Strip, ACommandNotConfirmedIsNamedForTenSecondsAndListedRedInTheMonitor) {
  RegisterForms(host);
  host.Show(3);
  link.ActiveScreen = 3;
  Settle();
  Screen& form = *host.current();
  host.ShowMonitor();
  TrafficMonitor& monitor = *host.monitor();
  testing::ClickOn(form, "Command2");  // 单次运行00008: sent once, no echo comes
  for (int i = 0; i < 12 && dialogs.told.isEmpty(); ++i) Tick(form);
  ASSERT_EQ(dialogs.told.size(), 1);
  Shown s = Read(&form);
  EXPECT_EQ(s.state.toStdString(), "“单次运行00008”未确认");
  EXPECT_TRUE(s.counts.endsWith("   未确认 1")) << s.counts.toStdString();
  EXPECT_EQ(StripOf(&form)->state()->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_LE(StripOf(&form)->state()->sizeHint().width(), StripOf(&form)->state()->width());
  const QStringList lines = monitor.lines();
  qsizetype at = -1;
  for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
    if (lines[i].contains("未确认")) at = i;
  ASSERT_GE(at, 0);
  EXPECT_TRUE(lines[at].endsWith("Form3  ! 未确认  “单次运行00008”没有及时应答，命令可能已经执行"))
      << lines[at].toStdString();
  EXPECT_TRUE(monitor.lineIsRed(static_cast<int>(at)));
  monitor.Filter->setCurrentIndex(1);  // errors only: it stays
  EXPECT_EQ(monitor.lines(), QStringList{lines[at]});

  // Ten seconds on, the strip speaks of the line again; the count stays.
  Advance(10'000);
  s = Read(&form);
  EXPECT_FALSE(s.state.contains("未确认")) << s.state.toStdString();
  EXPECT_TRUE(s.counts.endsWith("   未确认 1")) << s.counts.toStdString();
}

TEST_F(Strip, TheButtonAndF12OnAnyScreenOpenTheOneMonitor) {
  ProbeForm& first = Show(2);
  EXPECT_EQ(host.monitor(), nullptr);  // made when first asked for
  QTest::mouseClick(StripOf(&first)->monitorButton(), Qt::LeftButton);
  ASSERT_NE(host.monitor(), nullptr);
  TrafficMonitor* monitor = host.monitor();
  EXPECT_TRUE(monitor->isVisible());
  monitor->close();

  ProbeForm& second = Show(3);
  Settle();
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  QTest::keyClick(&second, Qt::Key_F12);
  EXPECT_EQ(host.monitor(), monitor);
  EXPECT_TRUE(monitor->isVisible());
}

}  // namespace
}  // namespace k9t

namespace k9t {
namespace {

// Every screen of the program on a line that goes away and comes back: the
// strip says so, one message tells it, nothing is written while it is
// gone, and the screen writes again once the same device is back.
TEST(LostLine, EveryScreenShowsItStopsWritingAndCarriesOn) {
  for (int number = 1; number <= 7; ++number) {
    SCOPED_TRACE(number);
    ScreenRig rig;
    RegisterForms(rig.host);
    rig.link.PortNumber = 4;
    rig.link.PortSettings = "9600,N,8,1";
    rig.link.BaudText = "9600";
    rig.link.SlaveId = 1;
    rig.link.ActiveScreen = 2;  // the main screen reconnects as on a return
    rig.host.Show(number);
    rig.link.ActiveScreen = static_cast<std::uint8_t>(number);
    Screen& form = *rig.host.current();
    form.MSComm1.setReopenInterval(10);
    rig.Tick(form);
    ASSERT_FALSE(rig.line().written().isEmpty());
    const QByteArray pending = rig.line().lastWritten();

    rig.line().pull("设备已不可用");
    EXPECT_EQ(Read(&form).state.toStdString(), "串口已断开");
    ASSERT_EQ(rig.dialogs.told.size(), 1);
    EXPECT_TRUE(rig.dialogs.told[0].startsWith("通信错误|"));
    rig.line().clearWritten();
    for (int i = 0; i < 3; ++i) rig.Tick(form);
    EXPECT_TRUE(rig.line().written().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return form.MSComm1.PortOpen(); }, 2000));
    EXPECT_EQ(rig.line().device(), "/dev/test-line");
    for (int i = 0; i < 3 && rig.line().written().isEmpty(); ++i) rig.Tick(form);
    ASSERT_FALSE(rig.line().written().isEmpty());
    EXPECT_EQ(rig.line().written().front(), pending);  // the request it was repeating
    EXPECT_NE(Read(&form).state.toStdString(), "串口已断开");
    EXPECT_EQ(rig.dialogs.told.size(), 1);
  }
}

}  // namespace
}  // namespace k9t

namespace k9t {
namespace {

// A screen of the program shown on its in-memory line as on a return from
// another screen, so that the main screen connects at once too.
struct OpenScreen : ScreenRig {
  explicit OpenScreen(int number) {
    RegisterForms(host);
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.BaudText = "9600";
    link.SlaveId = 1;
    link.ActiveScreen = number == screens::kMain ? screens::kMotor1Params : screens::kMain;
    host.Show(number);
    link.ActiveScreen = static_cast<std::uint8_t>(number);
  }
  Screen& form() { return *host.current(); }
  // The controller answers every frame written since the last look: reads
  // with zeros, writes with their echo; `beforeWrite` runs before each echo.
  // Returns the number of writes answered.
  int AnswerAll(const std::function<void()>& beforeWrite = {}) {
    int writes = 0;
    for (; seen < line().written().size(); ++seen) {
      const QByteArray f = line().written().at(seen);
      if (f.at(1) == modbus::kReadHoldingRegisters) {
        line().deliver(
            ReadReply(std::vector<std::uint16_t>(static_cast<std::uint8_t>(f.at(5)), 0)));
        continue;
      }
      if (beforeWrite) beforeWrite();
      ++writes;
      line().deliver(testing::EchoOf(f));
    }
    return writes;
  }
  qsizetype seen = 0;
};

struct Speaking {
  explicit Speaking(Language language) { InstallLanguage(*qApp, language); }
  ~Speaking() { InstallLanguage(*qApp, Language::Chinese); }
};

// The parameter screens' download and the saves are named in the strip once
// the echo of their last write is in, never before; the count of a download
// is its number of writes.
TEST(StripWords, ADownloadAndASaveAreNamedOnceTheirLastEchoIsIn) {
  struct Case {
    int screen;
    const char* button;
    int writes;
    const char* chinese;
    const char* english;
  };
  const Case cases[] = {
      {2, "Command2", 5, "已下载 5 组参数", "Downloaded 5 blocks of parameters"},
      {6, "Command2", 3, "已下载 3 组参数", "Downloaded 3 blocks of parameters"},
      {3, "Command12", 2, "已下载 2 组参数", "Downloaded 2 blocks of parameters"},
      {7, "Command12", 1, "已下载 1 组参数", "Downloaded 1 block of parameters"},
      {2, "Command3", 1, "已保存", "Saved"},
      {7, "Command13", 1, "已保存", "Saved"},
      {4, "Command5", 1, "已保存", "Saved"},
  };
  for (const Language language : {Language::Chinese, Language::English}) {
    const Speaking speaking(language);
    for (const Case& c : cases) {
      const QString text = QString::fromUtf8(language == Language::English ? c.english : c.chinese);
      SCOPED_TRACE(text.toStdString() + " on Form" + std::to_string(c.screen));
      OpenScreen t(c.screen);
      for (int i = 0; i < 20; ++i) {
        t.Tick(t.form());
        t.AnswerAll();
      }
      testing::ClickOn(t.form(), c.button);
      int writes = 0;
      for (int i = 0; i < 20; ++i) {
        t.Tick(t.form());
        writes += t.AnswerAll([&] { EXPECT_NE(Read(&t.form()).state, text); });
      }
      EXPECT_EQ(writes, c.writes);
      EXPECT_EQ(Read(&t.form()).state, text);
      QLabel* state = StripOf(&t.form())->state();
      EXPECT_EQ(state->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
      EXPECT_TRUE(t.dialogs.told.isEmpty()) << t.dialogs.told.join(" / ").toStdString();
      // Ten seconds on, the strip speaks of the line again.
      t.Advance(10'000);
      EXPECT_NE(Read(&t.form()).state, text);
    }
  }
}

// Three seconds without an answer on the main screen, where the connection
// is set: the strip's second line says what to check, in the words of the
// main screen's own menu, and fits. Other screens keep the plain silence.
TEST(StripWords, TheMainScreenSaysWhatToCheckAfterThreeSecondsOfSilence) {
  for (const Language language : {Language::Chinese, Language::English}) {
    const Speaking speaking(language);
    for (const int number : {screens::kMain, screens::kMotor1Params}) {
      SCOPED_TRACE(std::to_string(number) + (language == Language::English ? " en" : " zh"));
      OpenScreen t(number);
      Screen& form = t.form();
      form.show();
      StatusStrip* strip = StripOf(&form);
      const auto hintShown = [&] {
        strip->refresh();
        return strip->hint()->isVisibleTo(strip);
      };
      const qint64 start = t.clock.ns;
      while (t.clock.ns - start < 2'600'000'000) t.Tick(form);
      EXPECT_EQ(Read(&form).state, StatusStrip::tr("无应答 %1 秒").arg(2));
      EXPECT_FALSE(hintShown());
      EXPECT_TRUE(strip->counts()->isVisibleTo(strip));
      while (t.clock.ns - start < 3'200'000'000) t.Tick(form);
      EXPECT_EQ(Read(&form).state, StatusStrip::tr("无应答 %1 秒").arg(3));
      if (number != screens::kMain) {
        EXPECT_FALSE(hintShown());
        continue;
      }
      ASSERT_TRUE(hintShown());
      EXPECT_FALSE(strip->counts()->isVisibleTo(strip));
      EXPECT_FALSE(strip->times()->isVisibleTo(strip));
      auto* tools = form.findChild<QMenu*>("MenuTools");
      auto* find = form.findChild<QAction*>("FindAction");
      ASSERT_TRUE(tools && find);
      const QString hint = strip->hint()->text();
      EXPECT_TRUE(hint.contains(tools->title() + QStringLiteral(" → ") + find->text()))
          << hint.toStdString();
      EXPECT_TRUE(hint.startsWith(language == Language::English ? "Check the device ID"
                                                                : "请检查设备ID号和波特率"))
          << hint.toStdString();
      EXPECT_LE(strip->hint()->sizeHint().width(), strip->hint()->width());
      EXPECT_LE(strip->state()->sizeHint().width(), strip->state()->width());
      // An answer: the figures are back.
      t.AnswerAll();
      EXPECT_FALSE(hintShown());
      EXPECT_TRUE(strip->counts()->isVisibleTo(strip));
    }
  }
}


// The strip says what the line is from the first paint of a screen; a line
// other than the last owes nothing of the silence before it; a notice too
// long for its place is whole in the second line's tooltip and the state's,
// cut with an ellipsis, never mid-word.
TEST(StripWords, AFreshScreenAndAFreshLineAreShownAsTheyAreAndALongNoticeIsWhole) {
  OpenScreen t(screens::kMotor1Params);
  Screen& params = t.form();
  params.show();
  const qint64 start = t.clock.ns;
  while (t.clock.ns - start < 3'200'000'000) t.Tick(params);
  EXPECT_EQ(Read(&params).state, StatusStrip::tr("无应答 %1 秒").arg(3));
  // Back on the main screen: the strip names the open line at once.
  t.host.Show(screens::kMain);
  StatusStrip* strip = StripOf(t.host.current());
  t.host.current()->show();
  EXPECT_NE(strip->port()->text(), StatusStrip::tr("串口：未设定"));
  EXPECT_NE(strip->state()->text(), StatusStrip::tr("串口未打开"));
  // Another line: its silence starts when it opens.
  CommControl& control = t.host.current()->MSComm1;
  control.setPortOpen(false);
  control.setPortName(QStringLiteral("/dev/other-test-line"));
  ASSERT_TRUE(control.setPortOpen(true));
  EXPECT_EQ(Read(t.host.current()).state, StatusStrip::tr("等待应答"));

  const QString notice = QStringLiteral(
      "Modbus TCP 网关 mbtcp://127.0.0.1:1502 报告：网关目标设备无响应（0B），"
      "控制器没有应答，请检查网关与控制器之间的接线、设备ID号和波特率");
  t.host.Tap()->NoteNotice(1, notice, true, control.NowNs());
  strip->refresh();
  EXPECT_TRUE(strip->state()->text().endsWith(QStringLiteral("…"))) << strip->state()->text().toStdString();
  EXPECT_EQ(strip->state()->toolTip(), notice);
  EXPECT_LE(strip->state()->sizeHint().width(), strip->state()->width());
  ASSERT_TRUE(strip->hint()->isVisibleTo(strip));
  EXPECT_TRUE(strip->hint()->text() == notice || strip->hint()->toolTip() == notice);
  EXPECT_LE(strip->hint()->sizeHint().width(), strip->width());
}

}  // namespace
}  // namespace k9t
