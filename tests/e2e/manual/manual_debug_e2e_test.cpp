// The manual debugging screens over the real serial path: the program's own
// forms and host on QSerialPort, against the virtual controller on a
// pseudo-terminal. From the main screen to each motor's screen, a faster
// manual speed downloaded, a jog and its stop, a single run, the return to
// mechanical zero and the outputs, each seen in the controller's registers,
// and back.
#include <gtest/gtest.h>

#include <QTest>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/manual/manual_debug.h"
#include "screens/widgets.h"
#include "tests/support/program_over_pty.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

class ManualScreensOverPty : public testing::ProgramOverPty {
 protected:
  ManualScreensOverPty() : ProgramOverPty(DumpArgs) {}

  ManualDebug& manual() { return *static_cast<ManualDebug*>(host.current()); }
  // A signed pair of the controller's dump, low word first.
  static std::int32_t Signed(const QMap<int, int>& regs, int low) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(regs.value(low)) |
                                     static_cast<std::uint32_t>(regs.value(low + 1)) << 16);
  }
  // Waits until the controller's registers satisfy `done`.
  bool Until(const std::function<bool(const QMap<int, int>&)>& done) {
    return WaitFor([&] { return done(Registers()); });
  }
  // Waits until the screen has received the echo of coil `number`, the last
  // thing its receive display shows: the controller acted on it (as its
  // registers show) a moment before its echo reaches the screen, and the
  // next command goes only once a stop is confirmed.
  bool Echoed(int number) {
    QString text;
    for (char c : testing::EchoOf(testing::CoilRequest(number)))
      text += QString::number(static_cast<std::uint8_t>(c), 16).toUpper() + u' ';
    return WaitFor([&] { return manual().Text10->text().endsWith(text); });
  }
};

struct Motor {
  const char* button;  // on the main screen
  int number;
  std::uint8_t readBackDone, downloadDone;
  int speed, coordinate, state;  // registers
  const char* jog;               // the jog button used, forward or reverse
  int jogSign;
};

TEST_F(ManualScreensOverPty, JogStopSingleRunAndHomeMoveTheMotor) {
  const Motor motors[] = {
      {"Command2", 3, 2, 102, 40009, 40023, 40049, "Command3", 1},
      {"Command11", 7, 1, 101, 40087, 40097, 40105, "Command4", -1},
  };
  for (const Motor& m : motors) {
    SCOPED_TRACE(m.number);
    Press(m.button);
    ASSERT_EQ(current()->number(), m.number);
    EXPECT_EQ(link.ActiveScreen, m.number);
    ASSERT_TRUE(Reaches(m.readBackDone)) << "CommState " << int(manual().CommState);
    // The controller's design values.
    EXPECT_EQ(Text("Text1"), "60");
    EXPECT_EQ(Text("Text2"), "0");
    EXPECT_EQ(manual().Combo1->currentText(), "正向");
    EXPECT_FALSE(manual().Text10->text().isEmpty());

    // A faster manual speed and a distance of 90 (absolute positioning, as
    // the controller is set up: the single run goes to 90).
    Type("Text1", "600");
    Type("Text2", "90");
    Press("Command12");
    ASSERT_TRUE(Reaches(m.downloadDone)) << "CommState " << int(manual().CommState);
    EXPECT_EQ(BackColour(manual().Command12), colour::LightBlue);
    EXPECT_TRUE(Until([&](const QMap<int, int>& r) {
      return r.value(m.speed) == 600 && r.value(m.speed + 1) == 9000 && r.value(m.speed + 3) == 0;
    }));

    // Jog until stop.
    Press(m.jog);
    EXPECT_TRUE(Until([&](const QMap<int, int>& r) {
      return r.value(m.state) == 1 && m.jogSign * Signed(r, m.coordinate) > 1000;
    }));
    Press("Command5");
    EXPECT_TRUE(Until([&](const QMap<int, int>& r) { return r.value(m.state) == 0; }));
    EXPECT_TRUE(Echoed(m.number == 3 ? 27 : 23));
    const std::int32_t stoppedAt = Signed(Registers(), m.coordinate);
    EXPECT_GT(m.jogSign * stoppedAt, 1000);

    // A single run to the distance, then home.
    Press("Command2");
    EXPECT_TRUE(Until([&](const QMap<int, int>& r) {
      return r.value(m.state) == 0 && Signed(r, m.coordinate) == 9000;
    })) << "from "
        << stoppedAt;
    Press("Command14");
    EXPECT_TRUE(Until([&](const QMap<int, int>& r) {
      return r.value(m.state) == 0 && Signed(r, m.coordinate) == 0;
    }));

    if (m.number == 3) {  // output 1 on and off
      Press("Command6");
      EXPECT_TRUE(Until([](const QMap<int, int>& r) { return r.value(40048) == 1; }));
      Press("Command7");
      EXPECT_TRUE(Until([](const QMap<int, int>& r) { return r.value(40048) == 0; }));
      EXPECT_TRUE(Echoed(13));
    }
    // Nothing above touched the chains.
    EXPECT_EQ(manual().CommState, m.downloadDone);

    Press("Command1");  // "返回"
    ASSERT_TRUE(Connected());
    EXPECT_EQ(link.ActiveScreen, 1);
  }
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(ManualScreensOverPty, SaveIsCompletedByTheControllersEcho) {
  Press("Command11");
  ASSERT_TRUE(Reaches(1));
  Press("Command13");
  ASSERT_TRUE(Reaches(ManualDebug::kSaved));
  EXPECT_EQ(BackColour(manual().Command13), ButtonFace());
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

}  // namespace
}  // namespace k9t
