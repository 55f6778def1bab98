// Every command of every screen, by the command table, against each way a
// controller can take it: its echo, each exception, silence, a line away at
// the press or lost after the write, an address that takes no writes; and
// behind an adapter that hands every request back, the controller's echo or
// its silence (the adapter's echo confirms nothing). For
// each: how often the command was written, what the operator was told, and
// that the screen's next command still goes out in time.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "app/forms.h"
#include "commands/command_table.h"
#include "commands/outcome.h"
#include "link/comm_control.h"
#include "link/rtu/modbus.h"
#include "link/traffic.h"
#include "screens/angle_dial.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::ClickOn;
using testing::EchoOf;
using testing::ExceptionReply;
using testing::ReadReply;
using testing::ScreenRig;

enum class Way { Echo, Exception, Silence, AwayAtPress, LostAfterWrite, NoWriteAddress };

struct Outcome {
  const char* what;
  Way way;
  int code = 0;
  bool adapterEchoes = false;  // every request comes back first, as written
};

const Outcome kOutcomes[] = {
    {"echo", Way::Echo},
    {"exception 01", Way::Exception, 1},
    {"exception 02", Way::Exception, 2},
    {"exception 03", Way::Exception, 3},
    {"exception 04", Way::Exception, 4},
    {"exception 05", Way::Exception, 5},
    {"exception 06", Way::Exception, 6},
    {"silence", Way::Silence},
    {"line away at the press", Way::AwayAtPress},
    {"line lost after the write", Way::LostAfterWrite},
    {"address 0", Way::NoWriteAddress},
    {"the controller's echo behind an echoing adapter", Way::Echo, 0, true},
    {"silence behind an echoing adapter", Way::Silence, 0, true},
};

// Whether `frame` writes what `row` names.
bool Writes(const QByteArray& frame, const CommandRow& row) {
  if (frame.size() < 6) return false;
  const int function = static_cast<std::uint8_t>(frame.at(1));
  const int address = static_cast<std::uint8_t>(frame.at(2)) << 8 | static_cast<std::uint8_t>(frame.at(3));
  switch (row.write) {
    case WriteOf::Coil:
      return function == modbus::kWriteSingleCoil && address == row.number - 1;
    case WriteOf::Register:
      return function == modbus::kWriteSingleRegister && address == row.number - 40001;
    case WriteOf::Registers:
      return function == modbus::kWriteMultipleRegisters && address == row.number - 40001;
  }
  return false;
}

// The first row of every button's command: the step a press starts with.
std::vector<const CommandRow*> FirstSteps() {
  std::vector<const CommandRow*> rows;
  const CommandRow* last = nullptr;
  for (const CommandRow& r : CommandRows()) {
    const bool same = last && last->screen == r.screen &&
                      QByteArrayView(last->control) == QByteArrayView(r.control);
    last = &r;
    if (same || r.kind == CommandKind::FieldWrite) continue;
    rows.push_back(&r);
  }
  return rows;
}

class CommandTable : public ::testing::Test, public ScreenRig {
 protected:
  CommandTable() { RegisterForms(host); }

  Screen& form() { return *static_cast<Screen*>(host.current()); }

  // The screen open and settled against a controller that answers.
  void Open(int screen) {
    host.Show(screens::kMain);
    Settle();
    auto& main = static_cast<Form1&>(form());
    main.Text2->setText(QStringLiteral("1"));
    line().clearWritten();
    seen_ = echoed_ = 0;
    ClickOn(main, "Command4");
    for (int i = 0; i < 30 && main.CommState != 100; ++i) Step(nullptr, Way::Echo, 0);
    ASSERT_EQ(main.CommState, 100) << line().written().size() << " written, the last "
                                   << line().lastWritten().toHex().toStdString() << " told "
                                   << dialogs.told.join(" / ").toStdString();
    if (screen != screens::kMain) {
      ClickOn(main, screen == screens::kMotor1Params  ? "Command1"
                    : screen == screens::kMotor1Jog   ? "Command2"
                    : screen == screens::kProject     ? "Command3"
                    : screen == screens::kAutoRun     ? "Command5"
                    : screen == screens::kMotor2Params ? "Command10"
                                                       : "Command11");
      Settle();
    }
    ASSERT_EQ(form().number(), screen);
    form().MSComm1.setReopenInterval(1);
    for (int i = 0; i < 12; ++i) Step(nullptr, Way::Echo, 0);
    line().clearWritten();
    seen_ = echoed_ = 0;
    dialogs.told.clear();
  }

  // One tick, then the controller answers what was written: the command
  // `row` as `way` says, reads with zeros, other writes with their echo.
  void Step(const CommandRow* row, Way way, int code) {
    Tick(form());
    Answer(row, way, code);
  }
  // An echoing adapter hands back what was written at once.
  void Echo() {
    const auto& written = line().written();
    if (echoed_ > written.size()) echoed_ = 0;  // another screen's line
    for (; echoes_ && echoed_ < written.size(); ++echoed_)
      line().deliver(written[static_cast<qsizetype>(echoed_)]);
  }
  void Answer(const CommandRow* row, Way way, int code) {
    const auto& written = line().written();
    for (; seen_ < written.size(); ++seen_) {
      const QByteArray& f = written[static_cast<qsizetype>(seen_)];
      const int function = static_cast<std::uint8_t>(f.at(1));
      if (echoes_ && echoed_ <= seen_) {
        line().deliver(f);
        echoed_ = seen_ + 1;
      }
      if (row && Writes(f, *row)) {
        if (way == Way::Exception) line().deliver(ExceptionReply(function, code));
        // Lost after the write: the echo never came before the line went.
        if (way == Way::Silence || (way == Way::LostAfterWrite && !lost_)) continue;
        if (way != Way::Exception) line().deliver(EchoOf(f));
      } else if (function == modbus::kReadHoldingRegisters) {
        const int quantity = static_cast<std::uint8_t>(f.at(5));
        line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::size_t>(quantity), 0)));
      } else {
        line().deliver(EchoOf(f));
      }
    }
  }

  // What the operator does to give the command of `row`.
  void Give(const CommandRow& row) {
    const QByteArrayView control(row.control);
    if (row.screen == screens::kMain) {
      auto& main = static_cast<Form1&>(form());
      link.HomePressed = 1;
      dialogs.answer = true;
      if (control == "Frame1") return QTest::mouseClick(main.Frame1->option(3), Qt::LeftButton);
      if (control == "Frame2") return QTest::mouseClick(main.Frame2->option(3), Qt::LeftButton);
      if (control == "Command7") main.Text2->setText(QStringLiteral("5"));
    }
    auto* b = form().findChild<QAbstractButton*>(QString::fromLatin1(row.control));
    ASSERT_NE(b, nullptr) << row.control;
    b->click();
  }

  QString CaptionOf(const CommandRow& row) {
    const QByteArrayView control(row.control);
    if (control == "Frame1") return QStringLiteral("设置电机1角度");
    if (control == "Frame2") return QStringLiteral("设置电机2角度");
    return form().findChild<QAbstractButton*>(QString::fromLatin1(row.control))->text();
  }

  int Count(const CommandRow& row) {
    int n = 0;
    for (const QByteArray& f : line().written()) n += Writes(f, row);
    return n;
  }

  void LoseLine() {
    line().refuseOpen(QStringLiteral("设备不存在"));
    line().pull(QStringLiteral("设备已不可用"));
  }
  void LineBack() {
    line().allowOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().MSComm1.PortOpen(); }, 2000));
  }

  qsizetype seen_ = 0;
  bool lost_ = false;
  bool echoes_ = false;
  qsizetype echoed_ = 0;
};

// The command pressed after the one under test: another of the same screen.
const CommandRow* NextCommand(const CommandRow& row) {
  const char* next = nullptr;
  switch (row.screen) {
    case screens::kMain:
      next = QByteArrayView(row.control) == "Command13" ? "Command14" : "Command13";
      break;
    case screens::kMotor1Params:
    case screens::kMotor2Params:
      next = QByteArrayView(row.control) == "Command3" ? "Command2" : "Command3";
      break;
    case screens::kMotor1Jog:
    case screens::kMotor2Jog:
      next = QByteArrayView(row.control) == "Command13" ? "Command12" : "Command13";
      break;
    case screens::kProject:
      next = QByteArrayView(row.control) == "Command5" ? "Command4" : "Command5";
      break;
    case screens::kAutoRun:
      next = QByteArrayView(row.control) == "Command5" ? "Command7" : "Command5";
      break;
  }
  return CommandRowOf(row.screen, next);
}

// What the strip names a command by once it is done; nothing for the rest.
QString DoneName(const CommandRow& row) {
  const struct {
    int screen;
    const char* control;
    const char* name;
  } named[] = {
      {2, "Command2", "已下载 5 组参数"},  {6, "Command2", "已下载 3 组参数"},
      {3, "Command12", "已下载 2 组参数"}, {7, "Command12", "已下载 1 组参数"},
      {2, "Command3", "已保存"},           {6, "Command3", "已保存"},
      {3, "Command13", "已保存"},          {7, "Command13", "已保存"},
      {4, "Command5", "已保存"},
  };
  for (const auto& n : named)
    if (n.screen == row.screen && QByteArrayView(n.control) == QByteArrayView(row.control))
      return QString::fromUtf8(n.name);
  return {};
}

TEST_F(CommandTable, EveryCommandByEveryOutcome) {
  for (const CommandRow* row : FirstSteps()) {
    for (const Outcome& o : kOutcomes) {
      SCOPED_TRACE(std::string("Form") + std::to_string(row->screen) + " " + row->control + " " +
                   o.what);
      echoes_ = o.adapterEchoes;
      Open(row->screen);
      if (HasFatalFailure()) return;
      const QString caption = CaptionOf(*row);
      const bool once = row->kind == CommandKind::Once;
      if (o.way == Way::NoWriteAddress) link.SlaveId = 0;
      if (o.way == Way::AwayAtPress) LoseLine();
      const qint64 givenNs = clock.ns;
      Give(*row);
      Echo();
      // Four seconds of the controller's answers.
      lost_ = false;
      for (int i = 0; i < 40; ++i) {
        Step(row, o.way, o.code);
        if (o.way == Way::LostAfterWrite && !lost_ && Count(*row) > 0) {
          LoseLine();
          lost_ = true;
          for (int k = 0; k < 3; ++k) Step(row, o.way, o.code);
          LineBack();
        }
        if (o.way == Way::AwayAtPress && i == 3) LineBack();
      }
      const int written = Count(*row);
      QStringList told;
      for (const QString& t : dialogs.told)
        if (t.startsWith(Screen::NoticeTitle() + u'|')) told << t.mid(Screen::NoticeTitle().size() + 1);
      SCOPED_TRACE("told: " + told.join(" / ").toStdString());
      // The strip names a download or a save done only on its echo (05 is
      // one; a repeated command goes on once a lost line is back and gets
      // it), and no other command.
      const TrafficFigures& figures = host.Tap()->figures();
      const QString noticed = figures.lastNoticeNs >= givenNs ? figures.lastNotice : QString();
      const bool confirmed = o.way == Way::Echo || (o.way == Way::Exception && o.code == 5) ||
                             (o.way == Way::LostAfterWrite && !once);
      if (confirmed) {
        EXPECT_EQ(noticed, DoneName(*row));
      } else if (!DoneName(*row).isEmpty()) {
        EXPECT_NE(noticed, DoneName(*row));
      }

      switch (o.way) {
        case Way::Echo:
          EXPECT_GE(written, 1);
          if (once) {
            EXPECT_EQ(written, 1);
          }
          EXPECT_EQ(told, QStringList{});
          break;
        case Way::Exception:
          if (o.code == 5) {  // taken, still being carried out: confirmed
            EXPECT_EQ(told, QStringList{});
            if (once) {
              EXPECT_EQ(written, 1);
            }
          } else if (o.code == 6 && !once) {  // busy: written again at its due times
            EXPECT_GE(written, 3);
            EXPECT_FALSE(told.join("").contains("拒绝"));
          } else if (o.code == 6) {
            EXPECT_EQ(written, 1);
            EXPECT_EQ(told, QStringList{BusyText(caption)});
          } else {
            EXPECT_EQ(written, 1);  // a refused command is not written again
            EXPECT_EQ(told, QStringList{RefusedText(caption, o.code)});
          }
          break;
        case Way::Silence:
          if (once) {
            EXPECT_EQ(written, 1);
            EXPECT_EQ(told, QStringList{NotConfirmedText(caption)});
          } else {
            EXPECT_GE(written, 4);  // 0, 0.1, 0.3, 0.7, 1.5, 2.5 s
            EXPECT_LE(written, 8);
            EXPECT_EQ(told, QStringList{StillSendingText(caption)});
          }
          break;
        case Way::AwayAtPress:
          if (row->stop) {
            EXPECT_GE(written, 1);  // held, said so, and written once the line is back
            EXPECT_EQ(told, QStringList{StopHeldText(caption)});
          } else {
            EXPECT_EQ(written, 0);
            EXPECT_EQ(told, QStringList{NotSentText(caption, NotSentWhy::LineAway)});
          }
          break;
        case Way::LostAfterWrite:
          if (once) {
            EXPECT_EQ(written, 1);  // never again after the line is back
            EXPECT_EQ(told, QStringList{NotConfirmedText(caption)});
          } else {
            EXPECT_GE(written, 2);  // goes on once the line is back
          }
          break;
        case Way::NoWriteAddress:
          EXPECT_EQ(written, 0);
          ASSERT_EQ(told.size(), 1);
          EXPECT_TRUE(told[0].startsWith(QStringLiteral("设备ID号 0 不是一台控制器的地址")));
          break;
      }

      // The screen is not stuck: the next command goes out within one
      // response timeout plus the link's wait for it (at most 1 s). A stop
      // without its echo (silent, or busy) comes first: the next command is
      // refused and told so, while the stop goes on being written.
      if (o.way == Way::NoWriteAddress) link.SlaveId = 1;
      const CommandRow* next = NextCommand(*row);
      ASSERT_NE(next, nullptr);
      const int before = Count(*row);
      const int nextBefore = Count(*next);
      const bool stopGoesOn =
          row->stop && (o.way == Way::Silence || (o.way == Way::Exception && o.code == 6));
      dialogs.told.clear();
      Give(*next);
      const qint64 limit = clock.ns + form().MSComm1.ResponseTimeoutNs(EchoOf(testing::CoilRequest(1))) +
                           form().MSComm1.Pace().Rto() + 200'000'000;
      while (clock.ns < limit && Count(*next) == nextBefore) Step(row, o.way, o.code);
      if (stopGoesOn) {
        EXPECT_EQ(Count(*next), nextBefore) << "the next command, " << next->control;
        EXPECT_TRUE(dialogs.told.contains(Screen::NoticeTitle() + u'|' +
                                          StopFirstText(caption, CaptionOf(*next))))
            << dialogs.told.join(" / ").toStdString();
        for (int i = 0; i < 15; ++i) Step(row, o.way, o.code);
        EXPECT_GT(Count(*row), before);
      } else {
        EXPECT_GT(Count(*next), nextBefore) << "the next command, " << next->control;
      }
    }
  }
}

}  // namespace
}  // namespace k9t
