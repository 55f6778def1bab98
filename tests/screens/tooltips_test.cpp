// The tooltips of the screens' boxes and buttons, on the forms as the host
// shows them: every one has one, in either language, and the numbers a
// tooltip names are the registers and coils the screen reads and writes
// for that control.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "commands/command_table.h"
#include "screens/autorun/form5.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params.h"
#include "screens/numeric_text.h"
#include "screens/project/form4.h"
#include "screens/register_box.h"
#include "tests/support/screen_rig.h"
#include "tests/support/screen_texts.h"
#include "translations/language.h"

namespace k9t {
namespace {

using testing::HasChinese;
using testing::InStatusStrip;
using testing::ScreenRig;

constexpr int kScreens[] = {screens::kMain,     screens::kMotor1Params, screens::kMotor1Jog,
                            screens::kProject,  screens::kAutoRun,      screens::kMotor2Params,
                            screens::kMotor2Jog};

const HoldingRegister* RegisterAt(int number) {
  for (const HoldingRegister& r : reg::All)
    if (r.number == number) return &r;
  return nullptr;
}

// The numbers of `digits` digits a text names, in order.
std::vector<int> NumbersIn(const QString& text, const char* pattern) {
  std::vector<int> numbers;
  auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(text);
  while (it.hasNext()) numbers.push_back(it.next().captured().toInt());
  return numbers;
}
std::vector<int> RegistersIn(const QString& text) {
  return NumbersIn(text, R"((?<![\d.])4\d{4}(?![\d.]))");
}

// The boxes and buttons an operator meets: shown, outside the status strip.
std::vector<QWidget*> Controls(QWidget& form) {
  std::vector<QWidget*> controls;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPushButton*>(w)) continue;
    if (InStatusStrip(w) || !w->isVisibleTo(&form)) continue;
    controls.push_back(w);
  }
  return controls;
}

class Tooltips : public ::testing::Test, public ScreenRig {
 protected:
  Tooltips() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
#ifdef Q_OS_WIN
    qputenv("APPDATA", QFile::encodeName(config.path()));
#endif
    link.PortNumber = 4;
    link.PortSettings = "9600,N,8,1";
    link.SlaveId = 1;
    (host.RegisterForm<Form1>(), host.RegisterForm<Form2>(), host.RegisterForm<Form3>(),
     host.RegisterForm<Form4>(), host.RegisterForm<Form5>(), host.RegisterForm<Form6>(),
     host.RegisterForm<Form7>());
  }
  ~Tooltips() override {
    InstallLanguage(*qApp, Language::Chinese);
    qunsetenv("XDG_CONFIG_HOME");
  }

  Screen& show(int number) {
    host.Show(number);
    link.ActiveScreen = static_cast<std::uint8_t>(number);
    Settle();
    return *host.current();
  }

  // Shows the screen and answers every request it makes for a while, as a
  // controller whose register n holds image(n) would.
  Screen& serve(int number, const std::function<std::uint16_t(int)>& image) {
    Screen& form = show(number);
    for (int i = 0; i < 40; ++i) {
      const QByteArray f = TickFrame(form);
      if (f.size() < 8) continue;
      if (f[1] != '\x03') {
        Answer();
        continue;
      }
      const int first = 40001 + (std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]));
      const int quantity = std::uint8_t(f[4]) << 8 | std::uint8_t(f[5]);
      std::vector<std::uint16_t> words;
      for (int n = first; n < first + quantity; ++n) words.push_back(image(n));
      line().deliver(testing::ReadReply(words));
    }
    return form;
  }

  QTemporaryDir config;
};

TEST_F(Tooltips, EveryBoxAndButtonHasOneInEitherLanguage) {
  for (Language language : {Language::Chinese, Language::English}) {
    ASSERT_TRUE(InstallLanguage(*qApp, language));
    for (int number : kScreens) {
      Screen& form = show(number);
      const std::vector<QWidget*> controls = Controls(form);
      EXPECT_GE(controls.size(), 3u) << number;
      for (const QWidget* w : controls) {
        SCOPED_TRACE(QStringLiteral("Form%1 %2: %3")
                         .arg(number)
                         .arg(w->objectName(), w->toolTip())
                         .toStdString());
        EXPECT_FALSE(w->toolTip().trimmed().isEmpty());
        if (language == Language::English) {
          EXPECT_FALSE(HasChinese(w->toolTip()));
        }
      }
    }
  }
  // The port box keeps its own.
  InstallLanguage(*qApp, Language::Chinese);
  EXPECT_TRUE(show(screens::kMain)
                  .findChild<QLineEdit*>(QStringLiteral("Text5"))
                  ->toolTip()
                  .startsWith(QStringLiteral("串口号，或设备名")));
}

// What the register a box's tooltip names makes the box show, when the
// controller holds image(n) in register n.
QString Expected(const HoldingRegister& r, const std::function<std::uint16_t(int)>& image) {
  if (r.unit == RegUnit::State) return image(r.number) == 1 ? "ON" : "OFF";
  const std::uint32_t value = register_box::IsPair(r)
                                  ? image(r.number) | std::uint32_t(image(r.number + 1)) << 16
                                  : image(r.number);
  return r.isSigned ? ShowSignedHundredths(value) : register_box::Shown(r, double(value));
}

// The register a box's tooltip names: one of the map, a pair with both its
// numbers; nullptr (with a failure) otherwise.
const HoldingRegister* NamedRegister(const QWidget* box) {
  const std::vector<int> numbers = RegistersIn(box->toolTip());
  if (numbers.empty()) return nullptr;
  const HoldingRegister* r = RegisterAt(numbers[0]);
  EXPECT_NE(r, nullptr) << numbers[0];
  if (!r) return nullptr;
  EXPECT_NE(r->kind, RegKind::PairHigh);
  if (register_box::IsPair(*r)) {
    EXPECT_GE(numbers.size(), 2u);
    if (numbers.size() >= 2) {
      EXPECT_EQ(numbers[1], r->number + 1);
      const HoldingRegister* high = RegisterAt(numbers[1]);
      EXPECT_TRUE(high && high->kind == RegKind::PairHigh);
    }
  }
  for (int n : numbers) EXPECT_NE(RegisterAt(n), nullptr) << n;
  return r;
}

// Each box is read back: with every register holding a number of its own,
// the box shows the number of the register its tooltip names. State boxes
// show ON for 1 only: each of seven passes sets one bit of the register's
// offset, and the pattern of ON names the register.
TEST_F(Tooltips, BoxesNameTheRegistersTheScreenShowsInThem) {
  const auto own = [](int n) { return std::uint16_t(n - 40000); };
  for (int number : kScreens) {
    if (number == screens::kMain) continue;  // its boxes are the connection's; see below
    SCOPED_TRACE(number);
    Screen& form = serve(number, own);
    std::map<QString, const HoldingRegister*> states;
    int checked = 0;
    for (const QWidget* w : Controls(form)) {
      auto* box = qobject_cast<const QLineEdit*>(w);
      // The direction's combo box shows words, not the register's number,
      // a spin box (the log's size bound) holds no register, and neither
      // does the capture's step box (a trigger setting).
      if (!box || qobject_cast<const QComboBox*>(box->parent()) ||
          qobject_cast<const QAbstractSpinBox*>(box->parent()) ||
          box->objectName() == QLatin1String("TriggerStep"))
        continue;
      SCOPED_TRACE(box->objectName().toStdString() + ": " + box->toolTip().toStdString());
      const HoldingRegister* r = NamedRegister(box);
      ASSERT_NE(r, nullptr);
      if (r->unit == RegUnit::State) {
        states[box->objectName()] = r;
        continue;
      }
      EXPECT_EQ(box->text(), Expected(*r, own));
      ++checked;
    }
    EXPECT_GE(checked, 2);
    for (int bit = 0; bit < 7 && !states.empty(); ++bit) {
      const auto image = [bit](int n) { return std::uint16_t((n - 40001) >> bit & 1); };
      Screen& again = serve(number, image);
      for (const auto& [name, r] : states)
        EXPECT_EQ(again.findChild<QLineEdit*>(name)->text(), Expected(*r, image))
            << name.toStdString() << " bit " << bit;
    }
  }
}

// The design tables and the command table say the same as the tooltips.
TEST_F(Tooltips, BoxesNameTheRegistersOfTheirTables) {
  std::vector<std::tuple<int, const char*, int>> designed;  // screen, box, register
  for (const MotorParamsDesign* d : {&Form2Design(), &Form6Design()})
    for (const ParamBox& p : d->boxes) designed.emplace_back(d->number, p.name, p.reg.number);
  for (const ProjectField& f : ProjectFields())
    designed.emplace_back(screens::kProject, f.name, f.reg.number);
  for (const CommandRow& r : CommandRows())
    if (r.write != WriteOf::Coil && QByteArrayView(r.control).startsWith("Text"))
      designed.emplace_back(r.screen, r.control, r.number);
  int screen = 0;
  Screen* form = nullptr;
  for (const auto& [number, name, reg] : designed) {
    if (number != screen) form = &show(screen = number);
    auto* box = form->findChild<QLineEdit*>(QLatin1String(name));
    ASSERT_NE(box, nullptr) << number << name;
    const std::vector<int> named = RegistersIn(box->toolTip());
    ASSERT_FALSE(named.empty()) << number << name << box->toolTip().toStdString();
    EXPECT_EQ(named[0], reg) << number << name;
  }
  // The main screen's device ID box is where "设定新ID" takes the ID it
  // writes from.
  Screen& main = show(screens::kMain);
  const std::vector<int> id = RegistersIn(main.findChild<QLineEdit*>("Text2")->toolTip());
  ASSERT_EQ(id.size(), 1u);
  const CommandRow* row = CommandRowOf(screens::kMain, "Command7");
  ASSERT_TRUE(row && row->write == WriteOf::Register);
  EXPECT_EQ(id[0], row->number);
  EXPECT_TRUE(RegistersIn(main.findChild<QLineEdit*>("Text1")->toolTip()).empty());
}

// A button's tooltip names what its command writes, step by step as the
// command table has it, says a stop is one, and a button that gives no
// command names no register or coil.
TEST_F(Tooltips, ButtonsNameWhatTheirCommandWrites) {
  for (int number : kScreens) {
    Screen& form = show(number);
    for (const QWidget* w : Controls(form)) {
      if (!qobject_cast<const QPushButton*>(w)) continue;
      SCOPED_TRACE(QStringLiteral("Form%1 %2: %3")
                       .arg(number)
                       .arg(w->objectName(), w->toolTip())
                       .toStdString());
      std::vector<int> expected;
      bool stop = false;
      for (const CommandRow& r : CommandRows()) {
        if (r.screen != number || w->objectName() != QLatin1String(r.control)) continue;
        expected.push_back(r.number);
        stop = stop || r.stop;
      }
      EXPECT_EQ(NumbersIn(w->toolTip(), R"((?<![\d.])\d{5}(?![\d.]))"), expected);
      EXPECT_EQ(w->toolTip().contains(QStringLiteral("停止命令")), stop);
    }
  }
}

// The project screen's fields tell the range the screen takes; a value
// outside it is told in the tooltip until the text fits again, and then the
// field's own tooltip is back. The auto-run monitor's run count the same.
TEST_F(Tooltips, ARangeRefusalGivesTheTooltipBack) {
  Screen& project = show(screens::kProject);
  QLineEdit* speed = project.findChild<QLineEdit*>(QStringLiteral("Text6"));
  const QString own = speed->toolTip();
  EXPECT_TRUE(own.startsWith(QStringLiteral("40031 电机1速度，RPM\n"))) << own.toStdString();
  EXPECT_TRUE(own.contains(QStringLiteral("0 到 32767"))) << own.toStdString();
  speed->setText(QStringLiteral("40000"));
  EXPECT_TRUE(Form4::OutOfRange(speed));
  EXPECT_NE(speed->toolTip(), own);
  speed->setText(QStringLiteral("100"));
  EXPECT_EQ(speed->toolTip(), own);

  Screen& monitor = show(screens::kAutoRun);
  auto* count = monitor.findChild<QLineEdit*>(QStringLiteral("Text3"));
  const QString countTip = count->toolTip();
  EXPECT_EQ(countTip, QStringLiteral("40020/40021 运行次数，0 到 2147483647"));
  QTest::mouseClick(count, Qt::LeftButton);
  testing::TypeInto(monitor, "Text3", QStringLiteral("-1"));
  EXPECT_EQ(count->toolTip(), Form5::RunCountRange());
  testing::TypeInto(monitor, "Text3", QStringLiteral("7"));
  EXPECT_EQ(count->toolTip(), countTip);
  EXPECT_EQ(monitor.findChild<QLineEdit*>(QStringLiteral("Text1"))->toolTip(),
            QStringLiteral(
                "40023/40024 电机1坐标，单位 0.01，-21474836.48 到 21474836.47，只显示控制器的值"));
}

}  // namespace
}  // namespace k9t
