// The fault matrix: every screen over the real serial path against the
// virtual controller with real wire timing (every byte at the baud rate),
// and each kind of line fault switched on for a stretch of its read-back, of
// a download or command, and of its poll: until the fault has struck the
// replies that phase asked for (three, or the command's own and the screen
// has nothing more to send), at most 1.5 s. Whatever the fault:
//   - no box shows a value the controller does not hold;
//   - nothing is reported done that the controller did not acknowledge, and
//     a command is never dropped in silence: it reaches the controller, or
//     the operator is told it was not confirmed;
//   - a command that moves the machine reaches the controller once per press;
//   - once the fault stops the screen completes what it was doing.
// Each case prints one row of the results table ("fault matrix: ...").
// Nothing waits for a set time: each step waits for what it checks (the
// values shown, the command heard, its outcome told, the line quiet), and
// its limit only ends a case that fails.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <functional>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "link/protocol/pairs.h"
#include "link/protocol/registers.h"
#include "link/traffic.h"
#include "screens/main/form1.h"
#include "screens/numeric_text.h"
#include "tests/support/screen_rig.h"
#include "tests/support/screen_watch.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::ScreenWatch;
using testing::SimProcess;
using testing::WaitFor;

// A box and the register it shows once read back.
struct Shows {
  const char* box;
  HoldingRegister reg;
};

enum class Act {
  Download,   // the box `typed` gets `value`; the register must end up holding it
  MovesOnce,  // a coil that moves the machine: once per press
  UntilEcho,  // a coil that is harmless to repeat
};

struct ScreenCase {
  const char* name;
  const char* open;  // the main screen's button that leads there; null: the main screen
  std::vector<Shows> shows;
  const char* button;  // the download or command
  Act act;
  Coil coil = {0};
  const char* typed = nullptr;
  const char* value = nullptr;
  HoldingRegister target = {};
  std::uint16_t targetValue = 0;
  bool polls = false;
};

const std::vector<ScreenCase>& Screens() {
  static const std::vector<ScreenCase> screens = {
      {"Form1", nullptr, {}, "Command13", Act::UntilEcho, coil::ProjectStop},
      {"Form2",
       "Command1",
       {{"Text1", reg::StepAngle1}, {"Text2", reg::Microstep1}},
       "Command2",
       Act::Download,
       {},
       "Text2",
       "16",
       reg::Microstep1,
       16},
      {"Form6",
       "Command10",
       {{"Text1", reg::StepAngle2}, {"Text2", reg::Microstep2}},
       "Command2",
       Act::Download,
       {},
       "Text2",
       "32",
       reg::Microstep2,
       32},
      {"Form3",
       "Command2",
       {{"Text1", reg::ManualSpeed1},
        {"Text2", reg::RunDistance1Low},
        {"Text3", reg::ProjectStartSignal},
        {"Text4", reg::ProjectStopSignal}},
       "Command2",
       Act::MovesOnce,
       coil::SingleRun1},
      {"Form7",
       "Command11",
       {{"Text1", reg::ManualSpeed2}, {"Text2", reg::RunDistance2Low}},
       "Command2",
       Act::MovesOnce,
       coil::SingleRun2},
      {"Form4", "Command3", {}, "Command3", Act::MovesOnce, coil::NextStep},
      {"Form5",
       "Command5",
       {{"Text3", reg::RunCountLow},
        {"Text1", reg::Coordinate1Low},
        {"Text14", reg::Coordinate2Low}},
       "Command5",
       Act::MovesOnce,
       coil::ClearCoordinate1,
       nullptr,
       nullptr,
       {},
       0,
       true},
  };
  return screens;
}

struct FaultCase {
  const char* name;
  const char* rule;
};

// Every reply while the fault is on. The tick of the slowest screen is 500 ms.
// A bad CRC comes with a changed data byte, as line noise brings it: a reply
// taken in without its CRC checked would show a wrong value.
const FaultCase kFaults[] = {
    {"no-reply", "drop"},       {"bad-crc", "crc,byte=-3"},
    {"split", "split,ms=700"},  {"merged", "delay,ms=300,every=2"},
    {"late", "delay,ms=800"},   {"garbage", "garbage,count=3"},
    {"exception", "exception"}, {"other-slave", "other-slave"},
    {"short", "short,count=2"}, {"stray-byte", "stray,ms=5"},
};

struct MatrixCase {
  int screen;
  int fault;
  int baud;
};

QString Display(const HoldingRegister& r, const QMap<int, int>& regs) {
  const auto word = static_cast<std::uint16_t>(regs.value(r.number));
  if (r.kind == RegKind::PairLow) {
    const std::uint32_t pair =
        PairFromWords(word, static_cast<std::uint16_t>(regs.value(r.number + 1)));
    if (r.isSigned) return ShowSignedHundredths(pair);
    return r.unit == RegUnit::Hundredths ? ShowHundredths(pair) : ShowInteger(pair);
  }
  return r.unit == RegUnit::Hundredths ? ShowHundredths(word) : ShowInteger(word);
}

QByteArray CoilFrameHex(const Coil& c) {
  // As k9t-sim --verbose logs a request: "01 05 00 07 FF 00".
  return QStringLiteral("01 05 %1 %2 FF 00")
      .arg(c.wire() >> 8, 2, 16, QLatin1Char('0'))
      .arg(c.wire() & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper()
      .toLatin1();
}

// The same request as the tool writes it, without its CRC.
QByteArray CoilFrame(const Coil& c) {
  return QByteArray::fromHex(CoilFrameHex(c).replace(' ', ""));
}

// The replies a fault struck in what k9t-sim --verbose logged: "tx (drop)",
// "tx none (drop)", "tx (crc) 01 03 ...".
int Struck(const QByteArray& log) {
  return static_cast<int>(log.count("k9t-sim: tx (") + log.count("k9t-sim: tx none ("));
}

// How often the tap noted `kind` with bytes that begin with `start`, after
// entry number `after`.
int Tapped(const Traffic& tap, quint64 after, TrafficKind kind, const QByteArray& start) {
  int n = 0;
  for (auto it = tap.entries().rbegin(); it != tap.entries().rend() && it->number > after; ++it)
    if (it->kind == kind && it->bytes.startsWith(start)) ++n;
  return n;
}

constexpr int kFaultMs = 1500;     // how long each fault stays on at most
constexpr int kRecoverMs = 20000;  // the limit for finishing after it (1200 baud is slow)

// The program's host and forms on QSerialPort against k9t-sim on a
// pseudo-terminal as port 4, the screens watched, the controller's log kept.
class ProgramOnWire : public ::testing::Test {
 protected:
  // The controller with `args` and the main screen shown; a fatal failure
  // when the controller does not run.
  void Start(const QStringList& args) {
    sim_ = std::make_unique<SimProcess>(args);
    ASSERT_TRUE(sim_->running()) << sim_->error().toStdString();
    qputenv("K9T_PORT_4", sim_->device().toUtf8());
    host_ =
        std::make_unique<Host>(link_, dialogs_, [] { return std::make_unique<SerialPortLine>(); });
    RegisterForms(*host_);
    watch_ = std::make_unique<ScreenWatch>(*host_);
    host_->Show(1);
  }
  void TearDown() override {
    watch_.reset();
    host_.reset();
    sim_.reset();
    qunsetenv("K9T_PORT_4");
  }

  Screen* current() { return host_->current(); }
  // What the controller has logged so far.
  const QByteArray& SimLog() {
    stderr_ += sim_->process().readAllStandardError();
    return stderr_;
  }
  // Copies of coil `c`'s command the controller heard.
  int Received(const Coil& c) { return static_cast<int>(SimLog().count("rx " + CoilFrameHex(c))); }

  std::unique_ptr<SimProcess> sim_;
  Module1 link_;
  testing::ScriptedDialogs dialogs_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<ScreenWatch> watch_;
  QByteArray stderr_;
};

class FaultMatrix : public ProgramOnWire, public ::testing::WithParamInterface<MatrixCase> {
 protected:
  const ScreenCase& screen() const { return Screens()[GetParam().screen]; }
  const FaultCase& fault() const { return kFaults[GetParam().fault]; }

  void SetUp() override {
    const int baud = GetParam().baud;
    // Reads of the same shape answered with different values (the auto-run
    // monitor's 40056, 40088 and 40097 pairs, motor 2's run distance): a
    // late answer taken for the wrong request shows.
    QFile state(dir_.filePath("state"));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write("# k9t-sim saved parameters v1\n40056=1\n40088=5000\n40097=1234\n");
    state.close();
    Start({"--dump", dir_.filePath("registers"), "--state", state.fileName(), "--wire-timing",
           "--baud", QString::number(baud), "--fault-switch", "--fault", fault().rule, "--verbose",
           "--seed", "15"});
    if (HasFatalFailure()) return;
    current()->findChild<QLineEdit*>("Text1")->setText(QString::number(baud));
  }
  void Press(const char* name) {
    auto* b = current()->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Switches the faults and waits until the controller has taken it (a
  // request right after the signal could otherwise be served before it).
  void Faults(bool on) {
    const QByteArray mark = on ? "faults on" : "faults off";
    const auto seen = [&] {
      stderr_ += sim_->process().readAllStandardError();
      return stderr_.count(mark);
    };
    const auto before = seen();
    ::kill(sim_->process().processId(), on ? SIGUSR1 : SIGUSR2);
    ASSERT_TRUE(WaitFor([&] { return seen() > before; }, 5000)) << mark.constData();
  }
  // Keeps the fault on (while checking what the boxes show) until it has
  // struck `strikes` replies logged after `mark`, or at least one and the
  // screen then went two ticks without writing (it has nothing more to send
  // until its next repeat falls due); with `heard`, counting only from the
  // controller's log of one of those requests on. At most kFaultMs.
  void Stretch(qsizetype mark, int strikes, const QList<QByteArray>& heard = {}) {
    int firstTick = -1;
    WaitWatching(
        [&] {
          QByteArray log = SimLog().mid(mark);
          if (!heard.isEmpty()) {
            qsizetype at = -1;
            for (const QByteArray& h : heard) {
              const qsizetype i = log.indexOf("rx " + h);
              if (i >= 0 && (at < 0 || i < at)) at = i;
            }
            if (at < 0) return false;
            log = log.mid(at);
          }
          const int struck = Struck(log);
          if (struck >= strikes) return true;
          if (struck == 0) return false;
          if (firstTick < 0) firstTick = watch_->Ticks();
          return watch_->Ticks() >= firstTick + 2 && watch_->Idle();
        },
        kFaultMs);
  }
  QMap<int, int> Registers() const { return sim_->registers(dir_.filePath("registers")); }
  bool Connected() {
    auto* main = qobject_cast<Form1*>(current());
    return main && main->Label4->isVisible() && main->Label4->text() == u"连接成功！";
  }
  // Every box shows what its register holds.
  bool ReadBack() {
    const QMap<int, int> regs = Registers();
    if (regs.isEmpty()) return false;
    for (const Shows& s : screen().shows) {
      auto* box = current()->findChild<QLineEdit*>(s.box);
      if (!box || box->text() != Display(s.reg, regs)) return false;
    }
    return true;
  }
  // What the boxes show, checked all along: the design text, or what the
  // register holds (or is being given).
  void CheckShown() {
    if (screen().shows.empty() || current()->number() == 1) return;
    const QMap<int, int> regs = Registers();
    for (const Shows& s : screen().shows) {
      auto* box = current()->findChild<QLineEdit*>(s.box);
      if (!box) continue;
      const QString text = box->text();
      if (text == initial_.value(s.box) || text == Display(s.reg, regs)) continue;
      if (screen().typed && s.box == QLatin1String(screen().typed) && text == screen().value)
        continue;
      wrong_ << QStringLiteral("%1 showed \"%2\", the controller holds \"%3\"")
                    .arg(s.box, text, Display(s.reg, regs));
    }
  }
  bool WaitWatching(const std::function<bool()>& done, int ms) {
    return WaitFor(
        [&] {
          CheckShown();
          return done();
        },
        ms);
  }
  // Copies of the command the controller never heard: written while its
  // reply to an earlier request was due on the two-wire line (a controller
  // slower than its last answers, as on a loaded machine).
  int Collided(const Coil& c) {
    stderr_ += sim_->process().readAllStandardError();
    return static_cast<int>(stderr_.count("collision (request while replying): " + CoilFrameHex(c)));
  }
  bool Told() const {
    return std::any_of(dialogs_.told.begin(), dialogs_.told.end(),
                       [](const QString& t) { return t.contains(u"未确认"); });
  }

  static constexpr int kStrikes = 3;

  QTemporaryDir dir_;
  QMap<QString, QString> initial_;
  QStringList wrong_;
};


TEST_P(FaultMatrix, NoWrongValueNothingLostNothingTwice) {
  const ScreenCase& s = screen();
  QStringList row;

  // 1. Read-back: the fault is on while the screen reads (the main screen:
  // while it connects).
  if (s.open) {
    Press("Command4");  // "设定"
    ASSERT_TRUE(WaitFor([&] { return Connected(); }, kRecoverMs)) << "no connection";
    Faults(true);
    const qsizetype mark = SimLog().size();
    Press(s.open);
    for (QLineEdit* e : current()->findChildren<QLineEdit*>())
      initial_[e->objectName()] = e->text();
    Stretch(mark, kStrikes);
  } else {
    Faults(true);
    const qsizetype mark = SimLog().size();
    Press("Command4");
    Stretch(mark, kStrikes);
  }
  Faults(false);
  const bool readBack = s.open ? WaitWatching([&] { return ReadBack(); }, kRecoverMs)
                               : WaitFor([&] { return Connected(); }, kRecoverMs);
  EXPECT_TRUE(readBack) << "the read-back did not complete after the fault";
  row << (readBack ? "ok" : "FAIL");
  if (!readBack) return;
  // Wait for a quiet line: the read-back chain may still be on its way (a
  // polling screen never goes quiet: then 600 ms of its polling).
  WaitWatching([&] { return watch_->Quiet(); }, 600);

  // 2. The download or command, pressed while the fault is on.
  dialogs_.told.clear();
  const int before = s.act == Act::Download ? 0 : Received(s.coil);
  const int collidedBefore = s.act == Act::Download ? 0 : Collided(s.coil);
  if (s.typed) current()->findChild<QLineEdit*>(s.typed)->setText(s.value);
  Faults(true);
  const qsizetype mark = SimLog().size();
  const quint64 tapMark = host_->Tap()->entries().empty() ? 0 : host_->Tap()->entries().back().number;
  Press(s.button);
  // The fault stays on until it has struck the command's own request (the
  // download's first write), and for one repeated until its echo, a repeat
  // as well.
  Stretch(mark, s.act == Act::MovesOnce ? 1 : 2,
          s.act == Act::Download ? QList<QByteArray>{"01 06", "01 10"}
                                 : QList<QByteArray>{CoilFrameHex(s.coil)});
  Faults(false);
  QString outcome;
  if (s.act == Act::Download) {
    const bool held = WaitWatching(
        [&] { return Registers().value(s.target.number, -1) == s.targetValue || Told(); },
        kRecoverMs);
    EXPECT_TRUE(held) << "the download neither reached the controller nor was reported";
    outcome = !held ? "FAIL" : Told() ? "reported" : "ok";
  } else {
    // A command sent once that was written into a reply on the wire is lost
    // on the line; then the operator must have been told that it was not
    // confirmed. One repeated until its echo must get through.
    const auto lostAndTold = [&] {
      return s.act == Act::MovesOnce && Collided(s.coil) > collidedBefore && Told();
    };
    const bool settled = WaitWatching(
        [&] { return Received(s.coil) > before || lostAndTold(); }, kRecoverMs);
    // Until its outcome: its echo taken (or a refusal), or for a command
    // sent once, whatever the operator was told; then every copy the tool
    // wrote has reached the controller or met a reply on the wire, and the
    // screen has ticked twice more without writing it again. At most until
    // an echo is overdue.
    const Traffic& tap = *host_->Tap();
    const QByteArray frame = CoilFrame(s.coil);
    const QByteArray refusal = frame.left(1) + char(0x85);
    const auto answeredNow = [&] {
      return Tapped(tap, tapMark, TrafficKind::Accepted, frame) > 0 ||
             Tapped(tap, tapMark, TrafficKind::Refused, refusal) > 0;
    };
    // One repeated until its echo goes on until it has it.
    if (s.act == Act::UntilEcho && settled) WaitWatching(answeredNow, kRecoverMs);
    int finalTick = -1;
    bool answered = false;
    WaitWatching(
        [&] {
          if (finalTick < 0) {
            answered = answeredNow();
            const bool told = s.act == Act::MovesOnce && !dialogs_.told.isEmpty();
            if (!settled || !(answered || told || lostAndTold())) return false;
            const int written = Tapped(tap, tapMark, TrafficKind::Written, frame);
            if (written != Received(s.coil) - before + Collided(s.coil) - collidedBefore)
              return false;
            finalTick = watch_->Ticks();
          }
          return watch_->Ticks() >= finalTick + 2;
        },
        CommControl::kResponseAllowanceNs / 1'000'000 + 500);
    const int copies = Received(s.coil) - before;
    EXPECT_TRUE(settled) << "the command never reached the controller and was not reported";
    // Once the fault stops, a command repeated until its echo gets it (or
    // is refused): it is not left unconfirmed.
    if (s.act == Act::UntilEcho) {
      EXPECT_TRUE(answered) << "a command repeated until its echo had none after the fault";
    }
    if (s.act == Act::MovesOnce) {
      if (copies == 0 && lostAndTold()) {
        std::printf("the command collided with a late reply and was reported not confirmed\n");
      } else {
        EXPECT_EQ(copies, 1) << "a moving command reached it " << copies << " times";
      }
    }
    // With its echo lost it must have been reported; with it, not.
    const bool once = copies == 1 || (copies == 0 && lostAndTold());
    outcome = !settled || (s.act == Act::MovesOnce && !once) ||
                      (s.act == Act::UntilEcho && !answered)
                  ? "FAIL"
              : copies == 0                                  ? "lost on the line, not confirmed"
              : Told()                                       ? "not confirmed"
                                                             : "ok";
  }
  row << outcome;
  if (qEnvironmentVariableIsSet("K9T_MATRIX_DEBUG")) {
    for (const auto& e : host_->Tap()->entries())
      std::printf("tap %lld %s %s\n", (long long)(e.monotonicNs / 1000000), TrafficKindName(e.kind), e.bytes.toHex(' ').constData());
    std::printf("told: %s\nsim: %s\n", dialogs_.told.join(" / ").toUtf8().constData(),
                stderr_.right(3000).constData());
  }

  // 3. The poll.
  if (s.polls) {
    Faults(true);
    Stretch(SimLog().size(), kStrikes);
    Faults(false);
    const bool polled = WaitWatching([&] { return ReadBack(); }, kRecoverMs);
    EXPECT_TRUE(polled) << "the poll did not show the controller's values after the fault";
    row << (polled ? "ok" : "FAIL");
  } else {
    row << "-";
  }

  EXPECT_TRUE(wrong_.isEmpty()) << wrong_.mid(0, 5).join("\n").toStdString();
  row << (wrong_.isEmpty() ? "none" : "WRONG");
  // Requests the tool sent while a reply was on the wire (the controller
  // never hears them on a two-wire line): shown, for the repeat spacing.
  stderr_ += sim_->process().readAllStandardError();
  row << QString::number(stderr_.count("collision"));
  std::printf("fault matrix: | %s | %s | %d | %s |\n", s.name, fault().name, GetParam().baud,
              row.join(" | ").toUtf8().constData());
  std::fflush(stdout);
}

std::vector<MatrixCase> AllCases() {
  std::vector<MatrixCase> cases;
  for (int baud : {9600, 1200})
    for (int screen = 0; screen < int(Screens().size()); ++screen)
      for (int fault = 0; fault < int(std::size(kFaults)); ++fault)
        cases.push_back({screen, fault, baud});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, FaultMatrix, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) {
                           std::string name = std::string(Screens()[info.param.screen].name) + "_" +
                                              kFaults[info.param.fault].name + "_" +
                                              std::to_string(info.param.baud);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Every screen's command against a controller that refuses it, and against
// one whose screen read keeps failing while the command is pressed: the
// refusal is told with its code's name and the command is not written
// again; the failing read never holds the command back for longer than a
// response timeout and the link's RTO.
struct CommandFaultCase {
  const char* name;
  const char* open;    // the main screen's button; null: the main screen
  const char* button;  // the command
  Coil coil;
  const char16_t* caption;
  int failingRegister;  // a register the screen reads on and on
};

const CommandFaultCase kCommandFaults[] = {
    {"Form1", nullptr, "Command13", coil::ProjectStop, u"急停", 40017},
    {"Form2", "Command1", "Command3", coil::SaveParameters, u"参数保存00001", 40001},
    {"Form6", "Command10", "Command3", coil::SaveParameters, u"参数保存00001", 40080},
    {"Form3", "Command2", "Command5", coil::Stop1, u"停止  00027", 40018},
    {"Form7", "Command11", "Command2", coil::SingleRun2, u"单次运行00020", 40087},
    {"Form4", "Command3", "Command3", coil::NextStep, u"下一步00019", 40025},
    {"Form5", "Command5", "Command3", coil::ProjectStop, u"工程停止00004", 40105},
};

class CommandFault : public ProgramOnWire,
                     public ::testing::WithParamInterface<std::pair<int, bool>> {
 protected:
  const CommandFaultCase& c() const { return kCommandFaults[GetParam().first]; }
  bool refused() const { return GetParam().second; }

  void SetUp() override {
    const QString rule = refused()
                             ? QStringLiteral("exception,code=2,coil=%1").arg(c().coil.number)
                             : QStringLiteral("exception,code=4,register=%1").arg(c().failingRegister);
    Start({"--wire-timing", "--fault", rule, "--verbose", "--seed", "15"});
  }
  void Press(const char* name) {
    auto* b = current()->findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  int Received() { return ProgramOnWire::Received(c().coil); }
  int Reads() { return static_cast<int>(SimLog().count("rx 01 03")); }
  // Replies the fault struck so far.
  int Strikes() { return Struck(SimLog()); }
  quint64 LastEntry() const {
    const auto& entries = host_->Tap()->entries();
    return entries.empty() ? 0 : entries.back().number;
  }
  // Waits until `done` holds, and then for two more ticks of the screen.
  bool WaitThenTwoTicks(const std::function<bool()>& done, int ms) {
    int tick = -1;
    return WaitFor(
        [&] {
          if (tick < 0 && done()) tick = watch_->Ticks();
          return tick >= 0 && watch_->Ticks() >= tick + 2;
        },
        ms);
  }

};

TEST_P(CommandFault, IsToldOrGoesOutAndTheScreenGoesOn) {
  Press("Command4");  // "设定"
  if (c().open) {
    auto* main = qobject_cast<Form1*>(host_->current());
    ASSERT_TRUE(WaitFor([&] { return main->Label4->isVisible(); }, 10000)) << "no connection";
    WaitFor([&] { return watch_->Quiet(); }, 500);
    Press(c().open);
  }
  link_.HomePressed = 1;
  // The screen reads: until it is done, or, with the failing read, until
  // that read has failed twice (it is repeated).
  const int strikes = Strikes();
  WaitFor([&] { return refused() ? watch_->Quiet() : Strikes() >= strikes + 2; }, 800);
  dialogs_.told.clear();
  const quint64 mark = LastEntry();
  const QByteArray frame = CoilFrame(c().coil);
  QElapsedTimer clock;
  clock.start();
  Press(c().button);
  ASSERT_TRUE(WaitFor([&] { return Received() >= 1; }, 5000)) << "the command never went out";
  const qint64 wentAfterMs = clock.elapsed();
  const QString caption = QString::fromUtf16(c().caption);
  const QString refusal = QStringLiteral("提示|控制器拒绝“%1”：非法数据地址（02）").arg(caption);
  // Until its outcome, refused and told or confirmed by its echo, every
  // copy written has reached the controller, and the screen has ticked
  // twice after that.
  WaitThenTwoTicks(
      [&] {
        const Traffic& tap = *host_->Tap();
        const bool outcome = refused()
                                 ? dialogs_.told.contains(refusal)
                                 : Tapped(tap, mark, TrafficKind::Accepted, frame) > 0;
        return outcome && Tapped(tap, mark, TrafficKind::Written, frame) == Received();
      },
      2500);
  if (refused()) {
    EXPECT_EQ(Received(), 1) << "a refused command was written again";
    EXPECT_TRUE(dialogs_.told.contains(refusal)) << dialogs_.told.join("\n").toStdString();
  } else {
    // Within one response timeout and the link's wait for a command (at most 1 s).
    EXPECT_LT(wentAfterMs, 2500) << "the command waited " << wentAfterMs << " ms";
    EXPECT_FALSE(dialogs_.told.join("").contains(u"未确认"))
        << dialogs_.told.join("\n").toStdString();
  }
  // Not stuck: the auto-run poll goes on (the other screens idle after a
  // command, as designed), and a new press goes out again.
  const int reads = Reads();
  const int ticks = watch_->Ticks();
  const bool polls = host_->current()->number() == 5;
  WaitFor([&] { return polls ? Reads() > reads : watch_->Ticks() >= ticks + 2; }, 1500);
  if (polls) {
    EXPECT_GT(Reads(), reads);
  }
  const int copies = Received();
  Press(c().button);
  EXPECT_TRUE(WaitFor([&] { return Received() > copies; }, 3000)) << "pressed again: not sent";
  std::printf("command fault: | %s | %s | went after %lld ms | %s |\n", c().name,
              refused() ? "refused (02)" : "read failing (04)", static_cast<long long>(wentAfterMs),
              dialogs_.told.join(" / ").toUtf8().constData());
  std::fflush(stdout);
}

std::vector<std::pair<int, bool>> CommandFaultCases() {
  std::vector<std::pair<int, bool>> cases;
  for (int i = 0; i < int(std::size(kCommandFaults)); ++i)
    for (bool refused : {true, false}) cases.push_back({i, refused});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, CommandFault, ::testing::ValuesIn(CommandFaultCases()),
                         [](const auto& info) {
                           return std::string(kCommandFaults[info.param.first].name) +
                                  (info.param.second ? "_refused" : "_read_failing");
                         });

}  // namespace
}  // namespace k9t
