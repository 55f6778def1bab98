// The main screen lends its line to a care tool and takes it back: its
// requests stop while the tool runs and carry on afterwards, a pending
// emergency stop included; it lends nothing while another screen is shown.
#include <gtest/gtest.h>

#include "link/comm_control.h"
#include "screens/main/form1.h"
#include "tests/support/screen_rig.h"

namespace k9t {
namespace {

using testing::CoilRequest;
using testing::ReadReply;
using testing::ReadRequest;

class LentLine : public ::testing::Test, public testing::ScreenRig {
 protected:
  LentLine() {
    host.RegisterForm(1, [](Module1& m, ScreenHost& h) { return std::make_unique<Form1>(m, h); });
    host.Show(1);
  }
  Form1& form() { return *static_cast<Form1*>(host.current()); }
  void Connect() {
    QTest::mouseClick(form().Command4, Qt::LeftButton);
    Tick(form());
    line().deliver(ReadReply({1}));
    Tick(form());
    line().deliver(ReadReply({0, 0}));
    Tick(form());
    line().deliver(ReadReply({0, 0}));
    ASSERT_EQ(form().CommState, 100);
    line().clearWritten();
  }
};

TEST_F(LentLine, APendingEmergencyStopGoesOutOnceTheLineIsBack) {
  Connect();
  QTest::mouseClick(form().Command13, Qt::LeftButton);  // "急停"
  EXPECT_EQ(TickFrame(form()), CoilRequest(4));
  ASSERT_TRUE(form().LendLine());
  EXPECT_FALSE(form().MSComm1.PortOpen());
  EXPECT_FALSE(form().Timer1.isActive());
  EXPECT_FALSE(form().Label4->isVisible());
  EXPECT_TRUE(TickFrame(form()).isEmpty());  // nothing while the tool has it
  EXPECT_FALSE(form().LendLine());           // lent already

  const int opens = line().opens();
  form().TakeLineBack();
  EXPECT_TRUE(form().MSComm1.PortOpen());
  EXPECT_EQ(line().opens(), opens + 1);
  EXPECT_TRUE(form().Timer1.isActive());
  EXPECT_EQ(TickFrame(form()), CoilRequest(4));  // the stop again: its echo was lost
  Answer();
  EXPECT_EQ(form().CommState, 100);
  // Then the connection is checked again before it is shown.
  EXPECT_EQ(TickFrame(form()), ReadRequest(40017, 1));
  line().deliver(ReadReply({1}));
  EXPECT_TRUE(form().Label4->isVisible());
}

TEST_F(LentLine, ALineLostWhileLentComesBackByItself) {
  // The adapter went away while the tool had the line, and is still away
  // when the tool gives it back: the main screen keeps trying, says so, and
  // reconnects once the device is there again, as a line lost on any screen.
  Connect();
  ASSERT_TRUE(form().LendLine());
  form().MSComm1.setReopenInterval(1);
  line().refuseOpen(QStringLiteral("设备已不可用"));
  form().TakeLineBack();
  EXPECT_FALSE(form().MSComm1.PortOpen());
  EXPECT_TRUE(form().MSComm1.Lost());
  EXPECT_TRUE(form().Timer1.isActive());
  ASSERT_FALSE(dialogs.told.isEmpty());
  EXPECT_TRUE(dialogs.told.last().contains("设备已不可用")) << dialogs.told.last().toStdString();
  EXPECT_TRUE(dialogs.Standing().contains(dialogs.told.last()));

  line().allowOpen();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form().MSComm1.PortOpen(); }, 2000));
  // The connection is checked again before it is shown, and the notice of
  // the lost line goes.
  EXPECT_EQ(TickFrame(form()), ReadRequest(40017, 1));
  line().deliver(ReadReply({1}));
  for (int i = 0; i < 4 && !form().Label4->isVisible(); ++i) {
    const QByteArray frame = TickFrame(form());
    if (frame.size() >= 6 && frame.at(1) == 0x03)
      line().deliver(ReadReply(std::vector<std::uint16_t>(static_cast<std::uint8_t>(frame.at(5)), 0)));
  }
  EXPECT_TRUE(form().Label4->isVisible());
  EXPECT_TRUE(dialogs.Standing().isEmpty());
}

TEST_F(LentLine, NotConnectedItStaysClosed) {
  ASSERT_TRUE(form().LendLine());
  form().TakeLineBack();
  EXPECT_FALSE(form().MSComm1.PortOpen());
  EXPECT_TRUE(dialogs.told.isEmpty());
}

TEST_F(LentLine, NothingIsLentWhileAnotherScreenIsShownOrTheScreenHidden) {
  Connect();
  link.ActiveScreen = screens::kProject;
  EXPECT_FALSE(form().LendLine());
  link.ActiveScreen = screens::kMain;
  form().hide();
  EXPECT_FALSE(form().LendLine());
  EXPECT_TRUE(form().MSComm1.PortOpen());
}

}  // namespace
}  // namespace k9t
