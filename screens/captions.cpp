/*
 * Turns the controller's register and coil numbers into readable words, as a long caption or a
 * short name. Two constant tables hold the untranslated parts, and the public functions at the end
 * each hand one table to the shared templates. There Find() looks up the row, and CaptionOf() or
 * ShortNameOf() translates its text and adds the marks for motor and word half. A number without a
 * row gives an empty QString, so callers can ask about any number. Nothing is cached, so each call
 * uses the translation installed at that moment.
 */
#include "screens/captions.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace k9t {
namespace {

// One caption's parts: the motor it belongs to (0: none), what it is, and
// which half of a 32-bit pair the register holds.
enum Half : unsigned char { kWhole, kLow, kHigh };
// A row holds plain literals and no QString, which lets the tables be constexpr and leaves
// translation to the moment of the call. The texts leave out the motor and the word half, because
// the functions below add them.
struct Entry {
  // The number as the tables write it: 40023 for a register, 7 for the coil shown as 00007. It
  // isn't an offset from zero, so asking the register table for 22 finds nothing.
  int number;
  // The long caption puts any nonzero motor in front, while the short name marks motor 2 alone.
  // Coil 27 (motor 1) becomes "电机1停止" and "停止", coil 23 (motor 2) "电机2停止" and "停止2". Numbers that
  // belong to something else, as in "输出1", stay in the text, with motor 0.
  int motor;
  const char* what;
  // The short name the traffic monitor and the editors put beside the
  // number: "回机械零" for coil 00010. A motor-2 name gets its motor's
  // number ("停止2").
  const char* brief;
  // Rows that leave this out are whole registers. A 32-bit value takes two rows with the same
  // texts, one marked kLow and one kHigh.
  Half half = kWhole;
};

// In each pair the low word has the lower number, for example 40005 low and 40006 high. A motor-2
// register can't be computed from its motor-1 counterpart, because the distance varies: 40001 goes
// with 40080 (79 apart), 40023 with 40097 (74) and 40049 with 40105 (56). Gaps such as 40014,
// 40022 and 40041 have no row and so no caption. QT_TRANSLATE_NOOP only marks a text for
// extraction, so its context must match the one later given to translate(): "k9t::Captions" for
// the first text, "k9t::ShortNames" for the second. With a mismatch the text would appear
// untranslated.
constexpr Entry kRegisters[] = {
    {40001, 1, QT_TRANSLATE_NOOP("k9t::Captions", "步距角"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距角")},
    {40002, 1, QT_TRANSLATE_NOOP("k9t::Captions", "驱动器细分"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "细分")},
    {40003, 1, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "启动频率")},
    {40004, 1, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "加减频率")},
    {40005, 1, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "螺距"), kLow},
    {40006, 1, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "螺距"), kHigh},
    {40007, 1, QT_TRANSLATE_NOOP("k9t::Captions", "机械零点信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "零点信号")},
    {40008, 1, QT_TRANSLATE_NOOP("k9t::Captions", "停止模式"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "停止模式")},
    {40009, 1, QT_TRANSLATE_NOOP("k9t::Captions", "手动速度"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "手动速度")},
    {40010, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行距离"), kLow},
    {40011, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行距离"), kHigh},
    {40012, 1, QT_TRANSLATE_NOOP("k9t::Captions", "手动方向"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "手动方向")},
    {40013, 0, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行到位"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "到位")},
    {40015, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正限位信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正限位")},
    {40016, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反限位信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反限位")},
    {40017, 0, QT_TRANSLATE_NOOP("k9t::Captions", "设备ID号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "设备ID")},
    {40018, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程启动信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "启动信号")},
    {40019, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程停止（急停）信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "急停信号")},
    {40020, 0, QT_TRANSLATE_NOOP("k9t::Captions", "运行次数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行次数"), kLow},
    {40021, 0, QT_TRANSLATE_NOOP("k9t::Captions", "运行次数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行次数"), kHigh},
    {40023, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标"), kLow},
    {40024, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标"), kHigh},
    {40025, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "工程号")},
    {40026, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程总步数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "总步数")},
    {40027, 0, QT_TRANSLATE_NOOP("k9t::Captions", "启动输入"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "启动输入")},
    {40028, 1, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步启动频率")},
    {40029, 1, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步加减频率")},
    {40030, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行方向"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步方向")},
    {40031, 1, QT_TRANSLATE_NOOP("k9t::Captions", "速度"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步速度")},
    {40032, 1, QT_TRANSLATE_NOOP("k9t::Captions", "距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距离"), kLow},
    {40033, 1, QT_TRANSLATE_NOOP("k9t::Captions", "距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距离"), kHigh},
    {40034, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出开/关"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步输出")},
    {40035, 0, QT_TRANSLATE_NOOP("k9t::Captions", "本步运行完延时"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步延时"), kLow},
    {40036, 0, QT_TRANSLATE_NOOP("k9t::Captions", "本步运行完延时"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步延时"), kHigh},
    {40037, 0, QT_TRANSLATE_NOOP("k9t::Captions", "循环起始步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "循环起始")},
    {40038, 0, QT_TRANSLATE_NOOP("k9t::Captions", "循环结束步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "循环结束")},
    {40039, 0, QT_TRANSLATE_NOOP("k9t::Captions", "步循环次数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "循环次数")},
    {40040, 0, QT_TRANSLATE_NOOP("k9t::Captions", "当前步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "设定步号")},
    {40042, 0, QT_TRANSLATE_NOOP("k9t::Captions", "正在运行的步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行步")},
    {40043, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入1状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输入1")},
    {40044, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入2状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输入2")},
    {40045, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入3状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输入3")},
    {40046, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入4状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输入4")},
    {40047, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输入5状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输入5")},
    {40048, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出1")},
    {40049, 1, QT_TRANSLATE_NOOP("k9t::Captions", "状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "状态")},
    {40050, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程循环次数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "工程循环")},
    {40051, 0, QT_TRANSLATE_NOOP("k9t::Captions", "停止输入"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "停止输入")},
    {40056, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出2")},
    {40057, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出3")},
    {40058, 1, QT_TRANSLATE_NOOP("k9t::Captions", "往返次数"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "往返次数")},
    {40074, 0, QT_TRANSLATE_NOOP("k9t::Captions", "波特率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "波特率"), kLow},
    {40075, 0, QT_TRANSLATE_NOOP("k9t::Captions", "波特率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "波特率"), kHigh},
    {40076, 1, QT_TRANSLATE_NOOP("k9t::Captions", "0相对/1绝对"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "定位方式")},
    {40077, 1, QT_TRANSLATE_NOOP("k9t::Captions", "运行方式"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行方式")},
    {40078, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正转启动信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正转信号")},
    {40079, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反转启动信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反转信号")},
    {40080, 2, QT_TRANSLATE_NOOP("k9t::Captions", "步距角"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距角")},
    {40081, 2, QT_TRANSLATE_NOOP("k9t::Captions", "驱动器细分"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "细分")},
    {40082, 2, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "启动频率")},
    {40083, 2, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "加减频率")},
    {40084, 2, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "螺距"), kLow},
    {40085, 2, QT_TRANSLATE_NOOP("k9t::Captions", "螺距"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "螺距"), kHigh},
    {40086, 2, QT_TRANSLATE_NOOP("k9t::Captions", "停止模式"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "停止模式")},
    {40087, 2, QT_TRANSLATE_NOOP("k9t::Captions", "手动速度"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "手动速度")},
    {40088, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行距离"), kLow},
    {40089, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行距离"), kHigh},
    {40090, 2, QT_TRANSLATE_NOOP("k9t::Captions", "手动方向"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "手动方向")},
    {40091, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正限位信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正限位")},
    {40092, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反限位信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反限位")},
    {40093, 2, QT_TRANSLATE_NOOP("k9t::Captions", "机械零点信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "零点信号")},
    {40094, 2, QT_TRANSLATE_NOOP("k9t::Captions", "0相对/1绝对"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "定位方式")},
    {40095, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正转启动信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正转信号")},
    {40096, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反转启动信号"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反转信号")},
    {40097, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标"), kLow},
    {40098, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标"), kHigh},
    {40099, 2, QT_TRANSLATE_NOOP("k9t::Captions", "启动频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步启动频率")},
    {40100, 2, QT_TRANSLATE_NOOP("k9t::Captions", "加减频率"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步加减频率")},
    {40101, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行方向"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步方向")},
    {40102, 2, QT_TRANSLATE_NOOP("k9t::Captions", "速度"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步速度")},
    {40103, 2, QT_TRANSLATE_NOOP("k9t::Captions", "距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距离"), kLow},
    {40104, 2, QT_TRANSLATE_NOOP("k9t::Captions", "距离"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "步距离"), kHigh},
    {40105, 2, QT_TRANSLATE_NOOP("k9t::Captions", "状态"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "状态")},
    {40107, 2, QT_TRANSLATE_NOOP("k9t::Captions", "运行方式"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "运行方式")},
};

// Coils have their own table because they are numbered from 1, apart from the registers. Here too
// the motors follow no fixed distance: 7 goes with 25, 11 with 26, and 27 with 23. Coils 28 to 36
// have no row. No row sets a half, since a coil is a single bit.
constexpr Entry kCoils[] = {
    {1, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数保存"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "保存")},
    {2, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程读取"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "读工程")},
    {3, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数清零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "清零")},
    {4, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程停止（急停）"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "急停")},
    {5, 1, QT_TRANSLATE_NOOP("k9t::Captions", "正转"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正转")},
    {6, 1, QT_TRANSLATE_NOOP("k9t::Captions", "反转"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反转")},
    {7, 1, QT_TRANSLATE_NOOP("k9t::Captions", "回数据零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "回数据零")},
    {8, 1, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "单次运行")},
    {9, 0, QT_TRANSLATE_NOOP("k9t::Captions", "工程启动"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "启动")},
    {10, 1, QT_TRANSLATE_NOOP("k9t::Captions", "回机械零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "回机械零")},
    {11, 1, QT_TRANSLATE_NOOP("k9t::Captions", "坐标清零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标清零")},
    {12, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1开"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出1开")},
    {13, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出1关"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出1关")},
    {14, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2开"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出2开")},
    {15, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出2关"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出2关")},
    {16, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3开"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出3开")},
    {17, 0, QT_TRANSLATE_NOOP("k9t::Captions", "输出3关"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "输出3关")},
    {18, 0, QT_TRANSLATE_NOOP("k9t::Captions", "上一步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "上一步")},
    {19, 0, QT_TRANSLATE_NOOP("k9t::Captions", "下一步"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "下一步")},
    {20, 2, QT_TRANSLATE_NOOP("k9t::Captions", "单次运行"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "单次运行")},
    {21, 2, QT_TRANSLATE_NOOP("k9t::Captions", "正转"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "正转")},
    {22, 2, QT_TRANSLATE_NOOP("k9t::Captions", "反转"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "反转")},
    {23, 2, QT_TRANSLATE_NOOP("k9t::Captions", "停止"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "停止")},
    {24, 2, QT_TRANSLATE_NOOP("k9t::Captions", "回机械零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "回机械零")},
    {25, 2, QT_TRANSLATE_NOOP("k9t::Captions", "回数据零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "回数据零")},
    {26, 2, QT_TRANSLATE_NOOP("k9t::Captions", "坐标清零"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "坐标清零")},
    {27, 1, QT_TRANSLATE_NOOP("k9t::Captions", "停止"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "停止")},
    {37, 0, QT_TRANSLATE_NOOP("k9t::Captions", "参数初始化"),
     QT_TRANSLATE_NOOP("k9t::ShortNames", "初始化")},
};

// The table is taken by reference to an array, so the compiler deduces N and the same code serves
// both tables; a plain pointer would not compile. The result points into the constant table, so it
// stays valid for the whole run and nobody has to free it.
template <std::size_t N>
const Entry* Find(const Entry (&table)[N], int number) {
  // A linear scan, so the rows need no particular order for lookups. If a number were entered
  // twice, the first row would win and the second would never be found here, though the lists at
  // the end of the file would give the number twice.
  const auto* e = std::find_if(std::begin(table), std::end(table),
                               [number](const Entry& x) { return x.number == number; });
  // Callers must check for null before they use the row, as both templates below do.
  return e == std::end(table) ? nullptr : e;
}

// Builds the long caption from the inside out: text, then motor, then word half. Register 40084
// goes from "螺距" to "电机2螺距" and ends as "电机2螺距（低16位）". With halves set to false it stops before
// the last step, which suits a caption for the pair as one value. Captions aren't unique: 40003
// and 40028 both give "电机1启动频率", and only their short names differ, so a caption can't serve as a
// key.
template <std::size_t N>
QString CaptionOf(const Entry (&table)[N], int number, bool halves = true) {
  const Entry* e = Find(table, number);
  if (!e) return {};
  // translate() returns the source text when no translation is found, so a known number still gets
  // its caption.
  QString caption = QCoreApplication::translate("k9t::Captions", e->what);
  // The motor and the text are joined through a translatable pattern instead of by concatenation,
  // so a translation can change their order. The first arg() fills the lowest marker, %1, with the
  // motor, and the second fills %2 with the text.
  if (e->motor != 0)
    caption = QCoreApplication::translate("k9t::Captions", "电机%1%2").arg(e->motor).arg(caption);
  if (!halves) return caption;
  // The half goes around the caption that already names the motor, so this has to follow the motor
  // step. Whole registers match neither test and pass through unchanged.
  if (e->half == kLow)
    caption = QCoreApplication::translate("k9t::Captions", "%1（低16位）").arg(caption);
  if (e->half == kHigh)
    caption = QCoreApplication::translate("k9t::Captions", "%1（高16位）").arg(caption);
  return caption;
}

// Builds the short name in the same order, number first and half last: 40089 becomes "运行距离", then
// "运行距离2", then "运行距离2高位". Its patterns are translated in "k9t::ShortNames", so they can differ
// from those of the long captions.
template <std::size_t N>
QString ShortNameOf(const Entry (&table)[N], int number) {
  const Entry* e = Find(table, number);
  if (!e) return {};
  QString name = QCoreApplication::translate("k9t::ShortNames", e->brief);
  // Motor 1 gets no number, so a short name without one can mean motor 1 or no motor at all. The
  // name is inserted before the number, and the second arg() scans the result again; a short text
  // or its translation must therefore not contain a marker such as %1.
  if (e->motor == 2)
    name = QCoreApplication::translate("k9t::ShortNames", "%1%2").arg(name).arg(e->motor);
  // A pair is named at its low word; its high word alone says so.
  if (e->half == kHigh) name = QCoreApplication::translate("k9t::ShortNames", "%1高位").arg(name);
  return name;
}

}  // namespace

// Names the single register, so the two words of a pair differ: 40023 gives "电机1坐标（低16位）" and
// 40024 "电机1坐标（高16位）".
QString RegisterCaption(int number) {
  return CaptionOf(kRegisters, number);
}
// Names a 32-bit value as a whole: 40023 gives "电机1坐标". The argument isn't checked to be a low
// word; 40024 gives the same text, and a whole register gives its usual caption.
QString PairCaption(int low) {
  return CaptionOf(kRegisters, low, false);
}
// Takes the coil number as an int, so 00009 is passed as 9 and gives "工程启动". The default for
// halves has no effect here.
QString CoilCaption(int coil) {
  return CaptionOf(kCoils, coil);
}
// For a pair, the low word's number gives the name of the whole value and the high word's number
// the marked one: 40020 gives "运行次数", 40021 "运行次数高位".
QString RegisterShortName(int number) {
  return ShortNameOf(kRegisters, number);
}
// Coils 7 and 25 show the motor rule: "回数据零" for motor 1 and "回数据零2" for motor 2.
QString CoilShortName(int coil) {
  return ShortNameOf(kCoils, coil);
}

// Lists the numbers in table order, which is ascending as the rows stand; nothing sorts them here.
// Both words of a pair appear as separate numbers. The list is built from the table that
// RegisterCaption() searches, so a new row shows up in both without further changes.
std::vector<int> CaptionedRegisters() {
  std::vector<int> out;
  for (const Entry& e : kRegisters) out.push_back(e.number);
  return out;
}
// Does the same for the coils: 1 to 27, then 37. The caller gets its own vector and may change it
// without touching the table.
std::vector<int> CaptionedCoils() {
  std::vector<int> out;
  for (const Entry& e : kCoils) out.push_back(e.number);
  return out;
}

}  // namespace k9t
