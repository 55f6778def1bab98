// A form over the real serial path: the screen base's timer, reply rules and
// hand-off, with QSerialPort on the virtual controller's pseudo-terminal.
#include <gtest/gtest.h>

#include <QTest>

#include "app/dialogs.h"
#include "app/host.h"
#include "link/comm_control.h"
#include "link/line/serial_line.h"
#include "link/module1.h"
#include "tests/support/probe_form.h"
#include "tests/support/screen_rig.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_for.h"

namespace k9t {
namespace {

using testing::ProbeForm;
using testing::SetUpProbeForms;
using testing::ShowProbe;
using testing::SimProcess;

struct RealProgram {
  explicit RealProgram(const QString& device)
      : host(link, dialogs, [] { return std::make_unique<SerialPortLine>(); }) {
    qputenv("K9T_PORT_4", device.toUtf8());
    SetUpProbeForms(host, link);
  }
  ~RealProgram() { qunsetenv("K9T_PORT_4"); }
  ProbeForm& Show(int n) { return ShowProbe(host, link, n); }
  // Runs the event loop until the form has read both values.
  static bool WaitDone(ProbeForm& form) {
    return testing::WaitFor([&] { return form.CommState == 2; });
  }

  Module1 link;
  testing::ScriptedDialogs dialogs;
  Host host;
};

TEST(FormOverPty, ReadsBackThroughEveryLineFaultByRepeatingTheRequest) {
  struct Case {
    const char* fault;
    bool repeats;                     // a split or delay within the tick needs no repeat
    quint64 LinkFigures::*rejection;  // the figure the faulty reply shows in, if any
  };
  const Case cases[] = {
      {"", false, nullptr},
      {"crc,nth=1", true, &LinkFigures::rejectedCrc},
      {"exception,nth=2", true, nullptr},  // answered, but with a refusal: asked again
      {"other-slave,nth=1", true, nullptr},
      // The finder steps over the noise to the reply behind it.
      {"garbage,nth=2,count=2", false, &LinkFigures::bytesDiscarded},
      {"split,nth=1,ms=40", false, nullptr},
      {"drop,nth=1", true, nullptr},
      {"delay,nth=1,ms=60", false, nullptr},
      {"delay,nth=1,ms=200", true, nullptr},  // the late reply meets the repeat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    QStringList args;
    if (*c.fault) args << "--fault" << c.fault;
    SimProcess sim(args);
    ASSERT_TRUE(sim.running()) << sim.error().toStdString();
    RealProgram program(sim.device());
    ProbeForm& form = program.Show(2);
    ASSERT_TRUE(form.MSComm1.PortOpen()) << form.MSComm1.LastError().toStdString();
    ASSERT_TRUE(RealProgram::WaitDone(form)) << "CommState " << int(form.CommState);
    EXPECT_EQ(form.Text1->text(), "0");  // the motor-1 target as designed
    const LinkFigures& f = form.MSComm1.Figures();
    EXPECT_EQ(f.accepted, 2u);
    EXPECT_EQ(f.framesSent > 2, c.repeats) << f.framesSent << " requests";
    if (c.rejection) {
      EXPECT_GE(f.*c.rejection, 1u);
    }
    EXPECT_TRUE(program.dialogs.told.isEmpty());
  }
}

TEST(FormOverPty, TheLineIsHandedOverBetweenFormsOnTheSameDevice) {
  SimProcess sim;
  ASSERT_TRUE(sim.running()) << sim.error().toStdString();
  RealProgram program(sim.device());
  for (int round = 0; round < 3; ++round) {
    for (int n : {2, 3}) {
      ProbeForm& form = program.Show(n);
      ASSERT_TRUE(form.MSComm1.PortOpen()) << form.MSComm1.LastError().toStdString();
      ASSERT_TRUE(RealProgram::WaitDone(form)) << "form " << n << " round " << round;
    }
  }
  EXPECT_TRUE(program.dialogs.told.isEmpty()) << program.dialogs.told.join("\n").toStdString();
}

}  // namespace
}  // namespace k9t
