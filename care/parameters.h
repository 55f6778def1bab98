// What a controller's settings are made of, for backing them up and putting
// them back: every parameter register, the fields each
// project step holds, and a snapshot of their values as read from a
// controller or a file. Live values (coordinates, run count, states) are
// not parameters and are never part of a snapshot.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace k9t::care {

// The controller holds at most this many steps.
inline constexpr int kMaxSteps = 24;

struct Parameter {
  int number;  // 40001 ...
  // The lowest and highest value the register may be given.
  int lowest = 0;
  int highest = 65535;
  // "电机1步距角", in the language the program speaks.
  QString caption() const;
};

// The registers that are not part of a step, in register order: both
// motors' basic and manual parameters, the signals, the device ID, the baud
// rate and the project header (40025, 40026, 40050).
const std::vector<Parameter>& ControllerParameters();
// The fields the project window shows for the current step, in register order.
const std::vector<Parameter>& StepParameters();
// Either table's entry for a register; nullptr when it is no parameter.
const Parameter* FindParameter(int number, bool step);

// Runs of consecutive register numbers, for reading or writing a table's
// registers in as few requests as a register map allows.
struct Block {
  int first;
  int quantity;
};
std::vector<Block> BlocksOf(std::vector<int> numbers);

using Values = QMap<int, quint16>;  // register number -> value

struct Snapshot {
  QDateTime time;
  int deviceId = 0;
  Values registers;
  QMap<int, Values> steps;  // step number (1 ...) -> its fields
  // The total steps 40026 holds; 0 when it was not read.
  int totalSteps() const { return registers.value(40026, 0); }
  bool operator==(const Snapshot& o) const { return registers == o.registers && steps == o.steps; }
};

// One line of a comparison: a controller register (step 0) or a step field.
struct Difference {
  int step;
  int number;
  std::optional<quint16> left, right;
  bool differs() const { return left != right; }
};
// Every register and step field either side holds, in table order, the
// steps in their order; a value one side lacks is empty.
std::vector<Difference> Compare(const Snapshot& left, const Snapshot& right);
bool AnyDifference(const std::vector<Difference>& rows);

// A line of a comparison as the tools show it: a register, or both words of
// a 32-bit pair as one line, each side's value as the screens show it with
// the raw word or words beside it ("1.8（180）", "2000（低 3392，高 3）").
struct ShownRow {
  int step = 0;
  int number = 0;     // the register, or the low word of a pair
  bool pair = false;  // `number` and `number + 1`
  QString caption;    // "电机1步距角", "电机1运行距离"
  QString left, right;
  bool differs = false;
  // The file (left) has a value for a word that differs: it can be written.
  bool writable = false;
  // The register or both words of the pair, for ticking.
  std::vector<std::pair<int, int>> keys() const;  // (step, number)
  // "40005/40006" or "40002".
  QString numbers() const;
  // "40005/40006 电机1螺距" or "第2步 40031 电机1速度", as Describe says it.
  QString describe() const;
};
std::vector<ShownRow> ShownRows(const std::vector<Difference>& rows);
// A side's value in the screens' units beside its raw word(s); "—" for a
// value that side lacks. `high` only for a pair.
QString ShownValue(int number, const std::optional<quint16>& low,
                   const std::optional<quint16>& high, bool pair);
// A text about the controller's own registers (step 0), or one about a
// step's, translated in `context`; the step goes into the second's %1, the
// other arguments are the same for both and start at %2.
QString ForStep(const char* context, int step, const char* whole, const char* ofStep);
// "40002 电机1驱动器细分" or "第2步 40031 电机1速度".
QString Describe(int step, int number);

// The file: a JSON object with the format name and version, the time of
// the backup, the device ID, every register with its number, caption and
// value, and the steps.
inline constexpr int kFileVersion = 1;
// A backup's name unless the operator gives one: "K9T-ID7-20261230-1845.json".
QString DefaultBackupName(int deviceId, const QDateTime& time);
// That name in `folder`; a file of that name there already is kept, the new
// one named "…-2.json", "…-3.json" and so on.
QString DefaultBackupPath(const QString& folder, int deviceId, const QDateTime& time);
QByteArray ToJson(const Snapshot& snapshot);
// Refuses, with the reason in `error`, a text that is no JSON object, of
// another format or version, with no register at all (or a step without
// one), with a register that is no parameter or a value that does not fit
// its register, or steps that do not fit the total.
std::optional<Snapshot> FromJson(const QByteArray& json, QString* error);
// A file's text as one JSON object; refused, with the reason in `error`, when
// it is no valid JSON, no object, or names a key twice in one object (which
// of the two a reader would take is not defined).
std::optional<QJsonObject> JsonObjectOf(const QByteArray& json, QString* error);
// Why a file's "version" is refused: missing, no number (a text "1"), or
// not the version `supported`.
QString VersionRefusal(const QJsonValue& version, int supported);
// Written through a temporary file: an existing file is replaced whole or
// not at all.
bool SaveFile(const QString& path, const Snapshot& snapshot, QString* error);
std::optional<Snapshot> LoadFile(const QString& path, QString* error);

}  // namespace k9t::care
