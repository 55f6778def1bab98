/*
 * Turns a controller register or coil number into the wording shown to people. Two constant tables
 * hold one row per known number, and a shared lookup finds the row, translates its text, then adds
 * the motor and the 16-bit half where the row calls for them. The three public functions differ in
 * the table they pass and in whether the half is named. Nothing is cached, so a translator
 * installed later takes effect from the next call. A number with no row gives a null string, not
 * an error.
 */
#include "captions.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace k9t {
namespace {

// One caption's parts: the motor it belongs to (0: none), what it is, and
// which half of a 32-bit pair the register holds.
enum Half : unsigned char { kWhole, kLow, kHigh };
// A row keeps the bare wording, with motor and half as data beside it, so the two halves of a
// pair, or the same setting on both motors, share one text to translate.
struct Entry {
  // The key of the lookup: a register in its 4xxxx form, or a coil counted from 1. Two rows with
  // the same number would compile, but the later one would never be found.
  int number;
  int motor;
  // Untranslated source text. It stays valid for the whole run because it points at a string
  // literal.
  const char* what;
  // Rows that leave out the fourth value describe a register that stands alone, or a coil.
  Half half = kWhole;
};

// QT_TRANSLATE_NOOP leaves the literal as it is and marks it for Qt's lupdate, which could not
// find it through the pointer passed to translate() later. Its context has to match the one used
// there, or the translation is not found. The numbers have gaps, such as 40014 and 40022, so a
// row's position says nothing about its number. Captions are not unique: 40003 and 40028 both give
// "电机1启动频率".
constexpr Entry kRegisters[] = {
    {40001, 1, QT_TRANSLATE_NOOP("k9t::Captions", "步距角")},
    {40002, 1, QT_TRANSLATE_NOOP("k9t::Captions", "驱动器细分")},
    {40003, 1, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率")},
    {40004, 1, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率")},
    {40005, 1, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"), kLow},
    {40006, 1, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"), kHigh},
    {40007, 1, QT_TRANSLATE_NOOP("k9t::Captions", "机械零点信号")},
    {40008, 1, QT_TRANSLATE_NOOP("k9t::Captions", "停止模式")},
    {40009, 1, QT_TRANSLATE_NOOP("k9t::Captions", "手动速度")},
    {40010, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"), kLow},
    {40011, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"), kHigh},
    {40012, 1, QT_TRANSLATE_NOOP("k9t::Captions", "手动方向")},
    {40013, 0, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行到位")},
    {40015, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正限位信号")},
    {40016, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反限位信号")},
    {40017, 0, QT_TRANSLATE_NOOP("k9t::Captions", "设备ID号")},
    {40018, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程启动信号")},
    {40019, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程停止（急停）信号")},
    {40020, 0, QT_TRANSLATE_NOOP("k9t::Captions", "运行次数"), kLow},
    {40021, 0, QT_TRANSLATE_NOOP("k9t::Captions", "运行次数"), kHigh},
    {40023, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"), kLow},
    {40024, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"), kHigh},
    {40025, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程号")},
    {40026, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程总步数")},
    {40027, 0, QT_TRANSLATE_NOOP("k9t::Captions", "启动输入")},
    {40028, 1, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率")},
    {40029, 1, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率")},
    {40030, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行方向")},
    {40031, 1, QT_TRANSLATE_NOOP("k9t::Captions", "速度")},
    {40032, 1, QT_TRANSLATE_NOOP("k9t::Captions", "距离"), kLow},
    {40033, 1, QT_TRANSLATE_NOOP("k9t::Captions", "距离"), kHigh},
    {40034, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出开/关")},
    {40035, 0, QT_TRANSLATE_NOOP("k9t::Captions", "本步运行完延时"), kLow},
    {40036, 0, QT_TRANSLATE_NOOP("k9t::Captions", "本步运行完延时"), kHigh},
    {40037, 0, QT_TRANSLATE_NOOP("k9t::Captions", "循环起始步")},
    {40038, 0, QT_TRANSLATE_NOOP("k9t::Captions", "循环结束步")},
    {40039, 0, QT_TRANSLATE_NOOP("k9t::Captions", "步循环次数")},
    {40040, 0, QT_TRANSLATE_NOOP("k9t::Captions", "当前步")},
    {40042, 0, QT_TRANSLATE_NOOP("k9t::Captions", "正在运行的步")},
    {40043, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入1状态")},
    {40044, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入2状态")},
    {40045, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入3状态")},
    {40046, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入4状态")},
    {40047, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入5状态")},
    {40048, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1状态")},
    {40049, 1, QT_TRANSLATE_NOOP("k9t::Captions", "状态")},
    {40050, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程循环次数")},
    {40051, 0, QT_TRANSLATE_NOOP("k9t::Captions", "停止输入")},
    {40056, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2状态")},
    {40057, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3状态")},
    {40058, 1, QT_TRANSLATE_NOOP("k9t::Captions", "往返次数")},
    {40074, 0, QT_TRANSLATE_NOOP("k9t::Captions", "波特率"), kLow},
    {40075, 0, QT_TRANSLATE_NOOP("k9t::Captions", "波特率"), kHigh},
    {40076, 1, QT_TRANSLATE_NOOP("k9t::Captions", "0相对/1绝对")},
    {40077, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行方式")},
    {40078, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正转启动信号")},
    {40079, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反转启动信号")},
    {40080, 2, QT_TRANSLATE_NOOP("k9t::Captions", "步距角")},
    {40081, 2, QT_TRANSLATE_NOOP("k9t::Captions", "驱动器细分")},
    {40082, 2, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率")},
    {40083, 2, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率")},
    {40084, 2, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"), kLow},
    {40085, 2, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"), kHigh},
    {40086, 2, QT_TRANSLATE_NOOP("k9t::Captions", "停止模式")},
    {40087, 2, QT_TRANSLATE_NOOP("k9t::Captions", "手动速度")},
    {40088, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"), kLow},
    {40089, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"), kHigh},
    {40090, 2, QT_TRANSLATE_NOOP("k9t::Captions", "手动方向")},
    {40091, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正限位信号")},
    {40092, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反限位信号")},
    {40093, 2, QT_TRANSLATE_NOOP("k9t::Captions", "机械零点信号")},
    {40094, 2, QT_TRANSLATE_NOOP("k9t::Captions", "0相对/1绝对")},
    {40095, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正转启动信号")},
    {40096, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反转启动信号")},
    {40097, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"), kLow},
    {40098, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"), kHigh},
    {40099, 2, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率")},
    {40100, 2, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率")},
    {40101, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行方向")},
    {40102, 2, QT_TRANSLATE_NOOP("k9t::Captions", "速度")},
    {40103, 2, QT_TRANSLATE_NOOP("k9t::Captions", "距离"), kLow},
    {40104, 2, QT_TRANSLATE_NOOP("k9t::Captions", "距离"), kHigh},
    {40105, 2, QT_TRANSLATE_NOOP("k9t::Captions", "状态")},
    {40107, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行方式")},
};

// Separate from the registers because coils have their own numbering. No row sets a half, so a
// coil caption never gets a suffix.
constexpr Entry kCoils[] = {
    {1, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数保存")},
    {2, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程读取")},
    {3, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数清零")},
    {4, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程停止（急停）")},
    {5, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正转")},
    {6, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反转")},
    {7, 1, QT_TRANSLATE_NOOP("k9t::Captions", "回数据零")},
    {8, 1, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行")},
    {9, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程启动")},
    {10, 1, QT_TRANSLATE_NOOP("k9t::Captions", "回机械零")},
    {11, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标清零")},
    {12, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1开")},
    {13, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1关")},
    {14, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2开")},
    {15, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2关")},
    {16, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3开")},
    {17, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3关")},
    {18, 0, QT_TRANSLATE_NOOP("k9t::Captions", "上一步")},
    {19, 0, QT_TRANSLATE_NOOP("k9t::Captions", "下一步")},
    {20, 2, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行")},
    {21, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正转")},
    {22, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反转")},
    {23, 2, QT_TRANSLATE_NOOP("k9t::Captions", "停止")},
    {24, 2, QT_TRANSLATE_NOOP("k9t::Captions", "回机械零")},
    {25, 2, QT_TRANSLATE_NOOP("k9t::Captions", "回数据零")},
    {26, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标清零")},
    {27, 1, QT_TRANSLATE_NOOP("k9t::Captions", "停止")},
    {37, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数初始化")},
};

// N is deduced from the table passed, so rows can be added without changing a count. For 40011 the
// text grows from "运行距离" to "电机1运行距离" and then "电机1运行距离（高16位）"; with halves false it stops at the
// second.
template <std::size_t N>
QString CaptionOf(const Entry (&table)[N], int number, bool halves = true) {
  // A linear search, so the tables need not stay sorted.
  const auto* e = std::find_if(std::begin(table), std::end(table),
                               [number](const Entry& x) { return x.number == number; });
  // Has to come before the first use of e, which points past the last row when nothing matched.
  if (e == std::end(table)) return {};
  // Without a matching translation, translate() returns the source text, so the caption is still
  // filled.
  QString caption = QCoreApplication::translate("k9t::Captions", e->what);
  // The motor number fills %1 and the caption %2, so a translated pattern may put them in another
  // order. Motor 0 adds no prefix: 40025 stays "工程号".
  if (e->motor != 0)
    caption = QCoreApplication::translate("k9t::Captions", "电机%1%2").arg(e->motor).arg(caption);
  // Leaves after the motor prefix and before the suffixes, so a pair's caption still says which
  // motor it belongs to.
  if (!halves) return caption;
  if (e->half == kLow)
    caption = QCoreApplication::translate("k9t::Captions", "%1（低16位）").arg(caption);
  if (e->half == kHigh)
    caption = QCoreApplication::translate("k9t::Captions", "%1（高16位）").arg(caption);
  return caption;
}

}  // namespace

// Names a single 16-bit register, so half of a pair says which half it is: 40020 gives
// "运行次数（低16位）".
QString RegisterCaption(int number) {
  return CaptionOf(kRegisters, number);
}
// Names the 32-bit value as a whole: 40020 gives "运行次数". The argument is not checked to be a low
// half; 40021 gives the same text because both rows carry it.
QString PairCaption(int low) {
  return CaptionOf(kRegisters, low, false);
}
// Takes the coil number, which is one more than the address in a write frame: address 4 is coil 5,
// "电机1正转".
QString CoilCaption(int coil) {
  return CaptionOf(kCoils, coil);
}

}  // namespace k9t
