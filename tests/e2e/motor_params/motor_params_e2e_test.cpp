// The motor basic parameter screens over the real serial path: the program's
// own forms and host on QSerialPort, against the virtual controller on a
// pseudo-terminal. From the main screen to a parameter screen, read back,
// change, download, save, back, and the new values read back on the next
// visit after the controller has been power-cycled.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "app/dialogs.h"
#include "app/forms.h"
#include "app/host.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "screens/main/form1.h"
#include "screens/motor_params/motor_params.h"
#include "screens/widgets.h"
#include "tests/support/program_over_pty.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::SimProcess;
using testing::WaitFor;

// Fixture for the tests below, which press buttons and type by control name on whichever screen
// the host has current, then compare the controller's registers with what was typed.
class ParameterScreensOverPty : public testing::ProgramOverPty {
 protected:
  ParameterScreensOverPty() : ProgramOverPty(DumpAndStateArgs) {}

  // The cast is unchecked, so call this only while a parameter screen is current; after "返回" the
  // current screen is the main one.
  MotorParams& params() { return *static_cast<MotorParams*>(host.current()); }
};

// One screen's round trip as data: the CommState values that mark its read-back and download as
// finished, the texts expected before any edit, and what is typed over them.
struct Visit {
  const char* button;  // on the main screen
  int number;
  std::uint8_t readBackDone, downloadDone;
  std::vector<std::pair<const char*, const char*>> designValues;
  std::vector<std::pair<const char*, const char*>> edits;
  std::vector<std::pair<int, int>> registers;  // after the download
};

TEST_F(ParameterScreensOverPty, ChangesAreDownloadedSavedAndReadBackOnTheNextVisit) {
  // Registers hold scaled integers, and long values take two, low word first: "1.8" is stored as
  // 180, and "1000" in Text5 becomes 100000 = 1 * 65536 + 34464, hence 34464 in 40005 and 1 in
  // 40006. The second visit also expects 16 in 40002, saved by the first, so the order of the
  // entries matters.
  const Visit visits[] = {
      {"Command1",
       2,
       201,
       105,
       {{"Text1", "1.8"},
        {"Text2", "8"},
        {"Text3", "200"},
        {"Text4", "1000"},
        {"Text5", "5"},
        {"Text11", "9600"},
        {"Text13", "1"}},
       {{"Text2", "16"}, {"Text5", "1000"}},
       {{40001, 180}, {40002, 16}, {40005, 34464}, {40006, 1}, {40074, 9600}, {40075, 0}}},
      {"Command10",
       6,
       205,
       106,
       {{"Text1", "1.8"},
        {"Text2", "8"},
        {"Text3", "200"},
        {"Text4", "1000"},
        {"Text5", "5"},
        {"Text13", "1"},
        {"Text16", "0"}},
       {{"Text3", "350"}, {"Text16", "2"}},
       {{40080, 180}, {40082, 350}, {40107, 2}, {40094, 1}, {40002, 16}}},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(v.number);
    // Pressed on the main screen; the same name "Command1" on a parameter screen is the way back.
    Press(v.button);
    ASSERT_EQ(current()->number(), v.number);
    EXPECT_EQ(link.ActiveScreen, v.number);
    ASSERT_TRUE(Reaches(v.readBackDone)) << "CommState " << int(params().CommState);
    for (auto [box, text] : v.designValues) EXPECT_EQ(Text(box), text) << box;
    EXPECT_FALSE(params().Text10->text().isEmpty());

    for (auto [box, text] : v.edits) Type(box, text);
    Press("Command2");
    ASSERT_TRUE(Reaches(v.downloadDone)) << "CommState " << int(params().CommState);
    EXPECT_EQ(BackColour(params().Command2), colour::LightBlue);
    EXPECT_TRUE(Holds(v.registers));
    // Saving must follow the finished download, or the power cycle below would bring back the old
    // values.
    Press("Command3");
    ASSERT_TRUE(Reaches(6));
    EXPECT_EQ(BackColour(params().Command3), ButtonFace());

    Press("Command1");  // "返回"
    ASSERT_TRUE(Connected());
    EXPECT_EQ(link.ActiveScreen, 1);

    // Only what was saved survives the controller's power cycle.
    ASSERT_TRUE(PowerCycle());
    Press(v.button);
    ASSERT_TRUE(Reaches(v.readBackDone)) << "CommState " << int(params().CommState);
    for (auto [box, text] : v.edits) EXPECT_EQ(Text(box), text) << box;
    Press("Command1");
    ASSERT_TRUE(Connected());
  }
  EXPECT_TRUE(dialogs.told.isEmpty()) << dialogs.told.join("\n").toStdString();
}

TEST_F(ParameterScreensOverPty, AnUnsavedDownloadIsLostWhenTheControllerRestarts) {
  Press("Command1");
  ASSERT_TRUE(Reaches(201));
  Type("Text4", "1500");
  Press("Command2");
  ASSERT_TRUE(Reaches(105));
  // Shows that the download did arrive, so the old value found later is due to the restart without
  // a save.
  EXPECT_TRUE(Holds({{40004, 1500}}));
  Press("Command1");
  ASSERT_TRUE(Connected());
  ASSERT_TRUE(PowerCycle());
  Press("Command1");
  ASSERT_TRUE(Reaches(201));
  EXPECT_EQ(Text("Text4"), "1000");
}

TEST_F(ParameterScreensOverPty, AnUnfitValueReachesNeitherTheLineNorTheController) {
  Press("Command1");
  ASSERT_TRUE(Reaches(201));
  Type("Text6", "40000");
  Press("Command2");
  // Comparing the whole list also proves that there was exactly one notice.
  EXPECT_EQ(dialogs.told, QStringList{QString("提示|“往返次数40058”必须在 0 到 32767 之间")});
  // Still the read-back's final state: the refused press started no download.
  EXPECT_EQ(params().CommState, 201);
  // The same screen must accept a fit value after the refusal, without being reopened.
  Type("Text6", "300");
  Press("Command2");
  ASSERT_TRUE(Reaches(105));
  EXPECT_TRUE(Holds({{40058, 300}}));
}

}  // namespace
}  // namespace k9t
