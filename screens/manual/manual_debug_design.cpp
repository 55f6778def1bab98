/*
 * Supplies the two constant tables from which the manual debugging screens are built, one per
 * motor. Each is built on the first call of its function, and later calls return the same object.
 * In both, the read-back chain starts at state 0 and the download chain at 100, and a chain ends
 * by moving to a state that has no row.
 */
#include "screens/manual/manual_debug_design.h"

#include <QCoreApplication>

namespace k9t {

using Part = ManualPart;

// Motor 1: speed, distance and direction in 40009 to 40012, the two project
// signals, output 1 and the hidden outputs 2 and 3.
const ManualDebugDesign& Form3Design() {
  // The initialisers are positional, so neighbouring fields of one type, such as the three
  // captions or the two flags, can be swapped without a compile error. A button's last two numbers
  // are its row and column, independent of list order: Command5 at 1, 0 stands left of Command2 at
  // 1, 1. Both chains use tags 1 and 2, so only the state tells a read-back row from a download
  // row.
  static const ManualDebugDesign design{
      3,
      QStringLiteral("Form3"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "电机1手动调试界面"),
      100,
      reg::ManualSpeed1,
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "速度40009"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "距离40010 40011"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "方向40012"),
      true,
      true,
      {
          {"Command2", QT_TRANSLATE_NOOP("k9t::ManualDebug", "单次运行00008"), coil::SingleRun1, 1,
           1},
          {"Command3", QT_TRANSLATE_NOOP("k9t::ManualDebug", "正转  00005"), coil::Forward1, 0, 0},
          {"Command4", QT_TRANSLATE_NOOP("k9t::ManualDebug", "反转  00006"), coil::Reverse1, 0, 1},
          {"Command5", QT_TRANSLATE_NOOP("k9t::ManualDebug", "停止  00027"), coil::Stop1, 1, 0},
          {"Command14", QT_TRANSLATE_NOOP("k9t::ManualDebug", "回机械零  00010"), coil::MechZero1,
           2, 0},
          {"Command6", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出1开00012"), coil::Output1On, 3,
           0},
          {"Command7", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出1关00013"), coil::Output1Off, 3,
           1},
          {"Command8", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出2开00014"), coil::Output2On, 4, 0,
           false},
          {"Command9", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出2关00015"), coil::Output2Off, 4,
           1, false},
          {"Command10", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出3开00016"), coil::Output3On, 5,
           0, false},
          {"Command11", QT_TRANSLATE_NOOP("k9t::ManualDebug", "输出3关00017"), coil::Output3Off, 5,
           1, false},
      },
      {
          {0, Part::Parameters, 1, 1}, {1, Part::Signals, 2, 2},  // 2 is idle
      },
      {
          {100, Part::Parameters, 1, 101}, {101, Part::Signals, 2, 102},  // 102 is idle
      },
  };
  // The object lives until the program ends, so a caller can keep the reference.
  return design;
}

// Motor 2: 40087 to 40090, no signals and no outputs, a slower tick; the
// read-back and the download are one request each.
const ManualDebugDesign& Form7Design() {
  // With no signal boxes there must be no Signals row either, so each chain is a single Parameters
  // row: 0 goes to 1, 100 goes to 101.
  static const ManualDebugDesign design{
      7,
      QStringLiteral(" Form7"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "电机2手动调试界面"),
      120,
      reg::ManualSpeed2,
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "速度40087"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "距离40088 40089"),
      QT_TRANSLATE_NOOP("k9t::ManualDebug", "方向40090"),
      false,
      false,
      {
          {"Command2", QT_TRANSLATE_NOOP("k9t::ManualDebug", "单次运行00020"), coil::SingleRun2, 1,
           1},
          {"Command3", QT_TRANSLATE_NOOP("k9t::ManualDebug", "正转  00021"), coil::Forward2, 0, 0},
          {"Command4", QT_TRANSLATE_NOOP("k9t::ManualDebug", "反转  00022"), coil::Reverse2, 0, 1},
          {"Command5", QT_TRANSLATE_NOOP("k9t::ManualDebug", "停止  00023"), coil::Stop2, 1, 0},
          {"Command14", QT_TRANSLATE_NOOP("k9t::ManualDebug", "回机械零  00024"), coil::MechZero2,
           2, 0},
      },
      {
          {0, Part::Parameters, 1, 1},  // 1 is idle
      },
      {
          {100, Part::Parameters, 1, 101},  // 101 is idle
      },
  };
  // This is a separate object from the Form3 table, built only when first asked for.
  return design;
}

}  // namespace k9t
