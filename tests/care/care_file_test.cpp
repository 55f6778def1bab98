// The backup file: what is written reads back the same, and a file that
// cannot be restored from is refused with the reason before anything else.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "care/jobs.h"
#include "care/parameters.h"
#include "screens/captions.h"
#include "translations/language.h"

namespace k9t::care {
namespace {

// The base most tests here start from. Registers 40026 and 40017 must fit the rest: the reader
// refuses a step numbered above 40026, here 2 for steps 1 and 2, and a 40017 of 0. Step fields
// hold step * 10, so step 1 reads 10 and step 2 reads 20, and a mix-up of the two shows.
Snapshot Sample() {
  Snapshot s;
  s.time = QDateTime::fromString("2024-05-01T10:00:00", Qt::ISODate);
  s.deviceId = 7;
  for (const Parameter& p : ControllerParameters()) s.registers.insert(p.number, 0);
  s.registers[40017] = 7;
  s.registers[40026] = 2;
  s.registers[40005] = 65535;  // a whole 16-bit word
  for (int step : {1, 2})
    for (const Parameter& p : StepParameters()) s.steps[step].insert(p.number, step * 10);
  return s;
}

TEST(CareFile, WhatIsWrittenReadsBackTheSame) {
  const Snapshot s = Sample();
  QString error;
  const auto back = FromJson(ToJson(s), &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(back->deviceId, 7);
  EXPECT_EQ(back->time, s.time);
  // Looks at the JSON without FromJson: a mistake made alike in writing and reading would pass the
  // round trip above.
  const QJsonObject root = QJsonDocument::fromJson(ToJson(s)).object();
  EXPECT_EQ(root["version"].toInt(), kFileVersion);
  const QJsonObject first = root["registers"].toArray()[0].toObject();
  EXPECT_EQ(first["number"].toInt(), 40001);
  EXPECT_EQ(first["caption"].toString(), QStringLiteral("电机1步距角"));
}

// The program's English texts for the life of the object, Chinese again
// after.
struct InEnglish {
  InEnglish() { InstallLanguage(*QCoreApplication::instance(), Language::English); }
  // Runs also when a failed ASSERT leaves the test early, so later checks still find the Chinese
  // texts they expect.
  ~InEnglish() { InstallLanguage(*QCoreApplication::instance(), Language::Chinese); }
};

// The file's captions are in the language the program speaks, for a person
// reading it; the reader goes by the numbers, whatever the captions say.
TEST(CareFile, TheCaptionsSpeakTheProgramsLanguageAndTheReaderIgnoresThem) {
  const Snapshot s = Sample();
  const auto captions = [](const QByteArray& json) {
    QStringList list;
    for (const QJsonValue& r : QJsonDocument::fromJson(json).object()["registers"].toArray())
      list << r["caption"].toString();
    return list;
  };
  QByteArray english;
  {
    // The inner block ends the English before `chinese` is written below; RegisterCaption has to
    // be asked inside it, while the same language is installed.
    const InEnglish speaking;
    english = ToJson(s);
    EXPECT_EQ(captions(english).first(), RegisterCaption(40001));
  }
  const QByteArray chinese = ToJson(s);
  EXPECT_EQ(captions(chinese).first(), QStringLiteral("电机1步距角"));
  QJsonObject root = QJsonDocument::fromJson(chinese).object();
  QJsonArray registers = root["registers"].toArray();
  for (qsizetype i = 0; i < registers.size(); ++i) {
    QJsonObject r = registers[i].toObject();
    // Entries 0, 2, 4 and so on get a wrong caption, and 1, 3, 5 and so on get none, so one file
    // covers both ways a caption can be useless.
    if (i % 2) r.remove("caption"); else r["caption"] = "anything";
    // toObject() gave a copy, so the change counts only once it is stored back, here and in `root`
    // below.
    registers[i] = r;
  }
  root["registers"] = registers;
  // All three are read with Chinese installed, so the English file is also read under a language
  // other than its own.
  for (const QByteArray& json : {english, chinese, QJsonDocument(root).toJson()}) {
    QString error;
    const auto back = FromJson(json, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back, s);
  }
}

TEST(CareFile, SavedThroughATemporaryFileAndLoaded) {
  QTemporaryDir dir;
  QString error;
  const QString path = dir.filePath("b.json");
  ASSERT_TRUE(SaveFile(path, Sample(), &error)) << error.toStdString();
  const auto back = LoadFile(path, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(*back, Sample());
  EXPECT_FALSE(LoadFile(dir.filePath("missing.json"), &error));
  EXPECT_TRUE(error.contains("missing.json")) << error.toStdString();
}

// The sample with one change made to its JSON.
QByteArray Edited(const std::function<void(QJsonObject&)>& edit) {
  // The edit works on Qt's parsed object, which holds a name once; a key that appears twice cannot
  // be made this way, and the test for that edits the bytes instead.
  QJsonObject root = QJsonDocument::fromJson(ToJson(Sample())).object();
  edit(root);
  return QJsonDocument(root).toJson();
}
// `index` is the position in the top-level list, not a register number: 0 is 40001 and 14 is
// 40017. A new parameter ahead of a position shifts it, and the cases below that use it must
// follow.
void SetRegister(QJsonObject& root, int index, const QJsonValue& value) {
  QJsonArray list = root["registers"].toArray();
  QJsonObject r = list[index].toObject();
  r["value"] = value;
  list[index] = r;
  root["registers"] = list;
}

TEST(CareFile, RefusesWhatCannotBeRestoredWithTheReason) {
  // Apart from the first two texts, each case makes one change to a file that otherwise reads
  // back, so the refusal comes from that change. `reason` is only a part of the expected message,
  // in Chinese. The limits are tried from just outside: 65536 is refused, while the sample itself
  // holds 65535.
  const struct {
    const char* name;
    QByteArray json;
    const char* reason;
  } cases[] = {
      {"not JSON", "{\"format\": \"k9t-parameters\", ", "JSON"},
      {"not an object", "[1, 2]", "JSON 对象"},
      {"another format", Edited([](QJsonObject& r) { r["format"] = "other"; }), "format"},
      {"a newer version", Edited([](QJsonObject& r) { r["version"] = 2; }), "版本 2"},
      {"no version", Edited([](QJsonObject& r) { r.remove("version"); }), "版本（缺失）"},
      {"a version as text", Edited([](QJsonObject& r) { r["version"] = "1"; }), "版本 \"1\" 不是数字"},
      {"no register at all", Edited([](QJsonObject& r) { r["registers"] = QJsonArray(); }),
       "没有任何寄存器"},
      {"a step without a register", Edited([](QJsonObject& r) {
         QJsonArray steps = r["steps"].toArray();
         QJsonObject first = steps[0].toObject();
         first["registers"] = QJsonArray();
         steps[0] = first;
         r["steps"] = steps;
       }),
       "第1步没有任何寄存器"},
      {"above a register", Edited([](QJsonObject& r) { SetRegister(r, 0, 65536); }), "65536"},
      {"negative", Edited([](QJsonObject& r) { SetRegister(r, 1, -1); }), "-1"},
      {"not whole", Edited([](QJsonObject& r) { SetRegister(r, 2, 1.5); }), "1.5"},
      {"a text", Edited([](QJsonObject& r) { SetRegister(r, 2, "12"); }), "超出范围"},
      {"device ID 0", Edited([](QJsonObject& r) { SetRegister(r, 14, 0); }), "40017"},
      {"a live value", Edited([](QJsonObject& r) {
         QJsonArray list = r["registers"].toArray();
         // 5 fits a 16-bit word, so it is the number 40023 that is refused, not the value.
         list.append(QJsonObject{{"number", 40023}, {"value", 5}});
         r["registers"] = list;
       }),
       "40023"},
      {"a register twice", Edited([](QJsonObject& r) {
         QJsonArray list = r["registers"].toArray();
         // The second entry is an exact copy: a repeated number is refused even when both values
         // agree.
         list.append(list[0]);
         r["registers"] = list;
       }),
       "两次"},
      {"a step beyond the total", Edited([](QJsonObject& r) {
         QJsonArray steps = r["steps"].toArray();
         // A copy of step 2 renumbered to 3, complete in its fields; 40026 still says 2, so only
         // the step number is wrong.
         QJsonObject third = steps[1].toObject();
         third["step"] = 3;
         steps.append(third);
         r["steps"] = steps;
       }),
       "第3步"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case, so that a message left by the case before cannot satisfy the check.
    QString error;
    EXPECT_FALSE(FromJson(c.json, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
  }
}

// Qt's reader keeps the last of two members of one name; a file that names
// one twice in any object is refused, the key and its place named, even
// when what the last member says would be fine.
TEST(CareFile, AKeyTwiceInOneObjectIsRefusedWithTheKeyNamed) {
  const QByteArray good = ToJson(Sample());
  // The sample with `extra` put in front of the first `before` after `at`.
  const auto twice = [&](const char* at, const char* before, const char* extra) {
    QByteArray json = good;
    const qsizetype start = at ? json.indexOf(at) : 0;
    // The extra member lands in front, so the original is the last one and the one Qt keeps: item
    // 1 of the steps becomes "step": 2, "step": 1. The closing quote in the search text keeps
    // "step" from matching "steps".
    json.insert(json.indexOf(before, start), extra);
    return json;
  };
  const struct {
    const char* name;
    QByteArray json;
    const char16_t* mention;
    const char* english;
  } cases[] = {
      {"the top level, the first with 99999",
       twice(nullptr, "\"registers\"", "\"registers\": [{\"number\": 40001, \"value\": 99999}],"),
       u"键“registers”在文件的最外层出现了两次",
       "The key \"registers\" appears twice in the file's top level"},
      {"a register's value", twice(nullptr, "\"value\"", "\"value\": 99999, "),
       u"键“value”在“registers”第1项出现了两次", "\"value\" appears twice in \"registers\" item 1:"},
      {"a step's number", twice("\"steps\"", "\"step\"", "\"step\": 2, "),
       u"键“step”在“steps”第1项出现了两次", "\"step\" appears twice in \"steps\" item 1:"},
      {"a step's register",
       twice("\"steps\"", "\"number\"", "\"number\": 40031, "),
       u"键“number”在“steps”第1项的“registers”第1项出现了两次",
       "\"number\" appears twice in \"steps\" item 1, \"registers\" item 1:"},
      {"the same name written with an escape", twice(nullptr, "\"format\"", "\"f\\u006frmat\": 1, "),
       u"键“format”", "key \"format\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Qt must accept the text; otherwise the refusal below could be a plain syntax error and would
    // prove nothing about repeated keys.
    ASSERT_FALSE(QJsonDocument::fromJson(c.json).isNull()) << c.json.left(300).toStdString();
    QString error;
    EXPECT_FALSE(FromJson(c.json, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf16(c.mention))) << error.toStdString();
    // Lasts to the end of this pass, so the next case starts in Chinese again. The file is read a
    // second time because the message is put together in the language installed during the call.
    const InEnglish speaking;
    EXPECT_FALSE(FromJson(c.json, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.english))) << error.toStdString();
  }
  // One name in many objects, and names that differ only in an escape's
  // meaning, are fine.
  QString error;
  EXPECT_TRUE(FromJson(good, &error)) << error.toStdString();
  // The quotes inside the value are escaped: a key check that ended the text at the first of them
  // would misread what follows. Members the reader does not know are accepted too.
  EXPECT_TRUE(FromJson(twice(nullptr, "\"format\"", "\"note\": \"a \\\"b\\\" c\", \"note2\": 1, "),
                       &error))
      << error.toStdString();
}

TEST(CareCompare, EveryRegisterAndStepFieldSideBySide) {
  Snapshot a = Sample(), b = Sample();
  b.registers[40002] = 16;
  b.steps[2][40031] = 99;
  // Step 1 is now on one side only; its fields still get rows, which is why the count below has
  // two steps.
  b.steps.remove(1);
  const auto rows = Compare(a, b);
  EXPECT_EQ(rows.size(), ControllerParameters().size() + 2 * StepParameters().size());
  QStringList differing;
  for (const Difference& d : rows)
    if (d.differs()) differing.append(Describe(d.step, d.number));
  // One for 40002 (0 against 16), one for 40031 of step 2 (20 against 99), and every field of step
  // 1, since a missing value differs from a present one.
  EXPECT_EQ(differing.size(), 1 + 1 + int(StepParameters().size()));
  EXPECT_TRUE(differing.contains(QStringLiteral("40002 电机1驱动器细分")));
  EXPECT_TRUE(differing.contains(QStringLiteral("第2步 40031 电机1速度")));
  EXPECT_FALSE(AnyDifference(Compare(a, a)));
}

TEST(CareRestore, AStepBeyondTheControllersTotalIsRefusedBeforeAnyWrite) {
  Snapshot file = Sample(), controller = Sample();
  controller.registers[40026] = 1;
  controller.steps.remove(2);
  QSet<Key> ticked;
  // 40026 differs as well, 2 against 1, but is left unticked: the restore would write step 2 while
  // the controller's count stays at 1.
  for (const Difference& d : Compare(file, controller))
    if (d.differs() && d.number != 40026) ticked.insert({d.step, d.number});
  RestoreJob job(file, controller, ticked);
  EXPECT_TRUE(job.error().contains(QStringLiteral("第2步"))) << job.error().toStdString();
  // The refusal is known from construction, and the job then hands out no request at all.
  EXPECT_FALSE(job.Next());
  // With the total ticked as well the plan writes it before the step.
  ticked.insert({0, 40026});
  RestoreJob withTotal(file, controller, ticked);
  EXPECT_TRUE(withTotal.error().isEmpty());
  ASSERT_FALSE(withTotal.planned().isEmpty());
  EXPECT_EQ(withTotal.planned().first(), (Key{0, 40026}));
}

TEST(CareRestore, TheDeviceIdAndBaudGoLast) {
  Snapshot file = Sample(), controller = Sample();
  file.registers[40017] = 9;
  file.registers[40074] = 1;
  file.registers[40001] = 5;
  file.steps[1][40027] = 3;
  QSet<Key> ticked;
  for (const Difference& d : Compare(file, controller))
    if (d.differs()) ticked.insert({d.step, d.number});
  RestoreJob job(file, controller, ticked);
  // The set has no order of its own, so this order is the job's: the step field, the ordinary
  // register, then the baud rate and the device ID, which decide how the controller is reached.
  // Equal registers stay out, 40026 among them.
  const QList<Key> expected = {{1, 40027}, {0, 40001}, {0, 40074}, {0, 40017}};
  EXPECT_EQ(job.planned(), expected);
}

}  // namespace
}  // namespace k9t::care
