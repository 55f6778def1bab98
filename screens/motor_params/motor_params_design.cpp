/*
 * Holds the two constant tables that turn the one parameter screen class into the screens for
 * motor 1 and motor 2. The class makes its controls from the box list, and on each tick looks up
 * the chain row whose state equals CommState. It then walks the row's registers and finds the box
 * for each by register number. Boxes and chain rows must therefore agree: every register a row
 * covers needs a box, and a row must not begin or end inside a pair.
 */
#include "screens/motor_params/motor_params_design.h"

#include <QCoreApplication>

#include "screens/screen_numbers.h"

namespace k9t {
namespace {

using P = Place;
// Fits only rows of one register, because the screen then sends just the first word of the block;
// a second would be dropped. It cannot serve the first download row, which goes out as a multiple
// write whatever its function says.
constexpr int kWriteOne = modbus::kWriteSingleRegister;
// The function in a row also selects the reply that moves the chain on and takes part in the upper
// limit for typed values, so changing it affects more than the request.
constexpr int kWriteMany = modbus::kWriteMultipleRegisters;

}  // namespace

// The caption labels keep one number per parameter on both screens, so that
// Label11 names the stop mode on either; Form6 has no Label9 (round trips),
// Label12 (baud rate), Label20 or Label21 (units).
const MotorParamsDesign& Form2Design() {
  // The first row's six registers are 40001 to 40006: four single boxes and the pitch pair.
  // Altogether the rows of a chain cover 6 + 2 + 1 + 2 + 6 = 17 registers, which is the 15 boxes
  // with two of them pairs. The order of the boxes sets how they stack within a column, and the
  // bottom row has room for three. The size is in twips, 15 to the pixel, so the window is 582 by
  // 397 pixels.
  static const MotorParamsDesign design{
      screens::kMotor1Params,
      QSize(8730, 5955),
      QT_TRANSLATE_NOOP("k9t::MotorParams", "电机1基本参数"),
      {
          {"Text1", "Label2", QT_TRANSLATE_NOOP("k9t::MotorParams", "步距角40001"), reg::StepAngle1,
           P::Left},
          {"Text2", "Label3", QT_TRANSLATE_NOOP("k9t::MotorParams", "驱动器细分40002"),
           reg::Microstep1, P::Left},
          {"Text3", "Label4", QT_TRANSLATE_NOOP("k9t::MotorParams", "启动频率40003"),
           reg::StartFreq1, P::Left, "Label20"},
          {"Text4", "Label5", QT_TRANSLATE_NOOP("k9t::MotorParams", "加减频率40004"),
           reg::AccelFreq1, P::Left, "Label21"},
          {"Text7", "Label7", QT_TRANSLATE_NOOP("k9t::MotorParams", "正限位信号40015"),
           reg::ForwardLimit1, P::Middle},
          {"Text8", "Label8", QT_TRANSLATE_NOOP("k9t::MotorParams", "反限位信号40016"),
           reg::ReverseLimit1, P::Middle},
          {"Text5", "Label6", QT_TRANSLATE_NOOP("k9t::MotorParams", "螺距40005 40006"),
           reg::Pitch1Low, P::Middle},
          {"Text6", "Label9", QT_TRANSLATE_NOOP("k9t::MotorParams", "往返次数40058"),
           reg::RoundTrips1, P::Middle},
          {"Text11", "Label12", QT_TRANSLATE_NOOP("k9t::MotorParams", "波特率40074 40075"),
           reg::BaudLow, P::Right},
          {"Text9", "Label11",
           QT_TRANSLATE_NOOP("k9t::MotorParams", "停止模式    (0缓慢停   1立即停）40008"),
           reg::StopMode1, P::Right},
          {"Text13", "Label13", QT_TRANSLATE_NOOP("k9t::MotorParams", "0相对/1绝对40076"),
           reg::PositionMode1, P::Right},
          {"Text14", "Label10", QT_TRANSLATE_NOOP("k9t::MotorParams", "机械零点信号40007"),
           reg::MechZeroSignal1, P::Right},
          {"Text12", "Label15", QT_TRANSLATE_NOOP("k9t::MotorParams", "正转启动信号40078"),
           reg::ForwardStartSignal1, P::Bottom},
          {"Text15", "Label16", QT_TRANSLATE_NOOP("k9t::MotorParams", "反转启动信号40079"),
           reg::ReverseStartSignal1, P::Bottom},
          {"Text16", "Label14", QT_TRANSLATE_NOOP("k9t::MotorParams", "运行方式选择40077"),
           reg::RunMode1, P::Bottom},
      },
      {
          {"Label17", QT_TRANSLATE_NOOP("k9t::MotorParams", "0，位置运行方式")},
          {"Label18", QT_TRANSLATE_NOOP("k9t::MotorParams", "1，速度-触发方式")},
          {"Label19", QT_TRANSLATE_NOOP("k9t::MotorParams", "2，速度-点动方式")},
      },
      "Text16",
      {
          {0, reg::StepAngle1, 6, 1, 1},
          {1, reg::ForwardLimit1, 2, 2, 2},
          {2, reg::RoundTrips1, 1, 3, 4},  // there is no state 3
          {4, reg::MechZeroSignal1, 2, 4, 200},
          {200, reg::BaudLow, 6, 5, 201},
      },
      {
          {100, reg::StepAngle1, 6, 1, 101, kWriteMany},
          {101, reg::ForwardLimit1, 2, 2, 102, kWriteMany},
          {102, reg::RoundTrips1, 1, 3, 103, kWriteOne},
          {103, reg::MechZeroSignal1, 2, 4, 104, kWriteMany},
          {104, reg::BaudLow, 6, 5, 105, kWriteMany},
      },
  };
  // The screen keeps this reference as a member instead of a copy, so the table has to outlive it;
  // a static does.
  return design;
}

// Motor 2 has no baud rate and no round-trip count; its stop mode travels
// with the step angle and its run mode is the single register written with
// function 06.
const MotorParamsDesign& Form6Design() {
  // The rows cover 7 + 6 + 1 = 14 registers for 13 boxes, the pitch being the one pair. Read-back
  // runs 0, 1, 2, 205 and download 100, 101, 102, 106; no row has state 205 or 106, so the tick
  // sends nothing there. The run-mode row must stay last in the download, since the reply to the
  // last row is what turns the download button light blue again.
  static const MotorParamsDesign design{
      screens::kMotor2Params,
      QSize(8775, 6285),
      QT_TRANSLATE_NOOP("k9t::MotorParams", "电机2基本参数"),
      {
          {"Text1", "Label2", QT_TRANSLATE_NOOP("k9t::MotorParams", "步距角40080"), reg::StepAngle2,
           P::Left},
          {"Text2", "Label3", QT_TRANSLATE_NOOP("k9t::MotorParams", "驱动器细分40081"),
           reg::Microstep2, P::Left},
          {"Text3", "Label4", QT_TRANSLATE_NOOP("k9t::MotorParams", "启动频率40082"),
           reg::StartFreq2, P::Left},
          {"Text4", "Label5", QT_TRANSLATE_NOOP("k9t::MotorParams", "加减频率40083"),
           reg::AccelFreq2, P::Left},
          {"Text7", "Label7", QT_TRANSLATE_NOOP("k9t::MotorParams", "正限位信号40091"),
           reg::ForwardLimit2, P::Middle},
          {"Text8", "Label8", QT_TRANSLATE_NOOP("k9t::MotorParams", "反限位信号40092"),
           reg::ReverseLimit2, P::Middle},
          {"Text5", "Label6", QT_TRANSLATE_NOOP("k9t::MotorParams", "螺距40084 40085"),
           reg::Pitch2Low, P::Middle},
          {"Text9", "Label11",
           QT_TRANSLATE_NOOP("k9t::MotorParams", "停止模式    (0缓慢停   1立即停）40086"),
           reg::StopMode2, P::Right},
          {"Text13", "Label13", QT_TRANSLATE_NOOP("k9t::MotorParams", "0相对/1绝对40094"),
           reg::PositionMode2, P::Right},
          {"Text14", "Label10", QT_TRANSLATE_NOOP("k9t::MotorParams", "机械零点信号40093"),
           reg::MechZeroSignal2, P::Right},
          {"Text12", "Label15", QT_TRANSLATE_NOOP("k9t::MotorParams", "正转启动信号40095"),
           reg::ForwardStartSignal2, P::Bottom},
          {"Text15", "Label16", QT_TRANSLATE_NOOP("k9t::MotorParams", "反转启动信号40096"),
           reg::ReverseStartSignal2, P::Bottom},
          {"Text16", "Label14", QT_TRANSLATE_NOOP("k9t::MotorParams", "运行方式选择40107"),
           reg::RunMode2, P::Bottom},
      },
      {
          {"Label17", QT_TRANSLATE_NOOP("k9t::MotorParams", "0位置运行方式")},
          {"Label18", QT_TRANSLATE_NOOP("k9t::MotorParams", "1速度-触发方式")},
          {"Label19", QT_TRANSLATE_NOOP("k9t::MotorParams", "2速度-点动方式")},
      },
      "Text16",
      {
          {0, reg::StepAngle2, 7, 1, 1},
          {1, reg::ForwardLimit2, 6, 2, 2},
          {2, reg::RunMode2, 1, 3, 205},
      },
      {
          {100, reg::StepAngle2, 7, 1, 101, kWriteMany},
          {101, reg::ForwardLimit2, 6, 2, 102, kWriteMany},
          {102, reg::RunMode2, 1, 3, 106, kWriteOne},
      },
  };
  // The Form6 constructor passes this reference straight to its base class, so the table is
  // complete before any control is built.
  return design;
}

}  // namespace k9t
