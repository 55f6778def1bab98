#include "app/screen_tips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "commands/command_table.h"
#include "link/rtu/modbus.h"
#include "screens/captions.h"
#include "screens/manual/manual_debug.h"
#include "screens/motor_params/motor_params_design.h"
#include "screens/numeric_text.h"
#include "screens/project/form4_design.h"
#include "screens/register_box.h"
#include "screens/screen.h"
#include "screens/tooltips.h"

namespace k9t::tooltips {
namespace {

using register_box::IsPair;
using register_box::Shown;

// The context the tooltips are translated in.
class Words {
  Q_DECLARE_TR_FUNCTIONS(k9t::Tooltips)
};

// A register box: its design name, the register (or the low word of a pair)
// and the largest register value the screen writes to it.
struct Box {
  const char* name;
  HoldingRegister reg;
  std::int64_t highest;
  bool shownOnly = false;  // the screen fills it and never writes it
};

const HoldingRegister& RegisterAt(int number) {
  for (const HoldingRegister& r : reg::All)
    if (r.number == number) return r;
  Q_UNREACHABLE();
}

// "40009", "40010/40011"
QString Numbers(const HoldingRegister& r) {
  return IsPair(r) ? QStringLiteral("%1/%2").arg(r.number).arg(r.number + 1)
                   : QString::number(r.number);
}

QString Unit(const HoldingRegister& r) {
  switch (r.unit) {
    case RegUnit::Hundredths:
      return Words::tr("单位 0.01");
    case RegUnit::Hz:
      return QStringLiteral("Hz");
    case RegUnit::Rpm:
      return QStringLiteral("RPM");
    case RegUnit::Ms:
      return Words::tr("毫秒");
    case RegUnit::Code:
      return Words::tr("代码");
    case RegUnit::State:
      return Words::tr("1 为 ON，其他为 OFF");
    case RegUnit::Plain:
      break;
  }
  return {};
}

QString Then(const QString& a, const QString& b) {
  return a.isEmpty() ? b : Words::tr("%1，%2").arg(a, b);
}

// "40009 电机1手动速度，RPM"
QString Head(const HoldingRegister& r) {
  const QString caption = IsPair(r) ? PairCaption(r.number) : RegisterCaption(r.number);
  const QString head = Numbers(r) + u' ' + caption;
  const QString unit = Unit(r);
  return unit.isEmpty() ? head : Then(head, unit);
}

// "0 到 65535", "0 到 21474836.47", "-21474836.48 到 21474836.47"
QString Range(const HoldingRegister& r, std::int64_t highest) {
  if (r.isSigned)
    return Words::tr("%1 到 %2")
        .arg(ShowSignedHundredths(0x80000000u), ShowSignedHundredths(0x7FFFFFFFu));
  return Words::tr("%1 到 %2").arg(Shown(r, 0), Shown(r, double(highest)));
}

QString BoxTip(const Box& b) {
  QString tip = Head(b.reg);
  if (b.reg.unit != RegUnit::State) tip = Then(tip, Range(b.reg, b.highest));
  if (b.shownOnly) tip = Then(tip, Words::tr("只显示控制器的值"));
  return tip;
}

std::int64_t Highest16(const HoldingRegister& r) {
  return register_box::Highest(r, modbus::kWriteMultipleRegisters);
}

// The motor parameter screens: each box is written in the block of the
// download that covers its register, with that block's function.
std::vector<Box> MotorParamBoxes(const MotorParamsDesign& d) {
  std::vector<Box> boxes;
  for (const ParamBox& p : d.boxes) {
    int function = modbus::kWriteMultipleRegisters;
    for (const ParamBlock& b : d.download)
      if (p.reg.number >= b.first.number && p.reg.number < b.first.number + b.quantity)
        function = b.function;
    boxes.push_back({p.name, p.reg, register_box::Highest(p.reg, function)});
  }
  return boxes;
}

// The manual debugging screens, as they read and write their boxes: the
// speed, the distance pair after it, the two project signals (motor 1) and
// the hidden in-position box; all written with function 16.
std::vector<Box> ManualBoxes(const ManualDebugDesign& d) {
  const HoldingRegister& distance = RegisterAt(d.speed.number + 1);
  std::vector<Box> boxes{{"Text1", d.speed, Highest16(d.speed)},
                         {"Text2", distance, Highest16(distance)}};
  if (d.signalBoxes) {
    boxes.push_back({"Text3", reg::ProjectStartSignal, Highest16(reg::ProjectStartSignal)});
    boxes.push_back({"Text4", reg::ProjectStopSignal, Highest16(reg::ProjectStopSignal)});
  }
  boxes.push_back({"Text5", reg::SingleRunInPosition, 65535, true});
  return boxes;
}

// The auto-run monitor's boxes as its poll fills them; the run count is the
// one it writes, by the command table.
std::vector<Box> AutoRunBoxes() {
  const HoldingRegister& count = RegisterAt(CommandRowOf(screens::kAutoRun, "Text3")->number);
  std::vector<Box> boxes{{"Text3", count, Highest16(count)}};
  const std::pair<const char*, HoldingRegister> shown[] = {
      {"Text1", reg::Coordinate1Low}, {"Text14", reg::Coordinate2Low}, {"Text2", reg::RunningStep},
      {"Text4", reg::Motor1State},    {"Text13", reg::Motor2State},    {"Text5", reg::Output1State},
      {"Text6", reg::Output2State},   {"Text7", reg::Output3State},    {"Text8", reg::Input1State},
      {"Text9", reg::Input2State},    {"Text10", reg::Input3State},    {"Text11", reg::Input4State},
      {"Text12", reg::Input5State},
  };
  for (const auto& [name, r] : shown) boxes.push_back({name, r, Highest16(r), true});
  return boxes;
}

std::vector<Box> BoxesOf(int screen) {
  switch (screen) {
    case screens::kMotor1Params:
      return MotorParamBoxes(Form2Design());
    case screens::kMotor2Params:
      return MotorParamBoxes(Form6Design());
    case screens::kMotor1Jog:
      return ManualBoxes(Form3Design());
    case screens::kMotor2Jog:
      return ManualBoxes(Form7Design());
    case screens::kAutoRun:
      return AutoRunBoxes();
    default:
      return {};
  }
}

// The manual debugging screens' direction: the register after the distance
// pair, chosen from two words.
void DirectionTip(Screen& screen, const ManualDebugDesign& d) {
  const HoldingRegister& direction = RegisterAt(d.speed.number + 3);
  Give(screen.findChild<QComboBox*>(QStringLiteral("Combo1")),
       Then(Head(direction),
            Words::tr("0 为“%1”，1 为“%2”").arg(ManualDebug::Forward(), ManualDebug::Reverse())));
}

// The project screen writes each field with function 06 and refuses, with
// the range tip, a value outside what the screen takes.
void ProjectFieldTips(Screen& screen) {
  for (const ProjectField& f : ProjectFields()) {
    const QString caption = QCoreApplication::translate("k9t::Form4", f.caption);
    const std::int64_t highest = register_box::Highest(f.reg, modbus::kWriteSingleRegister);
    Give(screen.findChild<QLineEdit*>(QLatin1String(f.name)),
         Head(f.reg) + u'\n' + register_box::RangeTip(caption, f.reg, highest));
  }
}

void MainBoxTips(Screen& screen) {
  Give(screen.findChild<QLineEdit*>(QStringLiteral("Text2")),
       Words::tr("%1 %2：连接的控制器地址，0 到 255；“设定新ID”把它写入控制器，%3 到 %4")
           .arg(reg::DeviceId.number)
           .arg(RegisterCaption(reg::DeviceId.number))
           .arg(modbus::kLowestSlave)
           .arg(modbus::kHighestSlave));
  Give(screen.findChild<QLineEdit*>(QStringLiteral("Text1")),
       Words::tr("通信波特率：串口的速度，须与控制器的波特率相同"));
}

// "线圈 00005：电机1正转", "写入寄存器 40017：设备ID号", "写入寄存器 40001 起"
QString StepTip(const CommandRow& row) {
  switch (row.write) {
    case WriteOf::Coil:
      return Words::tr("线圈 %1：%2")
          .arg(row.number, 5, 10, QLatin1Char('0'))
          .arg(CoilCaption(row.number));
    case WriteOf::Register:
      return Words::tr("写入寄存器 %1：%2").arg(row.number).arg(RegisterCaption(row.number));
    case WriteOf::Registers:
      return Words::tr("写入寄存器 %1 起").arg(row.number);
  }
  return {};
}

QString CommandTip(int screen, const QString& name) {
  QString tip;
  bool stop = false;
  for (const CommandRow& r : CommandRows()) {
    if (r.screen != screen || name != QLatin1String(r.control)) continue;
    tip = tip.isEmpty() ? StepTip(r) : Words::tr("%1，然后%2").arg(tip, StepTip(r));
    stop = stop || r.stop;
  }
  if (stop) tip += Words::tr("。停止命令：线路中断时也会保留，线路恢复后立即发送");
  return tip;
}

// A button that gives no command: navigation, the main screen's connect and quit.
QString OtherButtonTip(int screen, const QPushButton* b) {
  if (screen != screens::kMain)
    return b->objectName() == QLatin1String("Command1") ? Words::tr("返回主界面") : QString();
  if (b->objectName() == QLatin1String("Command4"))
    return Words::tr("按串口号、设备ID号和波特率打开串口，连接控制器");
  if (b->objectName() == QLatin1String("Command6")) return Words::tr("关闭串口，退出程序");
  // The navigation buttons bear the title of the screen they open.
  return Words::tr("打开“%1”").arg(b->text());
}

}  // namespace

void Attach(Screen& screen) {
  const int number = screen.number();
  for (const Box& b : BoxesOf(number))
    Give(screen.findChild<QLineEdit*>(QLatin1String(b.name)), BoxTip(b));
  if (number == screens::kProject) ProjectFieldTips(screen);
  if (number == screens::kMain) MainBoxTips(screen);
  if (number == screens::kMotor1Jog) DirectionTip(screen, Form3Design());
  if (number == screens::kMotor2Jog) DirectionTip(screen, Form7Design());
  for (QPushButton* b : screen.findChildren<QPushButton*>()) {
    if (b->objectName().isEmpty()) continue;
    const QString tip = CommandTip(number, b->objectName());
    Give(b, tip.isEmpty() ? OtherButtonTip(number, b) : tip);
  }
}

}  // namespace k9t::tooltips
