/*
 * Holds the tables of registers that count as settings, and compares, displays, saves and loads
 * snapshots of their values. The two tables drive the rest: Compare() walks them to make rows,
 * ShownRows() joins neighbouring rows into 32-bit pairs, and the file reader refuses registers or
 * values they don't allow. Loading goes from JSON syntax through a scan for repeated keys to the
 * format, the version, the controller's registers and then the steps, whose numbers are checked
 * against the total just read. The first failure ends a load with its reason in words.
 */
#include "care/parameters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/safe_file.h"
#include "link/protocol/registers.h"
#include "screens/captions.h"
#include "screens/register_box.h"

namespace k9t::care {
namespace {

// Written by ToJson() and demanded by FromJson(): with another text here, backups already saved
// would be refused.
const QString kFormat = QStringLiteral("k9t-parameters");

// The texts of the parameters and of the backup file's checks.
struct Text {
  // This context must stay the same as the one spelled out in About() and in the QT_TRANSLATE_NOOP
  // marks, or those texts are not found in the translations.
  Q_DECLARE_TR_FUNCTIONS(k9t::care::Parameters)
};

QString About(int step, const char* whole, const char* ofStep) {
  return ForStep("k9t::care::Parameters", step, whole, ofStep);
}

}  // namespace

// QString::arg() replaces the lowest-numbered marker left, which is why further arguments start at
// %2 in both texts. With step 3, %1 takes the 3 and the caller's next arg() fills %2; with step 0
// there is no %1, and the same arg() call still fills %2.
QString ForStep(const char* context, int step, const char* whole, const char* ofStep) {
  return step > 0 ? QCoreApplication::translate(context, ofStep).arg(step)
                  : QCoreApplication::translate(context, whole);
}

QString Parameter::caption() const { return RegisterCaption(number); }

const std::vector<Parameter>& ControllerParameters() {
  // Kept in ascending order: ShownRows() finds the high word of a pair on the row right after the
  // low one, and those rows come in table order. The table is static and constant, so pointers
  // from FindParameter() stay valid.
  static const std::vector<Parameter> table = {
      {40001}, {40002}, {40003}, {40004}, {40005}, {40006}, {40007}, {40008}, {40009},
      {40010}, {40011}, {40012}, {40015}, {40016},
      // A controller at ID 0 or above 247 could not be addressed again.
      {40017, 1, 247},
      {40018}, {40019}, {40025},
      {40026, 0, kMaxSteps},
      {40050}, {40058}, {40074}, {40075}, {40076}, {40077}, {40078}, {40079}, {40080},
      {40081}, {40082}, {40083}, {40084}, {40085}, {40086}, {40087}, {40088}, {40089},
      {40090}, {40091}, {40092}, {40093}, {40094}, {40095}, {40096}, {40107},
  };
  return table;
}

const std::vector<Parameter>& StepParameters() {
  static const std::vector<Parameter> table = {
      {40027}, {40028}, {40029}, {40030}, {40031}, {40032}, {40033},
      {40034}, {40035}, {40036}, {40037}, {40038}, {40039}, {40051},
      {40099}, {40100}, {40101}, {40102}, {40103}, {40104},
  };
  return table;
}

// The tables share no number, so asking with the wrong `step` gives nullptr: 40031 is found for a
// step but not among the controller's own registers.
const Parameter* FindParameter(int number, bool step) {
  const auto& table = step ? StepParameters() : ControllerParameters();
  const auto it = std::find_if(table.begin(), table.end(),
                               [number](const Parameter& p) { return p.number == number; });
  return it == table.end() ? nullptr : &*it;
}

// Sorting and dropping repeats first lets one pass build the runs: {40003, 40001, 40002, 40002,
// 40007} becomes {40001, 3} and {40007, 1}. A run is not limited in length here; a caller bound by
// a request size has to split it.
std::vector<Block> BlocksOf(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<Block> blocks;
  for (int n : numbers) {
    if (!blocks.empty() && blocks.back().first + blocks.back().quantity == n)
      ++blocks.back().quantity;
    else
      blocks.push_back({n, 1});
  }
  return blocks;
}

// A number in neither table still gets its text, with the caption left blank.
QString Describe(int step, int number) {
  const Parameter* p = FindParameter(number, step > 0);
  const QString what = QStringLiteral("%1 %2").arg(number).arg(p ? p->caption() : QString());
  return step > 0 ? Text::tr("第%1步 %2").arg(step).arg(what) : what;
}

// Rows come from the tables, not from the maps' own keys, so a value stored under a number outside
// the tables makes no row. Equal values make a row too; differs() tells them apart.
std::vector<Difference> Compare(const Snapshot& left, const Snapshot& right) {
  std::vector<Difference> rows;
  // Keeps a missing register apart from one that holds 0, which QMap::value() would not.
  const auto value = [](const Values& v, int n) -> std::optional<quint16> {
    const auto it = v.find(n);
    if (it == v.end()) return std::nullopt;
    return *it;
  };
  for (const Parameter& p : ControllerParameters()) {
    if (!left.registers.contains(p.number) && !right.registers.contains(p.number)) continue;
    rows.push_back({0, p.number, value(left.registers, p.number),
                    value(right.registers, p.number)});
  }
  // The steps of both sides together; a step both have would appear twice without the unique()
  // below.
  QList<int> steps = left.steps.keys() + right.steps.keys();
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  for (int s : steps) {
    // A step one side lacks yields an empty map, so its fields become rows with that side empty.
    const Values l = left.steps.value(s), r = right.steps.value(s);
    for (const Parameter& p : StepParameters()) {
      if (!l.contains(p.number) && !r.contains(p.number)) continue;
      rows.push_back({s, p.number, value(l, p.number), value(r, p.number)});
    }
  }
  return rows;
}

bool AnyDifference(const std::vector<Difference>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const Difference& d) { return d.differs(); });
}

// --- As shown ----------------------------------------------------------------

namespace {

const HoldingRegister* RegisterOf(int number) {
  for (const HoldingRegister& r : reg::All)
    if (r.number == number) return &r;
  return nullptr;
}

}  // namespace

std::vector<std::pair<int, int>> ShownRow::keys() const {
  if (pair) return {{step, number}, {step, number + 1}};
  return {{step, number}};
}

QString ShownRow::numbers() const {
  return pair ? QStringLiteral("%1/%2").arg(number).arg(number + 1) : QString::number(number);
}

QString ShownRow::describe() const {
  const QString what = QStringLiteral("%1 %2").arg(numbers(), caption);
  return step > 0 ? Text::tr("第%1步 %2").arg(step).arg(what) : what;
}

// A pair is shown as one number: low 3392 and high 3 give 3392 + 65536 * 3 = 200000, which Shown()
// then puts into the register's units. The raw words follow in brackets, since they are what the
// registers hold.
QString ShownValue(int number, const std::optional<quint16>& low,
                   const std::optional<quint16>& high, bool pair) {
  const QString none = QStringLiteral("—");
  const HoldingRegister* r = RegisterOf(number);
  if (pair) {
    if (!low && !high) return none;
    const auto word = [&](const std::optional<quint16>& w) {
      return w ? QString::number(*w) : none;
    };
    const QString raw = Text::tr("低 %1，高 %2").arg(word(low), word(high));
    // Half a pair has no value as a whole, so a question mark stands for it beside the word that
    // is known.
    if (!low || !high || !r) return Text::tr("？（%1）").arg(raw);
    // Computed as double: two full words reach 4294967295, too much for an int, and a double holds
    // it exactly.
    const double value = double(*low) + 65536.0 * double(*high);
    return Text::tr("%1（%2）").arg(register_box::Shown(*r, value), raw);
  }
  if (!low) return none;
  const QString raw = QString::number(*low);
  const QString shown = r ? register_box::Shown(*r, double(*low)) : raw;
  // The raw word is added where it tells something more: a register shown unscaled reads "5", not
  // "5（5）".
  return shown == raw ? raw : Text::tr("%1（%2）").arg(shown, raw);
}

// Expects rows in the order Compare() gives, the high word directly behind its low word.
std::vector<ShownRow> ShownRows(const std::vector<Difference>& rows) {
  std::vector<ShownRow> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Difference& d = rows[i];
    const HoldingRegister* r = RegisterOf(d.number);
    const bool pair = r && register_box::IsPair(*r);
    ShownRow row;
    row.step = d.step;
    row.number = d.number;
    row.pair = pair;
    std::optional<quint16> leftHigh, rightHigh;
    // A word can be written when it differs and the left side has a value for it. For a pair
    // either word is enough: with equal low words and high words 3 and 4, the whole line differs
    // and is writable.
    bool differs = d.differs(), writable = d.differs() && d.left;
    if (pair) {
      // The high word is the next line when either side has it.
      if (i + 1 < rows.size() && rows[i + 1].step == d.step &&
          rows[i + 1].number == d.number + 1) {
        // Advancing i here takes the high word's row out of the loop, so it does not appear again
        // as a line of its own.
        const Difference& h = rows[++i];
        leftHigh = h.left;
        rightHigh = h.right;
        differs = differs || h.differs();
        writable = writable || (h.differs() && h.left);
      }
      row.caption = PairCaption(d.number);
    } else {
      row.caption = RegisterCaption(d.number);
    }
    row.left = ShownValue(d.number, d.left, leftHigh, pair);
    row.right = ShownValue(d.number, d.right, rightHigh, pair);
    row.differs = differs;
    row.writable = writable;
    out.push_back(row);
  }
  return out;
}

// --- The file ---------------------------------------------------------------

namespace {

// The caption is there for people reading the file; ReadRegisters() goes by the number and ignores
// it.
QJsonArray RegistersJson(const Values& values, bool step) {
  QJsonArray out;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const Parameter* p = FindParameter(it.key(), step);
    out.append(QJsonObject{
        {"number", it.key()}, {"caption", p ? p->caption() : QString()}, {"value", int(it.value())}});
  }
  return out;
}

// A whole number within [lo, hi]; JSON numbers are doubles.
std::optional<int> WholeIn(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  // The range is checked before the cast, because converting a double that doesn't fit an int is
  // undefined. 3.0 passes as 3, while 1.5 is refused, as is the text "3" above.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<int>(d);
}

// Adds to `out` as it goes, so after a failure it may hold the registers before the bad one;
// FromJson() then drops the whole snapshot.
bool ReadRegisters(const QJsonValue& json, bool step, int stepNumber, Values* out, QString* error) {
  const int s = step ? stepNumber : 0;
  if (!json.isArray()) {
    *error = About(s, QT_TRANSLATE_NOOP("k9t::care::Parameters", "“registers”不是数组"),
                   QT_TRANSLATE_NOOP("k9t::care::Parameters", "第%1步的“registers”不是数组"));
    return false;
  }
  const QJsonArray list = json.toArray();
  for (qsizetype i = 0; i < list.size(); ++i) {
    // An item that is no object turns into an empty one here, and is refused below together with a
    // missing number.
    const QJsonObject o = list[i].toObject();
    const auto number = WholeIn(o.value("number"), 40001, 49999);
    if (!list[i].isObject() || !number) {
      *error = About(s, QT_TRANSLATE_NOOP("k9t::care::Parameters", "第%2个寄存器没有有效的“number”"),
                     QT_TRANSLATE_NOOP("k9t::care::Parameters",
                                       "第%1步的第%2个寄存器没有有效的“number”"))
                   .arg(i + 1);
      return false;
    }
    // The lookup uses the table for this part of the file, so a step field listed among the
    // controller's registers is refused, and the other way round.
    const Parameter* p = FindParameter(*number, step);
    if (!p) {
      *error = About(s, QT_TRANSLATE_NOOP("k9t::care::Parameters", "寄存器 %2 不是可备份的参数"),
                     QT_TRANSLATE_NOOP("k9t::care::Parameters", "第%1步的寄存器 %2 不是工程步的参数"))
                   .arg(*number);
      return false;
    }
    // Two list items with the same number are separate objects, which DuplicateKeys does not see
    // as a repeat; without this check the later value would silently replace the earlier.
    if (out->contains(*number)) {
      *error = About(s, QT_TRANSLATE_NOOP("k9t::care::Parameters", "寄存器 %2 出现了两次"),
                     QT_TRANSLATE_NOOP("k9t::care::Parameters", "第%1步的寄存器 %2 出现了两次"))
                   .arg(*number);
      return false;
    }
    // The limits are the table's own: 40017 refuses 0 and 248, 40026 refuses 25.
    const auto value = WholeIn(o.value("value"), p->lowest, p->highest);
    if (!value) {
      const QJsonValue raw = o.value("value");
      // 17 digits keep a value such as 65535.00001 from being shown as 65535, which would look
      // valid. Other kinds are printed as JSON; a document needs an array or object at its top, so
      // the value is wrapped in an array and the two brackets are cut off again.
      const QString shown =
          raw.isDouble()
              ? QString::number(raw.toDouble(), 'g', 17)
              : QString::fromUtf8(QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact))
                    .mid(1)
                    .chopped(1);
      *error = About(s,
                     QT_TRANSLATE_NOOP("k9t::care::Parameters",
                                       "寄存器 %2 %3 的值 %4 超出范围：必须是 %5 到 %6 之间的整数"),
                     QT_TRANSLATE_NOOP("k9t::care::Parameters",
                                       "第%1步的寄存器 %2 %3 的值 %4 超出范围：必须是 %5 到 %6 之间的整数"))
                   .arg(*number)
                   .arg(p->caption(), shown)
                   .arg(p->lowest)
                   .arg(p->highest);
      return false;
    }
    out->insert(*number, static_cast<quint16>(*value));
  }
  return true;
}

// Qt's reader keeps the last of two members of one name, and a file that
// names "registers" twice would restore only the second. A scan of the
// tokens of a text Qt has found to be valid JSON finds the first member
// whose name its object has given already, and says where it stands.
class DuplicateKeys {
 public:
  // Keeps a reference, not a copy: the bytes must outlive the scan. They must also have passed
  // Qt's parser, since the scan does not check syntax itself.
  explicit DuplicateKeys(const QByteArray& json) : s_(json) {}

  // The complaint about the first repeated name; empty when there is none.
  QString find() {
    skipBlanks();
    value();
    return found_;
  }

 private:
  void skipBlanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }

  // A string from its opening quote on, escapes decoded.
  QString string() {
    QString out;
    qsizetype run = ++i_;
    const auto flush = [&] { out += QString::fromUtf8(s_.constData() + run, i_ - run); };
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] != '\\') {
        ++i_;
        continue;
      }
      flush();
      const char e = s_.at(i_ + 1);
      i_ += 2;
      if (e == 'u') {
        // Each escape adds one UTF-16 unit, so a character written as two surrogate escapes comes
        // together by itself.
        out += QChar(static_cast<char16_t>(s_.mid(i_, 4).toUShort(nullptr, 16)));
        i_ += 4;
      } else {
        // The two texts match position by position: n is third in the first and a newline third in
        // the second. A quote, slash or backslash is not listed and stands for itself.
        const char* from = "bfnrt";
        const char* to = "\b\f\n\r\t";
        const char* at = std::strchr(from, e);
        out += QChar::fromLatin1(at ? to[at - from] : e);
      }
      run = i_;
    }
    flush();
    ++i_;  // the closing quote
    return out;
  }

  QString where() const {
    if (path_.isEmpty()) return Text::tr("文件的最外层");
    // “steps”第1项的“registers”第2项
    QString at;
    for (const Part& part : path_) {
      if (part.index > 0)
        at = at.isEmpty() ? Text::tr("第%1项").arg(part.index)
                          : Text::tr("%1第%2项").arg(at).arg(part.index);
      else
        at = at.isEmpty() ? Text::tr("“%1”").arg(part.name) : Text::tr("%1的“%2”").arg(at, part.name);
    }
    return at;
  }

  void value() {
    // Once a repeat is found, nothing more is scanned and the callers unwind, which keeps the
    // first complaint.
    if (!found_.isEmpty() || i_ >= s_.size()) return;
    const char c = s_[i_];
    if (c == '{') {
      object();
    } else if (c == '[') {
      array();
    } else if (c == '"') {
      // Called just to move past the text; the result is not needed.
      string();
    } else {
      while (i_ < s_.size() && !std::strchr(",]} \t\n\r", s_[i_])) ++i_;
    }
  }

  void object() {
    ++i_;
    // One set for each object, so the "number" of one register does not clash with that of the
    // next.
    QSet<QString> names;
    for (;;) {
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] == '}') break;
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      const QString name = string();
      // Checked before the name joins the path, so where() names the object that holds both
      // members, not the member itself.
      if (names.contains(name)) {
        found_ = Text::tr("键“%1”在%2出现了两次：同一个对象中每个键只能出现一次")
                     .arg(name, where());
        return;
      }
      names.insert(name);
      skipBlanks();
      ++i_;  // the colon
      skipBlanks();
      path_.append({name});
      value();
      path_.removeLast();
      if (!found_.isEmpty()) return;
    }
    ++i_;
  }

  // The comma is passed in the same round as the item after it, so index counts items alone: in
  // [5,6] the 5 is item 1 and the 6 item 2.
  void array() {
    ++i_;
    for (int index = 1;; ++index) {
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] == ']') break;
      if (s_[i_] == ',') {
        ++i_;
        skipBlanks();
      }
      path_.append({QString(), index});
      value();
      path_.removeLast();
      if (!found_.isEmpty()) return;
    }
    ++i_;
  }

  const QByteArray& s_;
  qsizetype i_ = 0;
  // Where the scan stands: a member's name, or an array's item (1 ...).
  struct Part {
    QString name;
    int index = 0;
  };
  QList<Part> path_;
  QString found_;
};

}  // namespace

// The time goes down to the minute, so two backups within one minute get the same name;
// DefaultBackupPath() sorts that out.
QString DefaultBackupName(int deviceId, const QDateTime& time) {
  return QStringLiteral("K9T-ID%1-%2.json").arg(deviceId).arg(time.toString("yyyyMMdd-HHmm"));
}

QString DefaultBackupPath(const QString& folder, int deviceId, const QDateTime& time) {
  const QDir dir(folder);
  const QString name = DefaultBackupName(deviceId, time);
  QString path = dir.filePath(name);
  for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
    path = dir.filePath(QStringLiteral("%1-%2.json").arg(name.chopped(5)).arg(n));
  return QDir::toNativeSeparators(path);
}

// The keys here are those FromJson() looks for; a change in one needs the same in the other. The
// maps are sorted, so registers and steps are written in ascending order.
QByteArray ToJson(const Snapshot& s) {
  QJsonArray steps;
  for (auto it = s.steps.begin(); it != s.steps.end(); ++it)
    steps.append(QJsonObject{{"step", it.key()}, {"registers", RegistersJson(it.value(), true)}});
  const QJsonObject root{
      {"format", kFormat},
      {"version", kFileVersion},
      {"time", s.time.toString(Qt::ISODate)},
      {"deviceId", s.deviceId},
      {"registers", RegistersJson(s.registers, false)},
      {"steps", steps},
  };
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<QJsonObject> JsonObjectOf(const QByteArray& json, QString* error) {
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
  if (parse.error != QJsonParseError::NoError) {
    *error = Text::tr("文件不是有效的 JSON（第 %1 个字节处：%2）")
                 .arg(parse.offset)
                 .arg(parse.errorString());
    return std::nullopt;
  }
  if (!doc.isObject()) {
    *error = Text::tr("文件内容不是 JSON 对象");
    return std::nullopt;
  }
  // Comes after the parse because the scan relies on valid JSON, and reads the original bytes
  // because the parsed document has already lost the repeat.
  if (const QString repeated = DuplicateKeys(json).find(); !repeated.isEmpty()) {
    *error = repeated;
    return std::nullopt;
  }
  return doc.object();
}

// Words the refusal without deciding on it: the caller has already found the version unacceptable.
QString VersionRefusal(const QJsonValue& version, int supported) {
  if (version.isUndefined())
    return Text::tr("文件格式版本（缺失）不受支持：本程序只读取版本 %1").arg(supported);
  if (!version.isDouble()) {
    // Printed as JSON so that the quotes stay visible: a version written as "1" is shown with
    // them, which is the very thing to correct.
    const QString shown =
        QString::fromUtf8(QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1);
    return Text::tr("文件格式版本 %1 不是数字：应写作 %2（不加引号）").arg(shown).arg(supported);
  }
  return Text::tr("文件格式版本 %1 不受支持：本程序只读取版本 %2")
      .arg(QString::number(version.toDouble()))
      .arg(supported);
}

std::optional<Snapshot> FromJson(const QByteArray& json, QString* error) {
  const std::optional<QJsonObject> object = JsonObjectOf(json, error);
  if (!object) return std::nullopt;
  const QJsonObject& root = *object;
  if (root.value("format").toString() != kFormat) {
    *error = Text::tr("文件不是本程序的参数备份（“format”应为“%1”）").arg(kFormat);
    return std::nullopt;
  }
  const QJsonValue version = root.value("version");
  // With both limits the same, WholeIn() gives that number or nothing, and an empty optional
  // counts as unequal.
  if (WholeIn(version, kFileVersion, kFileVersion) != kFileVersion) {
    *error = VersionRefusal(version, kFileVersion);
    return std::nullopt;
  }
  Snapshot s;
  // The time and the device ID are not grounds for refusal: an unreadable time stays invalid and a
  // bad ID becomes 0. Neither takes part in comparing snapshots.
  s.time = QDateTime::fromString(root.value("time").toString(), Qt::ISODate);
  s.deviceId = WholeIn(root.value("deviceId"), 0, 255).value_or(0);
  if (!ReadRegisters(root.value("registers"), false, 0, &s.registers, error)) return std::nullopt;
  // Nothing to compare or restore is no backup: a restore of it would
  // report success having written nothing.
  if (s.registers.isEmpty()) {
    *error = Text::tr("文件中没有任何寄存器（“registers”是空的）");
    return std::nullopt;
  }
  // A file without "steps" is accepted and gives a snapshot with no steps; anything there but an
  // array is refused.
  const QJsonValue steps = root.value("steps");
  if (!steps.isUndefined() && !steps.isArray()) {
    *error = Text::tr("“steps”不是数组");
    return std::nullopt;
  }
  // Needs the controller's registers read first. With 40026 at 3, step 4 is refused; without
  // 40026, kMaxSteps is the limit. Fewer steps than the total are accepted.
  const int total = s.registers.value(40026, kMaxSteps);
  for (const QJsonValue& v : steps.toArray()) {
    const auto n = WholeIn(v.toObject().value("step"), 1, kMaxSteps);
    if (!n) {
      *error = Text::tr("工程步的“step”必须是 1 到 %1 之间的整数").arg(kMaxSteps);
      return std::nullopt;
    }
    if (s.steps.contains(*n)) {
      *error = Text::tr("第%1步出现了两次").arg(*n);
      return std::nullopt;
    }
    if (*n > total) {
      *error = Text::tr("第%1步超出了文件中的工程总步数 %2").arg(*n).arg(total);
      return std::nullopt;
    }
    Values fields;
    if (!ReadRegisters(v.toObject().value("registers"), true, *n, &fields, error))
      return std::nullopt;
    if (fields.isEmpty()) {
      *error = Text::tr("第%1步没有任何寄存器（“registers”是空的）").arg(*n);
      return std::nullopt;
    }
    s.steps.insert(*n, fields);
  }
  return s;
}

bool SaveFile(const QString& path, const Snapshot& snapshot, QString* error) {
  return files::WriteFile(path, ToJson(snapshot), error);
}

// A failed read leaves ReadFile()'s own reason in `error`; a failed parse gets the path put in
// front of it here.
std::optional<Snapshot> LoadFile(const QString& path, QString* error) {
  // Far larger than any backup: a wrong file is not read into memory whole.
  const auto bytes = files::ReadFile(path, error);
  if (!bytes) return std::nullopt;
  QString why;
  auto s = FromJson(*bytes, &why);
  // Both texts go in with one arg() call, so a percent sign followed by a digit in the path is not
  // taken for a marker.
  if (!s) *error = Text::tr("文件“%1”：%2").arg(path, why);
  return s;
}

}  // namespace k9t::care
