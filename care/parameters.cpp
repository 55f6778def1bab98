#include "parameters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "safe_file.h"

namespace k9t::care {
namespace {

const QString kFormat = QStringLiteral("k9t-parameters");
const QString kLow = QStringLiteral("（低16位）");
const QString kHigh = QStringLiteral("（高16位）");

QString Motor(int m, const QString& what) {
  return QStringLiteral("电机%1%2").arg(m).arg(what);
}

}  // namespace

const std::vector<Parameter>& ControllerParameters() {
  static const std::vector<Parameter> table = [] {
    std::vector<Parameter> t = {
        {40001, Motor(1, QStringLiteral("步距角"))},
        {40002, Motor(1, QStringLiteral("驱动器细分"))},
        {40003, Motor(1, QStringLiteral("启动频率"))},
        {40004, Motor(1, QStringLiteral("加减频率"))},
        {40005, Motor(1, QStringLiteral("螺距")) + kLow},
        {40006, Motor(1, QStringLiteral("螺距")) + kHigh},
        {40007, Motor(1, QStringLiteral("机械零点信号"))},
        {40008, Motor(1, QStringLiteral("停止模式"))},
        {40009, Motor(1, QStringLiteral("手动速度"))},
        {40010, Motor(1, QStringLiteral("运行距离")) + kLow},
        {40011, Motor(1, QStringLiteral("运行距离")) + kHigh},
        {40012, Motor(1, QStringLiteral("手动方向"))},
        {40015, Motor(1, QStringLiteral("正限位信号"))},
        {40016, Motor(1, QStringLiteral("反限位信号"))},
        // A controller at ID 0 or above 247 could not be addressed again.
        {40017, QStringLiteral("设备ID号"), 1, 247},
        {40018, QStringLiteral("工程启动信号")},
        {40019, QStringLiteral("工程停止（急停）信号")},
        {40025, QStringLiteral("工程号")},
        {40026, QStringLiteral("工程总步数"), 0, kMaxSteps},
        {40050, QStringLiteral("工程循环次数")},
        {40058, Motor(1, QStringLiteral("往返次数"))},
        {40074, QStringLiteral("波特率") + kLow},
        {40075, QStringLiteral("波特率") + kHigh},
        {40076, Motor(1, QStringLiteral("0相对/1绝对"))},
        {40077, Motor(1, QStringLiteral("运行方式"))},
        {40078, Motor(1, QStringLiteral("正转启动信号"))},
        {40079, Motor(1, QStringLiteral("反转启动信号"))},
        {40080, Motor(2, QStringLiteral("步距角"))},
        {40081, Motor(2, QStringLiteral("驱动器细分"))},
        {40082, Motor(2, QStringLiteral("启动频率"))},
        {40083, Motor(2, QStringLiteral("加减频率"))},
        {40084, Motor(2, QStringLiteral("螺距")) + kLow},
        {40085, Motor(2, QStringLiteral("螺距")) + kHigh},
        {40086, Motor(2, QStringLiteral("停止模式"))},
        {40087, Motor(2, QStringLiteral("手动速度"))},
        {40088, Motor(2, QStringLiteral("运行距离")) + kLow},
        {40089, Motor(2, QStringLiteral("运行距离")) + kHigh},
        {40090, Motor(2, QStringLiteral("手动方向"))},
        {40091, Motor(2, QStringLiteral("正限位信号"))},
        {40092, Motor(2, QStringLiteral("反限位信号"))},
        {40093, Motor(2, QStringLiteral("机械零点信号"))},
        {40094, Motor(2, QStringLiteral("0相对/1绝对"))},
        {40095, Motor(2, QStringLiteral("正转启动信号"))},
        {40096, Motor(2, QStringLiteral("反转启动信号"))},
        {40107, Motor(2, QStringLiteral("运行方式"))},
    };
    return t;
  }();
  return table;
}

const std::vector<Parameter>& StepParameters() {
  static const std::vector<Parameter> table = {
      {40027, QStringLiteral("启动输入")},
      {40028, Motor(1, QStringLiteral("启动频率"))},
      {40029, Motor(1, QStringLiteral("加减频率"))},
      {40030, Motor(1, QStringLiteral("运行方向"))},
      {40031, Motor(1, QStringLiteral("速度"))},
      {40032, Motor(1, QStringLiteral("距离")) + kLow},
      {40033, Motor(1, QStringLiteral("距离")) + kHigh},
      {40034, QStringLiteral("输出开/关")},
      {40035, QStringLiteral("本步运行完延时") + kLow},
      {40036, QStringLiteral("本步运行完延时") + kHigh},
      {40037, QStringLiteral("循环起始步")},
      {40038, QStringLiteral("循环结束步")},
      {40039, QStringLiteral("步循环次数")},
      {40051, QStringLiteral("停止输入")},
      {40099, Motor(2, QStringLiteral("启动频率"))},
      {40100, Motor(2, QStringLiteral("加减频率"))},
      {40101, Motor(2, QStringLiteral("运行方向"))},
      {40102, Motor(2, QStringLiteral("速度"))},
      {40103, Motor(2, QStringLiteral("距离")) + kLow},
      {40104, Motor(2, QStringLiteral("距离")) + kHigh},
  };
  return table;
}

const Parameter* FindParameter(int number, bool step) {
  const auto& table = step ? StepParameters() : ControllerParameters();
  const auto it = std::find_if(table.begin(), table.end(),
                               [number](const Parameter& p) { return p.number == number; });
  return it == table.end() ? nullptr : &*it;
}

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

QString Describe(int step, int number) {
  const Parameter* p = FindParameter(number, step > 0);
  const QString what = QStringLiteral("%1 %2").arg(number).arg(p ? p->caption : QString());
  return step > 0 ? QStringLiteral("第%1步 %2").arg(step).arg(what) : what;
}

std::vector<Difference> Compare(const Snapshot& left, const Snapshot& right) {
  std::vector<Difference> rows;
  const auto value = [](const Values& v, int n) -> std::optional<quint16> {
    const auto it = v.find(n);
    if (it == v.end()) return std::nullopt;
    return *it;
  };
  for (const Parameter& p : ControllerParameters()) {
    if (!left.registers.contains(p.number) && !right.registers.contains(p.number)) continue;
    rows.push_back({0, p.number, p.caption, value(left.registers, p.number),
                    value(right.registers, p.number)});
  }
  QList<int> steps = left.steps.keys() + right.steps.keys();
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  for (int s : steps) {
    const Values l = left.steps.value(s), r = right.steps.value(s);
    for (const Parameter& p : StepParameters()) {
      if (!l.contains(p.number) && !r.contains(p.number)) continue;
      rows.push_back({s, p.number, p.caption, value(l, p.number), value(r, p.number)});
    }
  }
  return rows;
}

bool AnyDifference(const std::vector<Difference>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const Difference& d) { return d.differs(); });
}

// --- The file ---------------------------------------------------------------

namespace {

QJsonArray RegistersJson(const Values& values, bool step) {
  QJsonArray out;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const Parameter* p = FindParameter(it.key(), step);
    out.append(QJsonObject{
        {"number", it.key()}, {"caption", p ? p->caption : QString()}, {"value", int(it.value())}});
  }
  return out;
}

// A whole number within [lo, hi]; JSON numbers are doubles.
std::optional<int> WholeIn(const QJsonValue& v, double lo, double hi) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<int>(d);
}

bool ReadRegisters(const QJsonValue& json, bool step, int stepNumber, Values* out, QString* error) {
  const QString where = step ? QStringLiteral("第%1步的").arg(stepNumber) : QString();
  if (!json.isArray()) {
    *error = QStringLiteral("%1“registers”不是数组").arg(where);
    return false;
  }
  const QJsonArray list = json.toArray();
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject o = list[i].toObject();
    const auto number = WholeIn(o.value("number"), 40001, 49999);
    if (!list[i].isObject() || !number) {
      *error = QStringLiteral("%1第%2个寄存器没有有效的“number”").arg(where).arg(i + 1);
      return false;
    }
    const Parameter* p = FindParameter(*number, step);
    if (!p) {
      *error = step ? QStringLiteral("%1寄存器 %2 不是工程步的参数").arg(where).arg(*number)
                    : QStringLiteral("寄存器 %1 不是可备份的参数").arg(*number);
      return false;
    }
    if (out->contains(*number)) {
      *error = QStringLiteral("%1寄存器 %2 出现了两次").arg(where).arg(*number);
      return false;
    }
    const auto value = WholeIn(o.value("value"), p->lowest, p->highest);
    if (!value) {
      const QJsonValue raw = o.value("value");
      const QString shown =
          raw.isDouble()
              ? QString::number(raw.toDouble(), 'g', 17)
              : QString::fromUtf8(QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact))
                    .mid(1)
                    .chopped(1);
      *error = QStringLiteral("%1寄存器 %2 %3 的值 %4 超出范围：必须是 %5 到 %6 之间的整数")
                   .arg(where)
                   .arg(*number)
                   .arg(p->caption, shown)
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
        out += QChar(static_cast<char16_t>(s_.mid(i_, 4).toUShort(nullptr, 16)));
        i_ += 4;
      } else {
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
    if (path_.isEmpty()) return QStringLiteral("文件的最外层");
    // “steps”第1项的“registers”第2项
    QString at;
    for (const QString& part : path_)
      at += (at.isEmpty() || part.startsWith(u'第')) ? part : QStringLiteral("的") + part;
    return at;
  }

  void value() {
    if (!found_.isEmpty() || i_ >= s_.size()) return;
    const char c = s_[i_];
    if (c == '{') {
      object();
    } else if (c == '[') {
      array();
    } else if (c == '"') {
      string();
    } else {
      while (i_ < s_.size() && !std::strchr(",]} \t\n\r", s_[i_])) ++i_;
    }
  }

  void object() {
    ++i_;
    QSet<QString> names;
    for (;;) {
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] == '}') break;
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      const QString name = string();
      if (names.contains(name)) {
        found_ = QStringLiteral("键“%1”在%2出现了两次：同一个对象中每个键只能出现一次")
                     .arg(name, where());
        return;
      }
      names.insert(name);
      skipBlanks();
      ++i_;  // the colon
      skipBlanks();
      path_.append(QStringLiteral("“%1”").arg(name));
      value();
      path_.removeLast();
      if (!found_.isEmpty()) return;
    }
    ++i_;
  }

  void array() {
    ++i_;
    for (int index = 1;; ++index) {
      skipBlanks();
      if (i_ >= s_.size() || s_[i_] == ']') break;
      if (s_[i_] == ',') {
        ++i_;
        skipBlanks();
      }
      path_.append(QStringLiteral("第%1项").arg(index));
      value();
      path_.removeLast();
      if (!found_.isEmpty()) return;
    }
    ++i_;
  }

  const QByteArray& s_;
  qsizetype i_ = 0;
  QStringList path_;
  QString found_;
};

}  // namespace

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

std::optional<Snapshot> FromJson(const QByteArray& json, QString* error) {
  QJsonParseError parse{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
  if (parse.error != QJsonParseError::NoError) {
    *error = QStringLiteral("文件不是有效的 JSON（第 %1 个字节处：%2）")
                 .arg(parse.offset)
                 .arg(parse.errorString());
    return std::nullopt;
  }
  if (!doc.isObject()) {
    *error = QStringLiteral("文件内容不是 JSON 对象");
    return std::nullopt;
  }
  if (const QString repeated = DuplicateKeys(json).find(); !repeated.isEmpty()) {
    *error = repeated;
    return std::nullopt;
  }
  const QJsonObject root = doc.object();
  if (root.value("format").toString() != kFormat) {
    *error = QStringLiteral("文件不是本程序的参数备份（“format”应为“%1”）").arg(kFormat);
    return std::nullopt;
  }
  const QJsonValue version = root.value("version");
  if (WholeIn(version, kFileVersion, kFileVersion) != kFileVersion) {
    *error = QStringLiteral("文件格式版本 %1 不受支持：本程序只读取版本 %2")
                 .arg(version.isDouble() ? QString::number(version.toDouble())
                                         : QStringLiteral("（缺失）"))
                 .arg(kFileVersion);
    return std::nullopt;
  }
  Snapshot s;
  s.time = QDateTime::fromString(root.value("time").toString(), Qt::ISODate);
  s.deviceId = WholeIn(root.value("deviceId"), 0, 255).value_or(0);
  if (!ReadRegisters(root.value("registers"), false, 0, &s.registers, error)) return std::nullopt;
  const QJsonValue steps = root.value("steps");
  if (!steps.isUndefined() && !steps.isArray()) {
    *error = QStringLiteral("“steps”不是数组");
    return std::nullopt;
  }
  const int total = s.registers.value(40026, kMaxSteps);
  for (const QJsonValue& v : steps.toArray()) {
    const auto n = WholeIn(v.toObject().value("step"), 1, kMaxSteps);
    if (!n) {
      *error = QStringLiteral("工程步的“step”必须是 1 到 %1 之间的整数").arg(kMaxSteps);
      return std::nullopt;
    }
    if (s.steps.contains(*n)) {
      *error = QStringLiteral("第%1步出现了两次").arg(*n);
      return std::nullopt;
    }
    if (*n > total) {
      *error = QStringLiteral("第%1步超出了文件中的工程总步数 %2").arg(*n).arg(total);
      return std::nullopt;
    }
    Values fields;
    if (!ReadRegisters(v.toObject().value("registers"), true, *n, &fields, error))
      return std::nullopt;
    s.steps.insert(*n, fields);
  }
  return s;
}

bool SaveFile(const QString& path, const Snapshot& snapshot, QString* error) {
  return files::WriteFile(path, ToJson(snapshot), error);
}

std::optional<Snapshot> LoadFile(const QString& path, QString* error) {
  // Far larger than any backup: a wrong file is not read into memory whole.
  const auto bytes = files::ReadFile(path, error);
  if (!bytes) return std::nullopt;
  QString why;
  auto s = FromJson(*bytes, &why);
  if (!s) *error = QStringLiteral("文件“%1”：%2").arg(path, why);
  return s;
}

}  // namespace k9t::care
